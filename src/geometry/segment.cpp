/*
 * Builds a segment from two points, keeping heap copies of both ends that the destructor frees.
 */
#include "segment.h"

CLineSegment::CLineSegment(Vector_3D start, Vector_3D end)
    : Vector_3D(end - start), m_pStart(new Vector_3D(start)), m_pEnd(new Vector_3D(end)) {}

CLineSegment::~CLineSegment() {
    delete m_pStart;
    delete m_pEnd;
}

Vector_3D CLineSegment::GetDirection() const {
    return *m_pEnd - *m_pStart;
}
