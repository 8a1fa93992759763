#pragma once

// One clipping run on two world-space solids, as a value: which way it went and the
// solids it made, owned by the result. It draws from rand() (every new face draws 15
// values) but touches no other shared state.

#include <memory>
#include <optional>
#include <vector>

#include "clip3d/clip_faces.h" // FacePart, SharedFaces
#include "clip3d/face_index.h" // FaceCandidates

class CPlaneObject;
class ClipperShape;

enum class ClipOutcome { RedInsideBlue, BlueInsideRed, CutWithRedPieces, CutWithoutRedPieces };

// The set operations of a run. A difference takes the second solid named from the first.
enum class SolidOperation { Intersection, Union, RedMinusBlue, BlueMinusRed };

// How a run of the operation cuts one solid's faces: the part it keeps (inside the other
// solid, or outside it), whether the kept pieces are turned (the inside of the solid a
// difference takes away), and the rule for overlaps with coplanar faces of the other.
struct PassRule {
    FacePart part = FacePart::Inside;
    bool turned = false;
    SharedFaces shared = SharedFaces::FirstPass;
};
// Blue's faces are the run's first pass, red's the second.
PassRule PassRuleOf(SolidOperation operation, bool redFaces);

struct SolidsIntersection {
    ClipOutcome outcome = ClipOutcome::CutWithoutRedPieces;
    // After a containment that decides the result alone: the result as one solid (the
    // intersection: copies of the inner solid's faces; the union: of the outer one's; a
    // difference of the inner solid from the outer one: no face); null where the result is
    // made of pieces (a cut, or the outer solid less the inner one, which leaves a void).
    std::unique_ptr<CPlaneObject> inner;
    // Whether inner's faces are copies of the red solid's (else of the blue one's).
    bool innerIsRed = false;
    // After a cut: the pieces of blue's faces inside red (possibly none), and the pieces
    // of red's faces inside blue (none exactly when the outcome says so); null otherwise.
    // For the other operations the pieces each solid gives the result: outside the other
    // solid for the union and for the solid a difference keeps, inside it and turned for
    // the solid a difference takes away.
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

// The containment tests of a run of the operation, in its order (red inside blue first,
// blue inside red first for blue minus red, whose result is empty then whatever the other
// test says): RedInsideBlue, BlueInsideRed, or none.
std::optional<ClipOutcome> FindContainment(const CPlaneObject& blue, const CPlaneObject& red,
                                           const ClipperShape& blueShape,
                                           const ClipperShape& redShape, SolidOperation operation);
// Whether a containment gives the run's result alone, no face cut: for the intersection and
// the union always, for a difference when the solid it keeps lies inside the other (the
// outer solid less the inner one is cut).
bool ContainmentDecides(ClipOutcome containment, SolidOperation operation);

// The run for any operation: the intersection as IntersectSolids. The union: after a
// containment the outer solid, else the outside pieces of both solids. A difference: empty
// when the solid it keeps lies inside the other, else the outside pieces of the solid it
// keeps and the inside pieces of the other, turned (which also gives an inner void where the
// solid taken away lies inside). The outcome names the containment found (red inside blue
// tested first, the difference's own first); coplanar overlaps are kept as SharedFaces says.
SolidsIntersection CombineSolids(const CPlaneObject& blue, const CPlaneObject& red,
                                 SolidOperation operation,
                                 FaceCandidates candidates = FaceCandidates::Indexed);
