#!/usr/bin/env python3
"""Runs DOS programs with no DOS, on the boot floppy's loader (platform/dos/boot/), under
a PC emulator: Bochs (its exact x87), QEMU's TCG or v86.

  run_on_bios.py --emulator bochs|qemu|v86 --boot-dir BUILD/boot [--ips N] PROGRAM.EXE [argument]...
      A harness's floppy with the program on it: the program's standard output and
      standard error as the program wrote them (read from COM2's frames), and its exit
      status as this script's.
  run_on_bios.py --emulator ... --image DRAVBOOT.IMG [--screenshot PNG]
      Boots the floppy as a user would and prints what COM1 got, up to the loader's last
      line (the exit statuses); the screen then as a PNG (QEMU's monitor).

Bochs runs with `clock: sync=none`, so that its time is its instructions over --ips: the
same run gives the same figure, and the figure follows --ips. Bochs's term display needs
a terminal, which script(1) gives it; Debian's build stops at its debugger's prompt
unless told to go on (-rc). Status 77 where the emulator is not installed here (1 where
DRAVOLIN_BIOS_EMULATORS_REQUIRED is set, as CI sets it)."""
import argparse
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
MAKE_FLOPPY = os.path.join(SOURCE, "platform", "dos", "boot", "make_floppy.py")
BOOT_V86 = os.path.join(HERE, "v86", "boot_v86.mjs")
LAST_LINE = b"DRAVBOOT: exit statuses: "
PROMPT = b"Press a key to start again.\r\n"
SECONDS = 280
# A skip, but where CI says every emulator must be there.
SKIP = 1 if os.environ.get("DRAVOLIN_BIOS_EMULATORS_REQUIRED") else 77


def ended(com1_file, until):
    """True once COM1 has the line that starts with until, whole."""
    try:
        with open(com1_file, "rb") as f:
            text = f.read()
    except FileNotFoundError:
        return False
    at = text.rfind(until)
    return at >= 0 and text.find(b"\r\n", at) >= 0


def wait_for(process, com1_file, until, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if ended(com1_file, until):
            return True
        if process.poll() is not None:
            return ended(com1_file, until)
        time.sleep(0.1)
    return False


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def ppm_to_png(ppm, png):
    """QEMU's screendump (binary PPM, 8 bits a sample) as a PNG."""
    with open(ppm, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at:at + width * height * 3]
    rows = b"".join(b"\0" + pixels[y * width * 3:(y + 1) * width * 3] for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(png, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def monitor(path, command):
    """Gives QEMU's monitor a command and returns once it has done it: the monitor shows
    its prompt when it is ready, and again when the command is done (a screendump's file
    then written whole), whatever the machine's load."""
    prompt = b"(qemu) "
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.connect(path)
        s.settimeout(60)
        seen = b""
        while seen.count(prompt) < 1:
            seen += s.recv(4096) or sys.exit("run_on_bios: QEMU's monitor closed")
        s.sendall(command.encode() + b"\n")
        seen = b""
        while seen.count(prompt) < 1:
            seen += s.recv(4096) or sys.exit("run_on_bios: QEMU's monitor closed")


# QEMU's own exit status in a harness's run: isa-debug-exit's, (the last status << 1) | 1.
qemu_status = None


def boot_qemu(image, scratch, com1, com2, until, screenshot):
    global qemu_status
    qemu = shutil.which("qemu-system-i386")
    if not qemu:
        sys.exit(SKIP)
    monitor_socket = os.path.join(scratch, "monitor")
    if screenshot and os.path.exists(screenshot):
        os.remove(screenshot)  # a screen left by an earlier run is not this run's
    process = subprocess.Popen(
        [qemu, "-accel", "tcg", "-display", "none", "-nodefaults", "-vga", "std", "-m", "16",
         "-drive", f"file={image},format=raw,if=floppy,snapshot=on", "-boot", "a",
         "-serial", f"file:{com1}", "-serial", f"file:{com2}",
         "-device", "isa-debug-exit,iobase=0xf4,iosize=4",
         "-monitor", f"unix:{monitor_socket},server=on,wait=off"],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    done = wait_for(process, com1, until, SECONDS)
    if done and screenshot and process.poll() is None:
        ppm = os.path.join(scratch, "screen.ppm")
        monitor(monitor_socket, f"screendump {ppm}")
        ppm_to_png(ppm, screenshot)
    if done and until == LAST_LINE:
        try:
            qemu_status = process.wait(20)
        except subprocess.TimeoutExpired:
            pass
    stop(process)
    return done


def boot_bochs(image, scratch, com1, com2, until, ips):
    bochs = shutil.which("bochs")
    script = shutil.which("script")
    if not bochs or not script:
        sys.exit(SKIP)
    rc = os.path.join(scratch, "bochsrc")
    with open(rc, "w") as f:
        f.write(f"""megs: 16
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/vgabios/vgabios.bin
floppya: 1_44={image}, status=inserted
boot: floppy
com1: enabled=1, mode=file, dev={com1}
com2: enabled=1, mode=file, dev={com2}
display_library: term
cpu: ips={ips}
clock: sync=none, time0=local
log: {os.path.join(scratch, "bochs.log")}
panic: action=fatal
error: action=report
info: action=ignore
debug: action=ignore
""")
    commands = os.path.join(scratch, "commands")
    with open(commands, "w") as f:
        f.write("c\n")
    env = dict(os.environ, TERM="xterm")
    process = subprocess.Popen([script, "-qfec", f"{bochs} -q -f {rc} -rc {commands}", os.devnull],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=env, cwd=scratch, start_new_session=True)
    done = wait_for(process, com1, until, SECONDS)
    if process.poll() is None:
        os.killpg(process.pid, 15)
        process.wait()
    return done


def boot_v86(image, scratch, com1, com2, until):
    node = shutil.which("node")
    if not node or not os.path.isdir(os.path.join(HERE, "v86", "node_modules", "v86")):
        sys.exit(SKIP)
    status = subprocess.run([node, BOOT_V86, image, com1, com2, until.rstrip(b"\r\n").decode(), str(SECONDS)],
                            stdin=subprocess.DEVNULL).returncode
    if status == 77:  # boot_v86.mjs found no v86
        sys.exit(SKIP)
    return status == 0


def boot(emulator, image, scratch, ips=10_000_000, screenshot=None, harness=False):
    """Boots the image until the loader's last line (a harness's floppy) or its prompt
    for a key after it (a user's); (COM1's bytes, COM2's bytes), or exits where that did
    not come."""
    until = LAST_LINE if harness else PROMPT
    com1 = os.path.join(scratch, "com1.txt")
    com2 = os.path.join(scratch, "com2.bin")
    if emulator == "qemu":
        done = boot_qemu(image, scratch, com1, com2, until, screenshot)
    elif emulator == "bochs":
        done = boot_bochs(image, scratch, com1, com2, until, ips)
    else:
        done = boot_v86(image, scratch, com1, com2, until)
    if not done:
        sys.stderr.write(f"run_on_bios: the loader's end did not come under {emulator}: it stopped, or {SECONDS} s passed\n")
        if os.path.exists(com1):
            sys.stderr.write(open(com1, "rb").read().decode("latin-1"))
        sys.exit(3)
    with open(com1, "rb") as f:
        com1_bytes = f.read()
    com2_bytes = b""
    if os.path.exists(com2):
        with open(com2, "rb") as f:
            com2_bytes = f.read()
    return com1_bytes, com2_bytes


def frames(stream):
    """The harness's frames from COM2: (kind, bytes)."""
    at = 0
    while at + 3 <= len(stream):
        kind, length = stream[at], stream[at + 1] | stream[at + 2] << 8
        yield kind, stream[at + 3:at + 3 + length]
        at += 3 + length


def main():
    parser = argparse.ArgumentParser(prog="run_on_bios.py", formatter_class=argparse.RawDescriptionHelpFormatter,
                                     description=__doc__)
    parser.add_argument("--emulator", choices=["bochs", "qemu", "v86"], required=True)
    parser.add_argument("--boot-dir", help="the build's boot/ folder: boot_sector.bin and DRAVBOOT.SYS")
    parser.add_argument("--image", help="a floppy to boot as it is")
    parser.add_argument("--screenshot", metavar="PNG")
    parser.add_argument("--ips", type=int, default=10_000_000, help="Bochs's instructions per emulated second")
    parser.add_argument("--expect-irq13", action="store_true",
                        help="fail where no IRQ 13 reached the program's own handler (INT 75h)")
    parser.add_argument("program", nargs="?")
    parser.add_argument("arguments", nargs=argparse.REMAINDER)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="dravolin-bios-") as scratch:
        if args.image:
            com1, _ = boot(args.emulator, os.path.abspath(args.image), scratch, args.ips, args.screenshot)
            sys.stdout.buffer.write(com1)
            return 0
        if not args.program or not args.boot_dir:
            parser.error("a program and --boot-dir, or --image")
        image = os.path.join(scratch, "run.img")
        run = " ".join([os.path.basename(args.program).upper()] + args.arguments)
        subprocess.run([sys.executable, MAKE_FLOPPY, "--boot-sector", os.path.join(args.boot_dir, "boot_sector.bin"),
                        "--loader", os.path.join(args.boot_dir, "DRAVBOOT.SYS"), "--output", image, "--test",
                        "--run", run, args.program], check=True)
        _, com2 = boot(args.emulator, image, scratch, args.ips, harness=True)
        status = None
        for kind, data in frames(com2):
            # The loader's own texts but its announcement and last line: a call it does
            # not serve, the want of memory.
            if kind == 0 and not data.startswith((b"DRAVBOOT: " + run.encode(), LAST_LINE)):
                sys.stderr.buffer.write(data)
            elif kind == 1:
                sys.stdout.buffer.write(data)
            elif kind == 2:
                sys.stderr.buffer.write(data)
            elif kind == 0x11:
                status, irq13 = data[0], data[1]
        sys.stdout.flush()
        if status is None:
            sys.stderr.write("run_on_bios: the program did not end\n")
            return 3
        if args.expect_irq13 and irq13 == 0:
            sys.stderr.write("run_on_bios: no IRQ 13 reached the program's handler\n")
            return 3
        if args.emulator == "qemu" and qemu_status != (status << 1 | 1):
            sys.stderr.write(f"run_on_bios: QEMU ended with {qemu_status}, not isa-debug-exit's {status << 1 | 1}\n")
            return 3
        return status


if __name__ == "__main__":
    sys.exit(main())
