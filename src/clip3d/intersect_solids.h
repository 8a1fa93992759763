#pragma once

// One clipping run on two world-space solids, as a value: which way it went and the
// solids it made, owned by the result. It draws from rand() (every new face draws 15
// values) but touches no other shared state.

#include <memory>
#include <vector>

#include "clip3d/face_index.h" // FaceCandidates

class CPlaneObject;
class ClipperShape;

enum class ClipOutcome { RedInsideBlue, BlueInsideRed, CutWithRedPieces, CutWithoutRedPieces };

struct SolidsIntersection {
    ClipOutcome outcome = ClipOutcome::CutWithoutRedPieces;
    // After a containment: copies of the inner solid's faces; null after a cut.
    std::unique_ptr<CPlaneObject> inner;
    // After a cut: the pieces of blue's faces inside red (possibly none), and the pieces
    // of red's faces inside blue (none exactly when the outcome says so); null otherwise.
    std::unique_ptr<CPlaneObject> bluePieces;
    std::unique_ptr<CPlaneObject> redPieces;
    // Chains of the sections built in the run that did not close and were left out.
    int droppedChains = 0;
    // Where each face of inner, bluePieces and redPieces came from: the place of its
    // source face in the input solid's face list (inner: the inner solid's).
    std::vector<int> innerSources;
    std::vector<int> blueSources;
    std::vector<int> redSources;
};

// The containment tests first (every red vertex inside blue, then every blue vertex
// inside red; where the outer solid is not convex, its surface and the inner one's must
// not meet either), else blue's faces cut by red, then red's faces cut by blue. Each
// solid's face index is built once for the run, finding candidates the way given; both
// ways give the same run.
// The containment test of IntersectSolids: every vertex of inner inside outer and, unless
// outer is convex, the two surfaces not meeting.
bool AllVerticesInside(const CPlaneObject& inner, const ClipperShape& outer);

SolidsIntersection IntersectSolids(const CPlaneObject& blue, const CPlaneObject& red,
                                   FaceCandidates candidates = FaceCandidates::Indexed);
