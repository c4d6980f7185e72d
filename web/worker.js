// Runs the WebAssembly build of dravolin once, in this worker, so that the page stays
// responsive for the whole run. Every piece of text the program flushes, on standard
// output (1) or standard error (2), goes to the page as it comes; at the end the page
// gets the exit status. A worker runs one program: the page starts a new one to run again.
//
// The worker loads both files itself, dravolin.js and then the module's bytes, and
// instantiates the module from them: the server's MIME types do not matter, a file that is
// missing or damaged is named with the reason, and the loader's own messages never reach
// the page's pane.

// Everything but Module stays inside this function: the loader script runs in the same
// global scope, and its names must not meet these.
(function () {
  "use strict";

  const SCRIPT = "dravolin.js";

  // How long the program's thread may go between two stop points (one after every transform of the
  // timed loop, well under a millisecond apart) before it counts as held up: frozen with its
  // page, or throttled. Far beyond any transform's time, and beyond the pauses of a busy machine.
  const HELD_UP_MS = 500;

  function failed(file, why) {
    postMessage({ kind: "error", message: "The file " + file + " could not be loaded: " + why + "." });
  }

  // A reason as a clause inside a sentence: no full stop of its own.
  function clause(text) {
    return String(text).trim().replace(/[.\s]+$/, "");
  }

  // The bytes of a file beside this worker. fetch where the page is served; a page opened
  // as a file (Firefox runs workers there) gets them by XMLHttpRequest, which reads file:
  // URLs where fetch does not. Rejects with the reason as a clause.
  function load(file) {
    const url = new URL(file, self.location.href);
    if (url.protocol === "file:") {
      return new Promise((resolve, reject) => {
        const request = new XMLHttpRequest();
        request.open("GET", url.href);
        request.responseType = "arraybuffer";
        request.onload = () => request.response && request.response.byteLength > 0
          ? resolve(request.response) : reject("it is missing or empty");
        request.onerror = () => reject("it could not be read");
        request.send();
      });
    }
    return fetch(url.href, { cache: "no-cache" }).then(
      (response) => {
        if (!response.ok) {
          return Promise.reject("the server answered HTTP status " + response.status +
                                (response.statusText ? " (" + clause(response.statusText) + ")" : ""));
        }
        return response.arrayBuffer();
      },
      (e) => Promise.reject("the request failed (" + clause(e && e.message || e) + ")"));
  }

  // The module's own file name, as its loader spells it (wasmBinaryFile, a global of the
  // loader script): dravolin.wasm for the program.
  function moduleFile() {
    const named = typeof wasmBinaryFile == "string" ? wasmBinaryFile : "dravolin.wasm";
    return named.slice(named.lastIndexOf("/") + 1);
  }

  let lastStopPoint = 0;
  let lastAlive = 0;
  // How often, at most, the worker tells the page the program is alive: the page ends a
  // run that stays silent far longer (page.js).
  const ALIVE_MS = 1000;

  self.Module = {
    // Called by the port layer's console (platform/wasm/console_host_emscripten.cpp) with
    // the program's bytes as they are, line ends and all.
    writeText: function (fd, text) {
      postMessage({ kind: "text", fd: fd, text: text });
    },
    // Asked at each stop point of the run (platform/wasm/stop_host_emscripten.cpp). A page
    // has no signals: the answer is always "go on". The question's timing tells how the run
    // goes: a long gap between two is time this thread did not get.
    stopRequested: function () {
      const now = performance.now();
      if (lastStopPoint !== 0 && now - lastStopPoint > HELD_UP_MS) {
        postMessage({ kind: "held", ms: now - lastStopPoint });
      }
      lastStopPoint = now;
      if (now - lastAlive >= ALIVE_MS) {
        lastAlive = now;
        postMessage({ kind: "alive" });
      }
      return 0;
    },
    // The process's end: a normal return from main, or the port layer's _Exit after a
    // fault or a failed clock.
    quit: function (status, toThrow) {
      postMessage({ kind: "exit", status: status });
      throw toThrow;
    },
    onAbort: function (what) {
      postMessage({ kind: "error", message: "The program was aborted: " + clause(what) + "." });
    },
    // The loader's own messages: for the developer's console, not the program's pane.
    print: function (text) {
      console.log(text);
    },
    printErr: function (text) {
      console.warn(text);
    },
    instantiateWasm: function (imports, receive) {
      const file = moduleFile();
      postMessage({ kind: "loading", file: file });
      load(file).then(
        (bytes) => {
          const head = new Uint8Array(bytes, 0, Math.min(4, bytes.byteLength));
          if (head.length < 4 || head[0] !== 0 || head[1] !== 0x61 || head[2] !== 0x73 || head[3] !== 0x6d) {
            failed(file, "it is not a WebAssembly module");
            return;
          }
          WebAssembly.instantiate(bytes, imports).then(
            (result) => {
              postMessage({ kind: "started" });
              receive(result.instance, result.module);
            },
            (e) => {
              console.warn(e);
              failed(file, "it is cut short or damaged");
            });
        },
        (why) => failed(file, why));
      return {};  // the exports come through receive
    },
  };

  // The loader script, run here as the worker's own code once it has been read. The page
  // hears of each file asked for, and of the program's start: it times each.
  postMessage({ kind: "loading", file: SCRIPT });
  load(SCRIPT).then(
    (bytes) => {
      const source = new TextDecoder().decode(bytes);
      try {
        (0, eval)(source + "\n//# sourceURL=" + new URL(SCRIPT, self.location.href).href);
      } catch (e) {
        console.warn(e);
        failed(SCRIPT, "it is cut short or damaged");
      }
    },
    (why) => failed(SCRIPT, why));
})();
