#pragma once

// Point-, face- and segment-versus-solid tests by ray parity.
//
// Rays are CLineSegments from P - 10000 dir to P + 10000 dir, centred on the tested
// point; only crossings strictly in front of P count (told by P's offset from the face's
// plane where that is VEC_EPSILON or more, by the hit point nearer). Arithmetic is float
// throughout; the tolerance is VEC_EPSILON. A plane is crossed under the half-open rule:
// a segment touching it with one end crosses only when its other end lies on the
// positive side.
//
// A ray whose counted crossing lands on a face's outline boundary (within VEC_EPSILON
// of an edge or corner) is counted once by every face meeting there, so its parity
// means nothing: IsPointInSolid then asks the next axis, and after +x, +y, +z a fixed
// list of skew directions, until a ray misses every boundary.
//
// Inside tests by vertices alone are exact for a convex solid only; for any other the
// surfaces must not meet as well (IsFaceInSolid with solidIsConvex false; surface_meeting.h).

#include "geometry/segment.h"
#include "geometry/vector.h"

class CPlaneArea;
class CPlaneObject;
class ClipperShape;
class FaceIndex;

bool IsPointInSolid(const CPlaneObject& solid, const Vector_3D& p);
// The same on the faces of a run's index, the answer remembered there.
bool IsPointInSolid(const FaceIndex& solid, const Vector_3D& p);
// Every vertex of the face's own ring inside the solid (after a box test). Exact for a
// convex solid only: the face may still pass outside a non-convex one between its corners.
bool IsFaceInSolid(const CPlaneArea& face, const CPlaneObject& solid);
bool IsFaceInSolid(const CPlaneArea& face, const FaceIndex& solid);
// The face lies wholly inside the solid. For a convex solid (solidIsConvex, from
// IsConvexSolid once per run) the vertex test above, with its answer and cost; otherwise
// that test and also no meeting of the surfaces, FaceMeetsSurface.
bool IsFaceInSolid(const CPlaneArea& face, const CPlaneObject& solid, bool solidIsConvex);
// The same, asking the clipper's convexity only when every vertex is inside.
bool IsFaceInSolid(const CPlaneArea& face, const ClipperShape& clipper);
int RayCrossingParity(const CPlaneObject& solid, const Vector_3D& p, const Vector_3D& dir);
// As above; grazing tells whether a counted crossing fell on a face's outline boundary.
int RayCrossingParity(const CPlaneObject& solid, const Vector_3D& p, const Vector_3D& dir,
                      bool& grazing);
bool SegmentCrossesFace(const CPlaneArea& face, const CLineSegment& segment, Vector_3D& hit);
// As above; onBoundary tells whether a crossing lies on the outline's boundary.
bool SegmentCrossesFace(const CPlaneArea& face, const CLineSegment& segment, Vector_3D& hit,
                        bool& onBoundary);
bool SegmentCrossesPlane(const CLineSegment& segment, const CPlaneArea& face, Vector_3D& hit);
