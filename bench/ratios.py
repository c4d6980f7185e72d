#!/usr/bin/env python3
"""Ratios from dravolin_bench runs, read as JSON from the files named, or from standard
input when none is.

    ./build/bench/dravolin_bench --benchmark_format=json --benchmark_repetitions=12 \
        --benchmark_enable_random_interleaving=true | python3 bench/ratios.py
    python3 bench/ratios.py bench-after-*.json

Each figure is the median of every repetition in every run read.
"""
import argparse
import json
import statistics
import sys


def reports(paths):
    if not paths:
        yield json.load(sys.stdin)
    for path in paths:
        with open(path) as f:
            yield json.load(f)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0].replace("\n", " "),
                                     epilog="Each figure is the median of every repetition in every run read.")
    parser.add_argument("files", nargs="*", metavar="FILE",
                        help="dravolin_bench output in JSON (--benchmark_format=json); none: standard input")
    args = parser.parse_args()
    times = {}
    rates = {}  # the benchmark's own dravolins counter, from the program's credit per pair
    for run in (run for report in reports(args.files) for run in report["benchmarks"]):
        if run.get("run_type") == "aggregate":
            continue
        times.setdefault(run["run_name"], []).append(run["real_time"])
        if "dravolins" in run:
            rates.setdefault(run["run_name"], []).append(run["dravolins"])
    median = {name: statistics.median(values) for name, values in times.items()}

    def ratio(label, numerator, denominator, percent=False):
        if numerator in median and denominator in median:
            value = median[numerator] / median[denominator]
            shown = f"{100 * value:.3f} %" if percent else f"{value:.3f}"
            print(f"{label:<40} {shown}")

    kernel = "BM_Pair/kernel"
    if kernel in median:
        pair_ns = median[kernel]
        print(f"{'kernel pair (ns)':<40} {pair_ns:.0f}")
        if kernel in rates:
            print(f"{'kernel dravolins':<40} {statistics.median(rates[kernel]):.1f}")
    ratio("kernel / transcription", kernel, "BM_Pair/transcription")
    ratio("kernel / transcription (strict FP build)", kernel, "BM_Pair/transcription_strict_fp")
    ratio("kernel / FFTW long double", kernel, "BM_Pair_fftw_long_double")
    ratio("kernel / floor", kernel, "BM_Pair/floor")
    ratio("FFTW float / kernel (context)", "BM_Pair_fftw_float", kernel)
    ratio("clock reading / kernel pair", "BM_ClockSeconds", kernel, percent=True)
    ratio("software x87 / binary128 kernel", "BM_Pair/software_x87", "BM_Pair/binary128")
    ratio("software x87 / hardware x87 kernel", "BM_Pair/software_x87", "BM_Pair/hardware_x87")
    ratio("software x87 separate / hardware x87", "BM_Pair/software_x87_separate", "BM_Pair/hardware_x87")
    ratio("software x87 fused / separate", "BM_Pair/software_x87", "BM_Pair/software_x87_separate")


if __name__ == "__main__":
    main()
