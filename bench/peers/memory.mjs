// node memory.mjs DIR: manifold-3d's intersection of DIR/first.obj and DIR/second.obj (as
// bench/quilmora_api_memory writes them), with the peak resident size of this process
// before the meshes are read (Node.js and the WebAssembly module) and after the run, in MiB.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import Module from 'manifold-3d';

function readObj(path) {
  const positions = [];
  const triangles = [];
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    const words = line.trim().split(/\s+/);
    if (words[0] === 'v') {
      positions.push(Number(words[1]), Number(words[2]), Number(words[3]));
    } else if (words[0] === 'f') {
      const ring = words.slice(1).map((w) => Number.parseInt(w, 10) - 1);
      for (let k = 1; k + 1 < ring.length; ++k) triangles.push(ring[0], ring[k], ring[k + 1]);
    }
  }
  return { positions: new Float32Array(positions), triangles: new Uint32Array(triangles) };
}

const dir = process.argv[2];
if (!dir) {
  throw new Error('usage: node memory.mjs DIR');
}
const peakMiB = () => process.resourceUsage().maxRSS / 1024;
const wasm = await Module();
wasm.setup();
const { Manifold, Mesh } = wasm;
const before = peakMiB();
const solids = ['first', 'second'].map((name) => {
  const { positions, triangles } = readObj(join(dir, `${name}.obj`));
  const mesh = new Mesh({ numProp: 3, vertProperties: positions, triVerts: triangles });
  mesh.merge();
  return new Manifold(mesh);
});
const t0 = performance.now();
const common = Manifold.intersection(solids[0], solids[1]);
const volume = common.volume();
const seconds = (performance.now() - t0) / 1000;
console.log(`manifold-3d: triangles ${solids[0].numTri()} + ${solids[1].numTri()}, ` +
  `common part ${common.numTri()} triangles, volume ${volume.toPrecision(9)}, ${seconds.toFixed(2)} s`);
console.log(`peak resident MiB: ${before.toFixed(1)} before the meshes, ${peakMiB().toFixed(1)} after the run`);
