"""Reads back the SVG that quilmora-clip --explain draws, with a real XML parser.

Cube against the turned cube, red face 0: the face is a square, the blue cube's section
in its plane a triangle that crosses its top edge and right edge, and the common part one
five-point piece. Usage: explain_svg_check.py QUILMORA_CLIP SCRATCH_DIR
"""

import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def points_of(polygon):
    return [tuple(float(v) for v in p.split(",")) for p in polygon.get("points").split()]


def subpaths_of(path):
    """Point counts of each closed subpath of a piece's path (M x y L x y ... Z)."""
    counts = []
    tokens = re.findall(r"[MLZ]|[-+0-9.eE]+", path.get("d"))
    i = 0
    while i < len(tokens):
        command = tokens[i]
        if command == "M":
            counts.append(1)
            i += 3
        elif command == "L":
            counts[-1] += 1
            i += 3
        elif command == "Z":
            i += 1
        else:
            raise AssertionError("unexpected path command %r" % command)
    return counts


def main():
    tool, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    svg_path = os.path.join(scratch, "face.svg")
    json_path = os.path.join(scratch, "face.json")
    run = subprocess.run(
        [tool, "--red", "9", "--blue", "9", "--blue-rot", "37,23,61", "--blue-pos",
         "0.3,0.9,0.2", "--explain", "red:0", "--svg", svg_path, "--explain-json", json_path],
        capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr
    assert json.loads(run.stdout)["cut_faces"]["red"][0] == 0

    root = ET.parse(svg_path).getroot()
    assert root.tag == SVG + "svg", root.tag
    layers = {g.get("id"): g for g in root.iter(SVG + "g")}
    for name in ("face", "pieces", "section", "chords", "fragments", "crossings"):
        assert name in layers, "no layer %s" % name

    faces = layers["face"].findall(SVG + "polygon")
    assert [len(points_of(p)) for p in faces] == [4], [len(points_of(p)) for p in faces]
    section = layers["section"].findall(SVG + "polygon")
    assert [len(points_of(p)) for p in section] == [3], [len(points_of(p)) for p in section]
    pieces = layers["pieces"].findall(SVG + "path")
    assert [subpaths_of(p) for p in pieces] == [[5]], [subpaths_of(p) for p in pieces]
    assert len(layers["chords"].findall(SVG + "line")) == 3
    assert len(layers["fragments"].findall(SVG + "polyline")) == 4
    labels = [t.text for t in layers["crossings"].findall(SVG + "text")]
    assert labels == ["1 in", "2 out", "3 in", "4 out"], labels

    # The picture and the step list come from one record.
    steps = json.load(open(json_path))
    assert steps["cut"] is True
    assert [len(r) for r in steps["face_rings"]] == [4]
    assert [len(r) for r in steps["section_rings"]] == [3]
    assert [[len(r) for r in p] for p in steps["pieces"]] == [[5]]
    phases = [s["phase"] for s in steps["steps"]]
    order = ["section", "frame", "crossings", "walk", "lift"]
    assert phases == sorted(phases, key=order.index), phases
    assert set(phases) == set(order), phases
    print("ok")


if __name__ == "__main__":
    main()
