#pragma once

// Clipping runs on the scene.

#include <optional>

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

enum class ClipOutcome { RedInsideBlue, BlueInsideRed, CutWithRedPieces, CutWithoutRedPieces };

// One run on two baked solids: the containment tests (red in blue, then blue in red),
// else the faces cut both ways, the result units appended to g_ObjectList and named by
// g_pResultRed / g_pResultBlue (both cleared first). Returns which way it went.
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
