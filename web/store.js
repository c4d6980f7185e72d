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
//
// Storage may be missing altogether (a browser set to block sites' storage throws at the
// mere mention of localStorage; one with storage switched off has none) or refuse a write
// for a while (full): every access goes through guardedStorage, and every refusal is said
// in the page's own words (refusal), never the engine's.

export const STORAGE_KEY = "dravolin.record";
// The list the page kept before the record had a version: read once, then replaced.
export const OLD_KEY = "dravolin.series";
export const VERSION = 1;
// The record keeps the newest MAX_SERIES series (a full record of 20-run series stays well
// inside the 5 MB a browser gives a site): a record that holds more is read from its
// newest down to here, and a write drops the oldest beyond it.
export const MAX_SERIES = 500;
export const MAX_RUNS = 20;
// The widest figure the program prints: its figure is a float (FLT_MAX).
export const MAX_FIGURE = 3.4028234663852886e38;
// The ids of cleared series the record remembers, the latest.
export const MAX_CLEARED = 200;

const ACCURACY = ["normal", "abnormal", "not checked"];
const STATES = ["running", "stopped", "done"];

const isObject = (x) => typeof x === "object" && x !== null && !Array.isArray(x);
const isText = (x, longest = 1000) => typeof x === "string" && x.length <= longest;
const isPositive = (x) => typeof x === "number" && Number.isFinite(x) && x > 0;
const isFigure = (x) => isPositive(x) && x <= MAX_FIGURE;

// The page's storage behind one guard: open() is called at each access, inside the
// store's own try, so that a browser that throws on localStorage itself, or has none,
// is a refusal like any other (refusal says which). Pass () => window.localStorage.
export function guardedStorage(open) {
  const area = () => {
    const s = open();
    if (!s) {
      const e = new Error("no storage");
      e.name = "StorageMissing";
      throw e;
    }
    return s;
  };
  return {
    getItem: (k) => area().getItem(k),
    setItem: (k, v) => area().setItem(k, v),
    removeItem: (k) => area().removeItem(k),
  };
}

// Why the storage refused, as a clause in the page's own words.
export function refusal(e) {
  const name = (e && e.name) || "";
  if (name === "SecurityError") return "its settings block this site's storage";
  if (name === "StorageMissing") return "its storage is switched off";
  if (name === "QuotaExceededError" || name === "NS_ERROR_DOM_QUOTA_REACHED" || (e && e.code === 22)) {
    return "its storage for this site is full";
  }
  return "its storage did not answer";
}

// A run as stored, or null when any field is missing or of the wrong kind, or a figure is
// one the program cannot print. A run that ended with status 0 and no result line has no
// figure; status -1 is an older page's name for that.
export function validRun(x) {
  if (!isObject(x)) return null;
  if (!Number.isInteger(x.status) || x.status < -1 || x.status > 255) return null;
  if (!ACCURACY.includes(x.accuracy)) return null;
  if (!(x.disturbed === null || isText(x.disturbed))) return null;
  if (x.status === 0 && x.figure !== null) {
    if (!isFigure(x.figure) || !isPositive(x.timePerTransform)) return null;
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
    read.failure = refusal(e);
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
  // From the newest down: the newest MAX_SERIES sound series are kept, the older ones
  // beyond them dropped (not counted: they are sound, only old).
  const ids = new Set();
  for (let i = list.length - 1; i >= 0 && read.series.length < MAX_SERIES; i--) {
    const s = validSeries(list[i], i);
    if (s === null || ids.has(s.id)) {
      read.unread++;
      continue;
    }
    ids.add(s.id);
    read.series.push(s);
  }
  read.series.reverse();
  return read;
}

function parsed(text) {
  try {
    return JSON.parse(text);
  } catch (e) {
    return undefined;
  }
}


// Reads the record again, lets change(series) alter the list of series read (in place or
// by returning a new one; false: nothing to write) and writes it back, the oldest series
// beyond MAX_SERIES dropped. Returns { written, failure, read }:
// written is false when the record is of a later version (left as it was) or when the
// storage refused (failure: why, "" otherwise). Entries that could not be read are
// dropped by a write: the page has said so when it read them.
export function updateRecord(storage, change) {
  const read = readRecord(storage);
  if (read.failure !== "") return { written: false, failure: read.failure, read };
  if (read.later) return { written: false, failure: "", read };
  const changed = change(read.series, read.cleared);
  if (changed === false) return { written: false, failure: "", read };
  const series = (Array.isArray(changed) ? changed : read.series).slice(-MAX_SERIES);
  try {
    storage.setItem(STORAGE_KEY, JSON.stringify({ version: VERSION, series, cleared: read.cleared.slice(-MAX_CLEARED) }));
    storage.removeItem(OLD_KEY);
  } catch (e) {
    return { written: false, failure: refusal(e), read };
  }
  return { written: true, failure: "", read: { ...read, series } };
}

// The changes a page makes: each touches its own series only.
export function addSeries(storage, s) {
  return updateRecord(storage, (list, cleared) => {
    if (!list.some((x) => x.id === s.id) && !cleared.includes(s.id)) list.push(s);
  });
}

// The tab's own series written whole, as the tab knows it (every run, its state): a run
// whose write was refused, or lost to another tab's write, is stored again with it. A
// series cleared (in this tab or another) stays cleared: cleared is then true.
export function putSeries(storage, s) {
  let cleared = false;
  const result = updateRecord(storage, (list, clearedIds) => {
    if (clearedIds.includes(s.id)) {
      cleared = true;
      return false;
    }
    const copy = JSON.parse(JSON.stringify(s));
    const i = list.findIndex((x) => x.id === s.id);
    if (i >= 0) list[i] = copy;
    else list.push(copy);
  });
  return { ...result, cleared };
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
    if (ids.length === 0 && storage.getItem(STORAGE_KEY) === null && storage.getItem(OLD_KEY) === null) return false;
    cleared.push(...ids);
    return list.filter((x) => !gone.has(x.id));
  });
}

// Whether a series this tab stored is missing from what was read without having been
// cleared: its write was lost to another tab's.
export function isLost(read, id) {
  return !read.later && read.failure === "" && !read.series.some((s) => s.id === id) && !read.cleared.includes(id);
}

// Whether the record holds less of a tab's own series than the tab knows (a run of it
// lost to another tab's write, or refused): the tab then writes it whole again.
export function isBehind(read, own) {
  if (read.later || read.failure !== "" || read.cleared.includes(own.id)) return false;
  const stored = read.series.find((s) => s.id === own.id);
  return !stored || stored.runs.length < own.runs.length || stored.state !== own.state;
}

// The ids cleared since an earlier read: a Clear in another tab.
export function newlyCleared(before, after) {
  const known = new Set(before.cleared);
  return after.cleared.filter((id) => !known.has(id));
}
