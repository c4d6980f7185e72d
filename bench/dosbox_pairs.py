#!/usr/bin/env python3
"""Instructions per pair of the DOS program, emulated by DOSBox at fixed cycles.

    python3 bench/dosbox_pairs.py [--cycles N] [-j JOBS] [--hosted BUILD] [--pairs N]
                                  [DOS_BUILD...]

For each DOS_BUILD (a build directory of the dos or dos-soft-x87 preset, default
build-dos and build-dos-soft-x87; it must hold DRAVOLIN.EXE) runs DRAVOLIN.EXE under
DOSBox's normal core at a fixed N cycles a millisecond (default 200000), through
tests/dos/run_in_dosbox.py, and prints its figure and the instructions a pair took:
there each instruction is one cycle, so a pair's emulated time, 0.108546 / figure
seconds, is N * 1000 times that many instructions (docs/developing.md says where that
stops being a real machine's count). DOSBox has a coprocessor, so the dos preset's
program runs its x87 path; the dos-soft-x87 preset's runs the software path. Beside
them, the hosted BUILD's instances counted by callgrind (bench/callgrind_pairs.py;
default build, the release preset's, x86-64), and each DOS path over its hosted
counterpart: the x87 path over the hardware x87's instance, the software path over the
fused software x87's. --hosted none leaves callgrind out.

A count, not a time, as callgrind's: the host's load does not move it. Each run takes
the program's 5 emulated seconds and more: 10 to 20 s of the host at 200000 cycles, 6 s
at 20000.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RUN_IN_DOSBOX = os.path.join(HERE, "..", "tests", "dos", "run_in_dosbox.py")
PAIR_WORK_MILLIONS = 0.108546  # driver/speed_measurement.h: the figure is pairs a second times this
RESULT = re.compile(rb"SPEED: *([0-9]+\.[0-9]+) DRAVOLINS\.")
HOSTED_OF = {"x87": "hardware", "software": "fused"}

sys.path.insert(0, HERE)
import callgrind_pairs  # noqa: E402  (the same folder's)


def dos_path(build):
    """The path a DOS build's program runs under DOSBox: its cache says whether it is
    the software x87's alone."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            cache = f.read()
    except OSError:
        sys.exit(f"{build}: no CMakeCache.txt (configure it: cmake --preset dos)")
    if not re.search(r"^CMAKE_TOOLCHAIN_FILE:FILEPATH=.*/i386-dos\.cmake$", cache, re.M):
        sys.exit(f"{build}: not a DOS build")
    return "software" if re.search(r"^DRAVOLIN_SOFT_X87:BOOL=ON$", cache, re.M) else "x87"


def figure_at(program, cycles):
    """The program's figure under DOSBox's normal core at a fixed number of cycles."""
    command = [sys.executable, RUN_IN_DOSBOX, "--cycles", str(cycles), program]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    match = RESULT.search(result.stdout)
    if result.returncode != 0 or match is None:
        sys.exit(f"{' '.join(command)}: exit status {result.returncode}\n"
                 f"{result.stdout.decode(errors='replace')}{result.stderr.decode(errors='replace')}")
    return float(match.group(1))


def main():
    parser = argparse.ArgumentParser(
        prog="dosbox_pairs.py", formatter_class=argparse.RawDescriptionHelpFormatter,
        description=__doc__.split("\n\n")[0] + "\n\n" + "\n\n".join(__doc__.split("\n\n")[2:]))
    parser.add_argument("builds", nargs="*", default=["build-dos", "build-dos-soft-x87"], metavar="DOS_BUILD",
                        help="a DOS build directory (default build-dos build-dos-soft-x87)")
    parser.add_argument("--cycles", type=int, default=200000,
                        help="DOSBox's fixed cycles a millisecond (default 200000)")
    parser.add_argument("-j", "--jobs", type=int, default=1, help="DOSBox runs at once (default 1)")
    parser.add_argument("--hosted", default="build",
                        help="the hosted build counted by callgrind beside them (default build; none: no count)")
    parser.add_argument("--pairs", type=int, default=2,
                        help="callgrind's pairs counted beyond the first (default 2)")
    args = parser.parse_args()
    if args.cycles <= 0 or args.jobs <= 0 or args.pairs <= 0:
        sys.exit("dosbox_pairs: --cycles, --jobs and --pairs take a positive number")
    if shutil.which("dosbox") is None:
        sys.exit("dosbox_pairs: no dosbox (Debian: apt-get install dosbox)")
    runs = []
    for build in args.builds:
        program = os.path.join(build, "DRAVOLIN.EXE")
        if not os.path.isfile(program):
            sys.exit(f"{build}: no DRAVOLIN.EXE (build it: cmake --build {build})")
        runs.append((build, dos_path(build), program))

    hosted = {}
    if args.hosted != "none":
        program = os.path.join(args.hosted, "bench", "dravolin_kernel_pairs")
        if shutil.which("valgrind") is None:
            sys.exit("dosbox_pairs: no valgrind for the hosted counts (or --hosted none)")
        if not os.path.isfile(program):
            sys.exit(f"{args.hosted}: no bench/dravolin_kernel_pairs (build it: cmake --build {args.hosted})")
        for instance in HOSTED_OF.values():
            one = callgrind_pairs.instructions(program, instance, 1)
            if one is not None:
                more = callgrind_pairs.instructions(program, instance, 1 + args.pairs)
                hosted[instance] = (more - one) / args.pairs

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        figures = list(pool.map(lambda run: figure_at(run[2], args.cycles), runs))

    width = max([len(b) for b in args.builds] + [len(args.hosted) + 12, 5])
    print(f"{'build':<{width}}  {'path':<8}  {'cycles':>7}  {'figure':>8}  {'instructions per pair':>21}  "
          f"{'/ hosted':>8}")
    for (build, path, _), figure in zip(runs, figures):
        per_pair = args.cycles * 1000 * PAIR_WORK_MILLIONS / figure
        reference = hosted.get(HOSTED_OF[path])
        ratio = f"{per_pair / reference:>8.1f}" if reference else f"{'':>8}"
        print(f"{build:<{width}}  {path:<8}  {args.cycles:>7}  {figure:>8.3f}  {per_pair:>21,.0f}  {ratio}")
    for instance in HOSTED_OF.values():
        if instance in hosted:
            label = f"{args.hosted} callgrind"
            print(f"{label:<{width}}  {instance:<8}  {'':>7}  {'':>8}  {hosted[instance]:>21,.0f}")


if __name__ == "__main__":
    main()
