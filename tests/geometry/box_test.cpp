/*
 * Pins down how a box grows over points and which points and boxes it meets, with its boundary
 * counted as inside. Boxes built from two corners are probed exactly on a face and one float step
 * beyond it, and intersection is asked from both sides because either box may be the receiver. The
 * last tests take the box around a segment and compare bounds as doubles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/box.h"
#include "geometry/segment.h"

namespace {

// Values pair up by axis, so {-1, 2, -3, 4, 0.5f, 0.75f} spans x from -1 to 2 and y from -3 to 4.
struct Bounds {
    float x0, x1, y0, y1, z0, z1;
};

CBoxObject MakeBox(const Bounds& b) {
    CBoxObject box;
    box.Extend(Vector_3D(b.x0, b.y0, b.z0));
    box.Extend(Vector_3D(b.x1, b.y1, b.z1));
    return box;
}

// The step depends on the magnitude: 2^-23 up from 1, but only about 1.4e-45 down from 0.
float Above(float v) {
    return std::nextafter(v, std::numeric_limits<float>::infinity());
}
float Below(float v) {
    return std::nextafter(v, -std::numeric_limits<float>::infinity());
}

} // namespace

TEST(BoundingBox, EmptyBoxHoldsNothingAndMeetsNothing) {
    CBoxObject empty;
    // The minimum starts above the maximum, so no coordinate can lie between them.
    EXPECT_EQ(empty.m_MinX, 1e11);
    EXPECT_EQ(empty.m_MaxZ, -1e11);
    EXPECT_FALSE(empty.ContainsPoint(Vector_3D(0, 0, 0)));
    // The second box stops at 9e10, short of the 1e11 an empty box starts from; the third is a
    // single point.
    const Bounds others[] = {
        {-1, 1, -1, 1, -1, 1}, {-9e10f, 9e10f, -9e10f, 9e10f, -9e10f, 9e10f}, {5, 5, 5, 5, 5, 5}};
    for (const Bounds& o : others) {
        EXPECT_FALSE(empty.Intersects(MakeBox(o)));
        EXPECT_FALSE(MakeBox(o).Intersects(empty));
    }
}

TEST(BoundingBox, PointsOnFacesEdgesAndCornersAreContained) {
    const CBoxObject b = MakeBox({-1, 2, -3, 4, 0.5f, 0.75f});
    struct Case {
        Vector_3D p;
        bool inside;
    } cases[] = {
        {{0, 0, 0.6f}, true},
        {{-1, 0, 0.6f}, true},            // face
        {{2, 4, 0.6f}, true},             // edge
        {{-1, -3, 0.5f}, true},           // corner
        {{2, 4, 0.75f}, true},            // corner
        {{Below(-1.0f), 0, 0.6f}, false}, // one float step outside, each side
        {{Above(2.0f), 0, 0.6f}, false},
        {{0, Below(-3.0f), 0.6f}, false},
        {{0, Above(4.0f), 0.6f}, false},
        {{0, 0, Below(0.5f)}, false},
        {{0, 0, Above(0.75f)}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.ContainsPoint(c.p), c.inside) << c.p.x << ", " << c.p.y << ", " << c.p.z;
    }
}

TEST(BoundingBox, TouchingBoxesIntersectSeparatedOnesDoNot) {
    const CBoxObject unit = MakeBox({0, 1, 0, 1, 0, 1});
    const struct Case {
        Bounds other;
        bool meets;
    } cases[] = {
        {{0.5f, 2, 0.5f, 2, 0.5f, 2}, true},
        {{1, 2, 0, 1, 0, 1}, true},    // shares a face
        {{1, 2, 1, 2, 0, 1}, true},    // an edge
        {{1, 2, 1, 2, 1, 2}, true},    // a corner
        {{-1, 0, -1, 0, -1, 0}, true}, // the opposite corner
        {{0.2f, 0.3f, 0.2f, 0.3f, 0.2f, 0.3f}, true},
        {{Above(1.0f), 2, 0, 1, 0, 1}, false},
        {{0, 1, -2, Below(0.0f), 0, 1}, false},
        {{0, 1, 0, 1, Above(1.0f), 3}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unit.Intersects(MakeBox(c.other)), c.meets);
        EXPECT_EQ(MakeBox(c.other).Intersects(unit), c.meets);
    }
}

TEST(BoundingBox, SegmentBoxSpansBothEnds) {
    // The start has the larger x and y but the smaller z, so neither end is the minimum corner.
    const CLineSegment segment(Vector_3D(1.25f, 5, -2), Vector_3D(-3, 2.5f, 4));
    const CBoxObject box = GetBoundingBox(segment);
    EXPECT_EQ(box.m_MinX, -3);
    EXPECT_EQ(box.m_MaxX, 1.25);
    EXPECT_EQ(box.m_MinY, 2.5);
    EXPECT_EQ(box.m_MaxY, 5);
    EXPECT_EQ(box.m_MinZ, -2);
    EXPECT_EQ(box.m_MaxZ, 4);
}

TEST(BoundingBox, BoundsAreTheFloatCoordinatesWidened) {
    const float third = 1.0f / 3.0f;
    const CLineSegment segment(Vector_3D(third, 0, 0), Vector_3D(0, 0, 0));
    EXPECT_EQ(GetBoundingBox(segment).m_MaxX, static_cast<double>(third));
    CBoxObject b;
    b.Extend(Vector_3D(0.1f, 0.1f, 0.1f));
    EXPECT_EQ(b.m_MinY, static_cast<double>(0.1f));
    // 0.1f widens to about 0.1000000015, which is not the double 0.1.
    EXPECT_NE(b.m_MinY, 0.1);
}
