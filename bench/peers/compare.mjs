// Side by side with manifold-3d: for every ordered pair of catalogue codes at the
// benchmark placement, runs quilmora-clip (which writes the baked inputs as OBJ files),
// intersects the same two inputs with manifold-3d, and prints both times and volumes.
//
// Usage: node compare.mjs --clip PATH/quilmora-clip --work DIR [--repeat N] [--codes 1,2,...] [--op OPS]
//        node compare.mjs --clip PATH/quilmora-clip --work DIR --curved N
//        node compare.mjs --clip PATH/quilmora-clip --work DIR --random N [--seed S] [--jobs J] [--op OPS]
//
// --op OPS: the set operations compared, intersection (the default), union, difference
// (red minus blue, the tool's --op difference and Manifold.difference(red, blue)), all, or
// a comma-separated list; the every-pair table and the random placements' report come
// once per operation, the intersection's first and as they are without the option. The
// curved pairs time the intersection only.
//
// Our time is the tool's clip_ms (ClipSolids alone, baking excluded); the library's is
// Manifold.intersection plus the volume query that makes it evaluate, after both
// inputs were turned into Manifolds (reported apart as its build time). Each is the
// median of N runs. The tool is started with an argument vector, never through a shell.
//
// --curved N: the three curved pairs (sphere/sphere, sphere/torus, torus/torus) at the
// benchmark placement in N interleaved rounds, each round running every pair three ways:
// the tool on all cores, the tool on one thread (QUILMORA_THREADS=1), and manifold-3d
// building both Manifolds and intersecting them. Ours is bake_ms + clip_ms; its is the
// build plus the intersection. Medians of the N rounds, and their ratios.
//
// --random N: volumes only, at seeded random placements drawn as the convex reference
// test (tests/scene/convex_reference_test.cpp) draws them: red turned by three angles
// uniform in [0, 360) degrees at the origin, blue turned the same way and moved by a
// vector with coordinates uniform in [-2.5, 2.5]; a placement counts as overlapping, as
// in that test, when the common part (manifold-3d's volume) is 5 % to 95 % of the smaller
// solid. Every drawn placement is run; the others are reported apart: slivers (a common
// part above 0 and below 5 %), large (above 95 %, neither inside the other), disjoint
// (manifold-3d's common volume is 0) and containment (its common volume equals one
// input's). Three groups, each run until N overlapping placements are in: no torus (both
// codes drawn from the nine convex ones), the torus with a convex solid (the convex code
// drawn, then which of the two is the torus), the torus with the torus. A placement
// agrees when |ours - its| <= max(1e-6 its, 1e-6 A), A our result's surface area; the
// share within 1e-6 relative is shown beside it. Up to J tool runs go at once (default 5,
// at most 5: with this process, 6 at a time). The random mode also reports the common
// part as a mesh per group and pair type: closed by index, accepted by manifold-3d as the
// tool wrote it (result.obj, no merge), and the Euler characteristics seen. With more
// than one operation each placement is run once per operation, its kind staying the
// common part's (overlapping when manifold-3d's intersection is 5 % to 95 % of the smaller
// solid, whatever the operation), each operation judged as above against manifold-3d's
// result of that operation; a last table gives per operation and group the placements,
// the overlapping ones and their share that agrees, and the share closed by index.

import { execFile, execFileSync } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import Module from 'manifold-3d';
import { readObj, resultAccepted, printTable } from './obj.mjs';

const execFileAsync = promisify(execFile);

function parseArgs(argv) {
  const args = { repeat: 3, codes: [1, 2, 3, 4, 7, 8, 9, 10, 11, 12], random: 0, curved: 0, seed: 1, jobs: 5,
    ops: ['intersection'] };
  for (let i = 0; i < argv.length; i += 2) {
    const [name, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`${name} needs a value`);
    if (name === '--clip') args.clip = value;
    else if (name === '--work') args.work = value;
    else if (name === '--repeat') args.repeat = Number.parseInt(value, 10);
    else if (name === '--codes') args.codes = value.split(',').map((c) => Number.parseInt(c, 10));
    else if (name === '--random') args.random = Number.parseInt(value, 10);
    else if (name === '--curved') args.curved = Number.parseInt(value, 10);
    else if (name === '--seed') args.seed = Number.parseInt(value, 10);
    else if (name === '--jobs') args.jobs = Number.parseInt(value, 10);
    else if (name === '--op') args.ops = parseOperations(value);
    else throw new Error(`unknown option ${name}`);
  }
  if (!args.clip || !args.work || !(args.repeat >= 1) || !(args.random >= 0) || !(args.curved >= 0) ||
      !Number.isInteger(args.seed) || !(args.jobs >= 1 && args.jobs <= 5)) {
    throw new Error('usage: node compare.mjs --clip PATH --work DIR [--repeat N] [--codes 1,2,...] [--op OPS]\n' +
      '       node compare.mjs --clip PATH --work DIR --curved N\n' +
      '       node compare.mjs --clip PATH --work DIR --random N [--seed S] [--jobs J (1 to 5)] [--op OPS]\n' +
      '       OPS: intersection, union, difference or all, or a comma-separated list of them');
  }
  return args;
}

// The set operations the tool runs (--op) and the modes here compare: difference is red
// minus blue, the tool's and manifold-3d's alike (Manifold.intersection, .union,
// .difference, each called as Manifold[op](red, blue)).
const OPERATIONS = ['intersection', 'union', 'difference'];

function parseOperations(value) {
  const ops = value === 'all' ? OPERATIONS : value.split(',');
  const unknown = ops.find((op) => !OPERATIONS.includes(op));
  if (unknown !== undefined || ops.length === 0) {
    throw new Error(`--op: '${unknown ?? value}' is not one of ${OPERATIONS.join(', ')} or all`);
  }
  // Each once, in the order above, so that a report reads the same however it was asked.
  return OPERATIONS.filter((op) => ops.includes(op));
}

// The tool's arguments for an operation: none for the intersection, the tool's default.
const opArgs = (op) => (op && op !== 'intersection' ? ['--op', op] : []);

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

function runClip(args, red, blue, dir, threads = 0, op = 'intersection') {
  const argv = ['--red', String(red), '--blue', String(blue), '--blue-rot', '37,23,61', '--blue-pos', '0.3,0.9,0.2',
    ...opArgs(op)];
  if (dir) argv.push('--obj', dir);
  const env = { ...process.env };
  delete env.QUILMORA_THREADS;
  if (threads > 0) env.QUILMORA_THREADS = String(threads);
  return JSON.parse(execFileSync(args.clip, argv, { encoding: 'utf8', env }));
}

function intersectWithManifold(wasm, dir, repeat, op = 'intersection') {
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
    const common = Manifold[op](red, blue);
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

function runFixed(args, names, wasm, op = 'intersection') {

  const rows = [];
  for (const red of args.codes) {
    for (const blue of args.codes) {
      const dir = join(args.work, `${red}_${blue}`);
      mkdirSync(dir, { recursive: true });
      const ours = [runClip(args, red, blue, dir, 0, op)];
      for (let r = 1; r < args.repeat; ++r) ours.push(runClip(args, red, blue, null, 0, op));
      const theirs = intersectWithManifold(wasm, dir, args.repeat, op);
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
  console.log('Side by side with manifold-3d' + (op === 'intersection' ? '' : `, the ${op}`) + ' (median of ' +
    args.repeat + ' runs; ratio = ours / manifold)');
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
}

// The every-pair table once per operation asked for, the intersection's as it always was.
function runFixedOperations(args, names, wasm) {
  args.ops.forEach((op, i) => {
    if (i > 0) console.log('');
    runFixed(args, names, wasm, op);
  });
}

// The curved pairs, round by round, so that a slow spell of the machine falls on all
// three ways of running alike.
function runCurved(args, names, wasm) {
  const pairs = [[2, 2], [2, 7], [7, 7]];
  const rows = pairs.map(([red, blue]) => {
    const dir = join(args.work, `curved_${red}_${blue}`);
    mkdirSync(dir, { recursive: true });
    runClip(args, red, blue, dir);
    return { red, blue, dir, all: [], one: [], build: [], clip: [] };
  });
  for (let round = 0; round < args.curved; ++round) {
    for (const row of rows) {
      const all = runClip(args, row.red, row.blue, null);
      row.all.push(all.bake_ms + all.clip_ms);
      const one = runClip(args, row.red, row.blue, null, 1);
      row.one.push(one.bake_ms + one.clip_ms);
      const theirs = intersectWithManifold(wasm, row.dir, 1);
      row.build.push(theirs.buildMs);
      row.clip.push(theirs.clipMs);
    }
  }
  const fmt = (v, d) => (Number.isFinite(v) ? v.toFixed(d) : '-');
  const cores = availableParallelism();
  console.log(`The curved pairs against manifold-3d (${cores} cores; medians of ${args.curved} interleaved rounds; ` +
    'ours = bake + clip, its = build of both + intersection)');
  const cells = rows.map((r) => {
    const all = median(r.all);
    const one = median(r.one);
    const build = median(r.build);
    const clip = median(r.clip);
    const theirs = median(r.build.map((b, i) => b + r.clip[i]));
    return [`${names[r.red]}/${names[r.blue]}`, fmt(all, 2), fmt(one, 2), fmt(build, 2), fmt(clip, 2), fmt(theirs, 2),
      fmt(all / theirs, 2), fmt(one / theirs, 2)];
  });
  printTable(['pair', `ours, ${cores} cores ms`, 'ours, 1 thread ms', 'its build ms', 'its intersection ms',
    'its total ms', `ratio, ${cores} cores`, 'ratio, 1 thread'], cells, 1);
  console.log('manifold-3d runs as its WebAssembly build from npm, on one thread in both columns.');
}

// A seeded generator (mulberry32): 32-bit state, its own stream per group; uniform
// doubles take 53 bits from two draws.
function generator(seed) {
  let state = seed >>> 0;
  const next32 = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return (t ^ (t >>> 14)) >>> 0;
  };
  const uniform = () => ((next32() >>> 5) * 67108864 + (next32() >>> 6)) / 9007199254740992;
  return { uniform, below: (n) => Math.floor(uniform() * n) };
}

const TORUS = 7;
const CONVEX = [1, 2, 3, 4, 8, 9, 10, 11, 12];
const GROUPS = [
  { name: 'no torus', pair: (g) => [CONVEX[g.below(9)], CONVEX[g.below(9)]] },
  { name: 'torus with a convex solid',
    pair: (g) => { const other = CONVEX[g.below(9)]; return g.below(2) === 0 ? [TORUS, other] : [other, TORUS]; } },
  { name: 'torus with the torus', pair: () => [TORUS, TORUS] },
];

// Placement `index` of a group: the codes, then red's three angles, blue's three angles and
// blue's offset, in that order from the group's stream.
function drawPlacement(g, group, index) {
  const [red, blue] = group.pair(g);
  const angles = () => [0, 1, 2].map(() => g.uniform() * 360);
  const redRot = angles();
  const blueRot = angles();
  const bluePos = [0, 1, 2].map(() => g.uniform() * 5 - 2.5);
  return { index, red, blue, redRot, blueRot, bluePos };
}

const clipArgs = (p) => ['--red', String(p.red), '--blue', String(p.blue), '--red-rot', p.redRot.join(','),
  '--blue-rot', p.blueRot.join(','), '--blue-pos', p.bluePos.join(','), ...opArgs(p.op)];

// manifold-3d's volumes for the baked inputs: the solids', the common part's (volume) and,
// in byOp, the result's of each operation asked for (the common part's again for the
// intersection).
function peerVolumes(wasm, dir, ops = ['intersection']) {
  const { Manifold, Mesh } = wasm;
  const made = [];
  try {
    for (const name of ['red', 'blue']) {
      const { positions, triangles } = readObj(join(dir, `${name}.obj`));
      made.push(new Manifold(new Mesh({ numProp: 3, vertProperties: positions, triVerts: triangles })));
    }
    const common = Manifold.intersection(made[0], made[1]);
    made.push(common);
    const byOp = { intersection: common.volume() };
    for (const op of ops.filter((o) => o !== 'intersection')) {
      const result = Manifold[op](made[0], made[1]);
      made.push(result);
      byOp[op] = result.volume();
    }
    const status = made.map((m) => m.status()).find((s) => s !== 'NoError') ?? 'NoError';
    return { status, volume: common.volume(), red: made[0].volume(), blue: made[1].volume(), byOp };
  } catch (error) {
    return { status: `rejected: ${error.message ?? error}`, volume: NaN, red: NaN, blue: NaN,
      byOp: Object.fromEntries(ops.map((op) => [op, NaN])) };
  } finally {
    for (const m of made) m.delete();
  }
}

// Our result's surface area, the scale of the absolute part of the agreement bound: the
// pieces' after a cut; after a containment the inner solid's for the intersection and the
// outer one's for the union (the tool lists no pieces then), and the pieces' for the
// difference (none where red lies inside blue).
function resultArea(ours, op) {
  const pieces = ours.results.reduce((sum, r) => sum + r.surface_area, 0);
  const inner = { red_inside_blue: ours.red, blue_inside_red: ours.blue }[ours.outcome];
  const outer = { red_inside_blue: ours.blue, blue_inside_red: ours.red }[ours.outcome];
  if (op === 'intersection') return inner ? inner.surface_area : pieces;
  if (op === 'union' && outer && ours.results.length === 0) return outer.surface_area;
  return pieces;
}

// One tool run of one operation on a placement, writing the baked inputs and the result
// into dir: its outcome, volume, area and the result as a mesh.
async function runOperation(args, wasm, dir, p, op) {
  try {
    const { stdout } = await execFileAsync(args.clip, [...clipArgs({ ...p, op }), '--obj', dir],
      { encoding: 'utf8', maxBuffer: 1 << 24 });
    const ours = JSON.parse(stdout);
    // An empty result is reported with every count 0 and not closed.
    const mesh = ours.closed || ours.boundary_edges + ours.misoriented_edges + ours.nonmanifold_edges > 0
      ? { closed: ours.closed, euler: ours.euler, boundary: ours.boundary_edges,
        misoriented: ours.misoriented_edges, accepted: resultAccepted(wasm, dir) }
      : null;
    return { op, outcome: ours.outcome, ours: ours.volume, area: resultArea(ours, op), mesh };
  } catch (error) {
    return { op, outcome: `tool failed: ${String(error.message ?? error).split('\n')[0]}`, ours: NaN, area: NaN,
      mesh: null };
  }
}

// One placement: the tool for each operation (each run writing the baked inputs), then
// manifold-3d on them. The placement's kind is the common part's, whatever the operation.
async function runPlacement(args, wasm, groupIndex, p) {
  const dir = join(args.work, `random_${groupIndex}_${p.index}`);
  mkdirSync(dir, { recursive: true });
  const row = { ...p, group: groupIndex, byOp: {} };
  for (const op of args.ops) row.byOp[op] = await runOperation(args, wasm, dir, p, op);
  row.peer = peerVolumes(wasm, dir, args.ops);
  rmSync(dir, { recursive: true, force: true });
  const v = row.peer.volume;
  // Without a peer volume (the tool failed and wrote no inputs) a run counts as an
  // overlapping placement that does not agree.
  // The common part's share of the smaller solid: the convex reference test keeps only
  // placements between 5 % and 95 %.
  row.share = v / Math.min(row.peer.red, row.peer.blue);
  row.kind = !Number.isFinite(v) ? 'overlapping' : v <= 1e-12 ? 'disjoint'
    : [row.peer.red, row.peer.blue].some((w) => Math.abs(v - w) <= 1e-9 * w) ? 'containment'
      : row.share < 0.05 ? 'sliver' : row.share > 0.95 ? 'large' : 'overlapping';
  for (const run of Object.values(row.byOp)) {
    const its = row.peer.byOp[run.op];
    const diff = Math.abs(run.ours - its);
    run.relative = its > 0 ? diff / its : diff;
    run.agrees = diff <= Math.max(1e-6 * its, 1e-6 * run.area);
    run.agreesRelative = diff <= 1e-6 * its;
  }
  return row;
}

// A group's rows as one operation's: that run's outcome, volumes, agreement and mesh, and
// manifold-3d's volume of that operation as peer.volume, the kind and share staying the
// common part's.
function operationRows(rows, op) {
  return rows.map((r) => ({ ...r, ...r.byOp[op], peer: { ...r.peer, volume: r.peer.byOp[op] } }));
}

// Runs a group's placements in order of index, up to args.jobs at once, until the
// placements up to some index hold args.random overlapping ones; later ones are dropped,
// so the set does not depend on which run ends first.
async function runGroup(args, wasm, groupIndex) {
  const group = GROUPS[groupIndex];
  const g = generator((args.seed * 3 + groupIndex) * 0x9e3779b1);
  const done = [];
  let issued = 0;
  let running = 0;
  let overlappingDone = 0;
  const prefixCount = () => {
    let n = 0;
    for (let i = 0; i < done.length && done[i]; ++i) {
      if (done[i].kind === 'overlapping' && ++n === args.random) return { n, end: i + 1 };
    }
    return { n, end: -1 };
  };
  await new Promise((resolve, reject) => {
    const pump = () => {
      if (prefixCount().end >= 0) {
        if (running === 0) resolve();
        return;
      }
      while (running < args.jobs && overlappingDone + running < args.random + args.jobs) {
        const p = drawPlacement(g, group, issued++);
        ++running;
        runPlacement(args, wasm, groupIndex, p).then((row) => {
          --running;
          done[row.index] = row;
          if (row.kind === 'overlapping') ++overlappingDone;
          if (process.stderr.isTTY) {
            process.stderr.write(`\r${group.name}: ${overlappingDone} overlapping of ${issued} placements  `);
          }
          pump();
        }, reject);
      }
    };
    pump();
  });
  if (process.stderr.isTTY) process.stderr.write('\n');
  return done.slice(0, prefixCount().end);
}

const percent = (part, whole) => (whole ? `${((100 * part) / whole).toFixed(1)} %` : '-');

// The common part as a mesh, over every placement run that has one (of every kind, not
// only the overlapping ones): closed and consistently oriented by index (the tool's
// `closed`), taken by manifold-3d as a manifold from the file's own indices, and the
// Euler characteristics of the closed ones (2 per separate closed solid, 0 per ring like
// the torus; an open mesh's says nothing).
function printClosedness(groups, names, op = 'intersection') {
  const euler = (rows) => {
    const seen = new Map();
    for (const r of rows) seen.set(r.mesh.euler, (seen.get(r.mesh.euler) ?? 0) + 1);
    return [...seen.entries()].sort((a, b) => b[1] - a[1]).map(([e, n]) => `${e}: ${n}`).join(', ');
  };
  const row = (rows) => [rows.length, percent(rows.filter((r) => r.mesh.closed).length, rows.length),
    percent(rows.filter((r) => r.mesh.accepted).length, rows.length), euler(rows.filter((r) => r.mesh.closed))];
  const what = op === 'intersection' ? 'The common part' : `The ${op}`;
  console.log(`${what} as a mesh (result.obj), every placement with one`);
  const perGroup = groups.map((g, i) => [GROUPS[i].name, ...row(g.filter((r) => r.mesh))]);
  printTable(['group', 'with a mesh', 'closed', 'manifold-3d accepts', 'euler of the closed (value: count)'],
    perGroup, 1);
  const perPair = [];
  for (let i = 0; i < groups.length; ++i) {
    const byPair = new Map();
    for (const r of groups[i].filter((x) => x.mesh)) {
      const key = `${r.red},${r.blue}`;
      if (!byPair.has(key)) byPair.set(key, []);
      byPair.get(key).push(r);
    }
    const keys = [...byPair.keys()].sort((a, b) => {
      const [ar, ab] = a.split(',').map(Number);
      const [br, bb] = b.split(',').map(Number);
      return ar - br || ab - bb;
    });
    for (const key of keys) {
      const rows = byPair.get(key);
      perPair.push([GROUPS[i].name, names[rows[0].red], names[rows[0].blue], ...row(rows)]);
    }
  }
  printTable(['group', 'red', 'blue', 'with a mesh', 'closed', 'manifold-3d accepts',
    'euler of the closed (value: count)'], perPair, 3);
  const open = groups.flat().filter((r) => r.mesh && (!r.mesh.closed || !r.mesh.accepted));
  console.log(`${op === 'intersection' ? 'Common parts' : `Results of the ${op}`} not closed or not accepted: ${open.length}${open.length ? ' (group, #index, red, blue, ' +
    'boundary and misoriented edges, accepted; quilmora-clip arguments)' : ''}`);
  for (const r of open) {
    console.log(`  ${GROUPS[r.group].name} #${r.index} ${names[r.red]} / ${names[r.blue]} ${r.mesh.boundary} ` +
      `${r.mesh.misoriented} ${r.mesh.accepted}; ${clipArgs(r).join(' ')}`);
  }
  console.log('');
}

async function runRandom(args, names, wasm) {
  const runs = [];
  for (let i = 0; i < GROUPS.length; ++i) runs.push(await runGroup(args, wasm, i));
  args.ops.forEach((op, i) => {
    if (i > 0) console.log('');
    printRandom(args, names, runs.map((rows) => operationRows(rows, op)), op);
  });
  if (args.ops.length > 1) {
    console.log('');
    printOperationSummary(args, runs);
  }
}

// Every operation in every group, on one table: the figures the targets are set on.
function printOperationSummary(args, runs) {
  const count = (rows, test) => rows.filter(test).length;
  console.log(`Every operation per group (seed ${args.seed}; the placements' kinds are the common part's; agree ` +
    'as above; closed by index over every placement whose result has a mesh)');
  const cells = [];
  for (const op of args.ops) {
    for (let i = 0; i < runs.length; ++i) {
      const rows = operationRows(runs[i], op);
      const overlapping = rows.filter((r) => r.kind === 'overlapping');
      const meshes = rows.filter((r) => r.mesh);
      cells.push([op, GROUPS[i].name, rows.length, overlapping.length,
        percent(count(overlapping, (r) => r.agrees), overlapping.length),
        percent(count(overlapping, (r) => r.agreesRelative), overlapping.length),
        percent(count(rows, (r) => r.agrees), rows.length), meshes.length,
        percent(count(meshes, (r) => r.mesh.closed), meshes.length)]);
    }
  }
  printTable(['operation', 'group', 'placements', 'overlapping', 'agree', 'within 1e-6 rel', 'every kind agrees',
    'with a mesh', 'closed'], cells, 2);
}

// One operation's report of the random placements (the rows as operationRows makes them).
function printRandom(args, names, groups, op) {
  const kinds = ['overlapping', 'sliver', 'large', 'disjoint', 'containment'];
  const count = (rows, test) => rows.filter(test).length;

  console.log(`Random placements against manifold-3d${op === 'intersection' ? '' : `, the ${op}`}: seed ` +
    `${args.seed}, ${args.random} overlapping placements ` +
    'per group; agree = |ours - its| <= max(1e-6 its, 1e-6 A), A our result\'s surface area');
  const summary = [];
  for (let i = 0; i < groups.length; ++i) {
    for (const kind of kinds) {
      const rows = groups[i].filter((r) => r.kind === kind);
      summary.push([GROUPS[i].name, kind, rows.length, percent(count(rows, (r) => r.agrees), rows.length),
        percent(count(rows, (r) => r.agreesRelative), rows.length)]);
    }
  }
  printTable(['group', 'placements', 'count', 'agree', 'within 1e-6 rel'], summary, 2);
  console.log('overlapping: the common part is 5 % to 95 % of the smaller solid, the placements the convex');
  console.log('reference test keeps; sliver: above 0 and below 5 %; large: above 95 %, neither solid inside the');
  console.log('other.');
  console.log('');

  console.log('Overlapping placements per pair type');
  const perPair = [];
  for (let i = 0; i < groups.length; ++i) {
    const byPair = new Map();
    for (const r of groups[i].filter((x) => x.kind === 'overlapping')) {
      const key = `${r.red},${r.blue}`;
      if (!byPair.has(key)) byPair.set(key, []);
      byPair.get(key).push(r);
    }
    const keys = [...byPair.keys()].sort((a, b) => {
      const [ar, ab] = a.split(',').map(Number);
      const [br, bb] = b.split(',').map(Number);
      return ar - br || ab - bb;
    });
    for (const key of keys) {
      const rows = byPair.get(key);
      const worst = Math.max(...rows.map((r) => (Number.isFinite(r.relative) ? r.relative : Infinity)));
      perPair.push([GROUPS[i].name, names[rows[0].red], names[rows[0].blue], rows.length,
        percent(count(rows, (r) => r.agrees), rows.length), percent(count(rows, (r) => r.agreesRelative), rows.length),
        Number.isFinite(worst) ? worst.toExponential(1) : '-']);
    }
  }
  printTable(['group', 'red', 'blue', 'count', 'agree', 'within 1e-6 rel', 'worst rel'], perPair, 3);

  printClosedness(groups, names, op);

  const peerFaults = groups.flat().filter((r) => r.peer.status !== 'NoError');
  for (const r of peerFaults) {
    console.log(`manifold-3d: ${GROUPS[r.group].name} #${r.index} ${names[r.red]} / ${names[r.blue]}: ${r.peer.status}`);
  }
  const fmt = (v) => (Number.isFinite(v) ? v.toPrecision(9) : '-');
  for (const kind of kinds) {
    const rest = groups.flat().filter((r) => r.kind === kind && !r.agrees);
    console.log(`${kind} placements that do not agree: ${rest.length}${rest.length ? ' (group, #index, red, ' +
      'blue, outcome, our volume, its volume, relative error, share of the smaller solid; quilmora-clip ' +
      'arguments)' : ''}`);
    for (const r of rest) {
      console.log(`  ${GROUPS[r.group].name} #${r.index} ${names[r.red]} / ${names[r.blue]} ${r.outcome} ` +
        `${fmt(r.ours)} ${fmt(r.peer.volume)} ${Number.isFinite(r.relative) ? r.relative.toExponential(2) : '-'} ` +
        `${Number.isFinite(r.share) ? (100 * r.share).toPrecision(3) : '-'} %; ${clipArgs(r).join(' ')}`);
    }
  }
}

const args = parseArgs(process.argv.slice(2));
// The catalogue's names by code, {"1": "box", ...}, as the tool knows them.
const names = JSON.parse(execFileSync(args.clip, ['--shapes'], { encoding: 'utf8' }));
const wasm = await Module();
wasm.setup();
if (args.random > 0) await runRandom(args, names, wasm);
else if (args.curved > 0) runCurved(args, names, wasm);
else runFixedOperations(args, names, wasm);
