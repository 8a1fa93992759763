// The hand-made placements against manifold-3d: every ordered pair of the catalogue codes in
// each placement a person makes with quilmora-clip by hand, judged as a user judges a run.
//
// Usage: node hand.mjs --clip PATH/quilmora-clip --work DIR [--codes 1,2,...] [--axes xyz]
//                      [--jobs J] [--list]
//
// Placements (blue moved or turned, red at the origin unturned):
//   defaults            both at the origin, unturned (the tool's defaults)
//   moved 0.5 x         blue moved by 0.5, 1e-4, 1e-5 and 1e-6 along each axis of --axes
//   turned 90 x         blue turned 90 degrees about each axis of --axes
//   touching x          blue placed so that its extent along the axis starts where red's
//                       ends (the baked extents of both at the origin, from their OBJ files)
//   overlapping 1e-5 x  touching, moved back by 1e-5 (the two overlap by 1e-5)
//   apart 1e-5 x        touching, moved on by 1e-5 (a gap of 1e-5)
// --axes x (the default xyz) gives the eleven placements of the first survey, 1100 runs
// for the ten codes.
//
// A run is right when the volume is within 1e-6 relative of manifold-3d's common volume of
// the same baked inputs (red.obj, blue.obj) or within 1e-5 times the smaller solid's
// surface area, and the common part is empty or closed by its own indices (the tool's
// `closed`) and taken by manifold-3d as written (result.obj, no merge). A contact
// (manifold-3d's common volume is 0) that leaves faces is reported apart, not counted
// wrong. Prints the failures by placement and by kind, then each failing run as its
// quilmora-clip arguments. Up to J runs go at once (default 5, at most 5).

import { execFile, execFileSync } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import Module from 'manifold-3d';
import { readObj, resultAccepted, printTable } from './obj.mjs';

const execFileAsync = promisify(execFile);

function parseArgs(argv) {
  const args = { codes: [1, 2, 3, 4, 7, 8, 9, 10, 11, 12], axes: 'xyz', jobs: 5, list: false };
  for (let i = 0; i < argv.length; i += 2) {
    const [name, value] = [argv[i], argv[i + 1]];
    if (name === '--list') {
      args.list = true;
      --i;
      continue;
    }
    if (value === undefined) throw new Error(`${name} needs a value`);
    if (name === '--clip') args.clip = value;
    else if (name === '--work') args.work = value;
    else if (name === '--codes') args.codes = value.split(',').map((c) => Number.parseInt(c, 10));
    else if (name === '--axes') args.axes = value;
    else if (name === '--jobs') args.jobs = Number.parseInt(value, 10);
    else throw new Error(`unknown option ${name}`);
  }
  if (!args.clip || !args.work || !/^[xyz]{1,3}$/.test(args.axes) || !(args.jobs >= 1 && args.jobs <= 5) ||
      !args.codes.every(Number.isInteger)) {
    throw new Error('usage: node hand.mjs --clip PATH --work DIR [--codes 1,2,...] [--axes xyz] ' +
      '[--jobs J (1 to 5)] [--list]');
  }
  return args;
}

const AXES = { x: 0, y: 1, z: 2 };

// The baked extent of each code at the origin, unturned: [min, max] per axis.
function extents(args, dir) {
  const out = new Map();
  for (const code of args.codes) {
    const at = join(dir, `extent_${code}`);
    mkdirSync(at, { recursive: true });
    execFileSync(args.clip, ['--red', String(code), '--blue', String(code), '--obj', at], { encoding: 'utf8' });
    const { positions } = readObj(join(at, 'red.obj'));
    const box = [[Infinity, -Infinity], [Infinity, -Infinity], [Infinity, -Infinity]];
    for (let i = 0; i < positions.length; ++i) {
      const b = box[i % 3];
      b[0] = Math.min(b[0], positions[i]);
      b[1] = Math.max(b[1], positions[i]);
    }
    out.set(code, box);
    rmSync(at, { recursive: true, force: true });
  }
  return out;
}

// The placements as { name, kind, pos(red, blue) -> [x, y, z] or null, rot }.
function placements(args, box) {
  const list = [{ name: 'defaults', kind: 'coincident', pos: () => null, rot: null }];
  const axisVector = (axis, v) => [0, 1, 2].map((k) => (k === AXES[axis] ? v : 0));
  for (const axis of args.axes) {
    list.push({ name: `moved 0.5 ${axis}`, kind: 'moved', pos: () => axisVector(axis, 0.5), rot: null });
    for (const step of [1e-4, 1e-5, 1e-6]) {
      list.push({ name: `moved ${step.toExponential(0)} ${axis}`, kind: 'tolerance offset',
        pos: () => axisVector(axis, step), rot: null });
    }
    list.push({ name: `turned 90 ${axis}`, kind: 'turned', pos: () => null, rot: axisVector(axis, 90) });
    const touching = (red, blue) => box.get(red)[AXES[axis]][1] - box.get(blue)[AXES[axis]][0];
    list.push({ name: `touching ${axis}`, kind: 'touching', pos: (r, b) => axisVector(axis, touching(r, b)),
      rot: null });
    list.push({ name: `overlapping 1e-5 ${axis}`, kind: 'tolerance offset',
      pos: (r, b) => axisVector(axis, touching(r, b) - 1e-5), rot: null });
    list.push({ name: `apart 1e-5 ${axis}`, kind: 'tolerance offset',
      pos: (r, b) => axisVector(axis, touching(r, b) + 1e-5), rot: null });
  }
  return list;
}

// Shortest text that reads back as the same double, as the tool's own numbers.
const num = (v) => String(v);

function clipArgs(c) {
  const argv = ['--red', String(c.red), '--blue', String(c.blue)];
  if (c.rot) argv.push('--blue-rot', c.rot.map(num).join(','));
  if (c.pos) argv.push('--blue-pos', c.pos.map(num).join(','));
  return argv;
}

function peerVolume(wasm, dir) {
  const { Manifold, Mesh } = wasm;
  const made = [];
  try {
    for (const name of ['red', 'blue']) {
      const { positions, triangles } = readObj(join(dir, `${name}.obj`));
      made.push(new Manifold(new Mesh({ numProp: 3, vertProperties: positions, triVerts: triangles })));
    }
    const common = Manifold.intersection(made[0], made[1]);
    made.push(common);
    const status = made.map((m) => m.status()).find((s) => s !== 'NoError') ?? 'NoError';
    return { status, volume: common.volume() };
  } catch (error) {
    return { status: `rejected: ${error.message ?? error}`, volume: NaN };
  } finally {
    for (const m of made) m.delete();
  }
}

async function runCase(args, wasm, c) {
  const dir = join(args.work, `hand_${c.index}`);
  mkdirSync(dir, { recursive: true });
  const row = { ...c, faults: [] };
  try {
    const { stdout } = await execFileAsync(args.clip, [...clipArgs(c), '--obj', dir],
      { encoding: 'utf8', maxBuffer: 1 << 24 });
    const ours = JSON.parse(stdout);
    row.ours = ours.volume;
    row.area = Math.min(ours.red.surface_area, ours.blue.surface_area);
    row.peer = peerVolume(wasm, dir);
    const empty = !ours.closed && ours.boundary_edges + ours.misoriented_edges + ours.nonmanifold_edges === 0;
    row.empty = empty;
    row.edges = `${ours.boundary_edges}/${ours.misoriented_edges}`;
    if (!empty) {
      if (!ours.closed) row.faults.push('open');
      else if (resultAccepted(wasm, dir) === false) row.faults.push('not accepted');
    }
  } catch (error) {
    row.faults.push(`tool failed: ${String(error.message ?? error).split('\n')[0]}`);
    row.ours = NaN;
    row.area = NaN;
    row.peer = { status: 'no inputs', volume: NaN };
  }
  rmSync(dir, { recursive: true, force: true });
  const v = row.peer.volume;
  if (row.peer.status !== 'NoError') row.faults.push(`manifold-3d: ${row.peer.status}`);
  const diff = Math.abs(row.ours - v);
  row.relative = v > 0 ? diff / v : diff;
  if (!(diff <= Math.max(1e-6 * Math.abs(v), 1e-5 * row.area))) row.faults.unshift('volume');
  row.contactLeftFaces = v === 0 && row.faults.length === 0 && !row.empty;
  return row;
}

async function runAll(args, wasm, cases) {
  const rows = new Array(cases.length);
  let next = 0;
  let finished = 0;
  const worker = async () => {
    while (next < cases.length) {
      const c = cases[next++];
      rows[c.index] = await runCase(args, wasm, c);
      if (process.stderr.isTTY) process.stderr.write(`\r${++finished} of ${cases.length}  `);
    }
  };
  await Promise.all(Array.from({ length: args.jobs }, worker));
  if (process.stderr.isTTY) process.stderr.write('\n');
  return rows;
}

// The kind of fault a wrong run shows first: its volume, else its mesh.
const faultKind = (r) => (r.faults[0].startsWith('tool failed') ? 'tool failed' : r.faults[0]);

function report(rows, places, names) {
  const wrong = rows.filter((r) => r.faults.length > 0);
  console.log(`Hand-made placements against manifold-3d: ${rows.length - wrong.length} of ${rows.length} right ` +
    '(volume within 1e-6 relative or 1e-5 x the smaller solid\'s area; empty, or closed by index and taken by ' +
    'manifold-3d as written)');
  console.log('');
  const kinds = ['volume', 'open', 'not accepted', 'tool failed'];
  const kindCounts = (subset) => kinds.map((k) => subset.filter((r) => r.faults.length && faultKind(r) === k).length);
  const perPlacement = places.map((p) => {
    const subset = rows.filter((r) => r.placement === p.name);
    const bad = subset.filter((r) => r.faults.length).length;
    return [p.name, p.kind, subset.length, subset.length - bad, ...kindCounts(subset),
      subset.filter((r) => r.contactLeftFaces).length];
  });
  printTable(['placement', 'class', 'runs', 'right', 'wrong volume', 'open', 'not accepted', 'tool failed',
    'contact left faces'], perPlacement, 2);

  const classes = [...new Set(places.map((p) => p.kind))].map((kind) => {
    const subset = rows.filter((r) => r.kind === kind);
    return [kind, subset.length, subset.length - subset.filter((r) => r.faults.length).length, ...kindCounts(subset)];
  });
  printTable(['class', 'runs', 'right', 'wrong volume', 'open', 'not accepted', 'tool failed'], classes, 1);

  const fmt = (v) => (Number.isFinite(v) ? v.toPrecision(8) : '-');
  console.log(`Wrong runs: ${wrong.length}${wrong.length ? ' (placement, red, blue, faults, our volume, its ' +
    'volume, relative error, boundary/misoriented edges; quilmora-clip arguments)' : ''}`);
  for (const r of wrong) {
    console.log(`  ${r.placement}: ${names[r.red]} / ${names[r.blue]} [${r.faults.join(', ')}] ${fmt(r.ours)} ` +
      `${fmt(r.peer.volume)} ${Number.isFinite(r.relative) ? r.relative.toExponential(1) : '-'} ` +
      `${r.edges ?? '-'}; ${clipArgs(r).join(' ')}`);
  }
  const contacts = rows.filter((r) => r.contactLeftFaces);
  console.log('');
  console.log(`Contacts without volume that left faces (closed, within the volume bound): ${contacts.length}`);
  for (const r of contacts) {
    console.log(`  ${r.placement}: ${names[r.red]} / ${names[r.blue]} ${fmt(r.ours)}; ${clipArgs(r).join(' ')}`);
  }
}

const args = parseArgs(process.argv.slice(2));
const names = JSON.parse(execFileSync(args.clip, ['--shapes'], { encoding: 'utf8' }));
mkdirSync(args.work, { recursive: true });
const places = placements(args, extents(args, args.work));
const cases = [];
for (const p of places) {
  for (const red of args.codes) {
    for (const blue of args.codes) {
      cases.push({ index: cases.length, placement: p.name, kind: p.kind, red, blue, pos: p.pos(red, blue),
        rot: p.rot });
    }
  }
}
if (args.list) {
  for (const c of cases) console.log(`${c.placement}: ${clipArgs(c).join(' ')}`);
} else {
  const wasm = await Module();
  wasm.setup();
  report(await runAll(args, wasm, cases), places, names);
}
