/*
 * Bounds a segment by growing an empty box over its ends.
 */
#include "box.h"

#include "segment.h"

CBoxObject GetBoundingBox(const CLineSegment& segment) {
    CBoxObject box;
    // Both end pointers must be non-null; their order does not matter.
    box.Extend(*segment.m_pStart);
    box.Extend(*segment.m_pEnd);
    return box;
}
