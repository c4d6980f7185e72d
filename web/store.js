// The series kept in this browser: one record in localStorage, under one key, with a
// version and the list of series inside. Whatever the storage holds (another version's
// record, a hand-edited value, a value cut short), reading it never throws: each series is
// checked field by field, one that fails is left out and counted, and a record of a later
// version is read as far as it can be and never written over. Every write reads the
// record again and changes only what it was asked to, so that two tabs open at once keep
// each other's series.
//
// The record also names the series cleared lately (their ids), so that a tab whose own
// write was lost (two tabs that write at the same moment each read the record before the
// other's write reached it) can tell its series was lost, not cleared, and store it again.
//
// A series: { id, date, userAgent, runsWanted, state, updated, runs }, with state
// "running" (stored after each run; a page that goes away marks it "stopped"), "stopped"
// or "done", and each run { figure, timePerTransform, accuracy, status, disturbed }.

export const STORAGE_KEY = "dravolin.record";
// The list the page kept before the record had a version: read once, then replaced.
export const OLD_KEY = "dravolin.series";
export const VERSION = 1;
// No one keeps more series than this: a record that holds more is read up to here.
export const MAX_SERIES = 1000;
export const MAX_RUNS = 20;
// The ids of cleared series the record remembers, the latest.
export const MAX_CLEARED = 200;

const ACCURACY = ["normal", "abnormal", "not checked"];
const STATES = ["running", "stopped", "done"];

const isObject = (x) => typeof x === "object" && x !== null && !Array.isArray(x);
const isText = (x, longest = 1000) => typeof x === "string" && x.length <= longest;
const isPositive = (x) => typeof x === "number" && Number.isFinite(x) && x > 0;

// A run as stored, or null when any field is missing or of the wrong kind.
export function validRun(x) {
  if (!isObject(x)) return null;
  if (!Number.isInteger(x.status) || x.status < -1 || x.status > 255) return null;
  if (!ACCURACY.includes(x.accuracy)) return null;
  if (!(x.disturbed === null || isText(x.disturbed))) return null;
  if (x.status === 0) {
    if (!isPositive(x.figure) || !isPositive(x.timePerTransform)) return null;
  } else if (x.figure !== null || x.timePerTransform !== null) {
    return null;
  }
  return { figure: x.figure, timePerTransform: x.timePerTransform, accuracy: x.accuracy, status: x.status,
           disturbed: x.disturbed };
}

// A series as stored, or null. The list before the record's first version had no id,
// state or time of its last change: they are made up from what it has.
export function validSeries(x, index = 0) {
  if (!isObject(x)) return null;
  if (!isText(x.date, 40) || !Number.isFinite(Date.parse(x.date))) return null;
  if (!isText(x.userAgent)) return null;
  if (!Number.isInteger(x.runsWanted) || x.runsWanted < 1 || x.runsWanted > MAX_RUNS) return null;
  if (!Array.isArray(x.runs) || x.runs.length > x.runsWanted) return null;
  const runs = [];
  for (const r of x.runs) {
    const run = validRun(r);
    if (run === null) return null;
    runs.push(run);
  }
  const id = x.id === undefined ? "old-" + index + "-" + x.date : x.id;
  if (!isText(id, 100) || id === "") return null;
  const state = x.state === undefined ? (runs.length < x.runsWanted ? "stopped" : "done") : x.state;
  if (!STATES.includes(state)) return null;
  const updated = x.updated === undefined ? Date.parse(x.date) : x.updated;
  if (typeof updated !== "number" || !Number.isFinite(updated)) return null;
  return { id, date: x.date, userAgent: x.userAgent, runsWanted: x.runsWanted, state, updated, runs };
}

// What the storage holds, read: { series, cleared, unread, later, failure }. series: the
// series that passed, oldest first; cleared: the ids of series cleared lately; unread: how many entries failed and were left out; later:
// the record is of a later version of the page (never written over); failure: why the
// storage could not be read at all (disabled), or "".
export function readRecord(storage) {
  const read = { series: [], cleared: [], unread: 0, later: false, failure: "" };
  let text = null;
  let list = null;
  try {
    text = storage.getItem(STORAGE_KEY);
    if (text === null) {
      const old = storage.getItem(OLD_KEY);
      if (old !== null) {
        list = parsed(old);
        if (!Array.isArray(list)) {
          read.unread = 1;
          return read;
        }
      }
    }
  } catch (e) {
    read.failure = reason(e);
    return read;
  }
  if (text !== null) {
    const record = parsed(text);
    if (!isObject(record) || !Number.isInteger(record.version) || record.version < 1 || !Array.isArray(record.series)) {
      read.unread = 1;  // not a record at all: one thing that could not be read
      return read;
    }
    read.later = record.version > VERSION;
    list = record.series;
    if (Array.isArray(record.cleared)) {
      read.cleared = record.cleared.filter((id) => isText(id, 100)).slice(-MAX_CLEARED);
    }
  }
  if (list === null) return read;
  const ids = new Set();
  list.forEach((entry, i) => {
    const s = i < MAX_SERIES ? validSeries(entry, i) : null;
    if (s === null || ids.has(s.id)) {
      read.unread++;
      return;
    }
    ids.add(s.id);
    read.series.push(s);
  });
  return read;
}

function parsed(text) {
  try {
    return JSON.parse(text);
  } catch (e) {
    return undefined;
  }
}

function reason(e) {
  return String(e && e.message || e || "it failed").trim().replace(/[.\s]+$/, "");
}

// Reads the record again, lets change(series) alter the list of series read (in place or
// by returning a new one) and writes it back. Returns { written, failure, read }:
// written is false when the record is of a later version (left as it was) or when the
// storage refused (failure: why, "" otherwise). Entries that could not be read are
// dropped by a write: the page has said so when it read them.
export function updateRecord(storage, change) {
  const read = readRecord(storage);
  if (read.failure !== "") return { written: false, failure: read.failure, read };
  if (read.later) return { written: false, failure: "", read };
  const changed = change(read.series, read.cleared);
  const series = Array.isArray(changed) ? changed : read.series;
  try {
    storage.setItem(STORAGE_KEY, JSON.stringify({ version: VERSION, series: series.slice(-MAX_SERIES),
                                                  cleared: read.cleared.slice(-MAX_CLEARED) }));
    storage.removeItem(OLD_KEY);
  } catch (e) {
    return { written: false, failure: reason(e), read };
  }
  return { written: true, failure: "", read: { ...read, series } };
}

// The changes a page makes: each touches its own series only.
export function addSeries(storage, s) {
  return updateRecord(storage, (list, cleared) => {
    if (!list.some((x) => x.id === s.id) && !cleared.includes(s.id)) list.push(s);
  });
}

// A finished run of the series, and its state. A series that is no longer stored was
// cleared, in this tab or another: it stays cleared.
export function addRun(storage, id, run, state, now) {
  return updateRecord(storage, (list) => {
    const s = list.find((x) => x.id === id);
    if (!s || s.runs.length >= s.runsWanted) return;
    s.runs.push(run);
    s.state = state;
    s.updated = now;
  });
}

export function setState(storage, id, state, now) {
  return updateRecord(storage, (list) => {
    const s = list.find((x) => x.id === id);
    if (!s) return;
    s.state = state;
    s.updated = now;
  });
}

// Removes the series whose ids are given (those shown when Clear was pressed); a series
// another tab stores after that stays.
export function removeSeries(storage, ids) {
  const gone = new Set(ids);
  return updateRecord(storage, (list, cleared) => {
    cleared.push(...ids);
    return list.filter((x) => !gone.has(x.id));
  });
}

// Whether a series this tab stored is missing from what was read without having been
// cleared: its write was lost to another tab's.
export function isLost(read, id) {
  return !read.later && read.failure === "" && !read.series.some((s) => s.id === id) && !read.cleared.includes(id);
}
