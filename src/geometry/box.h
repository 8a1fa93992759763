#pragma once

// Axis-aligned bounding boxes in double precision. Empty: every minimum +1e11, every
// maximum -1e11, so the first point extends a box to that point. All bound tests are
// inclusive: touching boxes intersect. Coordinates are widened from float, never rounded.
//
// The members are defined here so that the box loops of the clipper, which run for every
// face and ray, inline them.

#include "vector.h"

class CLineSegment;

class CBoxObject {
  public:
    CBoxObject() { Reset(); }
    // Back to empty.
    void Reset() {
        m_MinX = m_MinY = m_MinZ = 1e11;
        m_MaxX = m_MaxY = m_MaxZ = -1e11;
    }
    // min := p when p <= min, max := p when p >= max, per axis.
    void Extend(const Vector_3D& p) {
        const double x = p.x, y = p.y, z = p.z;
        if (x <= m_MinX)
            m_MinX = x;
        if (x >= m_MaxX)
            m_MaxX = x;
        if (y <= m_MinY)
            m_MinY = y;
        if (y >= m_MaxY)
            m_MaxY = y;
        if (z <= m_MinZ)
            m_MinZ = z;
        if (z >= m_MaxZ)
            m_MaxZ = z;
    }
    void Merge(const CBoxObject& other) {
        if (other.m_MinX <= m_MinX)
            m_MinX = other.m_MinX;
        if (other.m_MaxX >= m_MaxX)
            m_MaxX = other.m_MaxX;
        if (other.m_MinY <= m_MinY)
            m_MinY = other.m_MinY;
        if (other.m_MaxY >= m_MaxY)
            m_MaxY = other.m_MaxY;
        if (other.m_MinZ <= m_MinZ)
            m_MinZ = other.m_MinZ;
        if (other.m_MaxZ >= m_MaxZ)
            m_MaxZ = other.m_MaxZ;
    }
    bool ContainsPoint(const Vector_3D& p) const {
        const double x = p.x, y = p.y, z = p.z;
        if (!(m_MinX <= x && x <= m_MaxX))
            return false;
        if (!(m_MinY <= y && y <= m_MaxY))
            return false;
        return m_MinZ <= z && z <= m_MaxZ;
    }
    bool Intersects(const CBoxObject& other) const {
        if (other.m_MinX > m_MaxX || other.m_MaxX < m_MinX)
            return false;
        if (other.m_MinY > m_MaxY || other.m_MaxY < m_MinY)
            return false;
        if (other.m_MinZ > m_MaxZ || other.m_MaxZ < m_MinZ)
            return false;
        return true;
    }

    double m_MinX, m_MaxX, m_MinY, m_MaxY, m_MinZ, m_MaxZ;
};

// The box spanned by the segment's two end points.
CBoxObject GetBoundingBox(const CLineSegment& segment);
