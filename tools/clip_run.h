#pragma once

// One headless clipping run and its report.
//
// A pair run builds the two units as the scene does for a code (catalogue solid, red
// and blue colour), places them, bakes red then blue and intersects them
// (IntersectSolids), or makes their union or difference as --op asks (CombineSolids).
// A scene run seeds the generator, resets the scene, runs the timer steps and then bakes
// and clips the scene's pair the same way, as Start Clipping does (without drawing or
// waiting). The results belong to the run, which adds nothing to the scene; it clears
// the scene when it starts and when it ends.

#include <memory>
#include <string>
#include <vector>

#include "clip3d/face_steps.h"
#include "clip3d/intersect_solids.h"
#include "clip_options.h"
#include "mesh/result_mesh.h"

class CGLObject;
class CPlaneObject;

namespace cliptool {

class ClipRun {
  public:
    explicit ClipRun(const Options& options);
    ~ClipRun();
    ClipRun(const ClipRun&) = delete;
    ClipRun& operator=(const ClipRun&) = delete;

    // Set when the run could not be made as asked (a mesh file that gives no closed solid,
    // an --explain face out of range, found after baking): one line; nothing else of the
    // run is there to read then.
    const std::string& Error() const { return m_Error; }
    ClipOutcome Outcome() const { return m_Outcome; }
    // The faces bounding the common part: both results after a cut, else the copies of
    // the inner solid's faces.
    double CommonVolume() const;
    // Closedness by index of the common part as result.* holds it (the faces of
    // CommonVolume in one mesh).
    const mesh::MeshCheck& ResultCheck() const { return m_ResultCheck; }
    std::string Json() const;
    // (path, content) of every file the options ask for.
    std::vector<std::pair<std::string, std::string>> Files() const;

    const CPlaneObject& BakedRed() const { return *m_BakedRed; }
    const CPlaneObject& BakedBlue() const { return *m_BakedBlue; }
    // The copies of the inner solid's faces after a containment, blue's pieces after a cut.
    const CPlaneObject& Out() const { return *m_Out; }
    // The results shown after a cut, as copies of blue's and of red's pieces: null
    // after a containment, and the second also after a cut without red pieces.
    const CPlaneObject* ResultRed() const { return m_ResultRed.get(); }
    const CPlaneObject* ResultBlue() const { return m_ResultBlue.get(); }
    // With --explain: the recorded face, recorded after the run (it draws nothing).
    const FaceSteps& Explained() const { return m_Explained; }

  private:
    std::vector<mesh::MeshGroup> ResultGroups() const;

    Options m_Options;
    std::unique_ptr<CGLObject> m_RedUnit; // pair runs only; the scene owns its own pair
    std::unique_ptr<CGLObject> m_BlueUnit;
    const CGLObject* m_pRed = nullptr;
    const CGLObject* m_pBlue = nullptr;
    std::unique_ptr<CPlaneObject> m_BakedRed;
    std::unique_ptr<CPlaneObject> m_BakedBlue;
    std::unique_ptr<CPlaneObject> m_Out;
    ClipOutcome m_Outcome = ClipOutcome::CutWithoutRedPieces;
    bool m_InnerIsRed = false;
    int m_DroppedChains = 0;
    std::unique_ptr<CPlaneObject> m_ResultRed;
    std::unique_ptr<CPlaneObject> m_ResultBlue;
    mesh::IndexedMesh m_ResultMesh;
    mesh::MeshCheck m_ResultCheck;
    double m_BakeMs = 0.0;
    double m_ClipMs = 0.0;
    std::string m_Error;
    FaceSteps m_Explained;
    std::vector<int> m_CutRed;
    std::vector<int> m_CutBlue;
};

const char* OutcomeName(ClipOutcome outcome);
// The JSON's name of the operation: "intersection", "union", "difference" (red minus
// blue) or "blue_minus_red".
const char* OperationName(SolidOperation operation);

// The one line (without the program's name and the newline) that tells that the common
// part is not closed, with its faulty edges; empty when it is closed, and for an empty
// common part, which is no broken mesh (the solids do not meet).
std::string OpenResultWarning(const mesh::MeshCheck& check);

} // namespace cliptool
