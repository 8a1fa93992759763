#pragma once

// The face-to-plane bridge: a face carried into a two-dimensional frame in its plane.

#include "geometry/vector.h"

class CPlaneArea;
class Polygon_2D;

// Appends to polygon the face's ring carried into the frame (u, v) with origin n * d, and
// one child polygon per child face, in the same frame. A point that lands within
// VEC_EPSILON of one already in the ring is not added.
void LoadFromFace(Polygon_2D& polygon, const CPlaneArea& face, Vector_3D u, Vector_3D v);
