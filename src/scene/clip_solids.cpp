#include "clip3d/classify.h"
#include "clip3d/clip_faces.h"
#include "clipping.h"
#include "model/solid.h"
#include "scene.h"
#include "unit.h"

namespace {

// True when every vertex of inner lies inside outer (so also when inner has none).
bool AllVerticesInside(CPlaneObject& inner, CPlaneObject& outer) {
    for (const Vector_3D* v : inner.m_Vertices) {
        if (!IsPointInSolid(outer, *v)) {
            return false;
        }
    }
    return true;
}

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

ClipOutcome ClipSolids(CPlaneObject& blue, CPlaneObject& red, CPlaneObject& out) {
    g_pResultRed = nullptr;
    g_pResultBlue = nullptr;
    if (AllVerticesInside(red, blue)) {
        out.AppendFaces(red);
        return ClipOutcome::RedInsideBlue;
    }
    if (AllVerticesInside(blue, red)) {
        out.AppendFaces(blue);
        return ClipOutcome::BlueInsideRed;
    }
    ClipFacesBySolid(blue, red, out);
    g_pResultRed = AppendResultUnit(out);

    CPlaneObject redPieces;
    ClipFacesBySolid(red, blue, redPieces);
    ClipOutcome outcome = ClipOutcome::CutWithoutRedPieces;
    if (!redPieces.m_Faces.empty()) {
        g_pResultBlue = AppendResultUnit(redPieces);
        outcome = ClipOutcome::CutWithRedPieces;
    }
    redPieces.Clear();
    return outcome;
}
