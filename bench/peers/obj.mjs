// What the side-by-side scripts share: reading the tool's OBJ files, asking manifold-3d
// whether it takes a result as written, and printing a table.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';

// Positions and faces of an OBJ file; polygons are fanned into triangles (the baked
// catalogue faces are convex) and keep their counter-clockwise order.
export function readObj(path) {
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

// Whether manifold-3d takes the common part as the tool wrote it (result.obj) for a
// manifold: a Manifold built from the file's own indices, with no merge() first, and its
// status NoError. A file without faces (the solids do not meet) is not asked about.
export function resultAccepted(wasm, dir) {
  const { Manifold, Mesh } = wasm;
  const { positions, triangles } = readObj(join(dir, 'result.obj'));
  if (triangles.length === 0) return null;
  let made;
  try {
    made = new Manifold(new Mesh({ numProp: 3, vertProperties: positions, triVerts: triangles }));
    return made.status() === 'NoError';
  } catch (error) {
    return false;
  } finally {
    made?.delete();
  }
}

export function printTable(header, rows, leftColumns) {
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map((r) => String(r[i]).length)));
  const line = (c) => c.map((x, i) => (i < leftColumns ? String(x).padEnd(widths[i]) : String(x).padStart(widths[i])))
    .join('  ').trimEnd();
  console.log(line(header));
  console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  for (const r of rows) console.log(line(r));
  console.log('');
}
