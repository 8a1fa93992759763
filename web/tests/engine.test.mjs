// The WebAssembly module against the native quilmora-clip (QUILMORA_CLIP, run on one
// thread): the same arguments must give the same JSON (all but the times), the same
// common part as OBJ text and the same record of an explained face.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const here = new URL('.', import.meta.url).pathname;
const createQuilmora = createRequire(import.meta.url)(join(here, '../../build/web-build/node/quilmora.cjs'));
const clipTool = process.env.QUILMORA_CLIP;
if (!clipTool) throw new Error('set QUILMORA_CLIP to the native quilmora-clip');
const engine = await createQuilmora();
const codes = Object.keys(JSON.parse(engine.shapes())).map(Number);

const scratch = mkdtempSync(join(tmpdir(), 'quilmora-web-'));
process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));

function native(args, files = []) {
  const json = execFileSync(clipTool, [...args, ...files], {
    env: { ...process.env, QUILMORA_THREADS: '1' }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'],
  });
  return JSON.parse(json);
}

function inBrowserEngine(args) {
  const out = engine.clip(args, {});
  assert.equal(out.error, '', `${args.join(' ')}: ${out.error}`);
  return { ...out, json: JSON.parse(out.json) };
}

// Everything but the wall times, which are the only values allowed to differ.
function comparable(json) {
  const { bake_ms: _b, clip_ms: _c, ...rest } = json;
  return rest;
}

const placed = (red, blue) => ['--red', String(red), '--blue', String(blue),
  '--blue-rot', '37,23,61', '--blue-pos', '0.3,0.9,0.2'];

test('every catalogue pair gives the native JSON, bit for bit', () => {
  for (const red of codes) {
    for (const blue of codes) {
      const args = placed(red, blue);
      assert.deepEqual(comparable(inBrowserEngine(args).json), comparable(native(args)), args.join(' '));
    }
  }
});

test('seeded scenes give the native JSON, bit for bit', () => {
  for (let seed = 0; seed < 100; ++seed) {
    for (const ticks of seed % 10 === 0 ? ['0', '40'] : ['0']) {
      const args = ['--scene', String(seed * 7919 + 1), '--ticks', ticks];
      assert.deepEqual(comparable(inBrowserEngine(args).json), comparable(native(args)), args.join(' '));
    }
  }
});

test('the common part as OBJ and STL is the native file, byte for byte', () => {
  for (const [red, blue] of [[9, 7], [2, 7], [10, 9], [11, 12], [4, 3]]) {
    const args = placed(red, blue);
    const dir = mkdtempSync(join(scratch, 'files-'));
    native(args, ['--obj', dir, '--stl', dir]);
    const run = inBrowserEngine(args);
    assert.equal(run.files['result.obj'], readFileSync(join(dir, 'result.obj'), 'utf8'), `${args.join(' ')}: OBJ`);
    assert.deepEqual(Buffer.from(run.files['result.stl']), readFileSync(join(dir, 'result.stl')), `${args.join(' ')}: STL`);
  }
});

test('an explained face is the native record, step by step', () => {
  for (const [args, face] of [[placed(9, 7), 'red:1'], [placed(10, 9), 'blue:3'], [['--scene', '5'], 'red:0']]) {
    const file = join(scratch, 'steps.json');
    const nativeJson = native([...args, '--explain', face, '--explain-json', file]);
    const out = engine.clip([...args, '--explain', face], {});
    assert.equal(out.error, '');
    assert.equal(out.steps, readFileSync(file, 'utf8'), `${args.join(' ')} ${face}`);
    assert.deepEqual(JSON.parse(out.json).cut_faces, nativeJson.cut_faces);
    assert.ok(JSON.parse(out.steps).steps.length > 0);
  }
});

test('bad arguments get the tool\'s own one-line messages', () => {
  const cases = [
    [['--red', '5', '--blue', '9'], /not a shape code/],
    [['--red', '9', '--blue', '9', '--red-rot', '1,2'], /three finite angles/],
    [['--red', '9', '--blue', '9', '--explain', 'red:99'], /out of range/],
    [['--scene', 'x'], /scene/],
    [['--red-file', 'x.obj', '--blue', '9'], /cannot be read/],
  ];
  for (const [args, message] of cases) {
    const out = engine.clip(args, {});
    assert.match(out.error, message, args.join(' '));
    assert.equal(out.json, undefined);
  }
});

test('a mesh in hand takes a side as a mesh file does, and faults get the validation message', () => {
  // An octahedron as a mesh, and the same octahedron written as an OBJ file for the tool.
  const points = [[1, 0, 0], [-1, 0, 0], [0, 1, 0], [0, -1, 0], [0, 0, 1], [0, 0, -1]];
  const faces = [[0, 2, 4], [2, 1, 4], [1, 3, 4], [3, 0, 4], [2, 0, 5], [1, 2, 5], [3, 1, 5], [0, 3, 5]];
  const mesh = (fs) => ({ points: new Float64Array(points.flat()), faces: new Uint32Array(fs.flat()),
    counts: new Uint32Array(fs.map((f) => f.length)) });
  const args = ['--red-file', 'octahedron.obj', '--blue', '9', '--blue-rot', '10,20,30', '--blue-pos', '0.4,0.2,0.1'];
  const out = engine.clip(args, { red: mesh(faces) });
  assert.equal(out.error, '');
  const json = JSON.parse(out.json);
  assert.equal(json.red.faces, 8);
  assert.equal(json.outcome, 'cut');
  assert.ok(json.closed);
  let obj = points.map((p) => `v ${p.join(' ')}`).join('\n') + '\n';
  obj += faces.map((f) => `f ${f.map((i) => i + 1).join(' ')}`).join('\n') + '\n';
  const file = join(scratch, 'octahedron.obj');
  execFileSync('sh', ['-c', `cat > '${file}'`], { input: obj });
  let nativeJson;
  try {
    nativeJson = native(args.map((a) => (a === 'octahedron.obj' ? file : a)));
  } catch (e) {
    nativeJson = null; // a native build without the file reader
  }
  if (nativeJson) {
    delete nativeJson.red.file;
    delete json.red.file;
    assert.deepEqual(comparable(json), comparable(nativeJson));
  }
  const open = engine.clip(args, { red: mesh(faces.slice(1)) });
  assert.match(open.error, /not closed/);
  const flipped = engine.clip(args, { red: mesh(faces.map((f) => [...f].reverse())) });
  assert.match(flipped.error, /inside out|clockwise|negative/);
});
