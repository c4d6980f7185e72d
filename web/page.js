// The page: starts dravolin in a worker, shows its text as it comes, exactly as a console
// would, and the seconds of the speed test on a bar.
"use strict";

const SPEED_ANNOUNCEMENT = "Testing floating point speed, minimum 5 seconds required...";
const SPEED_SECONDS = 5;

const consolePane = document.getElementById("console");
const progress = document.getElementById("progress");
const progressLabel = document.getElementById("progress-label");
const statusLine = document.getElementById("status");
const runAgain = document.getElementById("run-again");

let worker = null;
let standardOutput = "";  // this run's standard output so far
let speedStart = null;    // when the speed test was announced, in performance.now() time
let ticker = null;
let runs = 0;             // runs started on this page

function setProgress(seconds) {
  const shown = Math.min(seconds, SPEED_SECONDS);
  progress.value = shown;
  progressLabel.textContent = "speed test: " + shown.toFixed(1) + " of " + SPEED_SECONDS + " seconds";
}

function stopTicker() {
  if (ticker !== null) clearInterval(ticker);
  ticker = null;
}

function append(fd, text) {
  if (fd === 2) {
    const span = document.createElement("span");
    span.className = "stderr";
    span.textContent = text;
    consolePane.appendChild(span);
  } else {
    consolePane.appendChild(document.createTextNode(text));
    standardOutput += text;
    // The bar starts once the announcement is on screen: the program prints it just
    // before its timed loop begins.
    if (speedStart === null && standardOutput.includes(SPEED_ANNOUNCEMENT + "\n")) {
      speedStart = performance.now();
      ticker = setInterval(() => setProgress((performance.now() - speedStart) / 1000), 100);
    }
  }
}

function finish(status, message) {
  stopTicker();
  if (worker !== null) worker.terminate();
  worker = null;
  if (message === undefined && status === 0) {
    if (speedStart !== null) setProgress(SPEED_SECONDS);
    statusLine.textContent = "Finished: exit status 0.";
    statusLine.className = "done";
  } else {
    statusLine.textContent = (message !== undefined ? "Error: " + message + ". " : "Stopped: ") +
                             (status !== undefined ? "exit status " + status + "." : "no exit status.");
    statusLine.className = "failed";
  }
  document.body.dataset.state = status === 0 && message === undefined ? "done" : "failed";
  runAgain.disabled = false;
}

function start() {
  consolePane.textContent = "";
  standardOutput = "";
  speedStart = null;
  stopTicker();
  setProgress(0);
  statusLine.textContent = "Running: the accuracy check, then at least 5 seconds of speed test.";
  statusLine.className = "";
  document.body.dataset.state = "running";
  document.body.dataset.runs = String(++runs);
  runAgain.disabled = true;

  try {
    worker = new Worker("worker.js");
  } catch (e) {
    // A page opened as a file: browsers start no worker there.
    finish(undefined, "cannot start the program's worker (" + e.message + "); serve this folder over HTTP");
    return;
  }
  worker.onmessage = (event) => {
    const m = event.data;
    if (m.kind === "text") append(m.fd, m.text);
    else if (m.kind === "exit") finish(m.status);
    else if (m.kind === "error") finish(undefined, m.message);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    finish(undefined, event.message || "the worker failed");
  };
}

runAgain.addEventListener("click", start);
start();
