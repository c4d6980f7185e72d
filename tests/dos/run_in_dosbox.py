#!/usr/bin/env python3
"""Runs a DOS program headless in DOSBox and gives back what it did, as a host program would.

    run_in_dosbox.py [--screen SCREEN.EXE] PROGRAM.EXE [argument...]

Standard output: the program's standard output, byte for byte (CR LF line ends).
Standard error: the text screen after the run, when a screen reader is given: DOSBox's
shell cannot redirect standard error, so the screen, cleared before the run, holds what
the program wrote there.
Exit status: the program's errorlevel. DOSBox itself always exits 0, so a batch file
reads the errorlevel with an IF ERRORLEVEL ladder and writes it to a file.
"""
import os
import shutil
import subprocess
import sys
import tempfile

DOSBOX_SECONDS = 300  # a hung program ends the run here


def batch_file(program, arguments, screen):
    lines = ["@echo off", "cls", f"{program} {' '.join(arguments)} > OUT.TXT".replace("  ", " ")]
    # IF ERRORLEVEL n is true for n and above: test from the top down.
    for level in range(255, 0, -1):
        lines.append(f"if errorlevel {level} goto L{level}")
    lines += ["echo 0 > RC.TXT", "goto done"]
    for level in range(255, 0, -1):
        lines += [f":L{level}", f"echo {level} > RC.TXT", "goto done"]
    lines.append(":done")
    if screen:
        lines.append("SCREEN.EXE > SCREEN.TXT")
    return "\r\n".join(lines) + "\r\n"


def main():
    args = sys.argv[1:]
    screen = None
    if len(args) >= 2 and args[0] == "--screen":
        screen, args = args[1], args[2:]
    if not args:
        sys.exit(__doc__)
    program, arguments = args[0], args[1:]
    dosbox = shutil.which("dosbox")
    if dosbox is None:
        sys.exit("run_in_dosbox: dosbox is not installed")
    with tempfile.TemporaryDirectory() as drive:
        name = os.path.basename(program).upper()
        shutil.copy(program, os.path.join(drive, name))
        if screen:
            shutil.copy(screen, os.path.join(drive, "SCREEN.EXE"))
        with open(os.path.join(drive, "RUN.BAT"), "w", newline="") as f:
            f.write(batch_file(name, arguments, screen))
        config = os.path.join(drive, "DOSBOX.CNF")
        with open(config, "w") as f:
            f.write("[cpu]\ncore=dynamic\ncycles=max\n"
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
    sys.exit(status)


if __name__ == "__main__":
    main()
