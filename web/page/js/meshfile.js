// A mesh file dropped on the page, read with three.js's own loaders (the WebAssembly
// build has no Assimp) into the library's mesh: points, and faces as index lists. Points
// with the same coordinates are made one, so that faces share them by index; the loaders
// hand out triangles (OBJ polygons come fanned), so every face is a triangle.
import { OBJLoader } from 'three/addons/loaders/OBJLoader.js';
import { STLLoader } from 'three/addons/loaders/STLLoader.js';

function geometriesOf(name, bytes) {
  const lower = name.toLowerCase();
  const text = () => new TextDecoder().decode(bytes);
  const asStl = () => [new STLLoader().parse(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength))];
  const asObj = () => {
    const geometries = [];
    new OBJLoader().parse(text()).traverse((o) => { if (o.isMesh) geometries.push(o.geometry); });
    return geometries;
  };
  // By content first (the name's extension is a hint): binary STL has no text header
  // that OBJ could have, ASCII STL begins with "solid".
  const head = text().slice(0, 512).trimStart();
  const looksObj = /^(#|v |o |g |mtllib|f )/m.test(head) && !head.startsWith('solid');
  const order = looksObj || lower.endsWith('.obj') ? [asObj, asStl] : [asStl, asObj];
  for (const read of order) {
    try {
      const geometries = read();
      if (geometries.some((g) => g.getAttribute('position')?.count >= 3)) return geometries;
    } catch (e) {
      // not this format: try the other
    }
  }
  return [];
}

// {mesh: {points: Float64Array (x, y, z, ...), faces: Uint32Array (corner indices),
// counts: Uint32Array (three corners per face), faceCount}} or {notAMesh: true}.
export async function readMeshFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const geometries = geometriesOf(file.name, bytes);
  if (geometries.length === 0) return { notAMesh: true };
  const points = [];
  const faces = [];
  const index = new Map();
  for (const geometry of geometries) {
    const position = geometry.getAttribute('position');
    const corners = geometry.index ? Array.from(geometry.index.array) : [...Array(position.count).keys()];
    for (const c of corners) {
      const x = position.getX(c), y = position.getY(c), z = position.getZ(c);
      const key = `${x},${y},${z}`;
      let i = index.get(key);
      if (i === undefined) {
        i = points.length / 3;
        index.set(key, i);
        points.push(x, y, z);
      }
      faces.push(i);
    }
  }
  const faceCount = faces.length / 3;
  return { mesh: { points: new Float64Array(points), faces: new Uint32Array(faces),
    counts: new Uint32Array(faceCount).fill(3), faceCount } };
}
