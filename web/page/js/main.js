// The page: the pair, Start Clipping, Step by Step, export and the link.
import { loadEngine, clip, notAMeshMessage } from './engine.js';
import { View } from './view3d.js';
import { StepView, PHASES, fillPointLists } from './steps.js';
import { readMeshFile } from './meshfile.js';

const $ = (id) => document.getElementById(id);
const NEW_PAIR = 'press Space for a new pair';

const state = {
  shapes: {},
  pair: null,    // what the last Start Clipping ran
  run: null,     // its result
  meshFile: null, // a dropped mesh in the red solid's place: {name, mesh}
  cut: null,     // {red: [...], blue: [...]}: the faces the run cut
  explained: null, // {side, face, record}
  step: -1,
};

function milliseconds(ms) {
  return ms < 9.95 ? `${ms.toFixed(1)} ms` : `${ms.toFixed(0)} ms`;
}

// The pair the controls describe, or {error}.
function pairFromControls() {
  const seed = $('seed').value.trim();
  if (state.scene) {
    return { scene: seed };
  }
  const side = (name) => ({
    code: $(`${name}-code`).value,
    rotation: $(`${name}-rot`).value.replaceAll(' ', ''),
    position: $(`${name}-pos`).value.replaceAll(' ', ''),
  });
  const pair = { red: side('red'), blue: side('blue'), seed };
  if (state.meshFile) {
    pair.red.file = state.meshFile.name;
    pair.meshes = { red: state.meshFile.mesh };
  }
  return pair;
}

function setControls(pair) {
  state.scene = pair.scene !== undefined;
  $('seed').value = pair.scene ?? pair.seed ?? '1';
  for (const name of ['red', 'blue']) {
    for (const id of [`${name}-code`, `${name}-rot`, `${name}-pos`]) $(id).disabled = state.scene;
    if (!state.scene) {
      $(`${name}-code`).value = pair[name].code;
      $(`${name}-rot`).value = pair[name].rotation;
      $(`${name}-pos`).value = pair[name].position;
    }
  }
  $('pair-source').textContent = state.scene
    ? `The scene's pair for seed ${pair.scene}: change a shape or a number to place a pair yourself.`
    : '';
}

// The link that holds the pair and the seed.
function linkOf(pair) {
  const p = new URLSearchParams();
  if (pair.scene !== undefined) {
    p.set('scene', pair.scene);
  } else {
    for (const name of ['red', 'blue']) {
      p.set(name, pair[name].code);
      p.set(`${name}-rot`, pair[name].rotation);
      p.set(`${name}-pos`, pair[name].position);
    }
    p.set('seed', pair.seed);
  }
  return `#${p.toString()}`;
}

function pairFromLink(hash) {
  const p = new URLSearchParams(hash.replace(/^#/, ''));
  if (p.has('scene')) return { scene: p.get('scene') };
  if (!p.has('red') || !p.has('blue')) return null;
  const side = (name) => ({ code: p.get(name), rotation: p.get(`${name}-rot`) ?? '0,0,0', position: p.get(`${name}-pos`) ?? '0,0,0' });
  return { red: side('red'), blue: side('blue'), seed: p.get('seed') ?? '1' };
}

function stateText(json, ms) {
  const results = json.results;
  const redPieces = results.find((r) => r.pieces_of === 'red')?.faces ?? 0;
  const bluePieces = results.find((r) => r.pieces_of === 'blue')?.faces ?? 0;
  const faces = `${redPieces} + ${bluePieces} faces, ${milliseconds(ms)}`;
  switch (json.outcome) {
    case 'cut': return `common part: ${faces}`;
    case 'cut_without_red_pieces':
      return bluePieces === 0 ? `the solids do not overlap: ${NEW_PAIR} (${milliseconds(ms)})`
        : `no piece of the red solid is inside the blue: ${faces}; ${NEW_PAIR}`;
    case 'red_inside_blue': return `the red solid is inside the blue: ${NEW_PAIR} (${milliseconds(ms)})`;
    case 'blue_inside_red': return `the blue solid is inside the red: ${NEW_PAIR} (${milliseconds(ms)})`;
    default: return json.outcome;
  }
}

function showResult(run) {
  const json = run.json;
  const ms = json.bake_ms + json.clip_ms;
  $('state').textContent = stateText(json, ms);
  $('volume').textContent = json.volume === null ? '–' : String(json.volume);
  // Red's pieces first, as the state line counts them (the tool lists result_red, blue's, first).
  const parts = ['red', 'blue'].flatMap((side) => json.results.filter((r) => r.pieces_of === side))
    .map((r) => `${r.faces} (pieces of ${r.pieces_of})`);
  $('faces').textContent = `red ${json.red.faces}, blue ${json.blue.faces}; common part ${parts.join(' + ') || 'none'}`;
  $('time').textContent = `bake ${json.bake_ms.toFixed(2)} ms, clip ${json.clip_ms.toFixed(2)} ms`;
  $('closed').textContent = json.closed ? 'yes' : (json.results.length === 0 && !json.outcome.includes('inside') ? 'nothing in common' : `no: ${json.boundary_edges} boundary edges, ${json.misoriented_edges} misoriented edges`);
  const any = json.outcome.includes('inside') || json.results.some((r) => r.faces > 0);
  $('export-obj').disabled = !any;
  $('export-stl').disabled = !any;
}

function clearResult(text) {
  state.run = null;
  state.cut = null;
  $('state').textContent = text;
  for (const id of ['volume', 'faces', 'time', 'closed']) $(id).textContent = '–';
  $('export-obj').disabled = true;
  $('export-stl').disabled = true;
  $('steps-open').disabled = true;
  closeSteps();
}

// The pair as it stands, before Start Clipping: the run that bakes it also clips it, but
// only the two solids are drawn, opaque, and nothing of the result is shown yet.
function showPair() {
  const pair = pairFromControls();
  const run = clip(pair);
  if (run.error) {
    clearResult(run.error);
    return;
  }
  clearResult('Choose a pair and press Start Clipping (Enter)');
  view.show(run.red, run.blue);
  document.body.dataset.shown = 'pair';
}

// live: a run while a solid is dragged; Step by Step is brought up to date at the end.
function startClipping({ live = false } = {}) {
  const pair = pairFromControls();
  const run = clip(pair);
  if (run.error) {
    if (state.meshFile && run.error.startsWith('--red-file')) {
      // The mesh is no closed solid: the validation message, once, by the file.
      const message = run.error.replace(/^--red-file '.*?': /, '');
      $('file-message').className = 'bad';
      $('file-message').textContent = `${state.meshFile.name}: ${message}`;
      state.meshFile = null;
      clearResult('the dropped mesh was not taken: choose a red shape or drop another file');
      return;
    }
    clearResult(run.error);
    return;
  }
  state.pair = pair;
  state.run = run;
  state.cut = null;
  $('link').href = linkOf(pair);
  showResult(run);
  view.show(run.red, run.blue, run.files['result.obj']);
  document.body.dataset.shown = 'pair and common part';
  const cut = run.json.outcome === 'cut' || run.json.outcome === 'cut_without_red_pieces';
  $('steps-open').disabled = !cut;
  if (!$('steps').hidden && !live) {
    if (cut) openSteps(); else closeSteps();
  }
}

// As the desktop program does, a common part that is not closed is exported only when
// asked to.
function exportCommonPart(name, file, type) {
  const json = state.run?.json;
  if (!json) return;
  if (!json.closed && !window.confirm(`The common part is not closed (${json.boundary_edges} boundary edges, ${json.misoriented_edges} misoriented edges). Export it all the same?`)) return;
  download(name, state.run.files[file], type);
}

function download(name, data, type) {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// Step by Step.
const stepView = new StepView($('frame'));

function cutFaces() {
  if (!state.cut) {
    const run = clip(state.pair, { side: 'red', face: 0 });
    state.cut = run.error ? { red: [], blue: [] } : run.json.cut_faces;
  }
  return [...state.cut.red.map((f) => ['red', f]), ...state.cut.blue.map((f) => ['blue', f])];
}

function openSteps() {
  if (!state.run || !state.pair) return;
  const faces = cutFaces();
  $('steps').hidden = false;
  if (faces.length === 0) {
    $('face-name').textContent = 'the run cut no face';
    return;
  }
  const keep = state.explained && faces.some(([s, f]) => s === state.explained.side && f === state.explained.face);
  explain(...(keep ? [state.explained.side, state.explained.face] : faces[0]));
}

function closeSteps() {
  $('steps').hidden = true;
  state.explained = null;
  view.mark(null);
}

function explain(side, face) {
  const run = clip(state.pair, { side, face });
  if (run.error) {
    $('face-name').textContent = run.error;
    return;
  }
  const record = run.steps;
  state.explained = { side, face, record };
  stepView.load(record);
  const cut = state.cut[side].includes(face);
  // Counted from 1, as the step texts count the other solid's faces ("made from blue face 7").
  $('face-name').textContent = `${side} face ${face + 1}${cut ? '' : ' (not cut by the run)'}`;
  goTo(record.steps.length - 1);
}

function stepFace(by) {
  const faces = cutFaces();
  if (faces.length === 0) return;
  const at = state.explained ? faces.findIndex(([s, f]) => s === state.explained.side && f === state.explained.face) : -1;
  const next = at < 0 ? 0 : (at + by + faces.length) % faces.length;
  explain(...faces[next]);
}

function goTo(k) {
  const record = state.explained.record;
  const last = record.steps.length - 1;
  state.step = Math.max(-1, Math.min(k, last));
  const step = stepView.draw(state.step);
  const current = state.step >= 0 ? record.steps[state.step] : null;
  $('step-number').textContent = `step ${state.step + 1} of ${record.steps.length}`;
  $('step-text').textContent = current ? `${current.phase}: ${current.text}` : 'before the first step';
  fillPointLists(record, current, $('list-face'), $('list-section'));
  for (const id of ['current-face-entry', 'current-section-entry']) $(id)?.scrollIntoView({ block: 'nearest' });
  const log = $('log');
  log.replaceChildren();
  record.steps.forEach((s, i) => {
    const li = document.createElement('li');
    li.textContent = `${s.phase}: ${s.text}`;
    if (i === state.step) li.className = 'current';
    else if (i > state.step) li.className = 'later';
    li.addEventListener('click', () => goTo(i));
    log.appendChild(li);
  });
  log.children[Math.max(state.step, 0)]?.scrollIntoView({ block: 'nearest' });
  const phases = $('phases');
  phases.replaceChildren();
  for (const phase of PHASES) {
    const first = stepView.firstOf(phase);
    const b = document.createElement('button');
    b.textContent = phase;
    b.disabled = first < 0;
    if (current && current.phase === phase) b.className = 'current';
    b.addEventListener('click', () => goTo(first));
    phases.appendChild(b);
  }
  view.mark(record, step.lifted, step.chords);
}

function stepBy(by) {
  if (state.explained) goTo(state.step + by);
}

// A dropped or chosen mesh file.
async function takeFile(file) {
  $('file-message').className = '';
  $('file-message').textContent = `reading ${file.name} ...`;
  const read = await readMeshFile(file);
  if (read.notAMesh) {
    $('file-message').className = 'bad';
    $('file-message').textContent = `${file.name}: ${notAMeshMessage()}`;
    return;
  }
  state.meshFile = { name: file.name || 'dropped mesh', mesh: read.mesh };
  $('file-message').textContent = `${file.name}: ${read.mesh.points.length / 3} points, ${read.mesh.faceCount} faces in the red solid's place (choose a red shape to leave it)`;
  state.scene = false;
  for (const id of ['red-rot', 'red-pos', 'blue-code', 'blue-rot', 'blue-pos']) $(id).disabled = false;
  $('pair-source').textContent = '';
  startClipping();
}

function newPair(seedStep) {
  state.meshFile = null;
  $('file-message').textContent = '';
  const seed = (Number.parseInt($('seed').value, 10) || 0) + seedStep;
  setControls({ scene: String(Math.max(0, seed) % 4294967296) });
  startClipping();
}

function keys(e) {
  if (e.target.tagName === 'INPUT' || e.target.tagName === 'SELECT') {
    if (e.key === 'Enter') { e.preventDefault(); startClipping(); }
    return;
  }
  const steps = !$('steps').hidden && state.explained;
  switch (e.key) {
    case 'Enter': startClipping(); break;
    case ' ': newPair(1); break;
    case 'F2': if (!$('steps-open').disabled) openSteps(); break;
    case 'ArrowRight':
      if (!steps) return;
      goTo(e.shiftKey ? stepView.phaseEnd(state.step) : state.step + 1);
      break;
    case 'ArrowLeft':
      if (!steps) return;
      goTo(e.shiftKey ? stepView.phaseStart(state.step) : state.step - 1);
      break;
    case 'PageDown': if (steps) stepFace(1); else return; break;
    case 'PageUp': if (steps) stepFace(-1); else return; break;
    default: return;
  }
  e.preventDefault();
}

let view;

// Shift+drag moves a solid in the plane facing the camera, Ctrl+drag turns it (a degree
// per pixel, about its x and y axes); the pair is clipped again as it goes, once a frame,
// and Step by Step follows at the end of the drag.
let placeFrame = 0;
function place(side, how, dx, dy, done) {
  if (state.scene) return; // the scene's pair has no shape codes to place
  const field = $(`${side}-${how === 'move' ? 'pos' : 'rot'}`);
  const values = field.value.split(',').map(Number);
  if (values.length !== 3 || values.some((v) => !Number.isFinite(v))) return;
  const delta = how === 'move' ? view.worldDelta(dx, dy) : [dy, dx, 0];
  const round = (v) => String(Math.round(v * 1000) / 1000);
  field.value = values.map((v, i) => round(how === 'move' ? v + delta[i] : (v + delta[i]) % 360)).join(',');
  cancelAnimationFrame(placeFrame);
  placeFrame = requestAnimationFrame(() => startClipping({ live: !done }));
}

async function main() {
  view = new View($('canvas'), (side, face) => {
    if (!$('steps').hidden && state.pair) explain(side, face);
  }, place);
  if (!view.ok) $('view-message').textContent = 'No WebGL here: the 3D view is off; everything else works.';
  $('state').textContent = 'loading the engine ...';
  state.shapes = await loadEngine();
  for (const name of ['red', 'blue']) {
    const select = $(`${name}-code`);
    for (const [code, shape] of Object.entries(state.shapes)) {
      select.add(new Option(`${code} ${shape}`, code));
    }
  }
  const fromLink = pairFromLink(location.hash);
  setControls(fromLink ?? { red: { code: '9', rotation: '0,0,0', position: '0,0,0' },
    blue: { code: '7', rotation: '37,23,61', position: '0.3,0.9,0.2' }, seed: '1' });
  for (const id of ['red-code', 'red-rot', 'red-pos', 'blue-code', 'blue-rot', 'blue-pos']) {
    $(id).addEventListener('change', () => {
      if (id === 'red-code') { state.meshFile = null; $('file-message').textContent = ''; }
      state.scene = false;
      $('pair-source').textContent = '';
      showPair();
    });
  }
  $('start').addEventListener('click', () => startClipping());
  $('random-pair').addEventListener('click', () => newPair(0));
  $('steps-open').addEventListener('click', openSteps);
  $('steps-close').addEventListener('click', closeSteps);
  $('save-svg').addEventListener('click', () => {
    if (!state.explained) return;
    const { side, face } = state.explained;
    const svg = new XMLSerializer().serializeToString($('frame'));
    download(`${side}_face_${face + 1}_step_${state.step + 1}.svg`, svg, 'image/svg+xml');
  });
  $('face-next').addEventListener('click', () => stepFace(1));
  $('face-prev').addEventListener('click', () => stepFace(-1));
  $('back').addEventListener('click', () => stepBy(-1));
  $('forward').addEventListener('click', () => stepBy(1));
  $('phase-start').addEventListener('click', () => state.explained && goTo(stepView.phaseStart(state.step)));
  $('phase-end').addEventListener('click', () => state.explained && goTo(stepView.phaseEnd(state.step)));
  $('export-obj').addEventListener('click', () => exportCommonPart('common_part.obj', 'result.obj', 'text/plain'));
  $('export-stl').addEventListener('click', () => exportCommonPart('common_part.stl', 'result.stl', 'model/stl'));
  // A file dropped anywhere on the page is taken (the browser would otherwise leave the
  // page for it).
  const drop = $('drop');
  document.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) drop.classList.remove('over'); });
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    if (e.dataTransfer.files.length > 0) takeFile(e.dataTransfer.files[0]);
  });
  $('file').addEventListener('change', (e) => { if (e.target.files.length > 0) takeFile(e.target.files[0]); e.target.value = ''; });
  document.addEventListener('keydown', keys);
  window.addEventListener('hashchange', () => {
    const pair = pairFromLink(location.hash);
    if (pair) { setControls(pair); startClipping(); }
  });
  if (fromLink) startClipping(); else showPair();
  document.body.dataset.ready = 'yes';
}

main().catch((e) => { $('state').textContent = `the engine did not load: ${e.message}`; });
