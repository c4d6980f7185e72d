// Under node: the program runs in a worker thread, and the main thread owns the signals.
//
// The module's run is one long synchronous call: node's own signal handling needs the
// event loop of the thread that runs it, so a signal during the timed loop could only end
// the process at once, with the program's buffered output (the banner, the verdict) lost.
// Here the main thread starts this same script again as a worker thread and waits. On
// SIGINT, SIGTERM, SIGHUP, SIGXCPU (a limit on processor time) or a SIGFPE (which can only
// come from outside: WebAssembly raises none) it notes the signal in memory the two threads
// share; the worker's program reads it at its next stop point (one after every transform
// of the timed loop, platform/wasm/stop_host_emscripten.cpp), writes out what it had
// printed and ends with status 128 + the signal's number; the main thread then ends by the
// same signal, with its default action, so that the shell sees what it sent. As the native
// build does, a second signal within a second of the first is the same request (`timeout`
// sends one to the program and one to its process group); one that finds the first
// unanswered a second later ends the process at once.
//
// A signal that was ignored when the program started (nohup, a background job of a
// script) stays ignored, as in the native build. Node sets every signal but SIGPIPE and
// SIGXFSZ back to its default action before any script runs, so the main thread cannot
// see what it was given: the launcher `dravolin` beside this script (platform/wasm/
// dravolin_node.sh) reads the set from /proc/self/status before it starts node and hands
// it over in DRAVOLIN_IGNORED_SIGNALS; this thread's own /proc/self/status is read as
// well, for a node that keeps them. Each ignored signal gets a listener that does nothing,
// which is node's way of ignoring one. Started as `node dravolin.js`, with no launcher and
// no /proc (outside Linux), such a signal stops the run like any other.
//
// The worker writes the program's text to the descriptors itself (fs.writeSync), so the
// main thread holds nothing that a signal could lose. Both threads read the module's
// bytes themselves (the worker only), so node's fetch, which takes a file's path for a
// URL, plays no part. In a browser's worker (the web page) none of this runs: there is
// no require, and the page provides its own Module functions.
if (typeof process == "object" && typeof process.versions == "object" &&
    typeof process.versions.node == "string" && typeof require == "function") {
  (function () {
    const threads = require("worker_threads");
    const fs = require("fs");
    const STOP_SIGNALS = { SIGINT: 2, SIGTERM: 15, SIGHUP: 1, SIGXCPU: 24, SIGFPE: 8 };
    const UNANSWERED_MS = 1000;

    // The signals ignored when the process started, as a mask of bits (bit n - 1 for
    // signal n), in the hexadecimal of /proc/self/status's SigIgn line: the launcher's,
    // and this process's own.
    const ignoredAtStart = () => {
      let mask = 0n;
      const given = process.env.DRAVOLIN_IGNORED_SIGNALS;
      if (given && /^[0-9a-fA-F]{1,16}$/.test(given)) mask |= BigInt("0x" + given);
      try {
        const own = /^SigIgn:\s*([0-9a-fA-F]+)$/m.exec(fs.readFileSync("/proc/self/status", "utf8"));
        if (own) mask |= BigInt("0x" + own[1]);
      } catch (e) {
        // No /proc: only the launcher's word counts.
      }
      return mask;
    };

    if (threads.isMainThread) {
      const stop = new Int32Array(new SharedArrayBuffer(4));
      const worker = new threads.Worker(__filename, {
        argv: process.argv.slice(2),
        workerData: { dravolinStop: stop.buffer },
        stdout: false,
        stderr: false,
      });
      let requestedAt = 0;
      let requested = "";

      const endBySignal = (name) => {
        for (const other of Object.keys(STOP_SIGNALS)) process.removeAllListeners(other);
        process.kill(process.pid, name);
        // Not reached: with its handler gone, each of these signals ends the process.
        process.exit(128 + STOP_SIGNALS[name]);
      };
      const ignored = ignoredAtStart();
      for (const name of Object.keys(STOP_SIGNALS)) {
        if ((ignored >> BigInt(STOP_SIGNALS[name] - 1)) & 1n) {
          process.on(name, () => {});
          continue;
        }
        process.on(name, () => {
          const now = Date.now();
          if (requested === "") {
            requested = name;
            requestedAt = now;
            Atomics.store(stop, 0, STOP_SIGNALS[name]);
          } else if (now - requestedAt >= UNANSWERED_MS) {
            // Stuck (in a write to a pipe nobody reads): the user insists.
            worker.terminate().finally(() => endBySignal(name));
          }
        });
      }
      worker.on("error", (e) => {
        fs.writeSync(2, "dravolin: the program's thread failed: " + (e && e.message || e) + "\n");
        process.exit(1);
      });
      worker.on("exit", (status) => {
        if (requested !== "" && status === 128 + STOP_SIGNALS[requested]) endBySignal(requested);
        process.exit(status);
      });
      // This thread never runs the module: it instantiates nothing and calls no main.
      Module["noInitialRun"] = true;
      Module["instantiateWasm"] = function () {
        return {};
      };
    } else if (threads.workerData && threads.workerData.dravolinStop) {
      const stop = new Int32Array(threads.workerData.dravolinStop);
      Module["stopRequested"] = function () {
        return Atomics.load(stop, 0);
      };
      // Emscripten's own messages, straight to the descriptors as the program's are.
      Module["print"] = function (text) {
        fs.writeSync(1, text + "\n");
      };
      Module["printErr"] = function (text) {
        fs.writeSync(2, text + "\n");
      };
      Module["instantiateWasm"] = function (imports, receive) {
        // The loader's own name for the module (beside this script), where it has one.
        const file = typeof wasmBinaryFile == "string" ? wasmBinaryFile : __filename.replace(/\.js$/, ".wasm");
        const failed = (e) => {
          fs.writeSync(2, "dravolin: cannot load " + file + ": " + (e && e.message || e) + "\n");
          process.exit(1);
        };
        try {
          WebAssembly.instantiate(fs.readFileSync(file), imports).then(
            (result) => receive(result.instance, result.module), failed);
        } catch (e) {
          failed(e);
        }
        return {};
      };
    }
  })();
}
