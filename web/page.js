// The page: runs dravolin a chosen number of times, one run after another, each in a
// worker of its own; shows each run's text exactly as a console would, its figure in a
// table, and the series' median and spread; keeps every series in this browser
// (localStorage) until the user clears them, and copies or downloads them.
"use strict";

const SPEED_ANNOUNCEMENT = "Testing floating point speed, minimum 5 seconds required...";
const RESULT_LINE = /^SPEED: *([0-9.]+) DRAVOLINS\.  Time for 1024 point complex FFT: *([0-9.]+) seconds\.$/m;
const SPEED_SECONDS = 5;
// Millions of floating-point operations the program credits to one transform (half of a
// forward-and-inverse pair's 0.108546): a figure of s dravolins is one transform every
// TRANSFORM_MILLIONS / s seconds, which the program prints rounded to 0.000 on any
// machine of today.
const TRANSFORM_MILLIONS = 0.108546 / 2;
const STORAGE_KEY = "dravolin.series";
// The page's own timer ticks every TICK_MS during a run; a tick that comes more than
// LATE_MS after the one before means the page was frozen or throttled meanwhile.
const TICK_MS = 100;
const LATE_MS = 1000;

const $ = (id) => document.getElementById(id);
const consolePane = $("console");
const progress = $("progress");
const progressLabel = $("progress-label");
const statusLine = $("status");
const startButton = $("start");
const runCount = $("run-count");
const runsBody = $("runs").tBodies[0];

// The series being run or last run: { date, userAgent, runsWanted, runs: [...] }, each run
// { figure, timePerTransform, accuracy, status, disturbed }.
let series = null;
let kept = readKept();
let worker = null;
let run = null;           // the run going on: its text, its marks, its timers
let ticker = null;

// ---- Numbers ----

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The series' comparable figures and what they say: null when there are none.
function summary(s) {
  const figures = s.runs.filter((r) => r.status === 0 && !r.disturbed).map((r) => r.figure);
  if (figures.length === 0) return null;
  const low = Math.min(...figures);
  const high = Math.max(...figures);
  const middle = median(figures);
  return { count: figures.length, median: middle, low, high, relative: (high - low) / middle };
}

// The median with as many significant digits as the spread supports. The runs of a
// series differ by up to high - low, so the median is known to about half that: a digit
// of the median below the leading digit of the half range is noise. The median is rounded
// to the place of that digit (a range of 14, half 7, shows it to units; one of 0.8, half
// 0.4, to tenths), but keeps two significant digits at least. One run, or runs that agree
// to the program's last printed decimal, have no spread to go by: the figure is shown as
// the program printed it, to three decimals.
function shownMedian(m) {
  const range = m.high - m.low;
  if (m.count < 2 || range < 0.001) return m.median.toFixed(3);
  const doubtPlace = Math.floor(Math.log10(range / 2));
  const leadingPlace = Math.floor(Math.log10(Math.abs(m.median)));
  const place = Math.min(doubtPlace, leadingPlace - 1);
  if (place >= 0) return String(Math.round(m.median / 10 ** place) * 10 ** place);
  return m.median.toFixed(Math.min(-place, 3));
}

function percent(fraction) {
  return String(Number((fraction * 100).toPrecision(2))) + " %";
}

function spreadText(m) {
  return m.low.toFixed(3) + "\u2013" + m.high.toFixed(3) + " dravolins (" + percent(m.relative) + ")";
}

// Seconds per transform, in the unit that gives it three significant digits.
function transformTime(figure) {
  const seconds = TRANSFORM_MILLIONS / figure;
  if (seconds >= 1) return seconds.toPrecision(3) + " s";
  if (seconds >= 1e-3) return (seconds * 1e3).toPrecision(3) + " ms";
  return (seconds * 1e6).toPrecision(3) + " \u00b5s";
}

// ---- Kept series ----

function readKept() {
  try {
    const text = localStorage.getItem(STORAGE_KEY);
    const list = text ? JSON.parse(text) : [];
    return Array.isArray(list) ? list : [];
  } catch (e) {
    return [];
  }
}

function writeKept() {
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify(kept));
  } catch (e) {
    $("kept-said").textContent = "This browser does not keep the series: " + e.message;
  }
}

function showKept() {
  const body = $("kept-series").tBodies[0];
  body.textContent = "";
  for (const s of [...kept].reverse()) {
    const m = summary(s);
    const row = body.insertRow();
    row.insertCell().textContent = new Date(s.date).toLocaleString();
    row.insertCell().textContent = m ? shownMedian(m) : "none";
    row.insertCell().textContent = m && m.count > 1 ? spreadText(m) : "\u2013";
    row.insertCell().textContent = (m ? m.count : 0) + " of " + s.runs.length +
                                   (s.runs.length < s.runsWanted ? " (of " + s.runsWanted + " asked)" : "");
    row.insertCell().textContent = s.userAgent;
  }
  const none = kept.length === 0;
  $("kept-none").hidden = !none;
  $("kept-scroll").hidden = none;
  for (const id of ["copy", "download-json", "download-csv", "clear"]) $(id).disabled = none;
  document.body.dataset.kept = String(kept.length);
}

// A plain-text summary of every kept series, newest first.
function summaryText() {
  const lines = ["dravolin in the browser (software x87 in WebAssembly; dravolins, higher is faster)"];
  for (const s of [...kept].reverse()) {
    const m = summary(s);
    lines.push("");
    lines.push(new Date(s.date).toISOString() + ", " + s.runs.length + " of " + s.runsWanted + " runs");
    lines.push("Browser: " + s.userAgent);
    if (m) lines.push("Median: " + shownMedian(m) + " dravolins" + (m.count > 1 ? ", spread " + spreadText(m) : ""));
    s.runs.forEach((r, i) => lines.push("  run " + (i + 1) + ": " + runText(r)));
  }
  return lines.join("\n") + "\n";
}

function runText(r) {
  if (r.status !== 0) return "ended with exit status " + r.status;
  return r.figure.toFixed(3) + " dravolins, accuracy " + r.accuracy +
         (r.disturbed ? ", not comparable: " + r.disturbed : "");
}

function csvField(value) {
  const text = value === null || value === undefined ? "" : String(value);
  return /[",\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
}

function csvText() {
  const lines = ["series,date,user_agent,runs_asked,run,dravolins,seconds_per_transform,accuracy,exit_status,not_comparable"];
  kept.forEach((s, k) => s.runs.forEach((r, i) => {
    lines.push([k + 1, s.date, s.userAgent, s.runsWanted, i + 1, r.status === 0 ? r.figure : "",
                r.status === 0 ? TRANSFORM_MILLIONS / r.figure : "", r.accuracy, r.status, r.disturbed || ""]
      .map(csvField).join(","));
  }));
  return lines.join("\n") + "\n";
}

function download(name, type, text) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([text], { type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// ---- The series on screen ----

function setProgress(seconds) {
  const shown = Math.min(seconds, SPEED_SECONDS);
  progress.value = shown;
  progressLabel.textContent = "Speed test: " + shown.toFixed(1) + " of " + SPEED_SECONDS + " seconds";
}

function say(text, failed) {
  statusLine.textContent = text;
  statusLine.className = failed ? "failed" : "";
}

function showRow(r, i) {
  const row = runsBody.rows[i] || runsBody.insertRow();
  row.textContent = "";
  row.className = r.status !== 0 ? "failed" : r.disturbed ? "marked" : "";
  row.insertCell().textContent = String(i + 1);
  row.insertCell().textContent = r.status === 0 ? r.figure.toFixed(3) : "\u2013";
  row.insertCell().textContent = r.status === 0 ? transformTime(r.figure) : "\u2013";
  row.insertCell().textContent = r.accuracy;
  row.insertCell().textContent = r.status !== 0 ? "ended with exit status " + r.status
                               : r.disturbed ? "not comparable: " + r.disturbed : "";
}

function showResult() {
  const m = series ? summary(series) : null;
  $("median").textContent = m ? shownMedian(m) : "\u2013";
  if (!m) {
    $("result-spread").textContent = series ? "No comparable run in this series." : "Start a series: the median of its runs is shown here.";
  } else if (m.count === 1) {
    $("result-spread").textContent = "One comparable run: a series of several gives a median and its spread.";
  } else {
    $("result-spread").textContent = "Median of " + m.count + " runs; spread " + spreadText(m) + ".";
  }
}

// ---- Runs ----

function stopTicker() {
  if (ticker !== null) clearInterval(ticker);
  ticker = null;
}

// Marks the run going on as not comparable, with every reason seen (once each).
function disturb(reason) {
  if (run === null) return;
  if (run.disturbed === null) run.disturbed = reason;
  else if (!run.disturbed.split("; ").includes(reason)) run.disturbed += "; " + reason;
}

function seconds(ms) {
  return (ms / 1000).toFixed(1) + " s";
}

function append(fd, text) {
  if (fd === 2) {
    const span = document.createElement("span");
    span.className = "stderr";
    span.textContent = text;
    consolePane.appendChild(span);
    return;
  }
  consolePane.appendChild(document.createTextNode(text));
  run.output += text;
  // The bar starts once the announcement is on screen: the program prints it just before
  // its timed loop begins.
  if (run.speedStart === null && run.output.includes(SPEED_ANNOUNCEMENT + "\n")) {
    run.speedStart = performance.now();
    say("Run " + (series.runs.length + 1) + " of " + series.runsWanted + ": the speed test.");
  }
}

function tick() {
  const now = performance.now();
  if (now - run.lastTick > LATE_MS) disturb("the page's timers stopped for " + seconds(now - run.lastTick));
  run.lastTick = now;
  if (run.speedStart !== null) setProgress((now - run.speedStart) / 1000);
}

function endSeries(text, failed) {
  stopTicker();
  run = null;
  worker = null;
  document.body.dataset.state = failed ? "failed" : "done";
  startButton.textContent = "Start";
  runCount.disabled = false;
  if (series.runs.length > 0) {
    kept.push(series);
    writeKept();
    showKept();
  }
  showResult();
  say(text, failed);
  const m = summary(series);
  // Said once to a screen reader: the result, or why there is none.
  $("announcement").textContent = m ? "Result: " + shownMedian(m) + " dravolins, the median of " + m.count +
                                      (m.count === 1 ? " run." : " runs.") : text;
}

function finishRun(status, message) {
  const r = {
    figure: null, timePerTransform: null, accuracy: "not checked", status: status === undefined ? -1 : status,
    disturbed: run.disturbed,
  };
  if (run.output.includes(" Results normal.\n")) r.accuracy = "normal";
  else if (run.output.includes("Accuracy error=")) r.accuracy = "abnormal";
  if (worker !== null) worker.terminate();
  worker = null;
  stopTicker();
  const line = RESULT_LINE.exec(run.output);
  if (message === undefined && status === 0 && line) {
    r.figure = Number(line[1]);
    r.timePerTransform = TRANSFORM_MILLIONS / r.figure;
    setProgress(SPEED_SECONDS);
  } else if (message === undefined && status === 0) {
    r.status = -1;  // a normal end without a result line: not a run to count
  }
  if (message !== undefined) {
    endSeries(message, true);
    return;
  }
  series.runs.push(r);
  showRow(r, series.runs.length - 1);
  if (r.status !== 0) {
    endSeries("The run ended with exit status " + status + ": the series is stopped.", true);
  } else if (series.runs.length < series.runsWanted) {
    startRun();
  } else {
    const marked = series.runs.filter((x) => x.disturbed).length;
    endSeries("Finished: " + series.runs.length + (series.runs.length === 1 ? " run" : " runs") +
              (marked ? ", " + marked + " not comparable" : "") + ".", false);
  }
}

function startRun() {
  consolePane.textContent = "";
  run = { output: "", speedStart: null, disturbed: document.hidden ? "the page was hidden" : null,
          lastTick: performance.now() };
  setProgress(0);
  say("Run " + (series.runs.length + 1) + " of " + series.runsWanted + ": the accuracy check.");
  document.body.dataset.runs = String(series.runs.length + 1);
  try {
    worker = new Worker("worker.js");
  } catch (e) {
    // A page opened as a file: Chromium starts no worker there (Firefox does).
    endSeries("The program's worker cannot start here (" + e.name + "): serve this folder over HTTP.", true);
    return;
  }
  ticker = setInterval(tick, TICK_MS);
  worker.onmessage = (event) => {
    const m = event.data;
    if (run === null) return;
    if (m.kind === "text") append(m.fd, m.text);
    else if (m.kind === "held") disturb("the program's thread was held up for " + seconds(m.ms));
    else if (m.kind === "exit") finishRun(m.status);
    else if (m.kind === "error") finishRun(undefined, m.message);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    if (run !== null) {
      finishRun(undefined, "The program's worker failed" + (event.message ? ": " + event.message.replace(/[.\s]+$/, "") : "") + ".");
    }
  };
}

function startSeries() {
  const wanted = Math.round(Number(runCount.value));
  if (!(wanted >= 1 && wanted <= 20)) {
    say("The number of runs is 1 to 20.", true);
    runCount.focus();
    return;
  }
  series = { date: new Date().toISOString(), userAgent: navigator.userAgent, runsWanted: wanted, runs: [] };
  runsBody.textContent = "";
  $("announcement").textContent = "";
  showResult();
  document.body.dataset.state = "running";
  // The button stays where the focus is: it stops the series while one runs.
  startButton.textContent = "Stop";
  runCount.disabled = true;
  startRun();
}

function stopSeries() {
  if (worker !== null) worker.terminate();
  worker = null;
  endSeries("Stopped: " + series.runs.length + " of " + series.runsWanted + " runs done.", false);
}

startButton.addEventListener("click", () => (run === null ? startSeries() : stopSeries()));

// A page that is hidden, frozen (a phone does so when the user switches apps) or brought
// back from one of these did not give the run all its time.
document.addEventListener("visibilitychange", () => {
  if (document.hidden) disturb("the page was hidden");
});
document.addEventListener("freeze", () => disturb("the page was frozen"));
document.addEventListener("resume", () => disturb("the page was frozen"));

$("copy").addEventListener("click", () => {
  const text = summaryText();
  const said = $("kept-said");
  if (!navigator.clipboard) {
    said.textContent = "This browser gives the page no clipboard.";
    return;
  }
  navigator.clipboard.writeText(text).then(() => { said.textContent = "Copied."; },
                                           (e) => { said.textContent = "Not copied: " + e.message; });
});
$("download-json").addEventListener("click", () => {
  download("dravolin-series.json", "application/json", JSON.stringify(kept, null, 2) + "\n");
});
$("download-csv").addEventListener("click", () => download("dravolin-runs.csv", "text/csv", csvText()));
$("clear").addEventListener("click", () => {
  kept = [];
  writeKept();
  showKept();
  $("kept-said").textContent = "Cleared.";
  startButton.focus();
});

showKept();
showResult();
say("Ready: choose the number of runs and press Start.");
startButton.disabled = false;
document.body.dataset.state = "ready";
