#!/usr/bin/env python3
"""The figure is a measurement of the emulated machine: DRAVOLIN.EXE on the boot floppy's
loader under Bochs, whose clock is its instructions over its IPS setting (sync=none), at
one speed and at twice it. The program reads the time of day that the loader computes
from the BIOS's tick count, so the second run's DRAVOLINS must be twice the first's,
within 10 %.

  check_speed_follows_ips.py --boot-dir BUILD/boot --ips N DRAVOLIN.EXE"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIGURE = re.compile(rb"^SPEED: *([0-9.]+) DRAVOLINS\.", re.M)


def figure(boot_dir, ips, program):
    run = subprocess.run([sys.executable, os.path.join(HERE, "run_on_bios.py"), "--emulator", "bochs",
                          "--boot-dir", boot_dir, "--ips", str(ips), program], stdout=subprocess.PIPE)
    if run.returncode == 77:
        sys.exit(77)  # no Bochs
    found = FIGURE.search(run.stdout)
    if run.returncode != 0 or not found:
        sys.exit(f"status {run.returncode} at {ips} IPS:\n{run.stdout.decode('latin-1')}")
    print(f"{ips} IPS: {found.group(1).decode()} DRAVOLINS")
    return float(found.group(1))


def main():
    parser = argparse.ArgumentParser(prog="check_speed_follows_ips.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("--boot-dir", required=True)
    parser.add_argument("--ips", type=int, required=True)
    parser.add_argument("program")
    args = parser.parse_args()
    slow = figure(args.boot_dir, args.ips, args.program)
    fast = figure(args.boot_dir, 2 * args.ips, args.program)
    ratio = fast / slow
    print(f"ratio {ratio:.3f}")
    return 0 if 1.8 <= ratio <= 2.2 else 1


if __name__ == "__main__":
    sys.exit(main())
