#include "box.h"

#include "segment.h"

namespace {

constexpr double kEmptyMin = 1e11;
constexpr double kEmptyMax = -1e11;

} // namespace

CBoxObject::CBoxObject() {
    Reset();
}

void CBoxObject::Reset() {
    m_MinX = m_MinY = m_MinZ = kEmptyMin;
    m_MaxX = m_MaxY = m_MaxZ = kEmptyMax;
}

void CBoxObject::Extend(const Vector_3D& p) {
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

void CBoxObject::Merge(const CBoxObject& other) {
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

bool CBoxObject::ContainsPoint(const Vector_3D& p) const {
    const double x = p.x, y = p.y, z = p.z;
    if (!(m_MinX <= x && x <= m_MaxX))
        return false;
    if (!(m_MinY <= y && y <= m_MaxY))
        return false;
    return m_MinZ <= z && z <= m_MaxZ;
}

bool CBoxObject::Intersects(const CBoxObject& other) const {
    if (other.m_MinX > m_MaxX || other.m_MaxX < m_MinX)
        return false;
    if (other.m_MinY > m_MaxY || other.m_MaxY < m_MinY)
        return false;
    if (other.m_MinZ > m_MaxZ || other.m_MaxZ < m_MinZ)
        return false;
    return true;
}

CBoxObject GetBoundingBox(const CLineSegment& segment) {
    CBoxObject box;
    box.Extend(*segment.m_pStart);
    box.Extend(*segment.m_pEnd);
    return box;
}
