// The page's two charts, drawn as inline SVG: the runs of a series as points with their
// median as a line (a run that is not comparable hollow, with its reason), and the kept
// series' medians over their dates. Colours come from the page's style sheet (currentColor
// and its custom properties), so the charts follow the light or dark setting; the drawing
// scales to its box, so they fit any width. Each chart carries a text alternative (its
// title and description); the tables beside them hold every figure.

const SVG = "http://www.w3.org/2000/svg";
const WIDTH = 400;
const HEIGHT = 160;
const LEFT = 48;
const RIGHT = 12;
const TOP = 12;
const BOTTOM = 28;
// The points keep this far (a fraction of the plot) from its sides, their labels within it.
const INSET = 0.06;

function element(name, attributes, parent) {
  const e = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, String(value));
  if (parent) parent.appendChild(e);
  return e;
}

function text(parent, x, y, content, anchor = "middle") {
  const t = element("text", { x, y, "text-anchor": anchor, class: "chart-label" }, parent);
  t.textContent = content;
  return t;
}

// A round step for the figure axis: about four marks over the range.
function step(span) {
  const raw = span / 4;
  const power = 10 ** Math.floor(Math.log10(raw));
  return [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
}

// Draws into the <svg> given, emptied first. points: [{ x (0 to 1), y (a figure), hollow,
// title }], line: the figure for the line or null, xLabels: [{ x, text }].
function draw(svg, { points, line, xLabels, title, description }) {
  svg.textContent = "";
  svg.setAttribute("viewBox", `0 0 ${WIDTH} ${HEIGHT}`);
  svg.setAttribute("role", "img");
  const titleId = svg.id + "-title";
  const descriptionId = svg.id + "-description";
  element("title", { id: titleId }, svg).textContent = title;
  element("desc", { id: descriptionId }, svg).textContent = description;
  svg.setAttribute("aria-labelledby", titleId);
  svg.setAttribute("aria-describedby", descriptionId);
  const figures = points.map((p) => p.y).concat(line === null ? [] : [line]);
  if (figures.length === 0) return;
  let low = Math.min(...figures);
  let high = Math.max(...figures);
  const pad = Math.max((high - low) * 0.15, Math.abs(high) * 0.02, 0.001);
  low = Math.max(0, low - pad);
  high += pad;
  const each = step(high - low);
  low = Math.floor(low / each) * each;
  high = Math.ceil(high / each) * each;
  const plotWidth = WIDTH - LEFT - RIGHT;
  const plotHeight = HEIGHT - TOP - BOTTOM;
  const px = (x) => LEFT + (INSET + x * (1 - 2 * INSET)) * plotWidth;
  const py = (y) => TOP + (1 - (y - low) / (high - low)) * plotHeight;
  const digits = Math.max(0, -Math.floor(Math.log10(each)));
  for (let y = low; y <= high + each / 2; y += each) {
    element("line", { x1: LEFT, x2: WIDTH - RIGHT, y1: py(y), y2: py(y), class: "chart-grid" }, svg);
    text(svg, LEFT - 4, py(y) + 4, y.toFixed(digits), "end");
  }
  for (const label of xLabels) text(svg, px(label.x), HEIGHT - 8, label.text);
  if (line !== null) {
    element("line", { x1: LEFT, x2: WIDTH - RIGHT, y1: py(line), y2: py(line), class: "chart-median" }, svg);
  }
  for (const p of points) {
    const dot = element("circle", { cx: px(p.x), cy: py(p.y), r: 4.5, class: p.hollow ? "chart-point hollow" : "chart-point" }, svg);
    element("title", {}, dot).textContent = p.title;
  }
}

// The runs labelled along the axis: every one up to six; beyond, runs 1, 1 + k, 1 + 2k, ...
// with k the smallest of 2, 5, 10 that leaves six at most, so that no two labels meet at
// any width.
export function labelledRuns(n) {
  const every = [1, 2, 5, 10].find((k) => Math.ceil(n / k) <= 6) || Math.ceil(n / 6);
  return Array.from({ length: n }, (_, i) => i).filter((i) => i % every === 0);
}

// The series' runs: run k of n at k's place along the axis.
export function drawSeries(svg, runs, median, shown) {
  const measured = runs.map((r, i) => ({ r, i })).filter(({ r }) => r.figure !== null);
  const n = Math.max(runs.length, 2);
  const x = (i) => (runs.length === 1 ? 0.5 : i / (n - 1));
  const points = measured.map(({ r, i }) => ({
    x: x(i), y: r.figure, hollow: r.disturbed !== null,
    title: "Run " + (i + 1) + ": " + r.figure.toFixed(3) + " dravolins" + (r.disturbed ? ", not comparable: " + r.disturbed : ""),
  }));
  const marked = measured.filter(({ r }) => r.disturbed !== null).length;
  draw(svg, {
    points,
    line: median,
    xLabels: labelledRuns(runs.length).map((i) => ({ x: x(i), text: "run " + (i + 1) })),
    title: "The runs of this series, in dravolins",
    description: measured.map(({ r, i }) => "run " + (i + 1) + ": " + r.figure.toFixed(3) +
                                             (r.disturbed ? " (not comparable)" : "")).join(", ") +
                 (median === null ? "; no median" : "; the line is the median, " + shown) +
                 (marked ? "; a hollow point is a run that is not comparable" : "") + ".",
  });
}

// The kept series' medians over their dates, oldest on the left.
export function drawKept(svg, kept) {
  const dated = kept.filter((k) => k.median !== null).map((k) => ({ ...k, time: Date.parse(k.date) }));
  const first = dated.length ? Math.min(...dated.map((k) => k.time)) : 0;
  const last = dated.length ? Math.max(...dated.map((k) => k.time)) : 0;
  const x = (t) => (last === first ? 0.5 : (t - first) / (last - first));
  const day = (t) => new Date(t).toLocaleDateString(undefined, { month: "short", day: "numeric" });
  const labels = dated.length === 0 ? [] : last === first ? [{ x: 0.5, text: day(first) }]
    : [{ x: 0, text: day(first) }, { x: 1, text: day(last) }];
  draw(svg, {
    points: dated.map((k) => ({ x: x(k.time), y: k.median, hollow: false,
                                title: new Date(k.time).toLocaleString() + ": median " + k.shown + " dravolins" })),
    line: null,
    xLabels: labels,
    title: "The medians of the kept series over their dates, in dravolins",
    description: dated.length === 0 ? "No kept series has a median."
      : dated.map((k) => new Date(k.time).toLocaleString() + ": " + k.shown).join(", ") + ".",
  });
}
