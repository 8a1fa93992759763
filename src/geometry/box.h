#pragma once

// Axis-aligned bounding boxes in double precision. Empty: every minimum +1e11, every
// maximum -1e11, so the first point extends a box to that point. All bound tests are
// inclusive: touching boxes intersect. Coordinates are widened from float, never rounded.

#include "vector.h"

class CLineSegment;

class CBoxObject {
  public:
    CBoxObject();
    void Reset();                    // back to empty
    void Extend(const Vector_3D& p); // min := p when p <= min, max := p when p >= max
    void Merge(const CBoxObject& other);
    bool ContainsPoint(const Vector_3D& p) const;
    bool Intersects(const CBoxObject& other) const;

    double m_MinX, m_MaxX, m_MinY, m_MaxY, m_MinZ, m_MaxZ;
};

// The box spanned by the segment's two end points.
CBoxObject GetBoundingBox(const CLineSegment& segment);
