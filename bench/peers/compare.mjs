// Side by side with manifold-3d: for every ordered pair of catalogue codes at the
// benchmark placement, runs quilmora-clip (which writes the baked inputs as OBJ files),
// intersects the same two inputs with manifold-3d, and prints both times and volumes.
//
// Usage: node compare.mjs --clip PATH/quilmora-clip --work DIR [--repeat N] [--codes 1,2,...]
//
// Our time is the tool's clip_ms (ClipSolids alone, baking excluded); the library's is
// Manifold.intersection plus the volume query that makes it evaluate, after both
// inputs were turned into Manifolds (reported apart as its build time). Each is the
// median of N runs. The tool is started with an argument vector, never through a shell.

import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import Module from 'manifold-3d';

function parseArgs(argv) {
  const args = { repeat: 3, codes: [1, 2, 3, 4, 7, 8, 9, 10, 11, 12] };
  for (let i = 0; i < argv.length; i += 2) {
    const [name, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`${name} needs a value`);
    if (name === '--clip') args.clip = value;
    else if (name === '--work') args.work = value;
    else if (name === '--repeat') args.repeat = Number.parseInt(value, 10);
    else if (name === '--codes') args.codes = value.split(',').map((c) => Number.parseInt(c, 10));
    else throw new Error(`unknown option ${name}`);
  }
  if (!args.clip || !args.work || !(args.repeat >= 1)) {
    throw new Error('usage: node compare.mjs --clip PATH --work DIR [--repeat N] [--codes 1,2,...]');
  }
  return args;
}

// Positions and faces of an OBJ file; polygons are fanned into triangles (the baked
// catalogue faces are convex) and keep their counter-clockwise order.
function readObj(path) {
  const positions = [];
  const triangles = [];
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    const words = line.trim().split(/\s+/);
    if (words[0] === 'v') {
      positions.push(Number(words[1]), Number(words[2]), Number(words[3]));
    } else if (words[0] === 'f') {
      const ring = words.slice(1).map((w) => Number.parseInt(w.split('/')[0], 10) - 1);
      for (let k = 1; k + 1 < ring.length; ++k) triangles.push(ring[0], ring[k], ring[k + 1]);
    }
  }
  return { positions: new Float32Array(positions), triangles: new Uint32Array(triangles) };
}

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

function runClip(args, red, blue, dir) {
  const argv = ['--red', String(red), '--blue', String(blue), '--blue-rot', '37,23,61', '--blue-pos', '0.3,0.9,0.2'];
  if (dir) argv.push('--obj', dir);
  return JSON.parse(execFileSync(args.clip, argv, { encoding: 'utf8' }));
}

function intersectWithManifold(wasm, dir, repeat) {
  const { Manifold, Mesh } = wasm;
  const meshes = ['red', 'blue'].map((name) => {
    const { positions, triangles } = readObj(join(dir, `${name}.obj`));
    const mesh = new Mesh({ numProp: 3, vertProperties: positions, triVerts: triangles });
    // Our files share vertices by index already; merge() reports whether it had to weld more.
    const merged = mesh.merge();
    return { mesh, merged };
  });
  const buildMs = [];
  const clipMs = [];
  let volume = NaN;
  let status = 'NoError';
  // Run -1 warms the WebAssembly code up and is not timed.
  for (let r = -1; r < repeat; ++r) {
    const t0 = performance.now();
    let red;
    let blue;
    try {
      red = new Manifold(meshes[0].mesh);
      blue = new Manifold(meshes[1].mesh);
    } catch (error) {
      red?.delete();
      return { status: `rejected: ${error.message ?? error}`, volume: NaN, buildMs: NaN, clipMs: NaN };
    }
    const t1 = performance.now();
    const common = Manifold.intersection(red, blue);
    volume = common.volume();
    const t2 = performance.now();
    status = [red.status(), blue.status(), common.status()].find((s) => s !== 'NoError') ?? 'NoError';
    if (r >= 0) {
      buildMs.push(t1 - t0);
      clipMs.push(t2 - t1);
    }
    for (const m of [red, blue, common]) m.delete();
  }
  return { status, volume, buildMs: median(buildMs), clipMs: median(clipMs),
    merged: meshes.some((m) => m.merged) };
}

const args = parseArgs(process.argv.slice(2));
// The catalogue's names by code, {"1": "box", ...}, as the tool knows them.
const names = JSON.parse(execFileSync(args.clip, ['--shapes'], { encoding: 'utf8' }));
const wasm = await Module();
wasm.setup();

const rows = [];
for (const red of args.codes) {
  for (const blue of args.codes) {
    const dir = join(args.work, `${red}_${blue}`);
    mkdirSync(dir, { recursive: true });
    const ours = [runClip(args, red, blue, dir)];
    for (let r = 1; r < args.repeat; ++r) ours.push(runClip(args, red, blue, null));
    const theirs = intersectWithManifold(wasm, dir, args.repeat);
    const ourMs = median(ours.map((o) => o.clip_ms));
    const ourVolume = ours[0].volume;
    const scale = Math.max(Math.abs(theirs.volume), 1e-9);
    const relative = Math.abs(ourVolume) < 1e-9 && Math.abs(theirs.volume) < 1e-9 ? 0 : (ourVolume - theirs.volume) / scale;
    rows.push({ red, blue, outcome: ours[0].outcome, ourMs, theirs, ourVolume, relative });
  }
}

const fmt = (v, d) => (Number.isFinite(v) ? v.toFixed(d) : '-');
const header = ['red', 'blue', 'outcome', 'ours ms', 'manifold ms', 'ratio', 'our volume', 'its volume', 'rel diff',
  'its build ms'];
const cells = rows.map((r) => [names[r.red], names[r.blue], r.outcome, fmt(r.ourMs, 2), fmt(r.theirs.clipMs, 2),
  fmt(r.ourMs / r.theirs.clipMs, 1), fmt(r.ourVolume, 5), fmt(r.theirs.volume, 5),
  Number.isFinite(r.relative) ? r.relative.toExponential(1) : '-', fmt(r.theirs.buildMs, 2)]);
const widths = header.map((h, i) => Math.max(h.length, ...cells.map((c) => c[i].length)));
const line = (c) => c.map((x, i) => (i < 3 ? x.padEnd(widths[i]) : x.padStart(widths[i]))).join('  ');
console.log('Side by side with manifold-3d (median of ' + args.repeat + ' runs; ratio = ours / manifold)');
console.log(line(header));
console.log(widths.map((w) => '-'.repeat(w)).join('  '));
for (const c of cells) console.log(line(c));
console.log('');

const rejected = rows.filter((r) => r.theirs.status !== 'NoError');
for (const r of rejected) console.log(`manifold-3d: ${names[r.red]} / ${names[r.blue]}: ${r.theirs.status}`);
const welded = rows.filter((r) => r.theirs.merged);
for (const r of welded) console.log(`manifold-3d had to weld vertices of ${names[r.red]} / ${names[r.blue]}`);
const threshold = 1e-3;
const disagree = rows.filter((r) => !(Math.abs(r.relative) <= threshold));
console.log(`${disagree.length} of ${rows.length} pairs differ in volume by more than ${threshold * 100}%` +
  (disagree.length ? ':' : '.'));
for (const r of disagree) {
  console.log(`  ${names[r.red]} / ${names[r.blue]} (${r.outcome}): ours ${fmt(r.ourVolume, 5)}, manifold ` +
    `${fmt(r.theirs.volume, 5)} (${Number.isFinite(r.relative) ? (r.relative * 100).toFixed(2) : '-'}%)`);
}
const ratios = rows.map((r) => r.ourMs / r.theirs.clipMs).filter(Number.isFinite);
if (ratios.length) console.log(`Median time ratio ours / manifold: ${fmt(median(ratios), 1)}`);
