// The engine in WebAssembly: one run of quilmora-clip's command line per call.
import createQuilmora from '../quilmora.js';

let module = null;

export async function loadEngine() {
  module = await createQuilmora();
  return JSON.parse(module.shapes());
}

// The tool's arguments for a pair: {scene: seed} for the scene's pair of a seed, else
// {red, blue: {code, rotation: 'a,b,c', position: 'x,y,z'}, seed}, where red may be
// {file: name, ...} with pair.meshes.red the mesh read from that file.
export function pairArguments(pair) {
  if (pair.scene !== undefined) {
    return ['--scene', String(pair.scene)];
  }
  const red = pair.red.file ? ['--red-file', pair.red.file] : ['--red', String(pair.red.code)];
  return [...red, '--red-rot', pair.red.rotation, '--red-pos', pair.red.position,
          '--blue', String(pair.blue.code), '--blue-rot', pair.blue.rotation, '--blue-pos', pair.blue.position,
          '--seed', String(pair.seed)];
}

// {error} or {json (parsed), red, blue, files, steps (parsed or null), svg, wallMs}.
export function clip(pair, explain) {
  const args = pairArguments(pair);
  if (explain) {
    args.push('--explain', `${explain.side}:${explain.face}`);
  }
  const start = performance.now();
  const out = module.clip(args, pair.meshes ?? {});
  const wallMs = performance.now() - start;
  if (out.error) {
    return { error: out.error };
  }
  return {
    json: JSON.parse(out.json),
    red: out.red,
    blue: out.blue,
    files: out.files,
    steps: out.steps ? JSON.parse(out.steps) : null,
    svg: out.svg,
    wallMs,
  };
}

export function notAMeshMessage() {
  return module.notAMeshMessage();
}
