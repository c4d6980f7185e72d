// The kept series' record (web/store.js) under node, over a table of stored values that a
// page must survive: whatever the storage holds, reading it never throws, keeps what is
// sound, counts what is not, and never writes over a later version's record.
//   node store_test.mjs
import assert from "node:assert/strict";
import test from "node:test";
import * as store from "../store.js";

if (["-h", "--help"].includes(process.argv[2])) {
  console.log("usage: node store_test.mjs\nThe kept series' record read and written over a table of stored values.");
  process.exit(0);
}

// localStorage's interface over a Map; setItem fails once the text held passes `room`.
function memoryStorage(items = {}, room = Infinity) {
  const map = new Map(Object.entries(items));
  return {
    getItem: (k) => (map.has(k) ? map.get(k) : null),
    setItem: (k, v) => {
      if (String(v).length > room) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      map.set(k, String(v));
    },
    removeItem: (k) => map.delete(k),
    map,
  };
}

const run = { figure: 290.5, timePerTransform: 0.054273 / 290.5, accuracy: "normal", status: 0, disturbed: null };
const fault = { figure: null, timePerTransform: null, accuracy: "not checked", status: 1, disturbed: null };
const sound = { id: "a", date: "2026-12-25T10:00:00.000Z", userAgent: "Mozilla/5.0", runsWanted: 5, state: "done",
                updated: 1, runs: [run, run] };
const record = (series, version = store.VERSION) => JSON.stringify({ version, series });
const withField = (over) => ({ ...sound, id: "b", ...over });
const withRun = (over) => withField({ runs: [{ ...run, ...over }] });

// [what, stored value of the record, series read, entries left out]
const cases = [
  ["nothing stored", null, 0, 0],
  ["not JSON", "{not json", 0, 1],
  ["null", "null", 0, 1],
  ["a number", "42", 0, 1],
  ["an array for a record", "[1,2]", 0, 1],
  ["a record without its list", JSON.stringify({ version: 1 }), 0, 1],
  ["a record without a version", JSON.stringify({ series: [sound] }), 0, 1],
  ["a sound record", record([sound]), 1, 0],
  ["[null]", record([null]), 0, 1],
  ["[1,2]", record([1, 2]), 0, 2],
  ["a series and an object", record([sound, {}]), 1, 1],
  ["no runs", record([sound, withField({ runs: undefined })]), 1, 1],
  ["runs: {}", record([sound, withField({ runs: {} })]), 1, 1],
  ["more runs than asked", record([sound, withField({ runsWanted: 1 })]), 1, 1],
  ["runsWanted 0", record([sound, withField({ runsWanted: 0 })]), 1, 1],
  ["runsWanted a string", record([sound, withField({ runsWanted: "5" })]), 1, 1],
  ["no date", record([sound, withField({ date: undefined })]), 1, 1],
  ["a date that is none", record([sound, withField({ date: "yesterday" })]), 1, 1],
  ["a user agent that is a number", record([sound, withField({ userAgent: 7 })]), 1, 1],
  ["a state unknown", record([sound, withField({ state: "lost" })]), 1, 1],
  ["an id twice", record([sound, sound]), 1, 1],
  ["a figure as a string", record([sound, withRun({ figure: "290.5" })]), 1, 1],
  ["a figure null in a run that ended well", record([sound, withRun({ figure: null })]), 1, 1],
  ["a negative figure", record([sound, withRun({ figure: -3 })]), 1, 1],
  ["a figure of NaN (stored as null)", JSON.stringify({ version: 1, series: [sound, withRun({ figure: NaN })] }), 1, 1],
  ["a figure of 1e999 (Infinity)", record([sound]).replace("290.5", "1e999"), 0, 1],
  ["a figure of 1e308, beyond what the program prints", record([sound, withRun({ figure: 1e308 })]), 1, 1],
  ["a figure just beyond a float's widest", record([sound, withRun({ figure: 3.5e38 })]), 1, 1],
  ["a figure of a float's widest", record([sound, withRun({ figure: 3.4028234663852886e38 })]), 2, 0],
  ["a run that ended without a result line", record([withField({ runs: [{ ...run, figure: null, timePerTransform: null }] })]), 1, 0],
  ["a figure of 0", record([sound, withRun({ figure: 0 })]), 1, 1],
  ["an accuracy unknown", record([sound, withRun({ accuracy: "fine" })]), 1, 1],
  ["a status as a string", record([sound, withRun({ status: "0" })]), 1, 1],
  ["a mark that is a number", record([sound, withRun({ disturbed: 1 })]), 1, 1],
  ["a run that is null", record([sound, withField({ runs: [null] })]), 1, 1],
  ["a faulted run with a figure", record([sound, withField({ runs: [{ ...fault, figure: 3 }] })]), 1, 1],
  ["a faulted run", record([withField({ runs: [fault] })]), 1, 0],
  ["a huge array", record(Array.from({ length: 200000 }, (_, i) => i)), 0, 200000],
  ["more series than are kept: the oldest beyond the limit dropped, not counted",
   record(Array.from({ length: store.MAX_SERIES + 5 }, (_, i) => ({ ...sound, id: "s" + i }))), store.MAX_SERIES, 0],
];

test("each stored value is read without a throw: the sound series kept, the others counted", () => {
  for (const [what, text, count, unread] of cases) {
    const storage = memoryStorage(text === null ? {} : { [store.STORAGE_KEY]: text });
    const read = store.readRecord(storage);
    assert.equal(read.series.length, count, what);
    assert.equal(read.unread, unread, what);
    assert.equal(read.later, false, what);
    assert.equal(read.failure, "", what);
  }
});

test("the list kept before the record had a version is read, and replaced by the first write", () => {
  const old = JSON.stringify([{ date: sound.date, userAgent: "x", runsWanted: 5, runs: [run, run] }, null, [1, 2]]);
  const storage = memoryStorage({ [store.OLD_KEY]: old });
  const read = store.readRecord(storage);
  assert.equal(read.series.length, 1);
  assert.equal(read.unread, 2);
  assert.equal(read.series[0].state, "stopped");  // 2 of 5: stopped
  assert.equal(store.readRecord(memoryStorage({ [store.OLD_KEY]: "[null" })).unread, 1);
  assert.ok(store.addSeries(storage, { ...sound, id: "new" }).written);
  assert.equal(storage.getItem(store.OLD_KEY), null);
  assert.deepEqual(store.readRecord(storage).series.map((s) => s.id), [read.series[0].id, "new"]);
});

test("a later version's record is read as far as it can be and never written over", () => {
  const text = record([sound, { ...sound, id: "c", shape: "new" }], store.VERSION + 1);
  const storage = memoryStorage({ [store.STORAGE_KEY]: text });
  const read = store.readRecord(storage);
  assert.equal(read.later, true);
  assert.equal(read.series.length, 2);
  for (const written of [store.addSeries(storage, { ...sound, id: "x" }), store.removeSeries(storage, ["a", "c"])]) {
    assert.equal(written.written, false);
    assert.equal(written.failure, "");
  }
  assert.equal(storage.getItem(store.STORAGE_KEY), text);
});

test("storage that is disabled or full says why in the page's words, and nothing throws", () => {
  const disabled = { getItem: () => { throw new DOMException("The operation is insecure.", "SecurityError"); } };
  const read = store.readRecord(disabled);
  assert.equal(read.failure, "its settings block this site's storage");
  assert.equal(store.addSeries(disabled, sound).failure, "its settings block this site's storage");
  const full = memoryStorage({}, 10);
  const written = store.addSeries(full, sound);
  assert.equal(written.written, false);
  assert.equal(written.failure, "its storage for this site is full");
});

// A browser set to block sites' storage throws at window.localStorage itself (Chromium's
// cookie setting at "block", Firefox's network.cookie.cookieBehavior=2); one with DOM
// storage switched off has none (null); another's error is not shown as it is.
test("storage behind the guard: blocked, switched off or failing in its own way, every call answers", () => {
  const cases = [
    ["blocked", () => { throw new DOMException("The operation is insecure.", "SecurityError"); },
     "its settings block this site's storage"],
    ["switched off", () => null, "its storage is switched off"],
    ["an error of its own", () => ({ getItem: () => { throw new TypeError("can't access property \"getItem\", x is null"); } }),
     "its storage did not answer"],
    ["full, Firefox's name", () => ({ getItem: () => null, setItem: () => {
      throw new DOMException("quota", "NS_ERROR_DOM_QUOTA_REACHED"); }, removeItem: () => {} }), ""],
  ];
  for (const [what, open, failure] of cases) {
    const storage = store.guardedStorage(open);
    assert.equal(store.readRecord(storage).failure, failure, what);
    const put = store.putSeries(storage, sound);
    assert.equal(put.written, false, what);
    assert.equal(put.failure, failure || "its storage for this site is full", what);
    assert.equal(store.removeSeries(storage, ["a"]).written, false, what);
  }
});

test("a write refused for a while: the series written whole with the next write has every run", () => {
  const storage = memoryStorage();
  let refuse = false;
  const setItem = storage.setItem;
  storage.setItem = (k, v) => {
    if (refuse) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    setItem(k, v);
  };
  const own = { ...sound, id: "own", runsWanted: 4, state: "running", runs: [] };
  for (let i = 1; i <= 4; i++) {
    own.runs.push({ ...run, figure: 100 + i });
    own.state = i < 4 ? "running" : "done";
    refuse = i === 1 || i === 3;  // the first write refused, and the third
    const put = store.putSeries(storage, own);
    assert.equal(put.written, !refuse, "write " + i);
  }
  assert.deepEqual(store.readRecord(storage).series[0].runs.map((r) => r.figure), [101, 102, 103, 104]);
  assert.equal(store.readRecord(storage).series[0].state, "done");
});

test("a run lost to another tab's write comes back with the next write, and a cleared series stays cleared", () => {
  const shared = memoryStorage();
  const own = { ...sound, id: "own", runsWanted: 3, state: "running", runs: [run] };
  store.putSeries(shared, own);
  const stale = shared.getItem(store.STORAGE_KEY);  // another tab read the record now
  own.runs.push(run);
  store.putSeries(shared, own);
  shared.setItem(store.STORAGE_KEY, stale);  // ... and wrote it back over run 2
  assert.equal(store.isBehind(store.readRecord(shared), own), true);
  store.putSeries(shared, own);
  assert.equal(store.readRecord(shared).series[0].runs.length, 2);
  assert.equal(store.isBehind(store.readRecord(shared), own), false);
  const before = store.readRecord(shared);
  store.removeSeries(shared, ["own"]);
  const after = store.readRecord(shared);
  assert.deepEqual(store.newlyCleared(before, after), ["own"]);
  own.runs.push(run);
  const put = store.putSeries(shared, own);
  assert.equal(put.cleared, true);
  assert.deepEqual(store.readRecord(shared).series, []);
});

test("nothing stored and nothing to clear: a Clear writes no record", () => {
  const storage = memoryStorage();
  assert.equal(store.removeSeries(storage, []).written, false);
  assert.equal(storage.map.size, 0);
});

test("many series: the newest kept, the oldest dropped, never counted as unread", () => {
  const many = Array.from({ length: 5000 }, (_, i) => ({ ...sound, id: "s" + i }));
  const storage = memoryStorage({ [store.STORAGE_KEY]: record(many) });
  const read = store.readRecord(storage);
  assert.equal(read.unread, 0);
  assert.equal(read.series.length, store.MAX_SERIES);
  assert.equal(read.series[read.series.length - 1].id, "s4999");
  store.addSeries(storage, { ...sound, id: "new" });
  const ids = store.readRecord(storage).series.map((s) => s.id);
  assert.equal(ids.length, store.MAX_SERIES);
  assert.equal(ids[0], "s" + (5000 - store.MAX_SERIES + 1));
  assert.deepEqual(ids.slice(-2), ["s4999", "new"]);
});

test("a full record of the largest series fits the 5 MB a browser gives a site", () => {
  const mark = "the page's timers stopped for 12.3 s; the program's thread was held up for 0.6 s; the page was hidden";
  const largest = { ...sound, userAgent: "Mozilla/5.0 ".repeat(20), runsWanted: store.MAX_RUNS,
                    runs: Array.from({ length: store.MAX_RUNS }, () => ({ ...run, figure: 1234.567, disturbed: mark })) };
  const storage = memoryStorage();
  store.updateRecord(storage, () => Array.from({ length: store.MAX_SERIES }, (_, i) => ({ ...largest, id: "s" + i })));
  const chars = storage.getItem(store.STORAGE_KEY).length;
  console.log(`a record of ${store.MAX_SERIES} series of ${store.MAX_RUNS} runs: ${chars} characters`);
  assert.ok(2 * chars <= 5 * 1024 * 1024, chars + " characters, UTF-16");
});

test("two tabs: each write reads the record again, so both series stay; a Clear removes only what it saw", () => {
  const shared = memoryStorage();
  store.addSeries(shared, { ...sound, id: "one", runs: [], state: "running" });
  store.addSeries(shared, { ...sound, id: "two", runs: [], state: "running" });
  store.addRun(shared, "one", run, "done", 5);
  store.addRun(shared, "two", run, "running", 6);
  assert.deepEqual(store.readRecord(shared).series.map((s) => [s.id, s.runs.length, s.state]),
                   [["one", 1, "done"], ["two", 1, "running"]]);
  // The first tab clears what it shows; the second then finishes a run of a series cleared.
  store.removeSeries(shared, ["one", "two"]);
  store.addRun(shared, "two", run, "done", 7);
  store.addSeries(shared, { ...sound, id: "three", runs: [run] });
  assert.deepEqual(store.readRecord(shared).series.map((s) => s.id), ["three"]);
  // A series cleared is not stored again by a tab that missed the Clear.
  store.addSeries(shared, { ...sound, id: "two", runs: [run] });
  assert.deepEqual(store.readRecord(shared).series.map((s) => s.id), ["three"]);
  assert.deepEqual(store.readRecord(shared).cleared, ["one", "two"]);
});

test("a write lost to another tab's write at the same moment is found and made again", () => {
  const shared = memoryStorage();
  const stale = memoryStorage();  // the second tab's copy, read before the first tab's write
  store.addSeries(shared, { ...sound, id: "one" });
  store.addSeries(stale, { ...sound, id: "two" });
  shared.setItem(store.STORAGE_KEY, stale.getItem(store.STORAGE_KEY));  // the second write wins
  const read = store.readRecord(shared);
  assert.equal(store.isLost(read, "one"), true);
  assert.equal(store.isLost(read, "two"), false);
  store.addSeries(shared, { ...sound, id: "one" });
  assert.deepEqual(store.readRecord(shared).series.map((s) => s.id), ["two", "one"]);
  store.removeSeries(shared, ["one"]);
  assert.equal(store.isLost(store.readRecord(shared), "one"), false);
});
