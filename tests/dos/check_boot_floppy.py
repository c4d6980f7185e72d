#!/usr/bin/env python3
"""Boots the shipped floppy, DRAVBOOT.IMG, as a user would, under an emulator, and holds
what COM1 got to the byte: the loader's line naming DRAVCHK.EXE, the check's report
(REPORT, pinned), the line naming DRAVOLIN.EXE, the Linux build's texts (HEAD, then one
result line as RESULT_LINE's pattern has it), and the loader's last line with both
programs' exit statuses, then its prompt for a key. Every line ends in CR LF.

  check_boot_floppy.py --emulator bochs|qemu|v86 --image DRAVBOOT.IMG --report REPORT
                       --check-status N --head HEAD --result-line RESULT_LINE [--screenshot PNG] [--ips N]

Status 77 (a skip) where the emulator is not installed here."""
import argparse
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_on_bios  # noqa: E402


def crlf(path):
    with open(path, "rb") as f:
        return f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def main():
    parser = argparse.ArgumentParser(prog="check_boot_floppy.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("--emulator", choices=["bochs", "qemu", "v86"], required=True)
    parser.add_argument("--image", required=True)
    parser.add_argument("--report", required=True)
    parser.add_argument("--check-status", type=int, required=True)
    parser.add_argument("--head", required=True)
    parser.add_argument("--result-line", required=True)
    parser.add_argument("--screenshot")
    parser.add_argument("--ips", type=int, default=10_000_000)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="dravolin-floppy-") as scratch:
        com1, _ = run_on_bios.boot(args.emulator, os.path.abspath(args.image), scratch, args.ips, args.screenshot)
    with open(args.result_line, "rb") as f:
        result_line = f.read().strip()
    expected = (b"DRAVBOOT: DRAVCHK.EXE\r\n" + crlf(args.report) + b"DRAVBOOT: DRAVOLIN.EXE\r\n" + crlf(args.head))
    last = b"DRAVBOOT: exit statuses: DRAVCHK.EXE %d, DRAVOLIN.EXE 0\r\n" % args.check_status + run_on_bios.PROMPT
    pattern = re.escape(expected) + b"(" + result_line + b")\r\n" + re.escape(last) + b"$"
    found = re.match(pattern, com1)
    if not found:
        sys.stderr.write(f"COM1 under {args.emulator} is not the floppy's run as expected; it was:\n")
        sys.stderr.write(com1.decode("latin-1"))
        return 1
    print(found.group(1).decode())
    if args.screenshot and args.emulator == "qemu" and not os.path.exists(args.screenshot):
        sys.stderr.write("no screenshot was written\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
