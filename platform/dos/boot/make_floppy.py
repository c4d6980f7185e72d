#!/usr/bin/env python3
"""Writes a 1.44 MB FAT12 boot floppy with mtools: the boot sector's code (mformat -B
keeps it and writes the disk's geometry into its parameter block), DRAVBOOT.SYS first,
then DRAVBOOT.CFG naming the programs to run, one a line, then the programs themselves,
unchanged. The same inputs give the same image, byte for byte: the volume's serial number
is fixed and every date is SOURCE_DATE_EPOCH's (1 January 2026 where it is not set).

  make_floppy.py --boot-sector boot_sector.bin --loader DRAVBOOT.SYS --output DRAVBOOT.IMG
                 [--test] [--run "NAME.EXE[ arguments]"]... FILE...

Each --run names a program to run, in order; without any, every FILE ending in .EXE is
run, in the order given. --test adds the "!test" line: the harness's run (COM2 framed,
the statuses to the emulators' exit ports; platform/dos/boot/README.md)."""
import argparse
import os
import subprocess
import sys
import tempfile

SERIAL_NUMBER = "44524156"  # "DRAV"
DEFAULT_EPOCH = "1767225600"  # 2026-01-01 00:00:00 UTC


def main():
    parser = argparse.ArgumentParser(prog="make_floppy.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("--boot-sector", required=True)
    parser.add_argument("--loader", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--run", action="append", default=[])
    parser.add_argument("--test", action="store_true")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    runs = args.run or [os.path.basename(f).upper() for f in args.files if f.upper().endswith(".EXE")]
    config = "".join(f"{r}\r\n" for r in runs) + ("!test\r\n" if args.test else "")
    if len(config) > 512 or len(runs) > 4:
        sys.exit("make_floppy: DRAVBOOT.CFG holds at most 4 programs in 512 bytes")
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="1")
    env.setdefault("SOURCE_DATE_EPOCH", DEFAULT_EPOCH)
    output = args.output + ".new"
    if os.path.exists(output):
        os.remove(output)

    def mtools(*command):
        subprocess.run(command, env=env, check=True)

    with tempfile.TemporaryDirectory() as scratch:
        config_file = os.path.join(scratch, "DRAVBOOT.CFG")
        with open(config_file, "w", newline="") as f:
            f.write(config)
        mtools("mformat", "-C", "-i", output, "-f", "1440", "-v", "DRAVBOOT", "-N", SERIAL_NUMBER,
               "-B", args.boot_sector, "::")
        # The loader first, so that it is the first file of the root directory and lies in
        # one run of clusters (the boot sector follows the FAT all the same).
        mtools("mcopy", "-i", output, args.loader, "::DRAVBOOT.SYS")
        mtools("mcopy", "-i", output, config_file, "::DRAVBOOT.CFG")
        for f in args.files:
            mtools("mcopy", "-i", output, f, "::" + os.path.basename(f).upper())
    os.replace(output, args.output)


if __name__ == "__main__":
    main()
