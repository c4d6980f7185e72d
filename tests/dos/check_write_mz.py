#!/usr/bin/env python3
"""Checks write_mz.py on ELF files made here: the MZ header of a program that fits, and
the failure, with the excess named, of one whose code or data does not.

    check_write_mz.py path/to/write_mz.py
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile


def elf_file(code_size, data_size, bss_addr, bss_size, entry=0):
    """A 32-bit ELF file with .text, .data and .bss as the linker script lays them out."""
    names = b"\0.text\0.data\0.bss\0.shstrtab\0"
    code, data = bytes(range(256)) * (code_size // 256) + b"\xC3" * (code_size % 256), b"\xAA" * data_size
    body_offset = 52
    shstr_offset = body_offset + len(code) + len(data)
    sh_offset = shstr_offset + len(names)

    def section(name, kind, addr, offset, size):
        return struct.pack("<IIIIIIIIII", names.index(name), kind, 0, addr, offset, size, 0, 0, 1, 0)

    headers = (b"\0" * 40 + section(b".text", 1, 0, body_offset, code_size) +
               section(b".data", 1, 0, body_offset + code_size, data_size) +
               section(b".bss", 8, bss_addr, 0, bss_size) +
               section(b".shstrtab", 3, 0, shstr_offset, len(names)))
    ident = b"\x7fELF\x01\x01\x01" + b"\0" * 9
    header = ident + struct.pack("<HHIIIIIHHHHHH", 2, 3, 1, entry, 0, sh_offset, 0, 52, 0, 0, 40, 5, 4)
    return header + code + data + names + headers


CASES = [
    # name, code, data, bss address, bss size, expected failure text (None: it fits)
    ("fits", 1000, 100, 112, 8192 + 40, None),
    ("code of exactly 64 KB", 65536, 16, 16, 8192, None),
    ("code one byte over", 65537, 16, 16, 8192, "the code is 1 bytes over the 64 KB code segment"),
    ("data and stack over", 100, 60000, 60000, 8192, "bytes over the 64 KB data segment"),
]


def main():
    parser = argparse.ArgumentParser(prog="check_write_mz.py", description=__doc__.split("\n\n")[0],
                                     usage="%(prog)s path/to/write_mz.py")
    parser.add_argument("write_mz", metavar="write_mz.py", help="the MZ writer to check")
    write_mz = parser.parse_args().write_mz
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name, code, data, bss_addr, bss_size, failure in CASES:
            elf = os.path.join(scratch, "program.elf")
            exe = os.path.join(scratch, "PROGRAM.EXE")
            with open(elf, "wb") as f:
                f.write(elf_file(code, data, bss_addr, bss_size))
            if os.path.exists(exe):
                os.remove(exe)
            run = subprocess.run([sys.executable, write_mz, elf, exe], capture_output=True, text=True)
            problems = []
            if failure is not None:
                if run.returncode == 0 or failure not in run.stderr:
                    problems.append(f"expected a failure naming '{failure}', got {run.returncode}: {run.stderr}")
            elif run.returncode != 0:
                problems.append(f"failed: {run.stderr}")
            else:
                image = open(exe, "rb").read()
                fields = struct.unpack_from("<2sHHHHHHHHHHHHH", image)
                top = bss_addr + bss_size
                code_paragraphs = (code + 15) // 16
                expected = {
                    "signature": (fields[0], b"MZ"),
                    "file size": (fields[2] * 512 - (512 - fields[1]) % 512, len(image)),
                    "relocations": (fields[3], 0),
                    "minimum allocation": (fields[5], (top - data + 15) // 16),
                    "SS": (fields[7], code_paragraphs),
                    "SP": (fields[8], top),
                    "IP": (fields[10], 0),
                    "CS": (fields[11], 0),
                    "data after the code": (image[32 + code_paragraphs * 16:], b"\xAA" * data),
                }
                problems += [f"{field}: {got!r:.40}, not {want!r:.40}" for field, (got, want) in expected.items()
                             if got != want]
                if f"code {code} bytes" not in run.stdout:
                    problems.append(f"no size report: {run.stdout}")
            for problem in problems:
                print(f"{name}: {problem}")
            failures += bool(problems)
    print(f"{len(CASES) - failures} of {len(CASES)} cases as expected")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
