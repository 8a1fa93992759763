// Prints the tables of one benchmark run from Google Benchmark's JSON output:
// the catalogue builders, the clipping time of every pair, and the growth of the
// clipping time with the face count, with the exponent fitted by least squares on
// log time against log faces.
//
// Usage: node bench/report.mjs BENCH.json

import { readFileSync } from 'node:fs';

const file = process.argv[2];
if (!file) {
  console.error('usage: node bench/report.mjs BENCH.json');
  process.exit(2);
}
const data = JSON.parse(readFileSync(file, 'utf8'));
const runs = data.benchmarks.filter((b) => (b.run_type ?? 'iteration') === 'iteration');

const toMs = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 };
const ms = (b) => b.real_time * toMs[b.time_unit];
const part = (b, i) => b.run_name.split('/')[i];
const pad = (text, width) => String(text).padStart(width);
const fixed = (value, digits) => (Number.isFinite(value) ? value.toFixed(digits) : '-');

function table(header, rows) {
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map((r) => String(r[i]).length)));
  const line = (cells) => cells.map((c, i) => (i === 0 ? String(c).padEnd(widths[i]) : pad(c, widths[i]))).join('  ');
  console.log(line(header));
  console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  for (const r of rows) console.log(line(r));
  console.log('');
}

// Least squares slope of log y against log x.
function growthExponent(points) {
  const pts = points.filter(([x, y]) => x > 0 && y > 0).map(([x, y]) => [Math.log(x), Math.log(y)]);
  if (pts.length < 2) return NaN;
  const n = pts.length;
  const mx = pts.reduce((s, [x]) => s + x, 0) / n;
  const my = pts.reduce((s, [, y]) => s + y, 0) / n;
  let sxy = 0;
  let sxx = 0;
  for (const [x, y] of pts) {
    sxy += (x - mx) * (y - my);
    sxx += (x - mx) * (x - mx);
  }
  return sxy / sxx;
}

const builds = runs.filter((b) => part(b, 0) === 'Build');
if (builds.length > 0) {
  console.log('Catalogue builders (unit with its solid, coloured)');
  table(['shape', 'faces', 'time us'], builds.map((b) => [part(b, 1), b.faces, fixed(ms(b) * 1e3, 1)]));
}

// The clipping benchmarks end in a thread count: 1, or 0 for all cores.
const cores = data.context?.num_cpus;
const threadsName = (t) => (t === '1' ? 'one thread' : `all ${cores ?? 'the'} cores`);
const threadCounts = (rows, i) => [...new Set(rows.map((b) => part(b, i)))];

const allPairs = runs.filter((b) => part(b, 0) === 'ClipPair');
for (const threads of threadCounts(allPairs, 3)) {
  const pairs = allPairs.filter((b) => part(b, 3) === threads);
  const reds = [...new Set(pairs.map((b) => part(b, 1)))];
  const blues = [...new Set(pairs.map((b) => part(b, 2)))];
  const cell = new Map(pairs.map((b) => [`${part(b, 1)}/${part(b, 2)}`, b]));
  console.log(`Bake and clip on ${threadsName(threads)}, ms (rows: red at rest; columns: blue turned by 37, 23, 61 and moved by 0.3, 0.9, 0.2)`);
  table(['red \\ blue', ...blues], reds.map((r) => [r, ...blues.map((bl) => {
    const b = cell.get(`${r}/${bl}`);
    return b ? fixed(ms(b), ms(b) < 10 ? 2 : 0) : '-';
  })]));
}

for (const family of ['GrowthSphere', 'GrowthTorus']) {
  const all = runs.filter((b) => part(b, 0) === family);
  for (const threads of threadCounts(all, 2)) {
    const rows = all.filter((b) => part(b, 2) === threads);
    console.log(`${family} on ${threadsName(threads)}: the pair clipped at finer steps (faces per baked solid)`);
    table(['step count', 'faces', 'bake ms', 'clip ms', 'total ms', 'result faces'],
      rows.map((b) => [part(b, 1), b.red_faces, fixed(b.bake_ms, 1), fixed(b.clip_ms, 1), fixed(ms(b), 1), b.result_faces]));
    const clipExp = growthExponent(rows.map((b) => [b.red_faces, b.clip_ms]));
    const totalExp = growthExponent(rows.map((b) => [b.red_faces, ms(b)]));
    console.log(`${family} on ${threadsName(threads)}: fitted growth exponent, clip time ~ faces^${fixed(clipExp, 2)}` +
      ` (bake and clip: faces^${fixed(totalExp, 2)}), ${rows.length} sizes from ${rows[0].red_faces} to ${rows[rows.length - 1].red_faces} faces`);
    console.log('');
  }
}

const draws = runs.filter((b) => part(b, 0) === 'Random');
if (draws.length > 0) {
  console.log('Random sequence: single draws (ours and the C library\'s rand()) and steps ahead by a count');
  table(['benchmark', 'count', 'time ns', 'draws per second'], draws.map((b) => [
    part(b, 1), part(b, 2) ?? '1', fixed(ms(b) * 1e6, 1),
    b.items_per_second ? b.items_per_second.toExponential(2) : '-']));
}

const live = runs.filter((b) => part(b, 0) === 'LiveTicks');
for (const threads of threadCounts(live, 3)) {
  const rows = live.filter((b) => part(b, 3) === threads);
  console.log(`Live ticks on ${threadsName(threads)}: bake and clip of the pair where it stands, at the ticks where the boxes overlap (drawing not measured headless)`);
  table(['red', 'blue', 'ticks', 'overlapping', 'median ms', 'p95 ms', 'max ms'], rows.map((b) => [
    part(b, 1), part(b, 2), b.ticks, b.overlap_ticks, fixed(b.p50_ms, 1), fixed(b.p95_ms, 1), fixed(b.max_ms, 1)]));
}
