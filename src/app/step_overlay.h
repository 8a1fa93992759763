#pragma once

// What the 3D view draws over the scene for the face picked in Step by Step: the face,
// its plane as a square, the other solid's section in that plane with its chords, and at
// the Lift phase the lifted pieces, in the colours of step_palette.h.
//
// A run cuts the pair as it bakes it (RotatePoint and the position), and the drawing of a
// unit turns about other axes, in another order, and moves by the position's components
// permuted: the pair as drawn is not the pair the run cut, and no placement puts the
// other solid's section on the drawn other solid. So while Step by Step shows a run, the
// view draws the frozen pair as the run baked it (DrawRunSolid, the default placement,
// where the result units start). The overlay's points are in the run's coordinates: the
// face, its plane, the section and the chords are drawn on the pair while its unit of the
// face's side is there (the default placement, shown or hidden by S), and with the result
// unit that holds the face's pieces once it is gone (the merged part); the lifted pieces
// always with that result unit, on the pieces as they drift and after the merge. The
// placements are read from the scene when the overlay is drawn (StepOverlayFrames), so it
// follows units that move on. The dock fills it; DrawStepOverlay draws it.

#include <array>
#include <vector>

#include "clip3d/face_steps.h"
#include "geometry/vector.h"

class CGLObject;
class CPlaneObject;

// The placement DrawUnit gives a unit; not placed: the default (the points go to GL as
// they are).
struct OverlayFrame {
    bool placed = false;
    Vector_3D position{0.0f, 0.0f, 0.0f};
    double rotation[3] = {0.0, 0.0, 0.0};
    double scale[3] = {1.0, 1.0, 1.0};
};

struct StepOverlay {
    FaceSide side = FaceSide::Red; // of the picked face

    std::vector<Vector_3D> face;       // the picked face's ring
    std::array<Vector_3D, 4> square{}; // corners of the plane's square
    bool hasSquare = false;
    std::vector<std::array<Vector_3D, 2>> chords;
    std::vector<std::vector<Vector_3D>> sectionRings;
    std::vector<std::vector<Vector_3D>> lifted; // outer rings of the lifted pieces
};

// The result unit that holds the pieces of side's faces now: the second result for red
// while there is one, else the first (blue's pieces; both after the merge); null without
// a result unit.
const CGLObject* ResultUnitOf(FaceSide side);

// Where the overlay of a face of side is drawn now, by the rule above.
struct StepOverlayFrames {
    OverlayFrame face;   // the face, its plane, the section and the chords
    OverlayFrame pieces; // the lifted pieces
};
StepOverlayFrames FramesOf(FaceSide side);

// Draws with lighting off, blended, over the scene (no depth test), and puts back the
// state it changed. Call with the camera's modelview.
void DrawStepOverlay(const StepOverlay& overlay);

// A solid of the run at the default placement, with the look (transparency) of the pair
// unit it was baked from: as DrawUnit draws that unit, less its placement.
void DrawRunSolid(const CPlaneObject& solid, const CGLObject& unit, bool seeThrough);
