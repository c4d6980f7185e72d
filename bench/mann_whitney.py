#!/usr/bin/env python3
"""The Mann-Whitney U test between two sets of timings, and the verdict it allows.

    python3 bench/mann_whitney.py --before 10.1 10.3 10.2 10.4 --after 9.1 9.3 9.2 9.0

Two-sided, as Google Benchmark's compare.py runs it: the p-value is the chance that two
sets drawn from one distribution lie at least this far apart in rank. Exact (every
arrangement of the ranks counted) when neither set holds a tie and both are small;
otherwise the normal approximation with the tie and continuity corrections. A p-value
below ALPHA (0.05) gives "faster" or "slower", by the medians; any other gives
"no difference". Where the sets are too small for any arrangement to reach ALPHA (three
timings a side or fewer), there is no verdict at all: more repetitions are needed.
"""
import argparse
import math
import statistics

ALPHA = 0.05
EXACT_LIMIT = 400  # the largest n1 * n2 whose distribution is counted exactly


def _ranks(values):
    """Mid-ranks of VALUES (1-based), ties sharing the mean of their places."""
    order = sorted(range(len(values)), key=lambda i: values[i])
    ranks = [0.0] * len(values)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and values[order[j + 1]] == values[order[i]]:
            j += 1
        for k in range(i, j + 1):
            ranks[order[k]] = (i + j) / 2.0 + 1.0
        i = j + 1
    return ranks


def _exact_counts(n1, n2):
    """How many arrangements of n1 + n2 distinct ranks give each U, 0 .. n1 * n2."""
    # counts[i][j][u]: arrangements of i values of the first set and j of the second.
    previous = [[1] + [0] * (n1 * n2) for _ in range(n2 + 1)]  # i = 0: U is 0
    for i in range(1, n1 + 1):
        current = [[0] * (n1 * n2 + 1) for _ in range(n2 + 1)]
        current[0][0] = 1
        for j in range(1, n2 + 1):
            for u in range(i * j + 1):
                # The largest value belongs to the first set (it exceeds all j of the
                # second: U grows by j) or to the second (U unchanged).
                current[j][u] = (previous[j][u - j] if u >= j else 0) + current[j - 1][u]
        previous = current
    return previous[n2]


def smallest_p(n1, n2):
    """The smallest two-sided p-value that sets of n1 and n2 timings can give."""
    if n1 == 0 or n2 == 0:
        return 1.0
    return min(1.0, 2.0 / math.comb(n1 + n2, n1))


def u_test(before, after):
    """Two-sided p-value of the Mann-Whitney U test of BEFORE against AFTER."""
    n1, n2 = len(before), len(after)
    ranks = _ranks(list(before) + list(after))
    u1 = sum(ranks[:n1]) - n1 * (n1 + 1) / 2.0
    ties = len(set(ranks)) < len(ranks)
    if not ties and n1 * n2 <= EXACT_LIMIT:
        counts = _exact_counts(n1, n2)
        total = math.comb(n1 + n2, n1)
        u = int(round(min(u1, n1 * n2 - u1)))
        return min(1.0, 2.0 * sum(counts[: u + 1]) / total)
    n = n1 + n2
    groups = {}
    for r in ranks:
        groups[r] = groups.get(r, 0) + 1
    tie_term = sum(t ** 3 - t for t in groups.values()) / (n * (n - 1))
    sigma = math.sqrt(n1 * n2 / 12.0 * ((n + 1) - tie_term))
    if sigma == 0:
        return 1.0
    z = (abs(u1 - n1 * n2 / 2.0) - 0.5) / sigma
    return min(1.0, math.erfc(max(z, 0.0) / math.sqrt(2.0)))


def verdict(before, after, alpha=ALPHA, higher_is_faster=False):
    """(verdict, p-value) of AFTER against BEFORE: timings, lower is faster, or rates
    with HIGHER_IS_FASTER. The verdict is "faster", "slower", "no difference", or None
    where the sets are too small for any outcome to reach ALPHA; the p-value is None then
    too."""
    if smallest_p(len(before), len(after)) >= alpha:
        return None, None
    p = u_test(before, after)
    if p >= alpha:
        return "no difference", p
    lower = statistics.median(after) < statistics.median(before)
    return ("faster" if lower != higher_is_faster else "slower"), p


def too_few(n1, n2, sets=("before", "after"), alpha=ALPHA):
    """The sentence that says why sets of n1 and n2 timings (named by SETS) give no
    verdict."""
    return (f"no verdict: {n1} timing{'s' * (n1 != 1)} {sets[0]} and {n2} {sets[1]} cannot reach p < {alpha} "
            f"(at best p = {smallest_p(n1, n2):.2f}); take more rounds or repetitions")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     epilog=__doc__.split("\n\n", 2)[2],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--before", type=float, nargs="+", required=True, help="the first set of timings")
    parser.add_argument("--after", type=float, nargs="+", required=True, help="the second set of timings")
    args = parser.parse_args()
    result, p = verdict(args.before, args.after)
    if result is None:
        print(too_few(len(args.before), len(args.after)))
    else:
        print(f"{result} (p = {p:.4f})")


if __name__ == "__main__":
    main()
