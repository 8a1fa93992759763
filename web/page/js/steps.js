// Step by Step: the record of how one face was cut (the tool's --explain JSON), drawn in
// the face's frame as it stands after each step. Every step carries the counts of what the
// picture shows after it, so stepping either way is a redraw, not a replay.

const SVG = 'http://www.w3.org/2000/svg';
export const PHASES = ['section', 'frame', 'crossings', 'walk', 'lift'];

function element(name, attributes, parent) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (parent) parent.appendChild(e);
  return e;
}

const points = (ring) => ring.map(([x, y]) => `${x},${-y}`).join(' ');
const pathOf = (rings) => rings.map((r) => `M${points(r).replaceAll(' ', ' L')} Z`).join(' ');

export function fmt(v) {
  return (Math.abs(v) < 5e-7 ? 0 : v).toFixed(3);
}

// The frame's bounds: the face, the section and the chords.
function bounds(record) {
  const xs = [], ys = [];
  const add = ([x, y]) => { xs.push(x); ys.push(-y); };
  record.face_rings.flat().forEach(add);
  record.section_rings.flat().forEach(add);
  record.chords.forEach((c) => c.framed.forEach(add));
  if (xs.length === 0) return [-1, -1, 2, 2];
  const x0 = Math.min(...xs), x1 = Math.max(...xs), y0 = Math.min(...ys), y1 = Math.max(...ys);
  const pad = Math.max(x1 - x0, y1 - y0, 1e-6) * 0.06;
  return [x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad];
}

export class StepView {
  constructor(svg) {
    this.svg = svg;
    this.record = null;
    this.box = null;
    svg.addEventListener('wheel', (e) => {
      if (!this.box) return;
      e.preventDefault();
      const f = e.deltaY > 0 ? 1.15 : 1 / 1.15;
      const r = svg.getBoundingClientRect();
      const px = this.box[0] + ((e.clientX - r.left) / r.width) * this.box[2];
      const py = this.box[1] + ((e.clientY - r.top) / r.height) * this.box[3];
      this.box = [px - (px - this.box[0]) * f, py - (py - this.box[1]) * f, this.box[2] * f, this.box[3] * f];
      svg.setAttribute('viewBox', this.box.join(' '));
    }, { passive: false });
    let drag = null;
    svg.addEventListener('pointerdown', (e) => { drag = [e.clientX, e.clientY, ...this.box]; });
    svg.addEventListener('pointerup', () => { drag = null; });
    svg.addEventListener('pointermove', (e) => {
      if (!drag || !this.box) return;
      const r = svg.getBoundingClientRect();
      const s = Math.max(drag[4] / r.width, drag[5] / r.height);
      this.box = [drag[2] - (e.clientX - drag[0]) * s, drag[3] - (e.clientY - drag[1]) * s, drag[4], drag[5]];
      svg.setAttribute('viewBox', this.box.join(' '));
    });
  }

  load(record) {
    this.record = record;
    this.box = bounds(record);
    this.svg.setAttribute('viewBox', this.box.join(' '));
    this.svg.setAttribute('preserveAspectRatio', 'xMidYMid meet');
  }

  // Draws the frame as it stands after step index k (-1: before the first step).
  draw(k) {
    const record = this.record;
    const svg = this.svg;
    svg.replaceChildren();
    const none = { chords: 0, section_rings: 0, frame: false, crossings: 0, fragments: 0,
      fragment_points: 0, pieces: 0, lifted: 0, list: -1, ring: -1, entry: -1 };
    const step = k >= 0 ? record.steps[k] : none;
    const unit = Math.max(this.box[2], this.box[3]) / 100; // one hundredth of the view
    const faceColour = record.side === 'red' ? '#d02020' : '#2040d0';
    const otherColour = record.side === 'red' ? '#2040d0' : '#d02020';
    const line = { 'vector-effect': 'non-scaling-stroke' };

    const face = element('g', { id: 'face', fill: faceColour, 'fill-opacity': 0.15, stroke: faceColour, 'stroke-width': 2 }, svg);
    if (step.frame) {
      for (const ring of record.face_rings) element('polygon', { points: points(ring), ...line }, face);
    }
    const pieces = element('g', { id: 'pieces', fill: '#e8b400', 'fill-opacity': 0.55, 'fill-rule': 'evenodd', stroke: '#8a6a00', 'stroke-width': 1.5 }, svg);
    for (const piece of record.pieces.slice(0, step.pieces)) element('path', { d: pathOf(piece), ...line }, pieces);
    const section = element('g', { id: 'section', fill: 'none', stroke: otherColour, 'stroke-width': 1.5, 'stroke-dasharray': '6 4' }, svg);
    for (const ring of record.section_rings.slice(0, step.section_rings)) element('polygon', { points: points(ring), ...line }, section);
    const chords = element('g', { id: 'chords', stroke: otherColour, 'stroke-opacity': 0.6, 'stroke-width': 1 }, svg);
    for (const c of record.chords.slice(0, step.chords)) {
      element('line', { x1: c.framed[0][0], y1: -c.framed[0][1], x2: c.framed[1][0], y2: -c.framed[1][1], ...line }, chords);
    }
    const fragments = element('g', { id: 'fragments', fill: 'none', stroke: '#1a8f3a', 'stroke-width': 3, 'stroke-opacity': 0.8, 'stroke-linecap': 'round' }, svg);
    record.fragments.slice(0, step.fragments).forEach((f, i) => {
      const shown = i === step.fragments - 1 ? f.slice(0, step.fragment_points) : f;
      if (shown.length > 0) element('polyline', { points: points(shown), ...line }, fragments);
    });
    const crossings = element('g', { id: 'crossings' }, svg);
    for (const c of record.crossings.slice(0, step.crossings)) {
      const colour = c.entering ? '#1a8f3a' : '#7a1f9a';
      element('circle', { cx: c.at[0], cy: -c.at[1], r: unit * 1.2, fill: colour }, crossings);
      const label = element('text', { x: c.at[0] + unit * 1.5, y: -c.at[1] - unit * 1.5, fill: colour, 'font-size': unit * 3.5 }, crossings);
      label.textContent = `${c.number} ${c.entering ? 'in' : 'out'}`;
    }
    const current = element('g', { id: 'current' }, svg);
    const entry = this.entry(step);
    if (entry) {
      element('circle', { cx: entry.at[0], cy: -entry.at[1], r: unit * 2, fill: 'none', stroke: '#000', 'stroke-width': 2, ...line }, current);
    }
    return step;
  }

  entry(step) {
    if (step.list < 0) return null;
    const list = step.list === 0 ? this.record.point_lists.face : this.record.point_lists.section;
    return list[step.ring]?.[step.entry] ?? null;
  }

  // The step of the phase boundary: the first step of the phase of step k (or of the one
  // before when k is its first), or the last (or that of the next phase).
  phaseStart(k) {
    const steps = this.record.steps;
    if (k <= 0) return 0;
    let i = k;
    if (steps[i - 1].phase !== steps[i].phase) i -= 1;
    while (i > 0 && steps[i - 1].phase === steps[i].phase) i -= 1;
    return i;
  }

  phaseEnd(k) {
    const steps = this.record.steps;
    const last = steps.length - 1;
    if (k >= last) return last;
    let i = Math.max(k, 0);
    if (k >= 0 && steps[i + 1].phase !== steps[i].phase) i += 1;
    while (i < last && steps[i + 1].phase === steps[i].phase) i += 1;
    return i;
  }

  firstOf(phase) {
    return this.record.steps.findIndex((s) => s.phase === phase);
  }
}

// The two point lists, with the step's entry marked. The points are named as the step
// texts name them, P1, P2, ... and S1, S2, ... counted over the whole list, the crossings
// between them apart (x1, x2, ...).
export function fillPointLists(record, step, faceList, sectionList) {
  const lists = [record.point_lists.face, record.point_lists.section];
  [faceList, sectionList].forEach((ol, which) => {
    ol.replaceChildren();
    let point = 0;
    lists[which].forEach((ring, r) => {
      const head = document.createElement('li');
      head.className = 'ring';
      head.textContent = r === 0 ? 'ring 1' : `ring ${r + 1}${which === 0 ? ' (hole)' : ''}`;
      ol.appendChild(head);
      ring.forEach((entry, e) => {
        const li = document.createElement('li');
        const name = entry.crossing ? `\u00d7${entry.crossing}` : `${which === 0 ? 'P' : 'S'}${++point}`;
        li.textContent = `${name} (${fmt(entry.at[0])}, ${fmt(entry.at[1])})${entry.crossing ? `  crossing ${entry.crossing}` : ''}`;
        if (entry.crossing) li.classList.add('crossing');
        if (step && step.list === which && step.ring === r && step.entry === e) {
          li.classList.add('current');
          li.id = which === 0 ? 'current-face-entry' : 'current-section-entry';
        }
        ol.appendChild(li);
      });
    });
  });
}
