#!/usr/bin/env python3
"""Runs a DOS program headless in DOSBox and gives back what it did, as a host program would.

    run_in_dosbox.py [--screen SCREEN.EXE] [--cycles N] [--file FILE]... [--before COMMAND]...
                     [--after COMMAND]... [--probe-output PATH] PROGRAM.EXE [argument...]

--cycles N: the normal core at a fixed N cycles a millisecond, where emulated time is
exact (instructions / N); without it, the dynamic core as fast as the host goes
(cycles=max), which suits a run whose figure nobody reads.
--file FILE: copied onto the drive too (a probe the commands run).
--before / --after COMMAND: DOS commands run in the same session just before the
program (LOADFIX, a probe that sets memory up) and just after it (a probe that reads
the state the program left); their standard output goes to --probe-output PATH.

Standard output: the program's standard output, byte for byte (CR LF line ends).
Standard error: the text screen after the run, when a screen reader is given: DOSBox's
shell cannot redirect standard error, so the screen, cleared before the run, holds what
the program wrote there.
Exit status: the program's errorlevel. DOSBox itself always exits 0, so a batch file
reads the errorlevel with an IF ERRORLEVEL ladder and writes it to a file.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

DOSBOX_SECONDS = 300  # a hung program ends the run here


def batch_file(program, arguments, screen, before, after):
    lines = ["@echo off", "cls"] + [f"{command} >> PROBE.TXT" for command in before]
    lines.append(f"{program} {' '.join(arguments)} > OUT.TXT".replace("  ", " "))
    # IF ERRORLEVEL n is true for n and above: test from the top down.
    for level in range(255, 0, -1):
        lines.append(f"if errorlevel {level} goto L{level}")
    lines += ["echo 0 > RC.TXT", "goto done"]
    for level in range(255, 0, -1):
        lines += [f":L{level}", f"echo {level} > RC.TXT", "goto done"]
    lines.append(":done")
    lines += [f"{command} >> PROBE.TXT" for command in after]
    if screen:
        lines.append("SCREEN.EXE > SCREEN.TXT")
    return "\r\n".join(lines) + "\r\n"


def main():
    parser = argparse.ArgumentParser(
        prog="run_in_dosbox.py", formatter_class=argparse.RawDescriptionHelpFormatter,
        usage="%(prog)s [--screen SCREEN.EXE] [--cycles N] [--file FILE]... [--before COMMAND]...\n"
              "                        [--after COMMAND]... [--probe-output PATH] PROGRAM.EXE [argument...]",
        description="\n\n".join(__doc__.split("\n\n")[:1] + __doc__.split("\n\n")[3:]))
    parser.add_argument("--screen", metavar="SCREEN.EXE",
                        help="the screen reader, run after the program; its text goes to standard error")
    parser.add_argument("--cycles", metavar="N", type=int,
                        help="the normal core at a fixed N cycles a millisecond, where emulated time is "
                             "exact (default: the dynamic core, cycles=max)")
    parser.add_argument("--file", metavar="FILE", action="append", default=[],
                        help="a file copied onto the drive too (may be given again)")
    parser.add_argument("--before", metavar="COMMAND", action="append", default=[],
                        help="a DOS command run just before the program (may be given again)")
    parser.add_argument("--after", metavar="COMMAND", action="append", default=[],
                        help="a DOS command run just after the program (may be given again)")
    parser.add_argument("--probe-output", metavar="PATH",
                        help="where the --before and --after commands' standard output goes")
    parser.add_argument("program", metavar="PROGRAM.EXE", help="the DOS program to run")
    parser.add_argument("arguments", metavar="argument", nargs=argparse.REMAINDER,
                        help="the program's arguments")
    options = parser.parse_args()
    screen, cycles, probe_output = options.screen, options.cycles, options.probe_output
    files, before, after = options.file, options.before, options.after
    program, arguments = options.program, options.arguments
    dosbox = shutil.which("dosbox")
    if dosbox is None:
        sys.exit("run_in_dosbox: dosbox is not installed")
    with tempfile.TemporaryDirectory() as drive:
        name = os.path.basename(program).upper()
        shutil.copy(program, os.path.join(drive, name))
        if screen:
            shutil.copy(screen, os.path.join(drive, "SCREEN.EXE"))
        for extra in files:
            shutil.copy(extra, os.path.join(drive, os.path.basename(extra).upper()))
        with open(os.path.join(drive, "RUN.BAT"), "w", newline="") as f:
            f.write(batch_file(name, arguments, screen, before, after))
        config = os.path.join(drive, "DOSBOX.CNF")
        cpu = "core=dynamic\ncycles=max" if cycles is None else f"core=normal\ncycles=fixed {cycles}"
        with open(config, "w") as f:
            f.write(f"[cpu]\n{cpu}\n"
                    f"[autoexec]\nmount c \"{drive}\"\nc:\ncall RUN.BAT\nexit\n")
        environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        try:
            subprocess.run([dosbox, "-conf", config], env=environment, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=DOSBOX_SECONDS,
                           check=False)
        except subprocess.TimeoutExpired:
            sys.exit(f"run_in_dosbox: {name} did not end within {DOSBOX_SECONDS} s")
        try:
            with open(os.path.join(drive, "RC.TXT")) as f:
                status = int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            sys.exit("run_in_dosbox: DOSBox ran no program (no errorlevel was written)")
        for file_name, stream in (("OUT.TXT", sys.stdout), ("SCREEN.TXT", sys.stderr)):
            path = os.path.join(drive, file_name)
            if os.path.exists(path):
                with open(path, "rb") as f:
                    stream.flush()
                    stream.buffer.write(f.read())
                    stream.flush()
        if probe_output is not None:
            path = os.path.join(drive, "PROBE.TXT")
            if os.path.exists(path):
                shutil.copy(path, probe_output)
            else:
                open(probe_output, "w").close()
    sys.exit(status)


if __name__ == "__main__":
    main()
