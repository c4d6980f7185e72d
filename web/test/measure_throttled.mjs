// Measures how long each step of one run takes in Chromium under CPU throttling (the
// DevTools protocol's Emulation.setCPUThrottlingRate, on the page and its workers), as a
// slow phone would take it: the page's limits on a silent file or phase must be far above.
//   node measure_throttled.mjs <build dir> [rate ...]
import { spawn, execFileSync } from "node:child_process";
import path from "node:path";

if (process.argv.length < 3 || ["-h", "--help"].includes(process.argv[2])) {
  console.log("usage: [NETWORK=\"Slow 3G\"] node measure_throttled.mjs <build dir> [rate ...]\n" +
              "One run of the page in Chromium at each CPU throttling rate (1, 6 and 20 by default): each file's wait " +
              "and the program's longest silence.");
  process.exit(["-h", "--help"].includes(process.argv[2]) ? 0 : 2);
}
// The network too, when NETWORK names one of puppeteer's (e.g. "Slow 3G").
const [buildDir, ...rates] = process.argv.slice(2);
const network = process.env.NETWORK || "";
const { default: puppeteer, PredefinedNetworkConditions } = await import("puppeteer-core");
const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", path.join(buildDir, "page")],
                     { stdio: ["ignore", "pipe", "ignore"] });
const url = await new Promise((resolve) => {
  let said = "";
  server.stdout.on("data", (c) => { said += c; const p = /port (\d+)/.exec(said); if (p) resolve(`http://127.0.0.1:${p[1]}/`); });
});
const executable = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const args = ["--headless", "--disable-gpu", "--no-first-run"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: executable, headless: true, args, protocolTimeout: 120000 });
try {
  for (const rate of rates.length ? rates.map(Number) : [1, 6, 20]) {
    const page = await browser.newPage();
    if (network) await page.emulateNetworkConditions(PredefinedNetworkConditions[network]);
    await page.evaluateOnNewDocument(() => {
      const Original = window.Worker;
      window.marks = [];
      window.Worker = function (...a) {
        const w = new Original(...a);
        const t0 = performance.now();
        window.marks.push(["worker", 0]);
        let last = t0;
        w.addEventListener("message", (e) => {
          const now = performance.now();
          window.marks.push([e.data.kind + (e.data.kind === "text" ? ":" + e.data.text.slice(0, 24) : e.data.file ? ":" + e.data.file : ""),
                             Math.round(now - t0), Math.round(now - last)]);
          last = now;
        });
        return w;
      };
    });
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", { rate });
    const t = Date.now();
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === "ready", { timeout: 120000 });
    const loadMs = Date.now() - t;
    await page.$eval("#run-count", (i) => { i.value = "1"; });
    await page.click("#start");
    await page.waitForFunction(() => ["done", "failed"].includes(document.body.dataset.state), { timeout: 300000, polling: 500 });
    const marks = await page.evaluate(() => window.marks);
    // Each file's wait: from its "loading" to the next message; the program's longest
    // silence after it started.
    const waits = marks.map((m, i) => (m[0].startsWith("loading") || m[0] === "worker") && marks[i + 1]
      ? `${m[0] === "worker" ? "worker.js" : m[0].slice(8)} ${marks[i + 1][1] - m[1]} ms` : "").filter(Boolean);
    const started = marks.findIndex((m) => m[0] === "started");
    const silence = Math.max(...marks.slice(started + 1).map((m) => m[2] || 0));
    console.log(`rate ${rate}${network ? ", " + network : ""}: page ready ${loadMs} ms; waits: ${waits.join(", ")}; ` +
                `the program's longest silence ${silence} ms; the run ${marks[marks.length - 1][1]} ms`);
    await page.close();
  }
} finally {
  await browser.close();
  server.kill();
}
