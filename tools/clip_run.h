#pragma once

// One headless clipping run and its report.
//
// A pair run builds the two units as the scene does for a code (catalogue solid, red
// and blue colour), places them, bakes red then blue and calls ClipSolids. A scene run
// seeds the generator, resets the scene, runs the timer steps and then bakes and clips
// the scene's pair the same way, as Start Clipping does (without drawing or waiting).
// The result units stay in g_ObjectList while the run is alive; the run clears the
// scene when it ends.

#include <memory>
#include <string>
#include <vector>

#include "clip_options.h"
#include "mesh_files.h"
#include "scene/clipping.h"

class CGLObject;
class CPlaneObject;

namespace cliptool {

class ClipRun {
  public:
    explicit ClipRun(const Options& options);
    ~ClipRun();
    ClipRun(const ClipRun&) = delete;
    ClipRun& operator=(const ClipRun&) = delete;

    ClipOutcome Outcome() const { return m_Outcome; }
    // The faces bounding the common part: both result units after a cut, else the
    // copies of the inner solid's faces that ClipSolids put into `out`.
    double CommonVolume() const;
    std::string Json() const;
    // (path, content) of every file the options ask for.
    std::vector<std::pair<std::string, std::string>> Files() const;

    const CPlaneObject& BakedRed() const { return *m_BakedRed; }
    const CPlaneObject& BakedBlue() const { return *m_BakedBlue; }
    const CPlaneObject& Out() const { return *m_Out; }

  private:
    std::vector<MeshGroup> ResultGroups() const;

    Options m_Options;
    std::unique_ptr<CGLObject> m_RedUnit; // pair runs only; the scene owns its own pair
    std::unique_ptr<CGLObject> m_BlueUnit;
    const CGLObject* m_pRed = nullptr;
    const CGLObject* m_pBlue = nullptr;
    std::unique_ptr<CPlaneObject> m_BakedRed;
    std::unique_ptr<CPlaneObject> m_BakedBlue;
    std::unique_ptr<CPlaneObject> m_Out;
    ClipOutcome m_Outcome = ClipOutcome::CutWithoutRedPieces;
    const CGLObject* m_pResultRed = nullptr;
    const CGLObject* m_pResultBlue = nullptr;
    double m_BakeMs = 0.0;
    double m_ClipMs = 0.0;
};

const char* OutcomeName(ClipOutcome outcome);

} // namespace cliptool
