#!/usr/bin/env python3
"""The speed figure of several builds of dravolin, side by side on this machine.

    python3 bench/compare_builds.py [--runs N] [--bench] BUILD...

Each BUILD is a build directory (holding the program: `dravolin`, `dravolin.exe` or the
WebAssembly build's `dravolin.js`), or the name of a configure preset in
CMakePresets.json, which is then configured and built first (`cmake --preset X`,
`cmake --build --preset X -j8`). The real programs run in turns, one of each build per
round, N rounds (default 5), so that a slow spell of a shared machine falls on every
build alike; Windows programs run under Wine, WebAssembly under node, and a program
for another processor under the qemu-user its build found (DRAVOLIN_QEMU in the build's
CMakeCache.txt). It prints each build's median DRAVOLINS figure, its ratio to the first
build's, and whether it is faster, slower or no different from the first by the
Mann-Whitney U test over the runs (bench/mann_whitney.py; p < 0.05, the p-value beside
it). Four runs a build at least
are needed for a verdict; with fewer the script says so.

With --bench, each build that has Google Benchmark's dravolin_bench also times
BM_Pair/kernel and BM_Pair/floor, again in turns, and the script prints the kernel's
median time per pair, its ratio to the first build's kernel with the U test's verdict
over every timing (3 repetitions a round), and its ratio to the best
floor of all the builds: a floor built by a compiler that handles the x87 poorly is no
floor for the others.

The load average is printed before (ahead of the builds) and after the runs, and a
warning stands out where it was above half the cores (bench/machine_load.py). A preset's
build runs on every core, whatever the script's affinity: `taskset -c 2 python3
bench/compare_builds.py ...` pins the runs, not the builds.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import machine_load  # noqa: E402
import mann_whitney  # noqa: E402

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SPEED = re.compile(r"SPEED:\s*([0-9.]+)\s+DRAVOLINS")


def preset_binary_dir(name):
    with open(os.path.join(SOURCE_DIR, "CMakePresets.json")) as f:
        presets = {p["name"]: p for p in json.load(f)["configurePresets"]}
    if name not in presets:
        return None
    preset = presets[name]
    while "binaryDir" not in preset and "inherits" in preset:
        preset = presets[preset["inherits"]]
    return preset["binaryDir"].replace("${sourceDir}", SOURCE_DIR)


def resolve(build, jobs):
    """The build directory of BUILD, configured and built first if it names a preset."""
    if os.path.isdir(build):
        return os.path.abspath(build)
    directory = preset_binary_dir(build)
    if directory is None:
        sys.exit(f"{build}: neither a directory nor a configure preset")
    # On every core, whatever this script's own affinity: `taskset -c 2` pins the runs, not
    # the builds.
    for command in (["cmake", "--preset", build], ["cmake", "--build", "--preset", build, f"-j{jobs}"]):
        if subprocess.run(command, cwd=SOURCE_DIR, stdout=subprocess.DEVNULL,
                          preexec_fn=machine_load.unpinned).returncode != 0:
            sys.exit(f"{build}: {' '.join(command)} failed")
    return directory


def build_qemu(directory):
    """The qemu-user a cross build for another processor found, as [path], or []."""
    try:
        with open(os.path.join(directory, "CMakeCache.txt")) as cache:
            for line in cache:
                if line.startswith("DRAVOLIN_QEMU:"):
                    qemu = line.split("=", 1)[1].strip()
                    return [qemu] if qemu and not qemu.endswith("NOTFOUND") else []
    except OSError:
        pass
    return []


def program_command(directory, name):
    """The command that runs program NAME of a build, or None if it has none."""
    for suffix, launcher in (("", []), (".exe", ["wine"]), (".js", ["node"])):
        path = os.path.join(directory, name + suffix)
        if os.path.isfile(path):
            if not launcher:
                launcher = build_qemu(directory)
            elif launcher == ["node"]:
                # The WebAssembly build: node, with fetch() off, so that Emscripten's loader
                # reads the .wasm file instead of taking its path for a URL.
                node = shutil.which("node") or shutil.which("nodejs")
                if node is None:
                    sys.exit(f"{path}: a WebAssembly build, and no node to run it")
                launcher = [node, "--no-experimental-fetch"]
            elif launcher:
                # Debian's wine64 package puts its launcher outside PATH.
                wine = shutil.which("wine64") or shutil.which("wine")
                if wine is None and os.path.isfile("/usr/lib/wine/wine64"):
                    wine = "/usr/lib/wine/wine64"
                if wine is None:
                    sys.exit(f"{path}: a Windows program, and no Wine to run it")
                launcher = [wine]
            return launcher + [path]
    return None


def run_program(command):
    env = dict(os.environ, WINEDEBUG="-all")
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
    match = SPEED.search(result.stdout)
    if match is None:
        sys.exit(f"{' '.join(command)}: no speed figure in its output (exit status {result.returncode})")
    return float(match.group(1))


def run_bench(command, min_time):
    arguments = ["--benchmark_filter=^BM_Pair/(kernel|floor)$", "--benchmark_format=json",
                 "--benchmark_repetitions=3", "--benchmark_enable_random_interleaving=true",
                 f"--benchmark_min_time={min_time}"]
    result = subprocess.run(command + arguments, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)}: exit status {result.returncode}")
    times = {}
    for run in json.loads(result.stdout)["benchmarks"]:
        if run.get("run_type") != "aggregate":
            times.setdefault(run["run_name"], []).append(run["real_time"])
    return times


def against_first(first, values, is_first, higher_is_faster):
    """The U test's verdict of VALUES against the first build's, and its p-value as text."""
    if is_first:
        return "(the first)", f"{'':>6}"
    result, p = mann_whitney.verdict(first, values, higher_is_faster=higher_is_faster)
    if result is None:
        return "no verdict", f"{'-':>6}"
    return result, f"{p:>6.3f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("builds", nargs="+", metavar="BUILD", help="build directory or configure preset")
    parser.add_argument("--runs", type=int, default=5, help="rounds of program runs (default 5; 0: kernel times only)")
    parser.add_argument("--bench", action="store_true", help="also time the kernel with dravolin_bench")
    parser.add_argument("--bench-rounds", type=int, default=5, help="rounds of benchmark runs (default 5)")
    parser.add_argument("--min-time", default="0.2", help="benchmark_min_time per repetition (default 0.2)")
    parser.add_argument("-j", "--jobs", type=int, default=8, help="build jobs for presets (default 8)")
    args = parser.parse_args()

    names = args.builds
    load_before = machine_load.load()
    machine_load.report("before", load_before, out=sys.stderr)
    directories = [resolve(build, args.jobs) for build in names]
    programs = [program_command(d, "dravolin") for d in directories]
    for name, program in zip(names, programs):
        if program is None and args.runs > 0:
            sys.exit(f"{name}: no dravolin program to run")
    width = max(len(name) for name in names)

    figures = {name: [] for name in names}
    for round_number in range(args.runs):
        for name, program in zip(names, programs):
            figures[name].append(run_program(program))
        print(f"round {round_number + 1}/{args.runs}: "
              + ", ".join(f"{name} {figures[name][-1]:.1f}" for name in names), file=sys.stderr)

    if args.runs > 0:
        load_after = machine_load.load()
        machine_load.report("before", load_before)
        machine_load.report("after", load_after)
        print(f"{'build':<{width}}  {'median DRAVOLINS':>16}  {'ratio':>6}  {'verdict':<13} {'p':>6}  runs")
        first = statistics.median(figures[names[0]])
        for name in names:
            median = statistics.median(figures[name])
            runs = " ".join(f"{value:.1f}" for value in figures[name])
            result, p = against_first(figures[names[0]], figures[name], name == names[0], True)
            print(f"{name:<{width}}  {median:>16.1f}  {median / first:>6.3f}  {result:<13} {p}  {runs}")
        if args.runs < 4 and len(names) > 1:
            print(mann_whitney.too_few(args.runs, args.runs, ("of the first build", "of each other")))
        machine_load.warn_if_busy(load_before, load_after)

    if not args.bench:
        return
    benches = [(name, program_command(os.path.join(d, "bench"), "dravolin_bench"))
               for name, d in zip(names, directories)]
    # Natively run ones only: the kernel times are for comparing compilers on this machine.
    benches = [(name, command) for name, command in benches if command is not None and len(command) == 1]
    if not benches:
        print("\nno build has dravolin_bench: no kernel times")
        return
    times = {name: {} for name, _ in benches}
    for _ in range(args.bench_rounds):
        for name, command in benches:
            for run_name, values in run_bench(command, args.min_time).items():
                times[name].setdefault(run_name, []).extend(values)
    load_after = machine_load.load()
    print()
    machine_load.report("before", load_before)
    machine_load.report("after", load_after)
    kernel = {name: statistics.median(times[name]["BM_Pair/kernel"]) for name, _ in benches}
    floor = {name: statistics.median(times[name]["BM_Pair/floor"]) for name, _ in benches}
    best_floor_build = min(floor, key=floor.get)
    best_floor = floor[best_floor_build]
    first_kernel = kernel[benches[0][0]]
    print(f"\n{'build':<{width}}  {'kernel ns':>9}  {'ratio':>6}  {'verdict':<13} {'p':>6}  {'own floor ns':>12}  "
          f"{'kernel / best floor':>19}   (best floor: {best_floor_build}, {best_floor:.0f} ns)")
    first_times = times[benches[0][0]]["BM_Pair/kernel"]
    for name, _ in benches:
        result, p = against_first(first_times, times[name]["BM_Pair/kernel"], name == benches[0][0], False)
        print(f"{name:<{width}}  {kernel[name]:>9.0f}  {kernel[name] / first_kernel:>6.3f}  {result:<13} {p}  "
              f"{floor[name]:>12.0f}  {kernel[name] / best_floor:>19.3f}")
    if len(benches) > 1 and mann_whitney.smallest_p(len(first_times), len(first_times)) >= mann_whitney.ALPHA:
        print(mann_whitney.too_few(len(first_times), len(first_times), ("of the first build", "of each other")))
    machine_load.warn_if_busy(load_before, load_after)
    skipped = [name for name in names if name not in times]
    if skipped:
        print(f"(no dravolin_bench to run: {', '.join(skipped)})")


if __name__ == "__main__":
    main()
