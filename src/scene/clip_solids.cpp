#include <memory>

#include "clip3d/intersect_solids.h"
#include "clipping.h"
#include "model/solid.h"
#include "scene.h"
#include "unit.h"

namespace {

// A new scene unit drawn from copies of the faces of pieces, appended to the scene.
CGLObject* AppendResultUnit(const CPlaneObject& pieces) {
    auto* unit = new CGLObject;
    unit->m_Kind = "PLANE_OBJ";
    unit->m_pSolid = new CPlaneObject;
    unit->m_pSolid->m_pUnit = unit;
    unit->m_pSolid->AppendFaces(pieces);
    g_ObjectList.push_back(unit);
    return unit;
}

} // namespace

ClipOutcome ClipSolids(CPlaneObject& blue, CPlaneObject& red, CPlaneObject& out,
                       SolidOperation operation) {
    g_pResultRed = nullptr;
    g_pResultBlue = nullptr;
    SolidsIntersection run = CombineSolids(blue, red, operation);
    if (operation != SolidOperation::Intersection) {
        std::unique_ptr<CPlaneObject> blueHalf = std::move(run.bluePieces);
        std::unique_ptr<CPlaneObject> redHalf = std::move(run.redPieces);
        if (run.inner != nullptr) {
            // A containment decided it: the outer solid (union) or nothing (difference).
            (run.innerIsRed ? redHalf : blueHalf) = std::move(run.inner);
        }
        for (std::unique_ptr<CPlaneObject>* half : {&blueHalf, &redHalf}) {
            if (*half == nullptr) {
                *half = std::make_unique<CPlaneObject>();
            }
        }
        if (blueHalf->m_Faces.empty() && redHalf->m_Faces.empty()) {
            return run.outcome;
        }
        out.TakeOver(*blueHalf);
        g_pResultRed = AppendResultUnit(out);
        g_pResultBlue = AppendResultUnit(*redHalf);
        return run.outcome;
    }
    if (run.inner != nullptr) {
        out.TakeOver(*run.inner);
        return run.outcome;
    }
    out.TakeOver(*run.bluePieces);
    // Both cuts are done before either unit copies its pieces, so the copies' rand()
    // draws now follow the red cut's instead of coming between the two cuts. That moves
    // no visible colour: every face a run makes draws 15 values only to have its colour
    // overwritten. What a run leaves behind is the number of draws, which is unchanged.
    g_pResultRed = AppendResultUnit(out);
    if (run.outcome == ClipOutcome::CutWithRedPieces) {
        g_pResultBlue = AppendResultUnit(*run.redPieces);
    }
    return run.outcome;
}
