// Runs the WebAssembly build of dravolin once, in this worker, so that the page stays
// responsive for the whole run. Every piece of text the program flushes, on standard
// output (1) or standard error (2), goes to the page as it comes; at the end the page
// gets the exit status. A worker runs one program: the page starts a new one to run again.
"use strict";

var Module = {
  // Called by the port layer's console (platform/console_host_emscripten.cpp) with the
  // program's bytes as they are, line ends and all.
  writeText: function (fd, text) {
    postMessage({ kind: "text", fd: fd, text: text });
  },
  // The process's end: a normal return from main, or the port layer's _Exit after a
  // fault or a failed clock.
  quit: function (status, toThrow) {
    postMessage({ kind: "exit", status: status });
    throw toThrow;
  },
  onAbort: function (what) {
    postMessage({ kind: "error", message: "the program was aborted: " + what });
  },
  // Emscripten's own messages (a failed download of the .wasm, for one).
  print: function (text) {
    postMessage({ kind: "text", fd: 1, text: text + "\n" });
  },
  printErr: function (text) {
    postMessage({ kind: "text", fd: 2, text: text + "\n" });
  },
};

try {
  importScripts("dravolin.js");
} catch (e) {
  postMessage({ kind: "error", message: "cannot load dravolin.js: " + e });
}
