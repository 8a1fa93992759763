#include "clip3d/intersect_solids.h"

#include "clip3d/classify.h"
#include "clip3d/clip_faces.h"
#include "model/solid.h"

namespace {

// True when every vertex of inner lies inside outer (so also when inner has none).
bool AllVerticesInside(const CPlaneObject& inner, const CPlaneObject& outer) {
    for (const Vector_3D* v : inner.m_Vertices) {
        if (!IsPointInSolid(outer, *v)) {
            return false;
        }
    }
    return true;
}

} // namespace

SolidsIntersection IntersectSolids(const CPlaneObject& blue, const CPlaneObject& red) {
    SolidsIntersection run;
    if (AllVerticesInside(red, blue)) {
        run.outcome = ClipOutcome::RedInsideBlue;
        run.inner = std::make_unique<CPlaneObject>();
        run.inner->AppendFaces(red);
        return run;
    }
    if (AllVerticesInside(blue, red)) {
        run.outcome = ClipOutcome::BlueInsideRed;
        run.inner = std::make_unique<CPlaneObject>();
        run.inner->AppendFaces(blue);
        return run;
    }
    run.bluePieces = std::make_unique<CPlaneObject>();
    run.droppedChains = ClipFacesBySolid(blue, red, *run.bluePieces);
    run.redPieces = std::make_unique<CPlaneObject>();
    run.droppedChains += ClipFacesBySolid(red, blue, *run.redPieces);
    run.outcome = run.redPieces->m_Faces.empty() ? ClipOutcome::CutWithoutRedPieces
                                                 : ClipOutcome::CutWithRedPieces;
    return run;
}
