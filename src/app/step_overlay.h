#pragma once

// What the 3D view draws over the scene for the face picked in Step by Step: the face,
// its plane as a square, the other solid's section in that plane with its chords, and at
// the Lift phase the lifted pieces. The points are given in the coordinates of the face's
// unit of the pair and drawn with that unit's placement, so the overlay lies on the face
// as shown; without the unit (merged, hidden) they are the run's world coordinates, drawn
// as they are, where the result units start. The dock fills it; DrawStepOverlay draws it.

#include <array>
#include <vector>

#include "geometry/vector.h"

struct StepOverlay {
    // The placement DrawUnit gives the face's unit, when placed.
    bool placed = false;
    Vector_3D position{0.0f, 0.0f, 0.0f};
    double rotation[3] = {0.0, 0.0, 0.0};
    double scale[3] = {1.0, 1.0, 1.0};

    std::vector<Vector_3D> face;       // the picked face's ring
    std::array<Vector_3D, 4> square{}; // corners of the plane's square
    bool hasSquare = false;
    std::vector<std::array<Vector_3D, 2>> chords;
    std::vector<std::vector<Vector_3D>> sectionRings;
    std::vector<std::vector<Vector_3D>> lifted; // outer rings of the lifted pieces
};

// Draws with lighting off, blended, over the scene (no depth test), and puts back the
// state it changed. Call with the camera's modelview.
void DrawStepOverlay(const StepOverlay& overlay);
