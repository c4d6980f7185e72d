// The web page in a real browser: Debian's chromium or firefox-esr, headless, driven by
// puppeteer-core (Firefox through WebDriver BiDi), against the page served from 127.0.0.1
// by python3's http.server, as the documentation says, and by a small server of its own
// where the case needs a missing file or a wrong MIME type.
//   node page_test.mjs <build dir> <tests dir of the sources> chromium|firefox
// In both browsers: the first screen (no output pane open, no placeholder figure); a
// series of 3 runs gives 3 rows, their median and spread to the same digits, a chart with
// its text alternative, and the last run's text in the pane to the byte; while it runs,
// "Run 1 of 3..." and the time left; the page answers within 100 ms all the while and the
// focus stays on the button; at 320 and 375 px nothing scrolls sideways; axe-core finds
// no violation at 320, 375 and 1280 px in light and dark; the series is still there after
// a reload; each bad stored value leaves the page ready and is said; two tabs keep both
// their series, and a Clear in one holds against the other's later series; a reload after
// one run of three keeps that run; a late error of an ended worker does not end the next
// run; a run whose transform overflows shows the report and exit status 1 and stops the
// series; a missing .wasm is named with the server's answer; a wrong MIME type puts no
// loader text in the pane. In Chromium also: no console error or failed request on load,
// Copy's text on the clipboard, a frozen period marked in its row and left out of the
// median, and the plain message of a page opened as a file; in Firefox, a page opened as
// a file runs. In both, with a stand-in worker (fake_worker.js) and short time limits:
// storage blocked or switched off, writes refused for a while, files never answered and a
// silent program, what a visitor reads (one status line, nothing moving at 320 and 375 px,
// the spread holding every run, one name for each browser, thinned chart labels), a
// series running in a tab whose clock is behind, a Clear said in every tab. Leaves
// screenshots in the build dir. Exit status 77 (a skip, for ctest)
// when the browser or puppeteer-core is not there.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

if (process.argv.length < 4 || ["-h", "--help"].includes(process.argv[2])) {
  console.log("usage: node page_test.mjs <build dir> <tests dir of the sources> [chromium|firefox]\n" +
              "Runs the page's tests in the browser named (chromium when none is); " +
              "exit status 77 when the browser or puppeteer-core is missing.");
  process.exit(["-h", "--help"].includes(process.argv[2]) ? 0 : 2);
}
const [buildDir, testsDir, browserName = "chromium"] = process.argv.slice(2);
const SKIP = 77;
const CHROMIUM = browserName === "chromium";

function which(name) {
  try {
    return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
  } catch {
    return "";
  }
}

let puppeteer;
try {
  puppeteer = (await import("puppeteer-core")).default;
} catch {
  console.log("puppeteer-core is not installed (npm ci in web/test): skipped");
  process.exit(SKIP);
}
const executable = CHROMIUM ? which("chromium") || which("chromium-browser") : which("firefox-esr") || which("firefox");
if (!executable) {
  console.log(`no ${browserName} on PATH: skipped`);
  process.exit(SKIP);
}

const pageDir = path.join(buildDir, "page");
const head = fs.readFileSync(path.join(testsDir, "expected_run_head.txt"), "utf8");
const resultLine = new RegExp("^" + fs.readFileSync(path.join(testsDir, "expected_result_line.txt"), "utf8").trim() + "$");
const overflowReport = "dravolin: floating point fault: overflow; the run is stopped.\n";
const axeSource = path.join(path.dirname(new URL(import.meta.url).pathname), "node_modules", "axe-core", "axe.min.js");

let failures = 0;
function check(condition, what) {
  console.log((condition ? "ok:   " : "FAIL: ") + what);
  if (!condition) failures++;
}
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// python3 -m http.server on a free port of 127.0.0.1; resolves to the page's address.
function servePython(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder],
                         { stdio: ["ignore", "pipe", "pipe"] });
    let said = "";
    server.stdout.on("data", (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) resolve({ close: () => server.kill(), url: `http://127.0.0.1:${port[1]}/` });
    });
    server.on("exit", (code) => reject(new Error(`http.server ended (${code}): ${said}`)));
  });
}

// A static server with the MIME types given (by file name ending); a file that is not
// there gets 404. answer(name, response), when given, may answer a request itself (true).
function serveNode(folder, types, answer = () => false) {
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/^\/$/, "/index.html");
      if (answer(name, response)) return;
      const file = path.join(folder, path.normalize(name));
      fs.readFile(file, (error, data) => {
        if (error) {
          response.writeHead(404, "Not Found", { "Content-Type": "text/html" });
          response.end("<h1>Not Found</h1>");
          return;
        }
        const type = Object.entries(types).filter(([end]) => file.endsWith(end)).sort((a, b) => b[0].length - a[0].length)[0];
        response.writeHead(200, { "Content-Type": type ? type[1] : "application/octet-stream" });
        response.end(data);
      });
    });
    server.listen(0, "127.0.0.1", () => resolve({ close: () => server.close(), url: `http://127.0.0.1:${server.address().port}/` }));
  });
}
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm", ".TXT": "text/plain" };
const fakeWorker = path.join(path.dirname(new URL(import.meta.url).pathname), "fake_worker.js");

// The page with fake_worker.js for its worker: each run as the test orders it (plan, a
// queue of orders; a run of 500 dravolins when it is empty), in no time. hangWorker: the
// worker's own script is never answered.
async function serveFake() {
  const fake = { plan: [], hangWorker: false };
  const server = await serveNode(pageDir, TYPES, (name, response) => {
    if (name === "/next-run") {
      response.writeHead(200, { "Content-Type": "application/json", "Cache-Control": "no-store" });
      response.end(JSON.stringify({ head, ...(fake.plan.length ? fake.plan.shift() : { figure: 500 }) }));
      return true;
    }
    if (name === "/worker.js") {
      if (fake.hangWorker) return true;  // never answered
      response.writeHead(200, { "Content-Type": "text/javascript", "Cache-Control": "no-store" });
      response.end(fs.readFileSync(fakeWorker));
      return true;
    }
    return false;
  });
  return Object.assign(fake, server);
}

const state = (page) => page.evaluate(() => document.body.dataset.state);

async function ready(page) {
  await page.waitForFunction(() => document.body.dataset.state === "ready", { timeout: 20000, polling: 100 });
}

// A button pressed as a keyboard user does (a click waits for the element to be in view,
// which a hidden page never reports).
async function press(page, selector) {
  await page.focus(selector);
  await page.keyboard.press("Enter");
}

async function startSeries(page, runs) {
  await page.$eval("#run-count", (input, n) => { input.value = String(n); }, runs);
  await press(page, "#start");
  await page.waitForFunction(() => document.body.dataset.state !== "ready" && document.body.dataset.state !== "done",
                             { timeout: 5000, polling: 100 }).catch(() => {});
}

// Waits for the series to end, asking the page every 150 ms meanwhile; resolves to the
// slowest answer in ms and the bar's values seen.
async function watchSeries(page, timeout = 90000) {
  let slowest = 0;
  const seen = new Set();
  const until = Date.now() + timeout;
  for (;;) {
    const asked = performance.now();
    const now = await page.evaluate(() => ({ state: document.body.dataset.state, value: document.getElementById("progress").value }));
    slowest = Math.max(slowest, performance.now() - asked);
    seen.add(now.value);
    if (now.state === "done" || now.state === "failed" || Date.now() > until) return { slowest, seen: [...seen] };
    await pause(150);
  }
}

const shown = (page) => page.evaluate(() => ({
  text: document.getElementById("console").textContent,
  errors: Array.from(document.querySelectorAll("#console .stderr"), (e) => e.textContent).join(""),
  status: document.getElementById("status").textContent,
  state: document.body.dataset.state,
  median: document.getElementById("median").textContent,
  spread: document.getElementById("result-spread").textContent,
  rows: Array.from(document.querySelectorAll("#runs tbody tr"), (tr) => Array.from(tr.cells, (c) => c.textContent)),
  kept: Array.from(document.querySelectorAll("#kept-series tbody tr"), (tr) => Array.from(tr.cells, (c) => c.textContent)),
  focus: document.activeElement && document.activeElement.id,
}));

// Waits for the pane to show text; on a timeout says what the page shows instead.
async function paneShows(page, text, timeout = 30000) {
  try {
    await page.waitForFunction((t) => document.getElementById("console").textContent.includes(t), { timeout, polling: 100 }, text);
    return true;
  } catch {
    const now = await shown(page);
    console.log(`the pane never showed ${JSON.stringify(text)}: status ${JSON.stringify(now.status)}, pane ${JSON.stringify(now.text)}`);
    return false;
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// A message as a sentence: one full stop, at its end (file names aside).
const oneSentence = (text) => text.endsWith(".") && text.replace(/dravolin\.(js|wasm)/g, "").split(".").length === 2;

async function noSidewaysScroll(page, what) {
  const widths = await page.evaluate(() => {
    const right = (id) => Math.ceil(document.getElementById(id).getBoundingClientRect().right);
    const cells = Math.max(...Array.from(document.querySelectorAll("#runs td, #runs th"),
                                         (c) => Math.ceil(c.getBoundingClientRect().right)));
    return { page: document.documentElement.scrollWidth, view: document.documentElement.clientWidth,
             result: right("result-figure"), table: right("runs"), cells, status: right("status"),
             chart: right("series-chart"), known: right("known-figures") };
  });
  const widest = Math.max(widths.page, widths.result, widths.table, widths.cells, widths.status, widths.chart, widths.known);
  check(widest <= widths.view, `${what}: nothing wider than the ${widths.view} px view (${JSON.stringify(widths)})`);
}

// The chart of an <svg> named: its title and description (the text alternative) and its
// points.
const chartOf = (page, id) => page.evaluate((id) => {
  const svg = document.getElementById(id);
  const by = (attribute) => (svg.getAttribute(attribute) ? document.getElementById(svg.getAttribute(attribute)) : null);
  return { role: svg.getAttribute("role"), title: by("aria-labelledby")?.textContent || "",
           description: by("aria-describedby")?.textContent || "", points: svg.querySelectorAll("circle").length,
           hollow: svg.querySelectorAll("circle.hollow").length, hidden: svg.closest("figure").hidden };
}, id);

// The page ready for a visitor: the status says so, Start and Clear can be pressed.
const usable = (page) => page.evaluate(() => ({
  state: document.body.dataset.state, start: !document.getElementById("start").disabled,
  clear: !document.getElementById("clear").disabled, said: document.getElementById("kept-said").textContent,
  kept: document.querySelectorAll("#kept-series tbody tr").length,
}));

async function axe(page, what) {
  await page.addScriptTag({ path: axeSource });
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
  check(violations.length === 0, `axe-core, ${what}: ${violations.length} violations${violations.length ? "\n  " + violations.join("\n  ") : ""}`);
}

async function axeAtWidths(page, scheme) {
  for (const width of [320, 375, 1280]) {
    await page.setViewport({ width, height: 900 });
    await axe(page, `after a series, ${width} px, ${scheme}`);
  }
}

async function darkScreenshots(page, suffix) {
  await page.setViewport({ width: 1280, height: 900 });
  await page.screenshot({ path: path.join(buildDir, `page_screenshot_dark${suffix}.png`), fullPage: true });
  await page.setViewport({ width: 320, height: 800 });
  await page.screenshot({ path: path.join(buildDir, `page_screenshot_dark_320${suffix}.png`), fullPage: true });
}

// A new page of the browser, with the scripts given run before the page's own.
async function freshPage(...before) {
  const p = await browser.newPage();
  await p.setViewport({ width: 1280, height: 900 });
  for (const [script, arg] of before) await p.evaluateOnNewDocument(script, arg);
  return p;
}

// Each text #kept-said has shown, in window.keptSaidSeen.
function watchKeptSaid() {
  window.keptSaidSeen = [];
  document.addEventListener("DOMContentLoaded", () => {
    const said = document.getElementById("kept-said");
    new MutationObserver(() => window.keptSaidSeen.push(said.textContent)).observe(said, { childList: true, characterData: true, subtree: true });
  });
}

// The browser's own settings that keep sites from storing: Chromium's cookie setting at
// "block" (in the profile's Preferences, as the settings page writes it); in Firefox,
// network.cookie.cookieBehavior=2 and DOM storage switched off. Each in a browser of its
// own, on the page as it is served.
async function blockedProfiles(url) {
  const settings = CHROMIUM ? [["cookies blocked", null, "its settings block this site's storage"]]
    : [["network.cookie.cookieBehavior=2", { "network.cookie.cookieBehavior": 2 }, "its settings block this site's storage"],
       ["dom.storage.enabled=false", { "dom.storage.enabled": false }, "its storage is switched off"]];
  for (const [what, prefs, words] of settings) {
    const dir = fs.mkdtempSync(path.join(scratch, "blocked-"));
    let blocked;
    if (CHROMIUM) {
      fs.mkdirSync(path.join(dir, "Default"));
      fs.writeFileSync(path.join(dir, "Default", "Preferences"),
                       JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
      const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking", `--user-data-dir=${dir}`];
      if (process.getuid?.() === 0) args.push("--no-sandbox");
      blocked = await puppeteer.launch({ executablePath: executable, headless: true, args, userDataDir: dir, protocolTimeout: 30000 });
    } else {
      blocked = await puppeteer.launch({ browser: "firefox", executablePath: executable, headless: true, userDataDir: dir,
                                         protocolTimeout: 30000, extraPrefsFirefox: prefs });
    }
    try {
      const p = await blocked.newPage();
      await p.goto(url);
      await ready(p).catch(() => {});
      const now = await usable(p);
      check(now.state === "ready" && now.start && now.said === `This browser does not let the page keep the series: ${words}.`,
            `${browserName} with ${what}: ready, said in the page's words: ${JSON.stringify(now)}`);
    } finally {
      await blocked.close().catch(() => {});
    }
  }
}

// A series of the stand-in worker's runs, which may end before startSeries could see it
// run: pressed, then waited for until it has run and ended.
async function runFake(p, runs, timeout = 20000) {
  await p.evaluate(() => {
    window.seriesRan = false;
    new MutationObserver(() => { if (document.body.dataset.state === "running") window.seriesRan = true; })
      .observe(document.body, { attributes: true, attributeFilter: ["data-state"] });
  });
  await p.$eval("#run-count", (input, n) => { input.value = String(n); }, runs);
  await press(p, "#start");
  await p.waitForFunction(() => window.seriesRan && ["done", "failed"].includes(document.body.dataset.state),
                          { timeout, polling: 100 }).catch(() => {});
}

const stored = (p) => p.evaluate(() => JSON.parse(localStorage.getItem("dravolin.record") || "null"));
const untilState = (p, states, timeout = 20000) =>
  p.waitForFunction((s) => s.includes(document.body.dataset.state), { timeout, polling: 100 }, states).catch(() => {});

// What browsers really do to a page: storage refused, writes refused for a while, files that
// never arrive, a program gone silent, other tabs and moved clocks; and what a visitor
// reads. Each on a server of its own (a new origin: storage of its own), most with the
// stand-in worker.
async function robustness() {
  const began = Date.now();
  try {
    await robustnessCases();
  } finally {
    console.log(`the robustness cases took ${((Date.now() - began) / 1000).toFixed(1)} s`);
  }
}

async function robustnessCases() {
  // ---- Storage that is not there: blocked (a throw at localStorage itself) or switched off ----
  for (const [mode, words] of [["blocked", "its settings block this site's storage"], ["off", "its storage is switched off"]]) {
    const fake = await serveFake();
    servers.push(fake);
    const p = await freshPage([(how) => {
      Object.defineProperty(window, "localStorage", { configurable: true, get() {
        if (how === "blocked") throw new DOMException("The operation is insecure.", "SecurityError");
        return null;
      } });
    }, mode]);
    await p.goto(fake.url);
    await ready(p).catch(() => {});
    const now = await usable(p);
    check(now.state === "ready" && now.start && now.said === `This browser does not let the page keep the series: ${words}.`,
          `storage ${mode}: the page is ready and says so in its own words: ${JSON.stringify(now)}`);
    await runFake(p, 2);
    const ran = await shown(p);
    check(ran.state === "done" && ran.rows.length === 2 && ran.median !== "", `storage ${mode}: a series runs all the same: ${ran.status}`);
    await p.close();
  }

  // ---- Writes refused for a while: the series written whole again, the message gone ----
  for (const refused of [[3], [1]]) {
    const fake = await serveFake();
    servers.push(fake);
    const p = await freshPage([(refuse) => {
      const setItem = Storage.prototype.setItem;
      let writes = 0;
      Storage.prototype.setItem = function (key, value) {
        if (key === "dravolin.record" && refuse.includes(++writes)) throw new DOMException("quota", "QuotaExceededError");
        return setItem.call(this, key, value);
      };
    }, refused], [watchKeptSaid]);
    await p.goto(fake.url);
    await ready(p);
    fake.plan.push({ figure: 501 }, { figure: 502 }, { figure: 503 }, { figure: 504 });
    await runFake(p, 4);
    const end = await shown(p);
    const record = await stored(p);
    const seen = await p.evaluate(() => ({ said: document.getElementById("kept-said").textContent, seen: window.keptSaidSeen }));
    const runs = record && record.series.length ? record.series[0].runs.map((r) => r.figure) : [];
    check(end.status === "Finished: 4 runs." && runs.join() === "501,502,503,504" && seen.said === "" &&
          seen.seen.includes("This browser does not let the page keep the series: its storage for this site is full; " +
                             "the page tries again after the next run."),
          `write ${refused} of 4 refused: every run stored (${runs.join(", ")}), the refusal said (${JSON.stringify(seen.seen)}) ` +
          `and gone once a write succeeds (${JSON.stringify(seen.said)})`);
    await p.close();
  }

  // ---- A time limit for every file and phase: a file never answered, a program gone silent ----
  const limits = [(l) => { window.dravolinLimits = l; }, { fileMs: 1500, silentMs: 1500 }];
  const timed = [
    ["the worker's script never answered", (f) => { f.hangWorker = true; }, 1,
     "Run 1 stopped: the file worker.js did not arrive within 1.5 seconds; the series is stopped.", 0],
    ["the module never answered in run 2", (f) => f.plan.push({ figure: 500 }, { hang: true }), 3,
     "Run 2 stopped: the file dravolin.wasm did not arrive within 1.5 seconds; the series is stopped.", 1],
    ["the program silent", (f) => f.plan.push({ silent: true }), 1,
     "Run 1 stopped: the program showed no progress for 1.5 seconds; the series is stopped.", 0],
  ];
  for (const [what, arrange, runs, message, rows] of timed) {
    const fake = await serveFake();
    servers.push(fake);
    arrange(fake);
    const p = await freshPage(limits);
    await p.goto(fake.url);
    await ready(p);
    await startSeries(p, runs);
    await untilState(p, ["done", "failed"], 10000);
    const end = await p.evaluate(() => ({ button: document.getElementById("start").textContent,
                                          enabled: !document.getElementById("start").disabled }));
    const now = await shown(p);
    check(now.state === "failed" && now.status === message && now.rows.length === rows && end.button === "Start" && end.enabled,
          `${what}: ${now.status} (${now.rows.length} rows, the button ${end.button})`);
    await p.close();
  }
  // The same with the real worker: the second run's dravolin.wasm never answered.
  let modules = 0;
  const hanging = await serveNode(pageDir, TYPES, (name) => name === "/dravolin.wasm" && ++modules === 2);
  servers.push(hanging);
  const real = await freshPage([(l) => { window.dravolinLimits = l; }, { fileMs: 5000, silentMs: 5000 }]);
  await real.goto(hanging.url);
  await ready(real);
  await startSeries(real, 2);
  await untilState(real, ["done", "failed"], 30000);
  const hung = await shown(real);
  check(hung.state === "failed" && hung.rows.length === 1 &&
        hung.status === "Run 2 stopped: the file dravolin.wasm did not arrive within 5 seconds; the series is stopped.",
        `the real worker, its second dravolin.wasm never answered: ${hung.status}`);
  await real.close();

  // ---- What the visitor reads ----
  const fake = await serveFake();
  servers.push(fake);
  const p = await freshPage();
  await p.goto(fake.url);
  await ready(p);
  const empty = await p.evaluate(() => {
    const clear = document.getElementById("clear");
    const disabled = clear.disabled;
    clear.click();
    return { disabled, record: localStorage.getItem("dravolin.record") };
  });
  check(empty.disabled && empty.record === null, `nothing kept: Clear disabled, and it writes no record (${JSON.stringify(empty)})`);
  // One status line, and nothing moves when a series starts, at 320 and 375 px.
  for (const width of [320, 375]) {
    await p.setViewport({ width, height: 800 });
    const places = () => p.evaluate(() => Object.fromEntries(
      ["start", "run-count", "status", "speed-phase", "result-heading", "result-spread", "console-section", "kept-heading"].map((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return [id, [Math.round(r.left), Math.round(r.top), Math.round(r.height)]];
      })));
    const before = await places();
    fake.plan.push({ hold: true });
    await startSeries(p, 2);
    // The series has begun once the status says so: waited for, not timed.
    await p.waitForFunction(() => /^Run 1 of 2: the accuracy check, about /.test(document.getElementById("status").textContent),
                            { timeout: 10000, polling: 50 }).catch(() => {});
    const after = await places();
    const lines = await p.evaluate(() => Array.from(document.querySelectorAll("main *"))
      .filter((e) => e.children.length === 0 && e.getClientRects().length > 0 && /Run 1 of 2/.test(e.textContent))
      .map((e) => e.id + ": " + e.textContent));
    const moved = Object.keys(before).filter((id) => before[id].join() !== after[id].join());
    check(moved.length === 0, `${width} px: nothing moves when a series starts (${moved.map((id) => `${id} ${before[id]} -> ${after[id]}`).join("; ")})`);
    check(lines.length === 1 && lines[0].startsWith("status: Run 1 of 2: the accuracy check, about "),
          `${width} px: one status line during a series: ${JSON.stringify(lines)}`);
    await press(p, "#start");  // Stop
    await untilState(p, ["done"]);
  }
  await p.setViewport({ width: 1280, height: 900 });
  // The median and its spread rounded so that the table's figures lie within it.
  fake.plan.push({ figure: 478.6 }, { figure: 490.0 }, { figure: 503.7 });
  await runFake(p, 3);
  const read = await shown(p);
  const spread = /^Median of 3 runs; spread (\S+)\u2013(\S+) dravolins \([0-9.]+ %\)\.$/.exec(read.spread);
  const keptSpread = read.kept.length ? /^(\S+)\u2013(\S+) dravolins/.exec(read.kept[0][2]) : null;
  check(read.median === "490" && spread && Number(spread[1]) <= 478.6 && Number(spread[2]) >= 503.7 &&
        keptSpread && keptSpread[1] === spread[1] && keptSpread[2] === spread[2],
        `runs 478.6, 490.0, 503.7: median ${read.median}, ${read.spread} holds every run; kept: ${read.kept[0] && read.kept[0][2]}`);
  // One name for each browser; the known figures said as known figures.
  fake.plan.push({ figure: 510 }, { figure: 520 });
  await runFake(p, 2);
  const named = await p.evaluate(() => ({
    browser: document.querySelector("#kept-series tbody tr")?.cells[4].textContent || "",
    known: Array.from(document.querySelectorAll("#known-figures tbody tr"), (tr) => tr.cells[0].textContent),
    placed: document.getElementById("placed").textContent,
  }));
  const family = named.browser.split(" ")[0];
  check(/^(Chromium|Firefox) \d+$/.test(named.browser) && named.known.some((k) => new RegExp(`^this page in ${family} \\d+$`).test(k)) &&
        named.known.some((k) => k.startsWith("your median, in " + named.browser)),
        `one name for the browser: ${named.browser} in the kept table; known figures ${JSON.stringify(named.known)}`);
  check(named.placed === "Your median, 515 dravolins, lies between two known figures, this page in Firefox 153 (503) and " +
        "this page in Chromium 156 (527), measured on the machine named in the table below.", `the median placed: ${named.placed}`);
  // One status for one run: a normal end without a result line.
  fake.plan.push({ noResult: true });
  await runFake(p, 2);
  const ended = await shown(p);
  const endedRecord = await stored(p);
  const endedRun = (endedRecord && endedRecord.series.length ? endedRecord.series[endedRecord.series.length - 1].runs[0] : null) || {};
  check(ended.status === "Run 1 ended without a result line (exit status 0): the series is stopped." &&
        ended.rows[0][4] === "ended without a result line (exit status 0)" && endedRun.status === 0 && endedRun.figure === null,
        `a run without a result line: ${ended.status}; its row: ${ended.rows[0][4]}; stored with status ${endedRun.status}`);
  // The chart's labels thinned: twenty runs, no two labels meet, at 320 and 1280 px.
  for (let i = 0; i < 20; i++) fake.plan.push({ figure: 500 + i });
  await runFake(p, 20, 30000);
  for (const width of [320, 1280]) {
    await p.setViewport({ width, height: 900 });
    const meet = await p.evaluate(() => {
      const boxes = Array.from(document.querySelectorAll("#series-chart text"), (t) => t.getBoundingClientRect())
        .filter((b, _, all) => b.top >= Math.max(...all.map((x) => x.top)) - 1).sort((a, b) => a.left - b.left);
      return { labels: boxes.length, meet: boxes.some((b, i) => i > 0 && b.left < boxes[i - 1].right + 2) };
    });
    check(meet.labels >= 4 && !meet.meet, `20 runs at ${width} px: ${meet.labels} labels along the axis, none meeting another`);
  }
  await p.setViewport({ width: 1280, height: 900 });
  await p.close();

  // ---- Tabs and clocks ----
  const tabs = await serveFake();
  servers.push(tabs);
  const a = await freshPage([watchKeptSaid]);
  await a.goto(tabs.url);
  await ready(a);
  // A series stored as running, last changed in the future, with no tab running it.
  await a.evaluate(() => {
    const run = { figure: 500, timePerTransform: 0.0001, accuracy: "normal", status: 0, disturbed: null };
    localStorage.setItem("dravolin.record", JSON.stringify({ version: 1, cleared: [], series: [
      { id: "ahead", date: new Date().toISOString(), userAgent: "Mozilla/5.0", runsWanted: 3, state: "running",
        updated: Date.now() + 10 * 86400000, runs: [run] }] }));
  });
  await a.reload();
  await ready(a);
  const ahead = await shown(a);
  check(ahead.kept.length === 1 && ahead.kept[0][3] === "1 of 1 run, stopped after 1 of 3",
        `a running series stored with a time ahead, no tab running it: ${ahead.kept[0] && ahead.kept[0][3]}`);
  await a.evaluate(() => localStorage.clear());
  // Tab b's clock is 120 s behind; it runs one run and goes on with the second.
  const b = await freshPage([() => {
    const now = Date.now.bind(Date);
    Date.now = () => now() - 120000;
  }], [watchKeptSaid]);
  await b.goto(tabs.url);
  await ready(b);
  const c = await freshPage([watchKeptSaid]);
  await c.goto(tabs.url);
  await ready(c);
  await a.reload();
  await ready(a);
  await b.bringToFront();
  tabs.plan.push({ figure: 500 }, { hold: true });
  await startSeries(b, 3);
  await b.waitForFunction(() => document.body.dataset.runs === "2", { timeout: 10000, polling: 100 }).catch(() => {});
  await a.bringToFront();
  await a.waitForFunction(() => /running in another tab/.test(document.querySelector("#kept-series tbody tr")?.cells[3].textContent),
                          { timeout: 8000, polling: 200 }).catch(() => {});
  const elsewhere = await shown(a);
  check(elsewhere.kept.length === 1 && elsewhere.kept[0][3] === "1 of 1 run, running in another tab",
        `a series running in a tab whose clock is 120 s behind: ${elsewhere.kept[0] && elsewhere.kept[0][3]}`);
  // A Clear in tab a: said in b (running: its runs no longer kept) and in c.
  await press(a, "#clear");
  await Promise.all([b, c].map((t) => t.waitForFunction(() => /cleared in another tab/.test(document.getElementById("kept-said").textContent),
                                                         { timeout: 10000, polling: 50 }).catch(() => {})));
  const saidIn = await Promise.all([b, c].map((t) => t.evaluate(() => document.getElementById("kept-said").textContent)));
  check(saidIn[0] === "The kept series were cleared in another tab; this series' runs are no longer kept." &&
        saidIn[1] === "The kept series were cleared in another tab.", `a Clear in another tab is said in each: ${JSON.stringify(saidIn)}`);
  await b.bringToFront();
  await press(b, "#start");  // Stop
  await untilState(b, ["done"]);
  const afterClear = await stored(b);
  check(afterClear && afterClear.series.length === 0, `the cleared series is not stored again: ${JSON.stringify(afterClear && afterClear.series.map((s) => s.id))}`);
  for (const t of [a, b, c]) await t.close();
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `dravolin-page-${browserName}-`));
const servers = [];
let browser;
try {
  if (CHROMIUM) {
    const userDataDir = path.join(scratch, "profile");
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", `--user-data-dir=${userDataDir}`];
    if (process.getuid?.() === 0) args.push("--no-sandbox");  // Chromium's sandbox refuses root
    browser = await puppeteer.launch({ executablePath: executable, headless: true, args, userDataDir, protocolTimeout: 30000 });
  } else {
    browser = await puppeteer.launch({ browser: "firefox", executablePath: executable, headless: true,
                                       userDataDir: path.join(scratch, "profile"), protocolTimeout: 30000 });
  }
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });

  // ---- Loading: nothing fails, nothing complains ----
  const complaints = [];
  page.on("console", (m) => { if (m.type() === "error") complaints.push("console: " + m.text()); });
  page.on("requestfailed", (r) => complaints.push("failed: " + r.url()));
  page.on("response", (r) => { if (r.status() >= 400) complaints.push(r.status() + ": " + r.url()); });
  const sound = await servePython(pageDir);
  servers.push(sound);
  await page.goto(sound.url);
  await ready(page);
  if (CHROMIUM) check(complaints.length === 0, `no console error or failed request on load${complaints.length ? ": " + complaints.join("; ") : ""}`);
  const guide = await page.evaluate(async () => {
    const link = document.querySelector('a[href="DRAVOLIN.TXT"]');
    const response = await fetch(link.href);
    return { status: response.status, text: (await response.text()).slice(0, 12) };
  });
  check(guide.status === 200 && guide.text === "DRAVOLIN.TXT", `the user's guide is linked and served (${guide.status})`);

  // ---- The first screen ----
  const first = await page.evaluate(() => ({
    pane: document.getElementById("console-section").open,
    figure: document.getElementById("result-figure").hidden,
    meaning: document.getElementById("meaning").textContent.replace(/\s+/g, " "),
    spread: document.getElementById("result-spread").textContent,
  }));
  check(!first.pane && first.figure && first.meaning.includes("higher is faster") && first.meaning.includes("half a minute"),
        `the first screen: the output folded, no figure yet, one plain sentence: ${JSON.stringify(first)}`);
  await page.setViewport({ width: 320, height: 800 });
  await page.screenshot({ path: path.join(buildDir, `page_screenshot_first_320${CHROMIUM ? "" : "_firefox"}.png`), fullPage: true });
  await page.setViewport({ width: 1280, height: 900 });
  await page.screenshot({ path: path.join(buildDir, `page_screenshot_first${CHROMIUM ? "" : "_firefox"}.png`), fullPage: true });

  // ---- A series of 3 runs ----
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await ready(page);
  await startSeries(page, 3);
  await paneShows(page, "Testing floating point speed");
  const during = await page.evaluate(() => ({ spread: document.getElementById("result-spread").textContent,
                                              status: document.getElementById("status").textContent }));
  check(during.spread === "The median is shown here once a run of the series has ended." &&
        /^Run 1 of 3: the speed test, about \d+ seconds left\.$/.test(during.status), `while run 1 runs: ${JSON.stringify(during)}`);
  const watched = await watchSeries(page);
  check(watched.slowest < 100, `the page answers within 100 ms all through the series (slowest ${watched.slowest.toFixed(1)} ms)`);
  check(watched.seen.some((v) => v > 0 && v < 5), `the progress bar moves (values ${watched.seen.slice(0, 5).join(", ")} ...)`);
  const series = await shown(page);
  check(series.text.startsWith(head), "the pane shows the console's text before the result line, to the byte");
  const last = series.text.slice(head.length);
  check(last.endsWith("\n") && resultLine.test(last.slice(0, -1)), `then one result line: ${JSON.stringify(last)}`);
  check(series.state === "done" && series.rows.length === 3, `3 rows: ${JSON.stringify(series.rows)}`);
  const figures = series.rows.map((r) => Number(r[1]));
  check(figures.every((f) => f > 0) && series.rows.every((r) => r[3] === "normal" && r[4] === ""),
        "each row a figure, a normal accuracy check and no mark");
  check(last.includes(series.rows[2][1]), "the last row's figure is the one the pane shows");
  const middle = median(figures);
  const range = Math.max(...figures) - Math.min(...figures);
  check(Math.abs(Number(series.median) - middle) <= Math.max(range / 2, 0.0005),
        `the median shown, ${series.median}, is the median of ${figures.join(", ")} (${middle}) to the spread's digits`);
  const decimals = (text) => (text.split(".")[1] || "").length;
  const spread = /^Median of 3 runs; spread (\S+)\u2013(\S+) dravolins \([0-9.]+ %\)\.$/.exec(series.spread);
  check(spread && Math.abs(Number(spread[1]) - Math.min(...figures)) <= Math.max(range / 2, 0.0005) &&
        Math.abs(Number(spread[2]) - Math.max(...figures)) <= Math.max(range / 2, 0.0005) &&
        decimals(spread[1]) === decimals(series.median) && decimals(spread[2]) === decimals(series.median),
        `with its spread, to the median's digits: ${series.median}; ${series.spread}`);
  check(series.rows.every((r) => /^0\.\d{2,}[1-9]\d* s$/.test(r[2]) || /^[0-9.e-]+ s$/.test(r[2])),
        `the time per transform in seconds, as the console gives it: ${series.rows.map((r) => r[2]).join(", ")}`);
  const chart = await chartOf(page, "series-chart");
  check(chart.role === "img" && chart.points === 3 && !chart.hidden && chart.title !== "" &&
        figures.every((f) => chart.description.includes(f.toFixed(3))) && chart.description.includes(series.median),
        `the series' chart, 3 points, with its text alternative: ${JSON.stringify(chart)}`);
  const keptChart = await chartOf(page, "kept-chart");
  check(keptChart.role === "img" && keptChart.points === 1 && !keptChart.hidden && keptChart.description.includes(series.median),
        `the kept series' chart with its text alternative: ${JSON.stringify(keptChart)}`);
  const placed = await page.evaluate(() => ({ text: document.getElementById("placed").textContent,
                                              row: document.querySelector("#known-figures tr.yours")?.textContent || "" }));
  check(placed.text.startsWith("Your median, " + series.median + " dravolins, ") && placed.row.includes(series.median),
        `the median placed among the known figures: ${placed.text}`);
  const browserShown = series.kept.length ? series.kept[0][4] : "";
  check(/^(Chromium|Firefox) \d+$/.test(browserShown), `the Browser column names the browser and its version: ${browserShown}`);
  check(series.focus === "start", `the focus is on the button after the series (${series.focus})`);
  console.log(`figures: ${browserName}: ${figures.join(", ")}; median ${middle.toFixed(3)}; spread ` +
              `${Math.min(...figures).toFixed(3)}-${Math.max(...figures).toFixed(3)} (${(100 * range / middle).toFixed(1)} %)`);
  const suffix = CHROMIUM ? "" : "_firefox";
  await page.screenshot({ path: path.join(buildDir, `page_screenshot${suffix}.png`), fullPage: true });
  for (const width of [320, 375]) {
    await page.setViewport({ width, height: 800 });
    await noSidewaysScroll(page, `${width} px, after a series`);
    await page.screenshot({ path: path.join(buildDir, `page_screenshot_${width}${suffix}.png`), fullPage: true });
  }
  // Firefox's WebDriver BiDi emulates no colour scheme: its dark checks run in a Firefox
  // started dark, at the end.
  for (const scheme of CHROMIUM ? ["light", "dark"] : ["light"]) {
    if (CHROMIUM) await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
    await axeAtWidths(page, scheme);
  }
  if (CHROMIUM) {
    await darkScreenshots(page, "");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
  }

  if (CHROMIUM) {
    await browser.defaultBrowserContext().overridePermissions(sound.url.replace(/\/$/, ""),
                                                              ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    await press(page, "#copy");
    await page.waitForFunction(() => document.getElementById("kept-said").textContent !== "", { timeout: 5000, polling: 100 });
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    check(copied.includes("Median: " + series.median + " dravolins") && figures.every((f) => copied.includes(f.toFixed(3))) &&
          copied.includes(", 3 of 3 runs\n") && copied.includes(await page.evaluate(() => navigator.userAgent)),
          `Copy puts the summary on the clipboard:\n${copied}`);
  }
  await page.setViewport({ width: 1280, height: 900 });

  // ---- Kept across a reload ----
  await page.reload();
  await ready(page);
  const reloaded = await shown(page);
  check(reloaded.kept.length === 1 && reloaded.kept[0][1] === series.median && reloaded.kept[0][3] === "3 of 3 runs",
        `the series is still there after a reload: ${JSON.stringify(reloaded.kept)}`);
  const keptSeries = await page.evaluate(() => localStorage.getItem("dravolin.record"));

  // ---- Whatever the storage holds, the page is ready, and what it could not read is said ----
  const keptOne = JSON.parse(keptSeries).series[0];
  const later = JSON.stringify({ version: 99, series: [keptOne] });
  const badValues = [
    ["dravolin.series", "[null]", 1], ["dravolin.series", "[1,2]", 2], ["dravolin.series", "{not json", 1],
    ["dravolin.record", "null", 1], ["dravolin.record", JSON.stringify({ version: 1, series: [keptOne, null] }), 1],
    ["dravolin.record", JSON.stringify({ version: 1, series: [{ ...keptOne, runs: undefined }] }), 1],
    ["dravolin.record", JSON.stringify({ version: 1, series: [{ ...keptOne, runs: {} }] }), 1],
    ["dravolin.record", JSON.stringify({ version: 1, series: [{ ...keptOne, runs: [{ ...keptOne.runs[0], figure: String(keptOne.runs[0].figure) }] }] }), 1],
    ["dravolin.record", JSON.stringify({ version: 1, series: [{ ...keptOne, runs: [{ ...keptOne.runs[0], figure: null }] }] }), 1],
    ["dravolin.record", later, 0],
  ];
  for (const [key, value, unread] of badValues) {
    await page.evaluate((k, v) => { localStorage.clear(); localStorage.setItem(k, v); }, key, value);
    await page.reload();
    await ready(page).catch(() => {});
    const now = await usable(page);
    const said = unread === 0 ? now.said.startsWith("A later version of this page keeps its series") && now.kept === 1
      : now.said === unread + " kept series could not be read and " + (unread === 1 ? "was" : "were") + " left out.";
    check(now.state === "ready" && now.start && now.clear && said,
          `stored ${key} = ${value.length > 60 ? value.slice(0, 60) + "..." : value}: ready, ${JSON.stringify(now)}`);
  }
  await press(page, "#clear");
  check(await page.evaluate((text) => localStorage.getItem("dravolin.record") === text, later),
        "a later version's record is not written over by Clear");

  // ---- Two tabs: both series kept; a Clear in one holds against the other's later
  // writes; a reload after one run of three keeps it; a late error of the ended worker is
  // not the next run's ----
  // Each series runs in the tab in front (Firefox all but stops a worker of a tab behind).
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await ready(page);
  const other = await browser.newPage();
  await other.setViewport({ width: 1280, height: 900 });
  await other.evaluateOnNewDocument(() => {
    const Original = window.Worker;
    window.startedWorkers = [];
    window.Worker = function (...args) {
      const w = new Original(...args);
      window.startedWorkers.push(w);
      return w;
    };
  });
  await other.goto(page.url());
  await ready(other);
  await page.bringToFront();
  await startSeries(page, 1);
  await watchSeries(page);
  await other.bringToFront();
  await startSeries(other, 1);
  await watchSeries(other);
  await page.waitForFunction(() => document.body.dataset.kept === "2", { timeout: 5000, polling: 100 }).catch(() => {});
  const tabs = await Promise.all([usable(page), usable(other)]);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("dravolin.record")).series.length);
  check(stored === 2 && tabs[0].kept === 2 && tabs[1].kept === 2,
        `two tabs, a series each: ${stored} stored, shown ${tabs[0].kept} and ${tabs[1].kept}`);
  await page.bringToFront();
  await press(page, "#clear");
  await other.bringToFront();
  await startSeries(other, 3);
  await other.waitForFunction(() => document.body.dataset.runs === "2", { timeout: 30000, polling: 100 });
  await other.evaluate(() => window.startedWorkers[window.startedWorkers.length - 2]
    .dispatchEvent(new ErrorEvent("error", { message: "late", cancelable: true })));
  await pause(300);
  const late = await shown(other);
  check(late.state === "running" && late.status.startsWith("Run 2 of 3"), `a late error of run 1's worker is ignored: ${late.status}`);
  await other.reload();
  await ready(other);
  await page.waitForFunction(() => document.body.dataset.kept === "1", { timeout: 5000, polling: 100 }).catch(() => {});
  const left = await Promise.all([shown(other), shown(page)]);
  check(left[0].kept.length === 1 && left[0].kept[0][3] === "1 of 1 run, stopped after 1 of 3" && left[1].kept.length === 1,
        `a Clear in one tab holds, and a reload in the other after one run of three keeps that run: ${JSON.stringify(left[0].kept)}; ` +
        `the first tab shows ${left[1].kept.length}`);
  await other.close();
  await page.bringToFront();

  // ---- A run that faults: the test program whose transform overflows ----
  const faultDir = path.join(scratch, "fault");
  fs.mkdirSync(faultDir);
  for (const file of fs.readdirSync(pageDir)) {
    if (!file.startsWith("dravolin.")) fs.copyFileSync(path.join(pageDir, file), path.join(faultDir, file));
  }
  fs.copyFileSync(path.join(buildDir, "tests", "fault_run.js"), path.join(faultDir, "dravolin.js"));
  fs.copyFileSync(path.join(buildDir, "tests", "fault_run.wasm"), path.join(faultDir, "fault_run.wasm"));
  const faulty = await servePython(faultDir);
  servers.push(faulty);
  await page.goto(faulty.url);
  await ready(page);
  await startSeries(page, 3);
  await watchSeries(page);
  const fault = await shown(page);
  check(fault.text === head + overflowReport, "a fault: the text printed before it, then the report");
  check(fault.errors === overflowReport, "the report is shown as standard error");
  check(fault.state === "failed" && fault.status.includes("exit status 1") && oneSentence(fault.status),
        `with its exit status: ${fault.status}`);
  check(fault.rows.length === 1 && fault.rows[0][4] === "ended with exit status 1", `one row, marked: ${JSON.stringify(fault.rows)}`);

  // ---- A missing .wasm, a missing loader, a module cut short ----
  const damages = [
    ["a missing module", "dravolin.wasm", null,
     "The file dravolin.wasm could not be loaded: the server answered HTTP status 404 (Not Found)."],
    ["a missing loader", "dravolin.js", null,
     "The file dravolin.js could not be loaded: the server answered HTTP status 404 (Not Found)."],
    ["a module cut short", "dravolin.wasm", 4096, "The file dravolin.wasm could not be loaded: it is cut short or damaged."],
    ["a page for a module", "dravolin.wasm", "<h1>Not Found</h1>",
     "The file dravolin.wasm could not be loaded: it is not a WebAssembly module."],
  ];
  for (const [what, damaged, keep, message] of damages) {
    const dir = fs.mkdtempSync(path.join(scratch, "damaged-"));
    for (const file of fs.readdirSync(pageDir)) {
      if (file !== damaged) fs.copyFileSync(path.join(pageDir, file), path.join(dir, file));
    }
    if (typeof keep === "number") fs.writeFileSync(path.join(dir, damaged), fs.readFileSync(path.join(pageDir, damaged)).subarray(0, keep));
    if (typeof keep === "string") fs.writeFileSync(path.join(dir, damaged), keep);
    const server = await serveNode(dir, TYPES);
    servers.push(server);
    await page.goto(server.url);
    await ready(page);
    await startSeries(page, 1);
    await watchSeries(page, 20000);
    const gone = await shown(page);
    check(gone.status === message && oneSentence(gone.status) && gone.text === "" && gone.state === "failed",
          `${what} is named: ${gone.status}`);
  }

  // ---- A wrong MIME type for both of the program's files: it runs all the same ----
  const wrong = await serveNode(pageDir, { ...TYPES, ".wasm": "application/octet-stream", "dravolin.js": "text/plain" });
  servers.push(wrong);
  await page.goto(wrong.url);
  await ready(page);
  await startSeries(page, 1);
  await paneShows(page, "Testing floating point speed");
  const mime = await shown(page);
  check(mime.text === head, `served as application/octet-stream and text/plain: the program's text and nothing else (${JSON.stringify(mime.text.slice(0, 60))}...)`);
  if (mime.state === "running") await press(page, "#start");  // Stop
  await page.waitForFunction(() => document.body.dataset.state === "done", { timeout: 5000, polling: 100 });

  // ---- A frozen period: marked, and left out (last: the page stays hidden after it) ----
  if (CHROMIUM) {
    await startSeries(page, 1);
    await paneShows(page, "Testing floating point speed");
    await pause(1000);
    const cdp = await page.createCDPSession();
    await cdp.send("Page.setWebLifecycleState", { state: "frozen" });
    await pause(2500);
    await cdp.send("Page.setWebLifecycleState", { state: "active" });
    await watchSeries(page);
    const frozen = await shown(page);
    check(frozen.rows.length === 1 && frozen.rows[0][4].startsWith("not comparable: ") && frozen.median === "" &&
          frozen.spread === "No comparable run in this series.", `a frozen run is marked and left out: ${JSON.stringify(frozen.rows)}; ${frozen.spread}`);
    check(frozen.text.startsWith(head) && resultLine.test(frozen.text.slice(head.length, -1)), "its text stays as the program printed it");
  }

  await robustness();
  await blockedProfiles(sound.url);

  // ---- Opened as a file (in a page of its own: a file's page has another origin) ----
  await page.close();
  const filePage = await browser.newPage();
  await filePage.goto(pathToFileURL(path.join(pageDir, "index.html")).href);
  if (CHROMIUM) {
    await filePage.waitForFunction(() => document.body.dataset.state === "failed", { timeout: 10000, polling: 100 }).catch(() => {});
    const file = await shown(filePage);
    check(file.state === "failed" && file.status.endsWith(": serve this folder over HTTP.") && oneSentence(file.status),
          `from a file, Chromium runs no script of the page, and the page says so: ${file.status}`);
  } else {
    await ready(filePage);
    await startSeries(filePage, 1);
    await paneShows(filePage, "Testing floating point speed");
    const file = await shown(filePage);
    check(file.text === head, `from a file, Firefox runs the program: ${JSON.stringify(file.text.slice(0, 60))}...; ${file.status}`);
    await press(filePage, "#start");  // Stop
  }

  // ---- Firefox, dark: a series of one run, axe-core at each width ----
  if (!CHROMIUM) {
    await browser.close();
    browser = await puppeteer.launch({ browser: "firefox", executablePath: executable, headless: true,
                                       userDataDir: path.join(scratch, "profile-dark"), protocolTimeout: 30000,
                                       extraPrefsFirefox: { "layout.css.prefers-color-scheme.content-override": 0 } });
    const dark = await browser.newPage();
    await dark.setViewport({ width: 1280, height: 900 });
    await dark.goto(sound.url);
    await ready(dark);
    check(await dark.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches), "Firefox started dark");
    await startSeries(dark, 1);
    await watchSeries(dark);
    await axeAtWidths(dark, "dark");
    await darkScreenshots(dark, "_firefox");
  }
} catch (e) {
  check(false, `the test ran through: ${e && e.stack || e}`);
} finally {
  if (browser) await browser.close().catch(() => {});
  for (const s of servers) s.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
process.exit(failures === 0 ? 0 : 1);
