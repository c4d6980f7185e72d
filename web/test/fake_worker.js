// A stand-in for the page's worker.js in page_test.mjs: runs no program, but plays one run
// as the test's server orders it (GET next-run, JSON), in no time:
//   { figure: 478.6 }   the console's text and a result line of that figure, exit 0
//   { noResult: true }  the text without a result line, exit 0
//   { hang: "dravolin.wasm" }  asks for the loader and the module, and never hears back
//   { silent: true }    the program starts, prints its first lines and is never heard again
//   { hold: true }      the program starts and says it is alive, for ever
// The head of the text comes with the order (head), as tests/expected_run_head.txt has it.
(function () {
  "use strict";
  const say = (m) => postMessage(m);
  fetch("next-run", { cache: "no-store" }).then((r) => r.json()).then((order) => {
    say({ kind: "loading", file: "dravolin.js" });
    say({ kind: "loading", file: "dravolin.wasm" });
    if (order.hang) return;
    say({ kind: "started" });
    if (order.silent) {
      say({ kind: "text", fd: 1, text: order.head.split("\n")[0] + "\n" });
      return;
    }
    if (order.hold) {
      setInterval(() => say({ kind: "alive" }), 500);
      return;
    }
    say({ kind: "text", fd: 1, text: order.head });
    if (!order.noResult) {
      const time = (0.108546 / 2 / order.figure).toFixed(3);
      say({ kind: "text", fd: 1, text: "SPEED:" + order.figure.toFixed(3).padStart(8) + " DRAVOLINS.  Time for 1024 point complex FFT:" +
                                       time.padStart(6) + " seconds.\n" });
    }
    say({ kind: "exit", status: 0 });
  });
})();
