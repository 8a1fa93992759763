#pragma once

// What --explain writes: the recorded face as a picture of its frame (SVG) and its steps
// as JSON (see tools/README.md for both).

#include <string>

#include "clip3d/face_steps.h"

namespace cliptool {

// The face's frame after the run, every layer: the face polygon in its side's colour, the
// pieces filled (holes by the even-odd rule), the section's rings, the chords, the
// fragments as open paths, the crossings numbered with their derived in/out marks. The
// frame's y axis points up. Each layer is a <g> with an id; rings are <polygon>s, pieces
// <path>s of one closed subpath per ring.
std::string ExplainSvg(const FaceSteps& steps);
std::string ExplainJson(const FaceSteps& steps);

} // namespace cliptool
