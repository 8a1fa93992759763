#pragma once

#include <memory>

#include "vector.h"

class CBoxObject;

// A segment between two space points. The inherited x, y, z hold its direction
// (end - start), computed once; the end points are private copies that never change,
// which is what makes the cached direction and box safe.
class CLineSegment : public Vector_3D {
  public:
    CLineSegment(Vector_3D start, Vector_3D end);
    CLineSegment(const CLineSegment&) = delete;
    CLineSegment& operator=(const CLineSegment&) = delete;
    ~CLineSegment();

    Vector_3D GetDirection() const; // *m_pEnd - *m_pStart, recomputed each call
    // The cached box over both end points, made on the first call (defined in clip3d).
    CBoxObject* GetBoundingBox();

    Vector_3D* m_pStart;
    Vector_3D* m_pEnd;
    // Owned. A shared_ptr so this header needs no complete CBoxObject: the deleter is
    // captured where the box is made.
    std::shared_ptr<CBoxObject> m_pBox;
};
