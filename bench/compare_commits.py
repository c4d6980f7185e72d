#!/usr/bin/env python3
"""Before and after a change: the kernel benchmarks of a commit beside the work tree's.

    python3 bench/compare_commits.py [--rounds N] [--core C] [--filter REGEX] [COMMIT]

Builds COMMIT (default HEAD, the last commit) in a temporary git worktree and the work
tree as it stands, uncommitted changes included, each in a temporary build folder, and
runs their dravolin_bench in turns on one pinned core: per round the work tree's, the
commit's, and the work tree's again, so that a slow spell falls on both. Every figure is
labelled "before" (COMMIT) or "after" (the work tree). Each benchmark's verdict,
"faster", "slower" or "no difference", comes from the Mann-Whitney U test over all its
timings, as Google Benchmark's compare.py decides (bench/mann_whitney.py): a difference
counts where p < 0.05, and the p-value is printed beside it. The two runs of the work
tree's binary are tested against each other too, as a check on the machine: at
p < 0.05 one benchmark in twenty differs from itself by chance alone, and more such
verdicts than that say the machine drifted and make the others doubtful. With too few timings for any outcome to reach p < 0.05 (three a side or
fewer, as one round of one repetition gives) there is no verdict, and the script says
so. Nothing is left behind: the worktree and the build folders are removed at the end,
also when a step fails.

The defaults (6 rounds of 3 repetitions: 18 timings before, 36 after) take a few minutes.

The load average is printed before (ahead of the builds) and after the runs, and a
warning stands out where it was above half the cores, or where the same binary differed
from itself: the verdicts are then doubtful (bench/machine_load.py). The builds run on
every core, whatever the script's own affinity; the runs on the one pinned core.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import machine_load  # noqa: E402
import mann_whitney  # noqa: E402

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# What a change to the kernel or the software x87 moves, and the references beside it.
DEFAULT_FILTER = "BM_Pair/(kernel|transcription|floor|software_x87|hardware_x87)$|BM_ClockSeconds"


def run(command, **kwargs):
    print("+ " + " ".join(command), file=sys.stderr, flush=True)
    subprocess.run(command, check=True, **kwargs)


def build(source, build_dir, jobs):
    """The benchmark binary of SOURCE, built in BUILD_DIR as the release preset builds, on
    every core whatever this script's own affinity."""
    run(["cmake", "-S", source, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DDRAVOLIN_BUILD_TESTS=OFF"],
        stdout=subprocess.DEVNULL, preexec_fn=machine_load.unpinned)
    run(["cmake", "--build", build_dir, "-j", str(jobs), "--target", "dravolin_bench"], stdout=subprocess.DEVNULL,
        preexec_fn=machine_load.unpinned)
    binary = os.path.join(build_dir, "bench", "dravolin_bench")
    if not os.path.exists(binary):
        sys.exit(f"{binary} was not built: is Google Benchmark (libbenchmark-dev) installed?")
    return binary


def times(binary, args):
    """Real time per benchmark name, from one run of BINARY, every repetition."""
    command = [binary, f"--benchmark_filter={args.filter}", f"--benchmark_repetitions={args.repetitions}",
               "--benchmark_format=json"]
    if args.min_time:
        command.append(f"--benchmark_min_time={args.min_time}")
    if shutil.which("taskset"):
        command = ["taskset", "-c", str(args.core)] + command
    out = subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    found = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("run_type") != "aggregate":
            found.setdefault(entry["run_name"], []).append(entry["real_time"])
    return found


def merge(into, more):
    for name, values in more.items():
        into.setdefault(name, []).extend(values)


def medians(found):
    return {name: statistics.median(values) for name, values in found.items()}


def change(a, b):
    return 100.0 * (b / a - 1.0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     epilog=__doc__.split("\n\n", 2)[2],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("commit", nargs="?", default="HEAD", help="the commit to compare with (default HEAD)")
    parser.add_argument("--rounds", type=int, default=6, help="rounds of the three runs (default 6)")
    parser.add_argument("--repetitions", type=int, default=3, help="repetitions per run (default 3)")
    parser.add_argument("--min-time", default="", help="Google Benchmark's --benchmark_min_time per repetition")
    parser.add_argument("--filter", default=DEFAULT_FILTER, help=f"benchmarks to run (default {DEFAULT_FILTER!r})")
    parser.add_argument("--core", type=int, default=2, help="the processor core to pin the runs to (default 2)")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2, help="build jobs")
    args = parser.parse_args()

    load_before = machine_load.load()
    machine_load.report("before", load_before, out=sys.stderr)
    scratch = tempfile.mkdtemp(prefix="dravolin-compare-")
    worktree = os.path.join(scratch, "before")
    added = False
    try:
        run(["git", "-C", SOURCE_DIR, "worktree", "add", "--detach", worktree, args.commit],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        added = True
        before_bin = build(worktree, os.path.join(scratch, "build-before"), args.jobs)
        after_bin = build(SOURCE_DIR, os.path.join(scratch, "build-after"), args.jobs)
        before, after, again = {}, {}, {}
        for i in range(args.rounds):
            print(f"round {i + 1} of {args.rounds}", file=sys.stderr, flush=True)
            merge(after, times(after_bin, args))
            merge(before, times(before_bin, args))
            merge(again, times(after_bin, args))
        load_after = machine_load.load()
    finally:
        if added:
            subprocess.run(["git", "-C", SOURCE_DIR, "worktree", "remove", "--force", worktree])
        shutil.rmtree(scratch, ignore_errors=True)
        subprocess.run(["git", "-C", SOURCE_DIR, "worktree", "prune"])

    b = medians(before)
    both_runs = {name: after[name] + again.get(name, []) for name in after}
    both = medians(both_runs)
    print(f"before: {args.commit}; after: the work tree; {args.rounds} rounds of {args.repetitions} "
          f"repetitions, pinned to core {args.core}")
    machine_load.report("before", load_before)
    machine_load.report("after", load_after)
    print("verdict: the Mann-Whitney U test over every timing, a difference where p < 0.05; "
          "same binary: the after binary's two runs of each round against each other")
    print(f"{'benchmark':<28} {'before (ns)':>12} {'after (ns)':>12} {'change':>8}  {'verdict':<14} {'p':>6}  "
          f"{'same binary':<14} {'p':>6}")
    refused = None
    drifted = []
    compared = 0
    for name in sorted(b):
        if name not in both or name not in again:
            continue
        result, p = mann_whitney.verdict(before[name], both_runs[name])
        check, check_p = mann_whitney.verdict(after[name], again[name])
        if result is None:
            refused = mann_whitney.too_few(len(before[name]), len(both_runs[name]))
            result, p = "no verdict", None
        if check is None:
            check, check_p = "no verdict", None
        else:
            compared += 1
            if check != "no difference":
                drifted.append(name)
        shown = f"{p:>6.3f}" if p is not None else f"{'-':>6}"
        shown_check = f"{check_p:>6.3f}" if check_p is not None else f"{'-':>6}"
        print(f"{name:<28} {b[name]:>12.0f} {both[name]:>12.0f} {change(b[name], both[name]):>+7.1f}%  "
              f"{result:<14} {shown}  {check:<14} {shown_check}")
    if refused:
        print(refused)
    machine_load.warn_if_busy(load_before, load_after)
    if drifted:
        machine_load.loud([f"WARNING: the same binary differed from itself in {len(drifted)} of {compared} "
                           "benchmarks:",
                           f"{', '.join(drifted)}.",
                           "The machine's speed moved during the runs (at p < 0.05 one in twenty differs",
                           "by chance alone), so the before-and-after verdicts are doubtful. Measure again",
                           "at a quiet time."])


if __name__ == "__main__":
    main()
