#pragma once

// Measures of a closed surface given as planar faces, summed in double from the faces'
// float vertices.
//
// Proper faces hold three vertices or more; the others (collapsed triangles) bound
// nothing and are skipped. Each ring is read as oriented by its face's plane normal: a
// ring whose vector area points against m_Normal counts reversed, so that the pieces a
// clipping run lifts back from the plane in either winding still bound the same volume.
// With outward normals the volume of a closed surface is positive.

#include <list>

class CPlaneArea;

namespace measure {

bool IsProperFace(const CPlaneArea& face);
// +1 when the ring winds with its face's normal (or the normal is zero), -1 against it.
int RingSign(const CPlaneArea& face);
// Divergence theorem: signed tetrahedra of the fan triangles with the origin.
double EnclosedVolume(const std::list<CPlaneArea*>& faces);
double SurfaceArea(const std::list<CPlaneArea*>& faces);

} // namespace measure
