// The 3D view: the red and blue solids, the common part, the face being explained.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { OBJLoader } from 'three/addons/loaders/OBJLoader.js';

const RED = 0xd02020;
const BLUE = 0x2040d0;

export class View {
  // onPick(side, face): a click on a face of the pair. onPlace(side, how, dx, dy, done): a
  // drag that places a solid, in pixels since the last call (how: 'move' with Shift,
  // 'turn' with Ctrl); done at the end of the drag.
  constructor(canvas, onPick, onPlace) {
    this.canvas = canvas;
    this.onPick = onPick;
    this.onPlace = onPlace;
    this.ok = false;
    try {
      this.renderer = new THREE.WebGLRenderer({ canvas, antialias: true });
    } catch (e) {
      return; // no WebGL: the page works without the view
    }
    this.ok = true;
    this.scene = new THREE.Scene();
    this.scene.background = new THREE.Color(0x101018);
    this.camera = new THREE.PerspectiveCamera(40, 1, 0.1, 100);
    this.camera.position.set(3.6, 2.9, 5.8);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.addEventListener('change', () => this.render());
    this.scene.add(new THREE.AmbientLight(0xffffff, 0.5));
    const light = new THREE.DirectionalLight(0xffffff, 1.6);
    light.position.set(3, 5, 6);
    this.camera.add(light);
    this.scene.add(this.camera);
    this.solids = new THREE.Group();
    this.common = new THREE.Group();
    this.marks = new THREE.Group();
    this.scene.add(this.solids, this.common, this.marks);
    this.raycaster = new THREE.Raycaster();
    let down = null;
    let placing = null; // {side, how, x, y} while Shift or Ctrl drags a solid
    canvas.addEventListener('pointerdown', (e) => {
      down = [e.clientX, e.clientY];
      const hit = (e.shiftKey || e.ctrlKey) && e.button === 0 ? this.hitAt(e) : null;
      if (hit) {
        // The view stays; the solid under the pointer moves or turns.
        this.controls.enabled = false;
        placing = { side: hit.object.userData.side, how: e.shiftKey ? 'move' : 'turn', x: e.clientX, y: e.clientY };
        canvas.setPointerCapture(e.pointerId);
      }
    }, { capture: true });
    canvas.addEventListener('pointermove', (e) => {
      if (!placing) return;
      const dx = e.clientX - placing.x, dy = e.clientY - placing.y;
      if (dx === 0 && dy === 0) return;
      placing.x = e.clientX;
      placing.y = e.clientY;
      this.onPlace(placing.side, placing.how, dx, dy, false);
    });
    canvas.addEventListener('pointerup', (e) => {
      if (placing) {
        this.onPlace(placing.side, placing.how, 0, 0, true);
        placing = null;
        this.controls.enabled = true;
      } else if (down && Math.hypot(e.clientX - down[0], e.clientY - down[1]) < 4) {
        // A click, not a drag of the view.
        this.pick(e);
      }
      down = null;
    });
    new ResizeObserver(() => this.resize()).observe(canvas.parentElement);
    this.resize();
  }

  resize() {
    if (!this.ok) return;
    const box = this.canvas.parentElement.getBoundingClientRect();
    this.renderer.setSize(box.width, Math.max(box.height, 520), false);
    this.camera.aspect = box.width / Math.max(box.height, 520);
    this.camera.updateProjectionMatrix();
    this.render();
  }

  render() {
    if (this.ok) this.renderer.render(this.scene, this.camera);
  }

  static clear(group) {
    for (const child of [...group.children]) {
      group.remove(child);
      child.traverse((o) => { o.geometry?.dispose(); o.material?.dispose?.(); });
    }
  }

  // triangles: {positions: Float32Array, faceOf: Int32Array} of a baked solid.
  static solidMesh(triangles, colour, side, seeThrough) {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(triangles.positions, 3));
    geometry.computeVertexNormals();
    const material = new THREE.MeshPhongMaterial({
      color: colour, transparent: seeThrough, opacity: seeThrough ? 0.22 : 1,
      depthWrite: !seeThrough, side: THREE.DoubleSide, flatShading: true,
      // Behind the common part where its faces lie in theirs.
      polygonOffset: seeThrough, polygonOffsetFactor: 1, polygonOffsetUnits: 1,
    });
    const mesh = new THREE.Mesh(geometry, material);
    mesh.userData = { side, faceOf: triangles.faceOf };
    return mesh;
  }

  // The pair; after a run (objText of the common part) the solids see-through around it.
  show(red, blue, objText) {
    if (!this.ok) return;
    View.clear(this.solids);
    View.clear(this.common);
    View.clear(this.marks);
    const seeThrough = objText !== undefined;
    this.solids.add(View.solidMesh(red, RED, 'red', seeThrough), View.solidMesh(blue, BLUE, 'blue', seeThrough));
    if (seeThrough && objText) {
      const object = new OBJLoader().parse(objText);
      object.traverse((o) => {
        if (o.isMesh) {
          // result_red holds the pieces of blue's faces, result_blue those of red's.
          const blueFaces = o.name === 'result_red' || o.name === 'inner_blue';
          o.material = new THREE.MeshPhongMaterial({
            color: blueFaces ? 0x7f9cff : 0xff7f7f, emissive: blueFaces ? 0x101840 : 0x401010,
            side: THREE.DoubleSide, flatShading: true,
          });
        }
      });
      this.common.add(object);
    }
    this.render();
  }

  // The explained face: its ring, the chords made so far and the pieces lifted so far,
  // in space.
  mark(steps, lifted, chords = 0) {
    if (!this.ok) return;
    View.clear(this.marks);
    if (!steps) { this.render(); return; }
    const ring = steps.face_ring.map((p) => new THREE.Vector3(...p));
    this.marks.add(new THREE.LineLoop(new THREE.BufferGeometry().setFromPoints(ring),
      new THREE.LineBasicMaterial({ color: 0xffe000 })));
    const ends = steps.chords.slice(0, chords).flatMap((c) => c.ends.map((p) => new THREE.Vector3(...p)));
    if (ends.length > 0) {
      this.marks.add(new THREE.LineSegments(new THREE.BufferGeometry().setFromPoints(ends),
        new THREE.LineBasicMaterial({ color: 0xffffff })));
    }
    for (const piece of steps.lifted.slice(0, lifted)) {
      for (const r of piece) {
        this.marks.add(new THREE.LineLoop(new THREE.BufferGeometry().setFromPoints(r.map((p) => new THREE.Vector3(...p))),
          new THREE.LineBasicMaterial({ color: 0x30ff60 })));
      }
    }
    this.render();
  }

  hitAt(event) {
    if (!this.ok) return null;
    const box = this.canvas.getBoundingClientRect();
    const at = new THREE.Vector2(((event.clientX - box.left) / box.width) * 2 - 1,
      -((event.clientY - box.top) / box.height) * 2 + 1);
    this.raycaster.setFromCamera(at, this.camera);
    return this.raycaster.intersectObjects(this.solids.children, false)[0] ?? null;
  }

  // A drag of dx, dy pixels as a move in space in the plane facing the camera, at the
  // distance of the orbit's centre.
  worldDelta(dx, dy) {
    const distance = this.camera.position.distanceTo(this.controls.target);
    const perPixel = (2 * distance * Math.tan((this.camera.fov * Math.PI) / 360)) / this.canvas.clientHeight;
    const right = new THREE.Vector3().setFromMatrixColumn(this.camera.matrixWorld, 0);
    const up = new THREE.Vector3().setFromMatrixColumn(this.camera.matrixWorld, 1);
    return right.multiplyScalar(dx * perPixel).add(up.multiplyScalar(-dy * perPixel)).toArray();
  }

  pick(event) {
    const hit = this.hitAt(event);
    if (hit) {
      this.onPick(hit.object.userData.side, hit.object.userData.faceOf[hit.faceIndex]);
    }
  }
}
