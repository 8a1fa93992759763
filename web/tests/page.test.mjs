// The page in Debian's headless Chromium, served from build/web by Python's http.server:
// a pair chosen and clipped (its volume against the native quilmora-clip), a face stepped
// through (the SVG's layers as the record says), the exports read back, mesh files
// dropped (a good one, a broken one, one of no known format), the link and the keys.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, launch } from './browser.mjs';

const clipTool = process.env.QUILMORA_CLIP;
if (!clipTool) throw new Error('set QUILMORA_CLIP to the native quilmora-clip');
const scratch = mkdtempSync(join(tmpdir(), 'quilmora-page-'));
let server, chromium, page, cdp;
const errors = [];

function native(args) {
  return JSON.parse(execFileSync(clipTool, args, { env: { ...process.env, QUILMORA_THREADS: '1' }, encoding: 'utf8' }));
}

const text = (selector) => page.$eval(selector, (e) => e.textContent);
const count = (selector) => page.$$eval(selector, (es) => es.length);

async function setPair(red, blue, redRot, redPos, blueRot, bluePos) {
  await page.select('#red-code', String(red));
  await page.select('#blue-code', String(blue));
  for (const [id, value] of [['#red-rot', redRot], ['#red-pos', redPos], ['#blue-rot', blueRot], ['#blue-pos', bluePos]]) {
    await page.$eval(id, (e, v) => { e.value = v; e.dispatchEvent(new Event('change')); }, value);
  }
}

async function downloaded(button, name) {
  const dir = mkdtempSync(join(scratch, 'download-'));
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  await page.click(button);
  const file = join(dir, name);
  for (let i = 0; i < 100 && !existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
  assert.ok(existsSync(file), `${name} was not downloaded: ${readdirSync(dir)}`);
  return readFileSync(file);
}

async function dropFile(name, content) {
  const path = join(scratch, name);
  writeFileSync(path, content);
  const input = await page.$('#file');
  await input.uploadFile(path);
  await page.waitForFunction(() => !document.getElementById('file-message').textContent.startsWith('reading'));
}

before(async () => {
  server = await serve();
  chromium = await launch();
  page = await chromium.browser.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  cdp = await page.createCDPSession();
  const start = Date.now();
  await page.goto(server.url);
  await page.waitForSelector('body[data-ready=yes]', { timeout: 20000 });
  console.log(`# the page was interactive ${Date.now() - start} ms after the request`);
});

after(async () => {
  await chromium?.close();
  server?.stop();
  rmSync(scratch, { recursive: true, force: true });
});

test('the pair is drawn as it stands before a clip, and a change draws it anew', async () => {
  // The page opens on a pair of its own: drawn at once, nothing clipped yet.
  assert.equal(await page.$eval('body', (b) => b.dataset.shown), 'pair');
  assert.equal(await text('#volume'), '–');
  await page.click('#start');
  assert.equal(await page.$eval('body', (b) => b.dataset.shown), 'pair and common part');
  // A changed placement shows the pair where it now stands, and forgets the common part.
  await page.$eval('#blue-pos', (e) => { e.value = '0.5,0,0'; e.dispatchEvent(new Event('change')); });
  assert.equal(await page.$eval('body', (b) => b.dataset.shown), 'pair');
  assert.equal(await text('#volume'), '–');
  assert.match(await text('#state'), /press Start Clipping/);
  // A placement that cannot be read says why.
  await page.$eval('#blue-pos', (e) => { e.value = '1,2'; e.dispatchEvent(new Event('change')); });
  assert.match(await text('#state'), /blue-pos/);
});

test('a chosen pair clips to the native volume and face counts', async () => {
  await setPair(10, 9, '5,10,15', '0.1,0,0', '37,23,61', '0.3,0.9,0.2');
  await page.click('#start');
  const json = native(['--red', '10', '--blue', '9', '--red-rot', '5,10,15', '--red-pos', '0.1,0,0',
    '--blue-rot', '37,23,61', '--blue-pos', '0.3,0.9,0.2', '--seed', '1']);
  assert.equal(Number(await text('#volume')), json.volume);
  const red = json.results.find((r) => r.pieces_of === 'red').faces;
  const blue = json.results.find((r) => r.pieces_of === 'blue').faces;
  assert.match(await text('#state'), new RegExp(`^common part: ${red} \\+ ${blue} faces, [0-9.]+ ms$`));
  // The faces line names the pieces in the state line's order: red's, then blue's.
  assert.equal(await text('#faces'), `red ${json.red.faces}, blue ${json.blue.faces}; ` +
    `common part ${red} (pieces of red) + ${blue} (pieces of blue)`);
  assert.equal(await text('#closed'), json.closed ? 'yes' : await text('#closed'));
  assert.deepEqual(errors, []);
});

test('Step by Step draws the frame as each step leaves it', async () => {
  await page.keyboard.press('F2');
  assert.equal(await page.$eval('#steps', (e) => e.hidden), false);
  const name = await text('#face-name');
  assert.match(name, /^(red|blue) face \d+$/);
  // Faces count from 1, as the step texts and the desktop dock count them: the first face
  // offered is the tool's first cut face, index i, "face i+1".
  const { cut_faces: cut } = native(['--red', '10', '--blue', '9', '--red-rot', '5,10,15', '--red-pos',
    '0.1,0,0', '--blue-rot', '37,23,61', '--blue-pos', '0.3,0.9,0.2', '--explain', 'red:0']);
  const [firstSide, firstFace] = cut.red.length > 0 ? ['red', cut.red[0]] : ['blue', cut.blue[0]];
  assert.equal(name, `${firstSide} face ${firstFace + 1}`);
  for (const layer of ['face', 'pieces', 'section', 'chords', 'fragments', 'crossings']) {
    assert.equal(await count(`#frame > g#${layer}`), 1, layer);
  }
  // The last step: every layer whole.
  const [side, face] = [firstSide, firstFace];
  const record = JSON.parse(readFileSync(await explainFile(side, face), 'utf8'));
  const steps = record.steps.length;
  assert.equal(await text('#step-number'), `step ${steps} of ${steps}`);
  assert.equal(await count('#pieces path'), record.pieces.length);
  assert.equal(await count('#crossings circle'), record.crossings.length);
  assert.equal(await count('#chords line'), record.chords.length);
  assert.equal(await count('#log li'), steps);
  assert.equal(await text('#log li.current'), `${record.steps.at(-1).phase}: ${record.steps.at(-1).text}`);
  // The first step of the section: one chord, no frame yet.
  await page.click('#phases button:first-child');
  assert.equal(await text('#step-number'), `step 1 of ${steps}`);
  assert.equal(await count('#chords line'), 1);
  assert.equal(await count('#face polygon'), 0);
  assert.equal(await count('#pieces path'), 0);
  // Right steps one event; Shift+Right goes to the end of the phase.
  await page.focus('#frame-box');
  await page.keyboard.press('ArrowRight');
  assert.equal(await text('#step-number'), `step 2 of ${steps}`);
  await page.keyboard.down('Shift');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.up('Shift');
  const sectionEnd = record.steps.findLastIndex((s) => s.phase === 'section');
  assert.equal(await text('#step-number'), `step ${sectionEnd + 1} of ${steps}`);
  assert.equal(await count('#section polygon'), record.steps[sectionEnd].section_rings);
  // A step of the crossings marks its point list entry.
  const marked = record.steps.findIndex((s) => s.phase === 'crossings' && s.list >= 0);
  if (marked >= 0) {
    await page.$$eval('#log li', (lis, i) => lis[i].click(), marked);
    assert.equal(await count('ol.points li.current'), 1);
    assert.equal(await count('#current circle'), 1);
  }
  // The point lists name the points as the step texts do: the point a text names by
  // P<n> or S<n> stands at the text's coordinates in its list.
  const listed = async (id) => page.$$eval(`#${id} li:not(.ring)`, (lis) => lis.map((li) => li.textContent));
  const lists = { P: await listed('list-face'), S: await listed('list-section') };
  let named = 0;
  for (const s of record.steps) {
    for (const m of s.text.matchAll(/\b([PS])(\d+) \((-?[0-9.e-]+), (-?[0-9.e-]+)\)/g)) {
      const entry = lists[m[1]].find((t) => t.startsWith(`${m[1]}${m[2]} (`));
      assert.ok(entry, `${m[1]}${m[2]} is in its list`);
      const [x, y] = entry.match(/\((-?[0-9.]+), (-?[0-9.]+)\)/).slice(1).map(Number);
      assert.ok(Math.abs(x - Number(m[3])) < 2e-3 && Math.abs(y - Number(m[4])) < 2e-3,
        `${m[0]} against ${entry}`);
      named += 1;
    }
  }
  assert.ok(named > 0, 'the steps name points');
  // Back steps one event back.
  await page.click('#back');
  assert.equal(await text('#step-number'), `step ${Math.max(marked, 0)} of ${steps}`);
  // Save SVG writes the frame as it stands.
  const svg = (await downloaded('#save-svg', `${side}_face_${face + 1}_step_${Math.max(marked, 0)}.svg`)).toString();
  assert.match(svg, /^<svg[^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
  assert.match(svg, /<g id="chords"/);
  // Page Down: the next cut face.
  await page.keyboard.press('PageDown');
  assert.notEqual(await text('#face-name'), name);
  assert.deepEqual(errors, []);
});

async function explainFile(side, face) {
  const file = join(scratch, `${side}-${face}.json`);
  native(['--red', '10', '--blue', '9', '--red-rot', '5,10,15', '--red-pos', '0.1,0,0', '--blue-rot', '37,23,61',
    '--blue-pos', '0.3,0.9,0.2', '--explain', `${side}:${face}`, '--explain-json', file]);
  return file;
}

test('Shift+drag moves a solid and Ctrl+drag turns it, and the pair is clipped again', async () => {
  await page.click('#steps-close');
  await page.evaluate(() => window.scrollTo(0, 0));
  const box = await page.$eval('#canvas', (e) => { const r = e.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
  const field = (id) => page.$eval(id, (e) => e.value);
  const placement = async (kind) => [await field(`#red-${kind}`), await field(`#blue-${kind}`)];
  // The middle of the view shows the pair: whichever solid is there moves, then turns.
  for (const [key, kind] of [['Shift', 'pos'], ['Control', 'rot']]) {
    const before = await placement(kind);
    await page.keyboard.down(key);
    await page.mouse.move(box.x, box.y);
    await page.mouse.down();
    await page.mouse.move(box.x + 30, box.y + 10, { steps: 3 });
    await page.mouse.up();
    await page.keyboard.up(key);
    await page.waitForFunction(() => new Promise((r) => requestAnimationFrame(() => r(true))));
    assert.notDeepEqual(await placement(kind), before, `${key}+drag`);
  }
  // The result shown is the tool's for the numbers now in the fields.
  const json = native(['--red', '10', '--blue', '9', '--red-rot', await field('#red-rot'), '--red-pos', await field('#red-pos'),
    '--blue-rot', await field('#blue-rot'), '--blue-pos', await field('#blue-pos'), '--seed', '1']);
  assert.equal(Number(await text('#volume')), json.volume);
  assert.deepEqual(errors, []);
});

test('the exports are the native common part, byte for byte', async () => {
  await setPair(10, 9, '5,10,15', '0.1,0,0', '37,23,61', '0.3,0.9,0.2');
  await page.click('#start');
  const dir = mkdtempSync(join(scratch, 'native-'));
  native(['--red', '10', '--blue', '9', '--red-rot', '5,10,15', '--red-pos', '0.1,0,0', '--blue-rot', '37,23,61',
    '--blue-pos', '0.3,0.9,0.2', '--obj', dir, '--stl', dir]);
  assert.deepEqual(await downloaded('#export-obj', 'common_part.obj'), readFileSync(join(dir, 'result.obj')));
  assert.deepEqual(await downloaded('#export-stl', 'common_part.stl'), readFileSync(join(dir, 'result.stl')));
});

const octahedron = [[1, 0, 0], [-1, 0, 0], [0, 1, 0], [0, -1, 0], [0, 0, 1], [0, 0, -1]];
const octahedronFaces = [[0, 2, 4], [2, 1, 4], [1, 3, 4], [3, 0, 4], [2, 0, 5], [1, 2, 5], [3, 1, 5], [0, 3, 5]];
const objText = (faces) => octahedron.map((p) => `v ${p.join(' ')}`).join('\n') + '\n' +
  faces.map((f) => `f ${f.map((i) => i + 1).join(' ')}`).join('\n') + '\n';

test('a dropped mesh file takes the red solid\'s place; bad ones get one clear message', async () => {
  await dropFile('open.obj', objText(octahedronFaces.slice(1)));
  assert.equal(await page.$eval('#file-message', (e) => e.className), 'bad');
  assert.match(await text('#file-message'), /^open\.obj: the mesh is not closed: an edge is used by one face only \(.+\)$/);
  assert.doesNotMatch(await text('#state'), /not closed/); // said once, by the file
  await dropFile('noise.stl', 'this is neither OBJ nor STL\n');
  assert.equal(await text('#file-message'), `noise.stl: the file is not a mesh of a known format (OBJ, OFF, STL, PLY)`);
  await dropFile('octahedron.obj', objText(octahedronFaces));
  assert.equal(await page.$eval('#file-message', (e) => e.className), '');
  const file = join(scratch, 'octahedron.obj');
  const json = native(['--red-file', file, '--red-rot', '5,10,15', '--red-pos', '0.1,0,0', '--blue', '9',
    '--blue-rot', '37,23,61', '--blue-pos', '0.3,0.9,0.2', '--seed', '1']);
  assert.equal(Number(await text('#volume')), json.volume);
  assert.match(await text('#state'), /^common part: /);
  // A binary STL (the tool's own, of a baked dodecahedron): three.js's STL loader, corners
  // made one by their coordinates.
  const dir = mkdtempSync(join(scratch, 'stl-'));
  native(['--red', '11', '--blue', '9', '--red-rot', '20,0,0', '--stl', dir]);
  await dropFile('dodecahedron.stl', readFileSync(join(dir, 'red.stl')));
  assert.equal(await page.$eval('#file-message', (e) => e.className), '');
  const stl = native(['--red-file', join(dir, 'red.stl'), '--red-rot', '5,10,15', '--red-pos', '0.1,0,0', '--blue', '9',
    '--blue-rot', '37,23,61', '--blue-pos', '0.3,0.9,0.2', '--seed', '1']);
  assert.equal(Number(await text('#volume')), stl.volume);
  assert.deepEqual(errors, []);
});

test('the link holds the pair; Enter clips, Space takes the next seed\'s pair', async () => {
  await setPair(2, 7, '0,0,0', '0,0,0', '37,23,61', '0.3,0.9,0.2');
  await page.click('#start');
  const volume = await text('#volume');
  const link = await page.$eval('#link', (e) => e.href);
  const other = await chromium.browser.newPage();
  await other.goto(link);
  await other.waitForFunction(() => document.getElementById('volume').textContent !== '–');
  assert.equal(await other.$eval('#volume', (e) => e.textContent), volume);
  // The sphere/torus clip, timed in the page and natively (one thread).
  const inPage = JSON.parse(await other.evaluate(async () => {
    const { clip } = await import('./js/engine.js');
    const runs = [];
    for (let i = 0; i < 7; ++i) runs.push(clip({ red: { code: 2, rotation: '0,0,0', position: '0,0,0' }, blue: { code: 7, rotation: '37,23,61', position: '0.3,0.9,0.2' }, seed: 1 }).json.clip_ms);
    return JSON.stringify(runs.sort((a, b) => a - b)[3]);
  }));
  const nativeRuns = [];
  for (let i = 0; i < 7; ++i) nativeRuns.push(native(['--red', '2', '--blue', '7', '--blue-rot', '37,23,61', '--blue-pos', '0.3,0.9,0.2']).clip_ms);
  const nativeMs = nativeRuns.sort((a, b) => a - b)[3];
  console.log(`# sphere/torus clip: ${inPage.toFixed(1)} ms in the page, ${nativeMs.toFixed(1)} ms native on one thread (${(inPage / nativeMs).toFixed(2)}x)`);
  await other.close();

  await page.focus('body');
  await page.$eval('#seed', (e) => { e.value = '41'; });
  await page.keyboard.press('Space');
  assert.equal(await page.$eval('#seed', (e) => e.value), '42');
  const scene = native(['--scene', '42']);
  assert.equal(Number(await text('#volume')), scene.volume);
  await page.$eval('#seed', (e) => { e.value = '7'; });
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#link', (e) => e.getAttribute('href')), '#scene=7');
  assert.deepEqual(errors, []);
});
