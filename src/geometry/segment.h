#pragma once

#include "vector.h"

// A segment between two space points. The inherited x, y, z hold its direction
// (end - start), computed once; the end points are private copies that never change,
// which is what makes the cached direction safe. Its box: GetBoundingBox (box.h).
class CLineSegment : public Vector_3D {
  public:
    CLineSegment(Vector_3D start, Vector_3D end);
    CLineSegment(const CLineSegment&) = delete;
    CLineSegment& operator=(const CLineSegment&) = delete;
    ~CLineSegment();

    Vector_3D GetDirection() const; // *m_pEnd - *m_pStart, recomputed each call

    Vector_3D* m_pStart;
    Vector_3D* m_pEnd;
};
