#pragma once

// Clipping runs on the scene.

#include <memory>
#include <optional>

#include "clip3d/intersect_solids.h" // ClipOutcome
#include "geometry/vector.h"

class CPlaneObject;

// What a clipping run needs of the window that shows the scene.
class CSceneView {
  public:
    virtual ~CSceneView() = default;
    virtual void RenderScene() = 0;     // draw and present one frame now
    virtual void PauseBeforeClipping(); // the blocking 500 ms wait on the window thread

    int m_bPlaying = 1;
};

// A view without a window: runs as Start Clipping makes them, without drawing or waiting
// (tests, tools, soak runs).
class CHeadlessView : public CSceneView {
  public:
    void RenderScene() override { ++m_Frames; }
    void PauseBeforeClipping() override {}

    int m_Frames = 0;
};

// One run on two baked solids (IntersectSolids) shown in the scene. After a containment
// out takes the copies of the inner solid's faces and no unit is made. After a cut out
// takes blue's pieces, and units holding copies of blue's pieces and, when there are
// any, of red's are appended to g_ObjectList and named by g_pResultRed / g_pResultBlue
// (both cleared first). out is expected empty. Returns which way it went.
//
// The other operations (CombineSolids) are shown the same way, as the two halves of their
// result: the first unit holds the faces blue gives it, the second those red gives it,
// and both are made whenever the result has a face, even where one half has none (the
// union after a containment is the outer solid whole, and the inner solid gives nothing;
// out then takes blue's half). A result without a face (a difference of a solid lying
// inside the other) makes no unit.
ClipOutcome ClipSolids(CPlaneObject& blue, CPlaneObject& red, CPlaneObject& out,
                       SolidOperation operation = SolidOperation::Intersection);

// What a Start Clipping run did: the driver's outcome and the wall time of baking both
// units and clipping them, in milliseconds (the wait before the run not counted).
struct ClipRunReport {
    ClipOutcome outcome = ClipOutcome::CutWithRedPieces;
    double milliseconds = 0.0;
    SolidOperation operation = SolidOperation::Intersection;
};

// The Start Clipping command: acts only on a scene of exactly two units, running the
// operation. Returns nothing when it did not act or a unit had no solid to clip. After a
// run that cut faces (either Cut outcome, or a containment that leaves a difference to
// cut: ContainmentDecides) it keeps the two baked solids as the latest cut run; otherwise
// it forgets any.
std::optional<ClipRunReport> StartClipping(CSceneView* view,
                                           SolidOperation operation = SolidOperation::Intersection);

// The baked solids of the latest run that cut the pair, kept from that run until the
// next ResetScene or ClearScene, so that the window can show the run face by face. Their
// faces are in the run's face-list order; nothing refers to the units they came from.
struct CutRun {
    // A unit's placement when it was baked: its solid's world points are its points
    // turned and scaled by RotatePoint with these angles and scales, then moved by the
    // position. The pair may move on afterwards (a run without red pieces).
    struct Placement {
        Vector_3D position{0.0f, 0.0f, 0.0f};
        double rotation[3] = {0.0, 0.0, 0.0};
        double scale[3] = {1.0, 1.0, 1.0};
    };

    std::unique_ptr<CPlaneObject> red;
    std::unique_ptr<CPlaneObject> blue;
    Placement redPlacement;
    Placement bluePlacement;
    unsigned serial = 0; // one more for every kept run: tells one run from the next
    SolidOperation operation = SolidOperation::Intersection;
};
// Null before a cut run and after a reset.
const CutRun* LatestCutRun();
void ForgetCutRun();
