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
  ["an accuracy unknown", record([sound, withRun({ accuracy: "fine" })]), 1, 1],
  ["a status as a string", record([sound, withRun({ status: "0" })]), 1, 1],
  ["a mark that is a number", record([sound, withRun({ disturbed: 1 })]), 1, 1],
  ["a run that is null", record([sound, withField({ runs: [null] })]), 1, 1],
  ["a faulted run with a figure", record([sound, withField({ runs: [{ ...fault, figure: 3 }] })]), 1, 1],
  ["a faulted run", record([withField({ runs: [fault] })]), 1, 0],
  ["a huge array", record(Array.from({ length: 200000 }, (_, i) => i)), 0, 200000],
  ["more series than are kept", record(Array.from({ length: store.MAX_SERIES + 5 }, (_, i) => ({ ...sound, id: "s" + i }))),
   store.MAX_SERIES, 5],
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

test("storage that is disabled or full says why, and nothing throws", () => {
  const disabled = { getItem: () => { throw new DOMException("The operation is insecure.", "SecurityError"); } };
  const read = store.readRecord(disabled);
  assert.equal(read.failure, "The operation is insecure");
  assert.equal(store.addSeries(disabled, sound).failure, "The operation is insecure");
  const full = memoryStorage({}, 10);
  const written = store.addSeries(full, sound);
  assert.equal(written.written, false);
  assert.equal(written.failure, "The quota has been exceeded");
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
