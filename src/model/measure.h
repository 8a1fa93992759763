#pragma once

// Measures of a closed surface given as planar faces, summed in double from the faces'
// float vertices.
//
// Proper faces hold three vertices or more; the others (collapsed triangles) bound
// nothing and are skipped. Each ring is read as oriented by its face's plane normal: a
// ring whose vector area points against m_Normal counts reversed, so that the pieces a
// clipping run lifts back from the plane in either winding still bound the same volume.
// With outward normals the volume of a closed surface is positive.
//
// Holes (a face's children, see face.h) count against their face: a hole ring is read as
// oriented by its parent's normal and then subtracted, from the area and from the volume,
// whichever way it winds. A face without holes counts by its ring alone.

#include <list>

class CPlaneArea;
struct Vector_3D;

namespace measure {

bool IsProperFace(const CPlaneArea& face);
// +1 when the ring winds with its face's normal (or the normal is zero), -1 against it.
int RingSign(const CPlaneArea& face);
// The same for a ring read against a given normal (a hole against its parent's).
int RingSignAbout(const CPlaneArea& ring, const Vector_3D& normal);
// Divergence theorem: signed tetrahedra of the fan triangles with the origin.
double EnclosedVolume(const std::list<CPlaneArea*>& faces);
double SurfaceArea(const std::list<CPlaneArea*>& faces);

} // namespace measure
