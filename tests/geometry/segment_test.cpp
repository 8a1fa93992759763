/*
 * Checks that a segment keeps its own copies of both ends and reads as the vector from start to
 * end, fixed at construction, while GetDirection follows the ends as they are now.
 */
#include "geometry/segment.h"

#include <gtest/gtest.h>

#include "support/near.h"

namespace {

TEST(LineSegment, DirectionIsEndMinusStart) {
    const CLineSegment s(Vector_3D(1, 2, 3), Vector_3D(4, 6, 3));
    EXPECT_TRUE(VecEq(s, 3, 4, 0));
    EXPECT_TRUE(VecEq(s.GetDirection(), 3, 4, 0));
    EXPECT_TRUE(VecEq(*s.m_pStart, 1, 2, 3));
    EXPECT_TRUE(VecEq(*s.m_pEnd, 4, 6, 3));
}

TEST(LineSegment, HoldsItsOwnCopiesOfTheEndPoints) {
    Vector_3D start(1, 2, 3), end(4, 6, 3);
    const CLineSegment s(start, end);
    start = Vector_3D(-9, -9, -9);
    end = Vector_3D(9, 9, 9);
    EXPECT_NE(s.m_pStart, &start);
    EXPECT_NE(s.m_pEnd, &end);
    EXPECT_TRUE(VecEq(s, 3, 4, 0));
    EXPECT_TRUE(VecEq(s.GetDirection(), 3, 4, 0));
    EXPECT_TRUE(VecEq(*s.m_pStart, 1, 2, 3));
}

TEST(LineSegment, GetDirectionIsRecomputedFromTheEndPoints) {
    CLineSegment s(Vector_3D(0, 0, 0), Vector_3D(1, 0, 0));
    *s.m_pEnd = Vector_3D(0, 2, 0);
    // Moving the end shows only in GetDirection; the segment's own vector keeps (1, 0, 0).
    EXPECT_TRUE(VecEq(s.GetDirection(), 0, 2, 0));
    EXPECT_TRUE(VecEq(s, 1, 0, 0));
}

} // namespace
