#pragma once

// Clipping runs on the scene.

#include <optional>

#include "clip3d/intersect_solids.h" // ClipOutcome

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
ClipOutcome ClipSolids(CPlaneObject& blue, CPlaneObject& red, CPlaneObject& out);

// What a Start Clipping run did: the driver's outcome and the wall time of baking both
// units and clipping them, in milliseconds (the wait before the run not counted).
struct ClipRunReport {
    ClipOutcome outcome = ClipOutcome::CutWithRedPieces;
    double milliseconds = 0.0;
};

// The Start Clipping command: acts only on a scene of exactly two units. Returns nothing
// when it did not act or a unit had no solid to clip.
std::optional<ClipRunReport> StartClipping(CSceneView* view);
