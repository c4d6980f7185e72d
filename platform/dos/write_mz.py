#!/usr/bin/env python3
"""Writes a DOS MZ executable of the small model from the linked ELF file.

The linker script places the code at offset 0 of its own segment (.text) and the data
at offset 0 of a second one (.data, then .bss with the stack at its end). The image is
the code, padded to a paragraph, followed by the initialised data; DOS loads it after
the program segment prefix and sets SS to the data segment and SP to the top of the
stack, so the start-up code finds its data segment in SS and needs no relocation.

Reports the two segments' sizes and the memory DOS needs to load the program, and fails
when either segment does not fit its 64 KB.
"""
import argparse
import struct
import sys

SEGMENT = 0x10000
HEADER_BYTES = 32  # the fixed fields, with no relocation entries: two paragraphs
PSP_PARAGRAPHS = 16  # the program segment prefix, 256 bytes, before the image


def sections(elf):
    if elf[:4] != b"\x7fELF" or elf[4] != 1:
        sys.exit("write_mz: not a 32-bit ELF file")
    entry = struct.unpack_from("<I", elf, 24)[0]
    shoff = struct.unpack_from("<I", elf, 32)[0]
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", elf, 46)
    headers = [struct.unpack_from("<IIIIIIIIII", elf, shoff + i * shentsize) for i in range(shnum)]
    names_offset = headers[shstrndx][4]
    found = {}
    for name, _type, _flags, addr, offset, size, *_ in headers:
        end = elf.index(b"\0", names_offset + name)
        found[elf[names_offset + name:end].decode()] = (addr, offset, size)
    return entry, found


def main():
    parser = argparse.ArgumentParser(prog="write_mz.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("elf", metavar="program.elf", help="the program as linked with link_small_model.ld")
    parser.add_argument("exe", metavar="PROGRAM.EXE", help="the MZ executable to write")
    options = parser.parse_args()
    elf = open(options.elf, "rb").read()
    entry, found = sections(elf)
    for name in (".text", ".data", ".bss"):
        if name not in found:
            sys.exit(f"write_mz: {options.elf} has no {name} section")
    code_addr, code_offset, code_size = found[".text"]
    data_addr, data_offset, data_size = found[".data"]
    bss_addr, _, bss_size = found[".bss"]
    if code_addr != 0 or data_addr != 0:
        sys.exit("write_mz: the code and the data must each start at offset 0 of their segment")
    top = bss_addr + bss_size  # the top of the stack, the end of the data segment

    name = options.exe.rsplit("/", 1)[-1]
    code_paragraphs = (code_size + 15) // 16
    image_paragraphs = code_paragraphs + (data_size + 15) // 16
    extra_paragraphs = (top - data_size + 15) // 16
    # What DOS's EXEC asks of the block it loads the program into: the program segment
    # prefix, the image and the minimum allocation beyond it; DOS's copy of the
    # environment takes a block of its own, and the program's buffers come after.
    load_bytes = (PSP_PARAGRAPHS + image_paragraphs + extra_paragraphs) * 16
    print(f"{name}: code {code_size} bytes of {SEGMENT}; data {top} bytes of {SEGMENT} "
          f"({data_size} initialised, {top - data_size} zero-filled, the stack included); "
          f"DOS loads it into {load_bytes} bytes ({load_bytes / 1024:.1f} KB)")
    if code_size > SEGMENT:
        sys.exit(f"{name}: the code is {code_size - SEGMENT} bytes over the 64 KB code segment")
    if top > SEGMENT - 2:
        sys.exit(f"{name}: the data and the stack are {top - (SEGMENT - 2)} bytes over the 64 KB data segment")

    code = elf[code_offset:code_offset + code_size]
    code += b"\0" * (code_paragraphs * 16 - len(code))
    data = elf[data_offset:data_offset + data_size]
    image = code + data
    file_size = HEADER_BYTES + len(image)
    header = struct.pack(
        "<2sHHHHHHHHHHHHH",
        b"MZ",
        file_size % 512,                 # bytes in the last page
        (file_size + 511) // 512,        # pages, the last one partial
        0,                               # relocation entries
        HEADER_BYTES // 16,              # header paragraphs
        extra_paragraphs,                # minimum allocation beyond the image: the zero-filled
                                         # data and the stack, not the sample buffer, whose
                                         # want the program reports itself (status 2)
        0xFFFF,                          # maximum: all; the start-up gives back the rest
        len(code) // 16,                 # SS: the data segment
        top,                             # SP
        0,                               # checksum
        entry,                           # IP
        0,                               # CS
        0x1C,                            # relocation table offset
        0)                               # overlay number
    header += b"\0" * (HEADER_BYTES - len(header))
    with open(options.exe, "wb") as out:
        out.write(header + image)


if __name__ == "__main__":
    main()
