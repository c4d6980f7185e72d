#!/usr/bin/env python3
"""Writes the check's reports as DRAVCHK.EXE of the dos preset's build prints them under
each PC emulator, with no DOS, into tests/check_reports/ (LF line ends, as the other
pinned reports): bochs_x87.txt, qemu_tcg.txt and v86.txt, and each one's exit status in
bios_statuses.txt, which the tests read too. The software instance's report
(the dos-soft-x87 build's) is the one DOSBox gives, dosbox_software.txt, on every
emulator. Run after a change of the report's text, and read the difference:

  python3 tests/dos/pin_bios_reports.py [BUILD_DIR]      (build-dos where not given)"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
PINS = {"bochs": "bochs_x87.txt", "qemu": "qemu_tcg.txt", "v86": "v86.txt"}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build-dos")
    statuses = []
    for emulator, name in PINS.items():
        run = subprocess.run([sys.executable, os.path.join(HERE, "run_on_bios.py"), "--emulator", emulator,
                              "--boot-dir", os.path.join(build, "boot"), os.path.join(build, "DRAVCHK.EXE")],
                             stdout=subprocess.PIPE)
        if run.returncode not in (0, 1):
            sys.exit(f"pin_bios_reports: {emulator} gave status {run.returncode}")
        path = os.path.join(SOURCE, "tests", "check_reports", name)
        with open(path, "wb") as f:
            f.write(run.stdout.replace(b"\r\n", b"\n"))
        print(f"{path}: status {run.returncode}")
        statuses.append(f"{name[:-4]} {run.returncode}\n")
    with open(os.path.join(SOURCE, "tests", "check_reports", "bios_statuses.txt"), "w") as f:
        f.writelines(statuses)


if __name__ == "__main__":
    main()
