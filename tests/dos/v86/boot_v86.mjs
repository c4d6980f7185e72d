// Boots a floppy under v86 (npm, installed in this folder by `npm ci`) with Debian's
// SeaBIOS and VGA BIOS, and writes what the machine sends to COM1 and COM2 to two files
// until COM1 has a whole line that starts with UNTIL (the loader's last line, or its
// prompt after it), or the time runs out.
//   node boot_v86.mjs IMAGE COM1_FILE COM2_FILE UNTIL [SECONDS]
// Status 0 when that line came, 3 when the time ran out, 77 where v86 is not
// installed here.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

if (process.argv.includes("--help")) {
    console.log("usage: node boot_v86.mjs IMAGE COM1_FILE COM2_FILE UNTIL [SECONDS]");
    process.exit(0);
}
const here = path.dirname(fileURLToPath(import.meta.url));
let V86;
try {
    ({ V86 } = await import(pathToFileURL(path.join(here, "node_modules/v86/build/libv86.mjs"))));
} catch {
    console.error("boot_v86: v86 is not installed (npm ci in tests/dos/v86)");
    process.exit(77);
}

const [image, com1File, com2File, until, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 240);
const com1 = [];
const com2 = [];

const toArrayBuffer = (b) => b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength);
const emulator = new V86({
    wasm_path: path.join(here, "node_modules/v86/build/v86.wasm"),
    bios: { buffer: toArrayBuffer(fs.readFileSync("/usr/share/seabios/bios.bin")) },
    vga_bios: { buffer: toArrayBuffer(fs.readFileSync("/usr/share/seabios/vgabios-stdvga.bin")) },
    fda: { buffer: toArrayBuffer(fs.readFileSync(image)) },
    memory_size: 16 * 1024 * 1024,
    uart1: true,
    autostart: true,
    disable_speaker: true,
});

function finish(status) {
    fs.writeFileSync(com1File, Buffer.from(com1));
    fs.writeFileSync(com2File, Buffer.from(com2));
    emulator.stop();
    emulator.destroy?.();
    process.exit(status);
}

const timer = setTimeout(() => finish(3), seconds * 1000);
emulator.add_listener("serial0-output-byte", (byte) => {
    com1.push(byte);
    const text = Buffer.from(com1.slice(-200)).toString("latin1");
    if (byte === 10 && text.slice(0, -2).lastIndexOf(until) > text.lastIndexOf("\n", text.length - 2)) {
        clearTimeout(timer);
        finish(0);
    }
});
emulator.add_listener("serial1-output-byte", (byte) => com2.push(byte));
