#pragma once

// Triangles of a planar face with holes, for the file formats and drawing paths that take
// no holes.
//
// The face's own ring and its hole rings (face.h) are projected into the face's plane
// frame in double, the axes chosen so that the own ring runs counter-clockwise; holes are
// read in either winding. Each hole is joined to the outer boundary by a bridge from its
// leftmost point (holes taken left to right), then ears are clipped. A corner on a
// straight stretch of a ring stays a corner of some triangle (of zero area at worst), so
// an edge that a neighbouring face splits is split in the triangles too.
//
// Result: triples of the face's own vertex objects (own ring and holes), each wound like
// the own ring about the face's normal. A face whose own ring bounds no area gives no
// triangles.
//
// Failure: when the ear clipping gives up, or its triangles do not cover the face's area
// (own ring less its holes) within 1e-9 of the square of the face's extent (rings that
// cross each other or themselves, holes outside the face), the result is the fan of the
// own ring from its first vertex, holes ignored. The work is bounded by the number of
// corners in every case.

#include <array>
#include <vector>

#include "geometry/vector.h"

class CPlaneArea;

using FaceTriangle = std::array<Vector_3D*, 3>;

std::vector<FaceTriangle> TriangulateFace(const CPlaneArea& face);
