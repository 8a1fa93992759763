#pragma once

// Boxes of faces and solids, computed afresh from the current vertices on every call.
// They live with the clipper, their only user, so the model stays free of boxes.

#include "geometry/box.h"

class CPlaneArea;
class CPlaneObject;

// The box of the face's ring, merged, with withChildren, with its children's boxes
// (recursively, with the same flag).
CBoxObject GetBoundingBox(const CPlaneArea& face, bool withChildren);
// The box over the solid's vertex set m_Vertices.
CBoxObject GetBoundingBox(const CPlaneObject& solid);
