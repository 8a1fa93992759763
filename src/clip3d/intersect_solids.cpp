/*
 * Runs one solid against another: if either lies wholly inside the other, the result is a copy of
 * the inner one's faces, otherwise each solid's faces are cut by the other. The containment tests
 * come first and end the run when they succeed, red before blue, so two solids that contain each
 * other count as red inside blue.
 */
#include "clip3d/intersect_solids.h"

#include "clip3d/classify.h"
#include "clip3d/clip_faces.h"
#include "clip3d/convexity.h"
#include "clip3d/surface_meeting.h"
#include "model/solid.h"

namespace {

// True when every vertex of inner lies inside outer (so also when inner has none) and,
// unless outer is convex, the two surfaces do not meet.
} // namespace

bool AllVerticesInside(const CPlaneObject& inner, const ClipperShape& outer) {
    for (const Vector_3D* v : inner.m_Vertices) {
        if (!IsPointInSolid(outer.Index(), *v)) {
            return false;
        }
    }
    // Vertices are enough for a convex outer solid, because a segment between two inside points
    // stays inside. Around a notch an edge can leave and come back between them, hence the surface
    // test.
    return outer.IsConvex() || !SurfacesMeet(inner, outer.Index());
}

SolidsIntersection IntersectSolids(const CPlaneObject& blue, const CPlaneObject& red,
                                   FaceCandidates candidates) {
    SolidsIntersection run;
    const ClipperShape blueShape(blue, candidates);
    const ClipperShape redShape(red, candidates);
    if (AllVerticesInside(red, blueShape)) {
        run.outcome = ClipOutcome::RedInsideBlue;
        run.inner = std::make_unique<CPlaneObject>();
        run.inner->AppendFaces(red);
        return run;
    }
    if (AllVerticesInside(blue, redShape)) {
        run.outcome = ClipOutcome::BlueInsideRed;
        run.inner = std::make_unique<CPlaneObject>();
        run.inner->AppendFaces(blue);
        return run;
    }
    run.bluePieces = std::make_unique<CPlaneObject>();
    run.droppedChains = ClipFacesBySolid(blue, redShape, *run.bluePieces);
    run.redPieces = std::make_unique<CPlaneObject>();
    run.droppedChains += ClipFacesBySolid(red, blueShape, *run.redPieces, SharedFaces::SecondPass);
    run.outcome = run.redPieces->m_Faces.empty() ? ClipOutcome::CutWithoutRedPieces
                                                 : ClipOutcome::CutWithRedPieces;
    return run;
}
