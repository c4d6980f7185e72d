// The page: runs dravolin a chosen number of times, one run after another, each in a
// worker of its own; shows each run's text exactly as a console would, its figure in a
// table and a chart, and the series' median and spread; keeps every series in this
// browser (store.js: each run stored as it ends) until the user clears them, and copies
// or downloads them.
import * as store from "./store.js";
import { drawKept, drawSeries } from "./chart.js";

const SPEED_ANNOUNCEMENT = "Testing floating point speed, minimum 5 seconds required...";
const RESULT_LINE = /^SPEED: *([0-9.]+) DRAVOLINS\.  Time for 1024 point complex FFT: *([0-9.]+) seconds\.$/m;
const SPEED_SECONDS = 5;
// Millions of floating-point operations the program credits to one transform (half of a
// forward-and-inverse pair's 0.108546): a figure of s dravolins is one transform every
// TRANSFORM_MILLIONS / s seconds, which the program prints rounded to 0.000 on any
// machine of today.
const TRANSFORM_MILLIONS = 0.108546 / 2;
// The page's own timer ticks every TICK_MS during a run; a tick that comes more than
// LATE_MS after the one before means the page was frozen or throttled meanwhile.
const TICK_MS = 100;
const LATE_MS = 1000;
// A run takes about this long from its worker's start to its end (loading, the accuracy
// check, the speed test's 5 s) until the series' own runs tell.
const RUN_SECONDS_GUESS = 6.5;
// A series another tab stores as running is running while that tab holds its lock
// (navigator.locks: a tab that goes away, however, lets go of it). Without locks, by the
// series' time of its last change, an age within 0 to this (a time ahead of this tab's
// clock is not trusted either).
const ABANDONED_MS = 60000;
const LOCK_PREFIX = "dravolin.series.";
// How long a run may go without a sign of progress before it is ended: a file asked for
// and not arrived (the worker's own script, the loader, the module), or the program
// silent (its worker says it is alive at least once a second while it computes). A slow
// phone (Chromium's CPU throttled 20 times, on a slow 3G network) loads each file within
// a few seconds and is never silent for more than a second: these are far above. A test
// sets others through window.dravolinLimits before the page starts.
const LIMITS = { fileMs: 60000, silentMs: 30000, ...(window.dravolinLimits || {}) };

const $ = (id) => document.getElementById(id);
const consolePane = $("console");
const progress = $("progress");
const progressLabel = $("progress-label");
const statusLine = $("status");
const startButton = $("start");
const runCount = $("run-count");
const runsBody = $("runs").tBodies[0];
// Every access to localStorage goes through this (store.js): a browser that blocks it or
// has none is a refusal said in the page's words, never a throw.
const storage = store.guardedStorage(() => window.localStorage);

// The series being run or last run, as store.js keeps it: { id, date, userAgent,
// runsWanted, state, updated, runs: [...] }, each run { figure, timePerTransform,
// accuracy, status, disturbed }; and the seconds its runs took.
let series = null;
let seriesSeconds = 0;
let kept = [];            // the series stored, oldest first, as last read
let worker = null;        // the current run's worker: events of any other are ignored
let run = null;           // the run going on: its text, its marks, its timers
let ticker = null;
let lastRead = null;      // the record as last read
let refused = false;      // the last write was refused: the next one tries again
let clearedHere = false;  // this tab's series was cleared (here or in another tab)
let runningElsewhere = null;  // ids of series other tabs hold the lock of; null: no locks
let releaseLock = null;

// ---- Numbers ----

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The series' comparable figures and what they say: null when there are none.
function summary(s) {
  const figures = s.runs.filter((r) => r.figure !== null && !r.disturbed).map((r) => r.figure);
  if (figures.length === 0) return null;
  const low = Math.min(...figures);
  const high = Math.max(...figures);
  const middle = median(figures);
  return { count: figures.length, median: middle, low, high, relative: (high - low) / middle };
}

// The place (a power of ten) to which the median is shown: as many significant digits as
// the spread supports. The runs of a series differ by up to high - low, so the median is
// known to about half that: a digit below the leading digit of the half range is noise.
// The median is rounded to the place of that digit (a range of 14, half 7, shows it to
// units; one of 0.8, half 0.4, to tenths), but keeps two significant digits at least.
// One run, or runs that agree to the program's last printed decimal, have no spread to go
// by: the figure is shown as the program printed it, to three decimals. The spread is
// shown to the same place, its ends rounded outward, so that it holds every run the
// table and the chart show.
function shownPlace(m) {
  const range = m.high - m.low;
  if (m.count < 2 || range < 0.001) return -3;
  const doubtPlace = Math.floor(Math.log10(range / 2));
  const leadingPlace = Math.floor(Math.log10(Math.abs(m.median)));
  return Math.max(Math.min(doubtPlace, leadingPlace - 1), -3);
}

// value rounded to a multiple of 10^place (round: Math.round, floor or ceil), as text.
function atPlace(value, place, round = Math.round) {
  if (place >= 0) return String(round(value / 10 ** place) * 10 ** place);
  const scale = 10 ** -place;
  // The figures are printed to thousandths: one that is already at the place stays.
  const scaled = Math.abs(value * scale - Math.round(value * scale)) < 1e-6 ? Math.round(value * scale) : round(value * scale);
  return (scaled / scale).toFixed(-place);
}

function shownMedian(m) {
  return atPlace(m.median, shownPlace(m));
}

function percent(fraction) {
  return String(Number((fraction * 100).toPrecision(2))) + " %";
}

function spreadText(m) {
  const place = shownPlace(m);
  return atPlace(m.low, place, Math.floor) + "\u2013" + atPlace(m.high, place, Math.ceil) + " dravolins (" +
         percent(m.relative) + ")";
}

const plural = (n, one, many) => n + " " + (n === 1 ? one : many);

// Seconds per transform, to three significant digits: the console's unit, which it
// prints rounded to the millisecond.
function transformTime(figure) {
  return (TRANSFORM_MILLIONS / figure).toPrecision(3) + " s";
}

// The browser's name and version, from its user agent: the names the known figures use
// too. A user agent does not tell Chrome from Chromium: both are Chromium, by its engine.
function browserName(userAgent) {
  const known = [[/Edg\/(\d+)/, "Edge"], [/OPR\/(\d+)/, "Opera"], [/Firefox\/(\d+)/, "Firefox"],
                 [/Chrom(?:e|ium)\/(\d+)/, "Chromium"], [/Version\/(\d+)[.\d]* (?:Mobile\/\S+ )?Safari\//, "Safari"]];
  for (const [pattern, name] of known) {
    const found = pattern.exec(userAgent);
    if (found) return name + " " + found[1];
  }
  return userAgent.length > 40 ? userAgent.slice(0, 39) + "\u2026" : userAgent;
}

// ---- Kept series ----

function keptSaid(text) {
  $("kept-said").textContent = text;
}

// The series as the storage holds them now. Entries that could not be read are said
// once; a later version's record, each time it is met.
let unreadSaid = false;
function readKept() {
  const read = store.readRecord(storage);
  lastRead = read;
  kept = read.series;
  if (read.failure !== "") {
    keptSaid("This browser does not let the page keep the series: " + read.failure + ".");
  } else if (read.later) {
    keptSaid("A later version of this page keeps its series in this browser: they are shown and left as they are.");
  } else if (read.unread > 0 && !unreadSaid) {
    unreadSaid = true;
    keptSaid(read.unread + " kept series could not be read and " + (read.unread === 1 ? "was" : "were") + " left out.");
  }
  showKept();
  return read;
}

// After a write: the series stored, or why this one is not. A refusal is said until a
// write succeeds: the next write (after the next run) stores the series whole again.
function wrote(result) {
  if (result.failure !== "") {
    refused = true;
    // A write refused where the read went through is a refusal for a while (full).
    const again = result.read.failure === "" && series !== null && run !== null;
    keptSaid("This browser does not let the page keep the series: " + result.failure +
             (again ? "; the page tries again after the next run." : "."));
  } else if (!result.written && result.read.later) {
    keptSaid("A later version of this page keeps its series in this browser: they are left as they are, and this series is not kept.");
  } else if (result.cleared) {
    clearedHere = true;
  } else if (result.written && refused) {
    refused = false;
    keptSaid("");
  }
  lastRead = result.read;
  kept = result.read.series;
  showKept();
}

// Writes this tab's series whole, unless it was cleared.
function keepSeries() {
  if (series === null || series.runs.length === 0 || clearedHere) return;
  wrote(store.putSeries(storage, series));
}

// A kept series' runs, and how it ended.
function runsText(s, m) {
  const comparable = (m ? m.count : 0) + " of " + plural(s.runs.length, "run", "runs");
  if (s.runs.length >= s.runsWanted) return comparable;
  if (series !== null && s.id === series.id && run !== null) {
    return comparable + ", running (" + s.runs.length + " of " + s.runsWanted + " so far)";
  }
  if (s.state === "running" && runningElsewhere !== null ? runningElsewhere.has(s.id)
      : s.state === "running" && Date.now() - s.updated >= 0 && Date.now() - s.updated < ABANDONED_MS) {
    return comparable + ", running in another tab";
  }
  return comparable + ", stopped after " + s.runs.length + " of " + s.runsWanted;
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
    row.insertCell().textContent = runsText(s, m);
    row.insertCell().textContent = browserName(s.userAgent);
  }
  const none = kept.length === 0;
  $("kept-none").hidden = !none;
  $("kept-scroll").hidden = none;
  $("kept-figure").hidden = none;
  for (const id of ["copy", "download-json", "download-csv"]) $(id).disabled = none;
  // Clear has something to remove: a series, or entries that could not be read.
  $("clear").disabled = none && !(lastRead && lastRead.unread > 0);
  if (!none) {
    drawKept($("kept-chart"), kept.map((s) => {
      const m = summary(s);
      return { date: s.date, median: m ? m.median : null, shown: m ? shownMedian(m) : "" };
    }));
  }
  document.body.dataset.kept = String(kept.length);
}

// A plain-text summary of every kept series, newest first.
function summaryText() {
  const lines = ["dravolin in the browser (software x87 in WebAssembly; dravolins, higher is faster)"];
  for (const s of [...kept].reverse()) {
    const m = summary(s);
    lines.push("");
    lines.push(new Date(s.date).toISOString() + ", " + s.runs.length + " of " + plural(s.runsWanted, "run", "runs"));
    lines.push("Browser: " + s.userAgent);
    if (m) lines.push("Median: " + shownMedian(m) + " dravolins" + (m.count > 1 ? ", spread " + spreadText(m) : ""));
    s.runs.forEach((r, i) => lines.push("  run " + (i + 1) + ": " + runText(r)));
  }
  return lines.join("\n") + "\n";
}

// How a run without a figure ended: the same words in the table, the summary and the
// status line.
function endedText(r) {
  return r.status === 0 ? "ended without a result line (exit status 0)"
    : r.status === -1 ? "ended without a result line" : "ended with exit status " + r.status;
}

function runText(r) {
  if (r.figure === null) return endedText(r);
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
    lines.push([k + 1, s.date, s.userAgent, s.runsWanted, i + 1, r.figure !== null ? r.figure : "",
                r.figure !== null ? TRANSFORM_MILLIONS / r.figure : "", r.accuracy, r.status, r.disturbed || ""]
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
  progressLabel.textContent = "This run: " + shown.toFixed(1) + " of " + SPEED_SECONDS + " seconds";
}

// Where the series is, on the one status line: run k of n, its phase, and about how long
// is left, from the time its runs so far took (a guess until the first has ended).
function showSeriesProgress() {
  if (run === null) return;
  const done = series.runs.length;
  const each = done > 0 ? seriesSeconds / done : RUN_SECONDS_GUESS;
  const current = (performance.now() - run.startedAt) / 1000;
  const left = Math.max(0, (series.runsWanted - done) * each - current);
  say("Run " + (done + 1) + " of " + series.runsWanted + ": " + (run.speedStart === null ? "the accuracy check" : "the speed test") +
      ", about " + (left < 1.5 ? "a second" : plural(Math.round(left), "second", "seconds")) + " left.");
}

function say(text, failed) {
  statusLine.textContent = text;
  statusLine.className = failed ? "failed" : "";
}

function showRow(r, i) {
  const row = runsBody.rows[i] || runsBody.insertRow();
  row.textContent = "";
  row.className = r.figure === null ? "failed" : r.disturbed ? "marked" : "";
  row.insertCell().textContent = String(i + 1);
  row.insertCell().textContent = r.figure !== null ? r.figure.toFixed(3) : "\u2013";
  row.insertCell().textContent = r.figure !== null ? transformTime(r.figure) : "\u2013";
  row.insertCell().textContent = r.accuracy;
  row.insertCell().textContent = r.figure === null ? endedText(r) : r.disturbed ? "not comparable: " + r.disturbed : "";
}

function showResult() {
  const m = series ? summary(series) : null;
  $("median").textContent = m ? shownMedian(m) : "";
  $("result-figure").hidden = !m;
  const spread = $("result-spread");
  if (!m && series && run !== null) {
    spread.textContent = "The median is shown here once a run of the series has ended.";
  } else if (!m) {
    spread.textContent = series ? "No comparable run in this series." : "Press Start: the median of the series' runs is shown here.";
  } else if (m.count === 1) {
    spread.textContent = "One comparable run: a series of several gives a median and its spread.";
  } else {
    spread.textContent = "Median of " + m.count + " runs; spread " + spreadText(m) + ".";
  }
  $("runs").hidden = !series || series.runs.length === 0;
  const measured = series ? series.runs.filter((r) => r.figure !== null) : [];
  $("series-figure").hidden = measured.length === 0;
  if (measured.length > 0) drawSeries($("series-chart"), series.runs, m ? m.median : null, m ? shownMedian(m) : "");
  showPlaced(m);
}

// The series' median among the known figures that compare with it: a row of its own in
// their table, and a sentence under the result.
function showPlaced(m) {
  const placed = $("placed");
  const body = $("known-figures").tBodies[0];
  for (const row of body.querySelectorAll("tr.yours")) row.remove();
  placed.hidden = !m || run !== null;
  if (placed.hidden) return;
  const comparable = Array.from(body.rows).filter((row) => row.cells[2].textContent === "yes")
    .map((row) => ({ row, figure: Number(row.cells[1].textContent), what: row.cells[0].textContent }));
  const slower = comparable.filter((k) => k.figure < m.median).sort((a, b) => b.figure - a.figure)[0];
  const faster = comparable.filter((k) => k.figure >= m.median).sort((a, b) => a.figure - b.figure)[0];
  const yours = document.createElement("tr");
  yours.className = "yours";
  for (const text of ["your median, in " + browserName(navigator.userAgent) + " on this device", shownMedian(m), "\u2013"]) {
    yours.insertCell().textContent = text;
  }
  // The rows stand from the slowest down to the fastest comparable one.
  body.insertBefore(yours, faster ? faster.row : slower ? slower.row.nextSibling : body.firstChild);
  const named = (k) => k.what + " (" + k.figure + ")";
  placed.textContent = "Your median, " + shownMedian(m) + " dravolins, " +
    (faster && slower ? "lies between two known figures, " + named(slower) + " and " + named(faster)
     : faster ? "is below the comparable known figures: the nearest is " + named(faster)
     : "is above the comparable known figures: the nearest is " + named(slower)) +
    ", measured on the machine named in the table below.";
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

// The run showed progress: its worker spoke. file: the file it now waits for, or null
// once the program runs.
function progressed(file) {
  run.lastSign = performance.now();
  if (file !== undefined) run.waitingFor = file;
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
    showSeriesProgress();
  }
}

function tick() {
  const now = performance.now();
  if (now - run.lastTick > LATE_MS) {
    disturb("the page's timers stopped for " + seconds(now - run.lastTick));
    // The page itself was held (frozen, throttled): the run's time limit starts again.
    run.lastSign = now;
  }
  run.lastTick = now;
  if (run.speedStart !== null) setProgress((now - run.speedStart) / 1000);
  showSeriesProgress();
  const silent = now - run.lastSign;
  const limit = run.waitingFor !== null ? LIMITS.fileMs : LIMITS.silentMs;
  if (silent > limit) {
    const stop = "Run " + (series.runs.length + 1) + " stopped: " +
      (run.waitingFor !== null ? "the file " + run.waitingFor + " did not arrive within " : "the program showed no progress for ") +
      limitText(limit) + "; the series is stopped.";
    finishRun(undefined, stop);
  }
}

function limitText(ms) {
  const s = ms / 1000;
  return s >= 60 && s % 60 === 0 ? plural(s / 60, "minute", "minutes") : plural(Number(s.toPrecision(3)), "second", "seconds");
}

function endSeries(text, failed, state) {
  stopTicker();
  run = null;
  worker = null;
  document.body.dataset.state = failed ? "failed" : "done";
  startButton.textContent = "Start";
  runCount.disabled = false;
  if (failed) $("console-section").open = true;
  if (series.runs.length > 0 && (series.state === "running" || refused)) {
    series.state = state;
    series.updated = Date.now();
    keepSeries();
  }
  if (releaseLock !== null) releaseLock();
  releaseLock = null;
  showKept();
  showResult();
  say(text, failed);
  const m = summary(series);
  // Said once to a screen reader: the result, or why there is none.
  $("announcement").textContent = m ? "Result: " + shownMedian(m) + " dravolins, the median of " + plural(m.count, "run.", "runs.")
                                    : text;
}

// Stores the series whole after each run: a reload or a closed tab keeps every run that
// ended, and a run whose write was refused or lost is stored with the next.
function keepRun(state) {
  series.updated = Date.now();
  series.state = state;
  keepSeries();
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
  seriesSeconds += (performance.now() - run.startedAt) / 1000;
  const line = RESULT_LINE.exec(run.output);
  if (message === undefined && status === 0 && line) {
    r.figure = Number(line[1]);
    r.timePerTransform = TRANSFORM_MILLIONS / r.figure;
    setProgress(SPEED_SECONDS);
  }
  if (message !== undefined) {
    endSeries(message, true, "stopped");
    return;
  }
  series.runs.push(r);
  const more = r.figure !== null && series.runs.length < series.runsWanted;
  keepRun(more ? "running" : r.figure !== null ? "done" : "stopped");
  showRow(r, series.runs.length - 1);
  if (r.figure === null) {
    const said = endedText(r);
    endSeries("Run " + series.runs.length + " " + said + ": the series is stopped.", true, "stopped");
  } else if (more) {
    startRun();
  } else {
    const marked = series.runs.filter((x) => x.disturbed).length;
    endSeries("Finished: " + plural(series.runs.length, "run", "runs") + (marked ? ", " + marked + " not comparable" : "") + ".",
              false, "done");
  }
}

function startRun() {
  consolePane.textContent = "";
  run = { output: "", speedStart: null, disturbed: document.hidden ? "the page was hidden" : null,
          lastTick: performance.now(), startedAt: performance.now(), lastSign: performance.now(), waitingFor: "worker.js" };
  setProgress(0);
  showSeriesProgress();
  showResult();
  document.body.dataset.runs = String(series.runs.length + 1);
  let own;
  try {
    own = new Worker("worker.js");
  } catch (e) {
    // A page opened as a file: Chromium starts no worker there (Firefox does).
    endSeries("The program's worker cannot start here (" + e.name + "): serve this folder over HTTP.", true, "stopped");
    return;
  }
  worker = own;
  ticker = setInterval(tick, TICK_MS);
  // Only the current run's worker speaks for it: a late event of an ended one (its error
  // after Stop, or one queued before it was ended) is not this run's.
  own.onmessage = (event) => {
    const m = event.data;
    if (worker !== own || run === null) return;
    progressed(m.kind === "loading" ? m.file : m.kind === "started" ? null : undefined);
    if (m.kind === "text") append(m.fd, m.text);
    else if (m.kind === "held") disturb("the program's thread was held up for " + seconds(m.ms));
    else if (m.kind === "exit") finishRun(m.status);
    else if (m.kind === "error") finishRun(undefined, m.message);
  };
  own.onerror = (event) => {
    event.preventDefault();
    if (worker !== own || run === null) return;
    finishRun(undefined, "The program's worker failed" + (event.message ? ": " + event.message.replace(/[.\s]+$/, "") : "") + ".");
  };
}

function startSeries() {
  const wanted = Math.round(Number(runCount.value));
  if (!(wanted >= 1 && wanted <= store.MAX_RUNS)) {
    say("The number of runs is 1 to " + store.MAX_RUNS + ".", true);
    runCount.focus();
    return;
  }
  const id = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2, 10);
  series = { id, date: new Date().toISOString(), userAgent: navigator.userAgent, runsWanted: wanted, state: "running",
             updated: Date.now(), runs: [] };
  seriesSeconds = 0;
  runsBody.textContent = "";
  $("announcement").textContent = "";
  document.body.dataset.state = "running";
  // The button stays where the focus is: it stops the series while one runs.
  startButton.textContent = "Stop";
  runCount.disabled = true;
  clearedHere = false;
  // Other tabs see the series as running while this tab holds its lock.
  if (navigator.locks) {
    navigator.locks.request(LOCK_PREFIX + id, () => new Promise((resolve) => { releaseLock = resolve; })).catch(() => {});
  }
  startRun();
}

function stopSeries() {
  if (worker !== null) worker.terminate();
  worker = null;
  endSeries("Stopped: " + series.runs.length + " of " + plural(series.runsWanted, "run", "runs") + " done.", false, "stopped");
}

startButton.addEventListener("click", () => (run === null ? startSeries() : stopSeries()));

// A page that is hidden, frozen (a phone does so when the user switches apps) or brought
// back from one of these did not give the run all its time.
document.addEventListener("visibilitychange", () => {
  if (document.hidden) disturb("the page was hidden");
});
document.addEventListener("freeze", () => disturb("the page was frozen"));
document.addEventListener("resume", () => disturb("the page was frozen"));
// A page that goes away (a reload, a closed tab) in the middle of a series leaves its
// finished runs stored, the series stopped.
window.addEventListener("pagehide", () => {
  if (run !== null && series.runs.length > 0 && !clearedHere) {
    series.state = "stopped";
    store.putSeries(storage, series);
  }
});

// Which series other tabs are running: those whose locks are held. Without locks the page
// goes by the series' stored times (runsText).
function findRunning() {
  if (!navigator.locks || !navigator.locks.query) return;
  navigator.locks.query().then((held) => {
    runningElsewhere = new Set((held.held || []).map((l) => l.name).filter((n) => n && n.startsWith(LOCK_PREFIX))
      .map((n) => n.slice(LOCK_PREFIX.length)));
    showKept();
  }, () => {});
}

// Another tab changed what is kept. A Clear there is said here; this tab's series, if it
// was among those cleared, is no longer kept. If another tab's write came on top of this
// tab's own, made at the same moment, this tab's series is missing or short of runs
// without having been cleared: it is written whole again.
window.addEventListener("storage", (event) => {
  if (event.key !== null && event.key !== store.STORAGE_KEY && event.key !== store.OLD_KEY) return;
  const before = lastRead;
  const read = readKept();
  const gone = before ? store.newlyCleared(before, read) : [];
  if (gone.length > 0 || (event.key === null && read.series.length === 0)) {
    const ours = series !== null && series.runs.length > 0 && gone.includes(series.id);
    if (ours) clearedHere = true;
    keptSaid("The kept series were cleared in another tab" +
             (ours && run !== null ? "; this series' runs are no longer kept." : "."));
  } else if (series !== null && series.runs.length > 0 && !clearedHere && store.isBehind(read, series)) {
    keepSeries();
  }
  findRunning();
});

$("copy").addEventListener("click", () => {
  const text = summaryText();
  if (!navigator.clipboard) {
    keptSaid("This browser gives the page no clipboard.");
    return;
  }
  navigator.clipboard.writeText(text).then(() => keptSaid("Copied."), (e) => keptSaid("Not copied: " + e.message));
});
$("download-json").addEventListener("click", () => {
  download("dravolin-series.json", "application/json", JSON.stringify(kept, null, 2) + "\n");
});
$("download-csv").addEventListener("click", () => download("dravolin-runs.csv", "text/csv", csvText()));
// Clear removes the series shown when it was pressed, and whatever the storage held that
// could not be read; a series another tab stores later stays.
$("clear").addEventListener("click", () => {
  const result = store.removeSeries(storage, kept.map((s) => s.id));
  if (series !== null && kept.some((s) => s.id === series.id)) clearedHere = true;
  wrote(result);
  if (result.written) keptSaid("Cleared" + (run !== null ? ": this series' runs are no longer kept." : "."));
  startButton.focus();
});

readKept();
findRunning();
// Another tab's series may end without a write here to tell (a tab closed): look again now
// and then.
setInterval(findRunning, 5000);
showResult();
say("Ready: choose the number of runs and press Start.");
startButton.disabled = false;
document.body.dataset.state = "ready";
