"""What the comparison scripts say about the machine they ran on, and how they build.

A figure measured on a busy machine is lower and spreads; a verdict of "slower" or
"faster" taken there can be the load's, not the code's. The scripts print the load
average before they start (before their builds, whose own load would count) and after
their runs, and a warning that cannot be missed where the load
was above half the processor's cores (the cores the system has, not those the script is
pinned to: the other processes run on all of them).

Building is not measuring: a script run under `taskset -c 2` pins its runs as its caller
asked, but its builds run on every core (unpinned(), for the build commands).
"""
import os
import sys


def cores():
    """The processor's cores (logical processors) that the system has."""
    return os.cpu_count() or 1


def load():
    """The load averages over 1, 5 and 15 minutes, or None where the system gives none."""
    try:
        return os.getloadavg()
    except (AttributeError, OSError):
        return None


def busy(averages, own=0):
    """True when the 1-minute load average, less OWN (the processes of the script's own
    that it counts), exceeds half the cores."""
    return averages is not None and averages[0] - own > cores() / 2


def describe(averages):
    if averages is None:
        return "unknown (this system gives no load average)"
    return f"{averages[0]:.2f} {averages[1]:.2f} {averages[2]:.2f} (1, 5, 15 minutes; {cores()} cores)"


def loud(lines, out=sys.stdout):
    """LINES framed so that they stand out of the table around them."""
    bar = "!" * 78
    print(bar, file=out)
    for line in lines:
        print(f"!! {line}", file=out)
    print(bar, file=out, flush=True)


def report(moment, averages, out=sys.stdout):
    """Prints the load average at MOMENT ("before", "after")."""
    print(f"load average {moment} the runs: {describe(averages)}", file=out, flush=True)


def warn_if_busy(before, after, out=sys.stdout):
    """The warning, once, when the load before or after the runs exceeded half the cores.
    After the runs the average holds the script's own: its one run at a time, which is not
    another's load (on two cores it alone would reach half of them). Returns True when it
    was given."""
    high = [f"{moment} {averages[0]:.2f}" for moment, averages, own in (("before", before, 0), ("after", after, 1))
            if busy(averages, own)]
    if not high:
        return False
    loud([f"WARNING: the machine was busy: load average {' and '.join(high)},",
          f"above half of its {cores()} cores. The figures are lower and spread more than on",
          "a quiet machine, and a verdict may be the load's rather than the code's.",
          "Measure again at a quiet time."], out)
    return True


def unpinned():
    """For subprocess's preexec_fn: the child may run on every core, whatever the caller's
    affinity (taskset), so that a build is not squeezed onto the one core the runs use."""
    if hasattr(os, "sched_setaffinity"):
        try:
            os.sched_setaffinity(0, range(cores()))
        except OSError:
            pass  # a container that allows fewer: the build keeps what it was given
