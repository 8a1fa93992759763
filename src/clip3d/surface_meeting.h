#pragma once

// Whether two polyhedral surfaces meet: what tells a face or a solid inside a non-convex
// solid from one that only has its vertices inside (classify.h, intersect_solids.h).
//
// Conservative: touching counts. Computed in double from the float points; a point
// meets a face when it lies within VEC_EPSILON of the face's plane and, in that plane,
// inside the face's own ring or within VEC_EPSILON of it (a hole does not take its area
// away: more meetings, never fewer). A segment meets a face when some point of it does.

#include "geometry/vector.h"

class CPlaneArea;
class CPlaneObject;
class FaceIndex;

bool SegmentMeetsFace(const Vector_3D& a, const Vector_3D& b, const CPlaneArea& face);
// Some edge of the face meets a face of the solid, or some edge of a solid's face meets
// the face; edges of holes count as edges. Faces of fewer than three points take no part.
bool FaceMeetsSurface(const CPlaneArea& face, const CPlaneObject& solid);
// The same answers, asking only the faces of the index's solid whose boxes come near.
bool FaceMeetsSurface(const CPlaneArea& face, const FaceIndex& solid);
// FaceMeetsSurface for some face of a against b: the two surfaces meet.
bool SurfacesMeet(const CPlaneObject& a, const CPlaneObject& b);
bool SurfacesMeet(const CPlaneObject& a, const FaceIndex& b);
