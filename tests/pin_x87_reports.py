#!/usr/bin/env python3
"""Writes dravolin-check's reports as each x87 of the table in DRAVOLIN.TXT prints them,
into tests/check_reports/ (LF line ends, as the other pinned reports), and each one's exit
status into x87_statuses.txt, which the tests read too: DRAVCHK.EXE of the dos preset's
build with no DOS under Bochs (bochs_x87.txt), QEMU's TCG (qemu_tcg.txt) and v86
(v86.txt), and the release build's dravolin-check under qemu-user (qemu_user.txt) and
valgrind (valgrind.txt). The software instance's report (the dos-soft-x87 build's) is the
one DOSBox gives, dosbox_software.txt, on every emulator. Run it after a change of the
report's text, with both presets built, and read the difference:

  python3 tests/pin_x87_reports.py [--dos-build build-dos] [--build build]"""
import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
REPORTS = os.path.join(HERE, "check_reports")


def main():
    parser = argparse.ArgumentParser(prog="pin_x87_reports.py", formatter_class=argparse.RawDescriptionHelpFormatter,
                                     description=__doc__)
    parser.add_argument("--dos-build", default=os.path.join(SOURCE, "build-dos"), help="the dos preset's build")
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"), help="the release preset's build")
    args = parser.parse_args()
    dravchk = os.path.join(args.dos_build, "DRAVCHK.EXE")
    check = os.path.join(args.build, "dravolin-check")
    on_bios = [sys.executable, os.path.join(HERE, "dos", "run_on_bios.py"), "--boot-dir",
               os.path.join(args.dos_build, "boot"), "--emulator"]
    runs = [
        ("bochs_x87", on_bios + ["bochs", dravchk]),
        ("qemu_tcg", on_bios + ["qemu", dravchk]),
        ("v86", on_bios + ["v86", dravchk]),
        ("qemu_user", [shutil.which("qemu-x86_64") or "qemu-x86_64", check]),
        ("valgrind", ["valgrind", "-q", "--undef-value-errors=no", check]),
    ]
    statuses = []
    for name, command in runs:
        run = subprocess.run(command, stdout=subprocess.PIPE)
        if run.returncode not in (0, 10):  # exact, or differs; 1 would be a fault
            sys.exit(f"pin_x87_reports: {name} gave status {run.returncode}")
        path = os.path.join(REPORTS, name + ".txt")
        with open(path, "wb") as f:
            f.write(run.stdout.replace(b"\r\n", b"\n"))
        print(f"{path}: status {run.returncode}")
        statuses.append(f"{name} {run.returncode}\n")
    with open(os.path.join(REPORTS, "x87_statuses.txt"), "w") as f:
        f.writelines(statuses)


if __name__ == "__main__":
    main()
