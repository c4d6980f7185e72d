#!/usr/bin/env python3
"""Instructions per pair of the kernel's instances, counted by callgrind.

    python3 bench/callgrind_pairs.py [--pairs N] [BUILD...]

For each BUILD (a build directory, default `build`; it must hold
bench/dravolin_kernel_pairs) and each instance it has (the hardware x87, the software x87
fused, the software x87 by its separate operations alone, the fused one with each lane of
its rounding test forced that the processor, as valgrind presents it, has), runs dravolin_kernel_pairs
under `valgrind --tool=callgrind` for 1 and for 1 + N pairs (default N = 2) and prints the
difference over N: the instructions of one of the timed loop's pairs, start-up and the
first call's set-up left out. A count, not a time: the load of a shared machine does not
move it, so a change to the kernel can be judged by it where times are noise. Each
instance takes a few seconds under callgrind.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

COLLECTED = re.compile(r"Collected\s*:\s*(\d+)")
INSTANCES = ("hardware", "fused", "separate", "fused-nolane", "fused-scalar", "fused-avx2", "fused-avx512")


def instructions(program, instance, pairs):
    """callgrind's instruction count of one run, or None if the build lacks the instance."""
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", program, instance, str(pairs)]
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode == 2:
        return None
    match = COLLECTED.search(result.stderr)
    if result.returncode != 0 or match is None:
        sys.exit(f"{' '.join(command)}: exit status {result.returncode}\n{result.stderr}")
    return int(match.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("builds", nargs="*", default=["build"], metavar="BUILD", help="build directory")
    parser.add_argument("--pairs", type=int, default=2, help="pairs counted beyond the first (default 2)")
    args = parser.parse_args()
    if shutil.which("valgrind") is None:
        sys.exit("no valgrind: install it (Debian: apt-get install valgrind)")
    width = max(len(b) for b in args.builds)
    print(f"{'build':<{width}}  {'instance':<12}  {'instructions per pair':>21}  {'/ hardware':>10}")
    for build in args.builds:
        program = os.path.join(build, "bench", "dravolin_kernel_pairs")
        if not os.path.isfile(program):
            sys.exit(f"{build}: no bench/dravolin_kernel_pairs (build it: cmake --build {build})")
        hardware = None
        for instance in INSTANCES:
            one = instructions(program, instance, 1)
            if one is None:
                continue
            per_pair = (instructions(program, instance, 1 + args.pairs) - one) / args.pairs
            if instance == "hardware":
                hardware = per_pair
            ratio = f"{per_pair / hardware:>10.2f}" if hardware else f"{'':>10}"
            print(f"{build:<{width}}  {instance:<12}  {per_pair:>21,.0f}  {ratio}", flush=True)


if __name__ == "__main__":
    main()
