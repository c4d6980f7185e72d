// The web page in a real browser: Debian's chromium, headless, driven by puppeteer-core,
// against the page served from 127.0.0.1 by python3's http.server, as the README says.
//   node page_test.mjs <build dir> <tests dir of the sources>
// Checks that the page shows every line the console shows (the banner, the verdict, the
// announcement) and a result line; that it answers within 100 ms all through the speed
// test; that a run whose transform overflows shows the report and exit status 1; and that
// "Run again" runs once more. Leaves screenshots in the build dir. Exit status 77 (a
// skip, for ctest) when chromium or puppeteer-core is not there.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const [buildDir, testsDir] = process.argv.slice(2);
const SKIP = 77;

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
const chromium = which("chromium") || which("chromium-browser");
if (!chromium) {
  console.log("no chromium on PATH: skipped");
  process.exit(SKIP);
}

const head = fs.readFileSync(path.join(testsDir, "expected_run_head.txt"), "utf8");
const resultLine = new RegExp("^" + fs.readFileSync(path.join(testsDir, "expected_result_line.txt"), "utf8").trim() + "$");
const overflowReport = "dravolin: floating point fault: overflow; the run is stopped.\n";

let failures = 0;
function check(condition, what) {
  console.log((condition ? "ok:   " : "FAIL: ") + what);
  if (!condition) failures++;
}

// python3 -m http.server on a free port of 127.0.0.1; resolves to the page's address.
function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder],
                         { stdio: ["ignore", "pipe", "pipe"] });
    let said = "";
    server.stdout.on("data", (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) resolve({ server, url: `http://127.0.0.1:${port[1]}/` });
    });
    server.on("exit", (code) => reject(new Error(`http.server ended (${code}): ${said}`)));
  });
}

async function finished(page) {
  await page.waitForFunction(() => ["done", "failed"].includes(document.body.dataset.state), { timeout: 60000 });
  return page.evaluate(() => ({
    text: document.getElementById("console").textContent,
    errors: Array.from(document.querySelectorAll("#console .stderr"), (e) => e.textContent).join(""),
    status: document.getElementById("status").textContent,
    state: document.body.dataset.state,
  }));
}

const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "dravolin-chromium-"));
const faultDir = fs.mkdtempSync(path.join(os.tmpdir(), "dravolin-fault-page-"));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", `--user-data-dir=${userDataDir}`];
if (process.getuid?.() === 0) args.push("--no-sandbox");  // Chromium's sandbox refuses root
const servers = [];
let browser;
try {
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir });
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 640 });

  // ---- A sound run ----
  const sound = await serve(path.join(buildDir, "page"));
  servers.push(sound.server);
  await page.goto(sound.url);
  await page.waitForFunction((t) => document.getElementById("console").textContent.includes(t),
                             { timeout: 30000 }, "Testing floating point speed");
  // While the worker times its loop, the page's own thread must answer at once, and the
  // bar must move.
  let slowest = 0;
  const seen = new Set();
  for (let i = 0; i < 20; i++) {
    const asked = performance.now();
    const value = await page.evaluate(() => document.getElementById("progress").value);
    slowest = Math.max(slowest, performance.now() - asked);
    seen.add(value);
    await new Promise((r) => setTimeout(r, 150));
  }
  check(slowest < 100, `the page answers within 100 ms during the speed test (slowest ${slowest.toFixed(1)} ms)`);
  check([...seen].some((v) => v > 0 && v < 5), `the progress bar moves (values ${[...seen].slice(0, 5).join(", ")} ...)`);
  const run = await finished(page);
  check(run.text.startsWith(head), "the page shows the console's text before the result line, to the byte");
  const last = run.text.slice(head.length);
  check(last.endsWith("\n") && resultLine.test(last.slice(0, -1)), `then one result line: ${JSON.stringify(last)}`);
  check(run.state === "done" && run.status.includes("exit status 0"), `the status says so: ${run.status}`);
  check(await page.evaluate(() => document.getElementById("progress").value) === 5, "the bar is full at the end");
  await page.screenshot({ path: path.join(buildDir, "page_screenshot.png") });

  // ---- A run that faults: the test program whose transform overflows, in the page ----
  for (const file of fs.readdirSync(path.join(buildDir, "page"))) {
    if (!file.startsWith("dravolin.")) fs.copyFileSync(path.join(buildDir, "page", file), path.join(faultDir, file));
  }
  fs.copyFileSync(path.join(buildDir, "tests", "fault_run.js"), path.join(faultDir, "dravolin.js"));
  fs.copyFileSync(path.join(buildDir, "tests", "fault_run.wasm"), path.join(faultDir, "fault_run.wasm"));
  const faulty = await serve(faultDir);
  servers.push(faulty.server);
  await page.goto(faulty.url);
  let fault = await finished(page);
  check(fault.text === head + overflowReport, "a fault: the text printed before it, then the report");
  check(fault.errors === overflowReport, "the report is shown as standard error");
  check(fault.state === "failed" && fault.status.includes("exit status 1"), `with its exit status: ${fault.status}`);
  await page.screenshot({ path: path.join(buildDir, "page_fault_screenshot.png") });

  await page.click("#run-again");
  await page.waitForFunction(() => document.body.dataset.runs === "2", { timeout: 5000 });
  fault = await finished(page);
  check(fault.text === head + overflowReport && fault.status.includes("exit status 1"), "Run again runs it once more");
} catch (e) {
  check(false, `the test ran through: ${e && e.stack || e}`);
} finally {
  if (browser) await browser.close();
  for (const s of servers) s.kill();
  fs.rmSync(userDataDir, { recursive: true, force: true });
  fs.rmSync(faultDir, { recursive: true, force: true });
}
process.exit(failures === 0 ? 0 : 1);
