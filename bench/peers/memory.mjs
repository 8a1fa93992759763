// node memory.mjs DIR: manifold-3d's intersection of DIR/first.obj and DIR/second.obj (as
// bench/quilmora_api_memory writes them), with the peak resident size of this process
// before the meshes are read (Node.js and the WebAssembly module) and after the run, in MiB.

import { join } from 'node:path';
import Module from 'manifold-3d';
import { readObj } from './obj.mjs';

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
