#include "clip2d/crossings.h"

#include <gtest/gtest.h>

#include <vector>

#include "clip2d/polygon.h"
#include "ring_checks.h"

namespace {

using clip2d_test::AddRing;
using clip2d_test::Coords;
using clip2d_test::ExpectRing;

struct SegmentCase {
    double x1, y1, x2, y2, x3, y3, x4, y4;
    int meets;
    double x, y;
};

TEST(IntersectSegments, Table) {
    const std::vector<SegmentCase> cases = {
        {0, 0, 2, 2, 0, 2, 2, 0, 1, 1, 1},
        {0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0}, // parallel
        // Short perpendicular segments: det = 1e-6 is below epsilon.
        {0, 0.0005, 0.001, 0.0005, 0.0005, 0, 0.0005, 0.001, 0, 0, 0},
        // Just beyond the far end of the first segment: that range is exact.
        {0, 0, 1, 0, 1 + 1e-9, -1, 1 + 1e-9, 1, 0, 0, 0},
        // Just beyond its first end: forgiven.
        {1, 0, 0, 0, 1 + 1e-9, -1, 1 + 1e-9, 1, 1, 1 + 1e-9, 0},
        {0, 0, 1, 0, 0, -1, 0, 1, 1, 0, 0},
        // The same on the second segment: forgiven near its first end only.
        {-1, 0, 1, 0, 0, -1e-9, 0, -1, 1, 0, 0},
        {-1, 0, 1, 0, 0, -1, 0, -1e-9, 0, 0, 0},
        {0, 0, 1, 0, -1, -1, -1, 1, 0, 0, 0},  // meets the line far behind the first end
        {0, 0, 1, 0, 0.5, 2, 0.5, 1, 0, 0, 0}, // second segment stops short of the first
        {0, 0, 4, 2, 3, 0, 1, 4, 1, 2.4, 1.2},
    };
    for (const SegmentCase& c : cases) {
        double x = -99;
        double y = -99;
        const int meets = IntersectSegments(x, y, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4);
        EXPECT_EQ(meets, c.meets) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2 << " vs "
                                  << c.x3 << "," << c.y3 << " -> " << c.x4 << "," << c.y4;
        if (meets == 1 && c.meets == 1) {
            EXPECT_NEAR(x, c.x, 1e-14);
            EXPECT_NEAR(y, c.y, 1e-14);
        }
    }
}

TEST(OverlapSegments, Table) {
    struct Case {
        Vector_2D c, d;
        int overlaps;
        Vector_2D out1, out2;
    };
    const Vector_2D a(0, 0);
    const Vector_2D b(4, 0);
    const std::vector<Case> cases = {
        {{1, 0}, {6, 0}, 1, {1, 0}, {4, 0}},
        {{4, 0}, {0, 0}, 1, {0, 0}, {4, 0}}, // same segment reversed
        {{0, 0}, {4, 0}, 1, {0, 0}, {4, 0}},
        {{4, 0}, {6, 0}, 0, {}, {}}, // end-to-end touch
        {{-2, 0}, {-1, 0}, 0, {}, {}},
        {{0, 1}, {4, 1}, 0, {}, {}}, // parallel, another line
        {{2, 0}, {1, 0}, 1, {1, 0}, {2, 0}},
        {{-3, 0}, {9, 0}, 1, {0, 0}, {4, 0}},
        {{5, 0}, {7, 0}, 0, {}, {}}, // beyond b
        {{1, 0}, {1, 3}, 0, {}, {}}, // not parallel
        {{4, 0}, {4, 1e-7}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        Vector_2D out1(-99, -99);
        Vector_2D out2(-99, -99);
        EXPECT_EQ(OverlapSegments(&a, &b, &c.c, &c.d, &out1, &out2), c.overlaps)
            << c.c.x << "," << c.c.y << " -> " << c.d.x << "," << c.d.y;
        if (c.overlaps == 1) {
            EXPECT_NEAR(out1.x, c.out1.x, 1e-12);
            EXPECT_NEAR(out1.y, c.out1.y, 1e-12);
            EXPECT_NEAR(out2.x, c.out2.x, 1e-12);
            EXPECT_NEAR(out2.y, c.out2.y, 1e-12);
        }
    }

    // Oblique, and the case where b lies on c (the line test falls back to b - d).
    const Vector_2D p(0, 0), q(3, 3), r(1, 1), s(5, 5);
    Vector_2D out1, out2;
    EXPECT_EQ(OverlapSegments(&p, &q, &r, &s, &out1, &out2), 1);
    EXPECT_NEAR(out1.x, 1, 1e-12);
    EXPECT_NEAR(out2.y, 3, 1e-12);
    const Vector_2D e(1, 0), f(2, 0), g(0, 1);
    EXPECT_EQ(OverlapSegments(&a, &e, &e, &f, &out1, &out2), 0); // only touch at b = c
    EXPECT_EQ(OverlapSegments(&a, &e, &e, &g, &out1, &out2), 0);
}

class UnitSquareClip : public ::testing::Test {
  protected:
    void SetUp() override { AddRing(square, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}); }

    // Runs CollectCrossings of the edge from -> to, named kEdge, into out.
    Polygon_2D& Crossings(Vector_2D from, Vector_2D to) {
        CollectCrossings(&square, &from, &to, kEdge, &out);
        return out;
    }

    // Expects p to lie on the walked edge and on the square's edge from its corner clipEdge.
    static void ExpectEdges(const Vector_2D* p, int clipEdge) {
        EXPECT_EQ(p->m_Edges.subject, kEdge) << p->x << ", " << p->y;
        EXPECT_EQ(p->m_Edges.clip, clipEdge) << p->x << ", " << p->y;
    }

    static constexpr int kEdge = 7;

    Polygon_2D square;
    Polygon_2D out;
};

TEST_F(UnitSquareClip, EdgeThroughTwoSidesRecordsTheCrossedEdges) {
    const std::size_t storeBefore = out.Store()->size();
    Crossings({-1, 0.5}, {2, 0.5});
    ExpectRing(out, {{0, 0.5}, {1, 0.5}}, 1e-15);
    ExpectEdges(out.m_Vertices.front(), 3);          // (0,1) -> (0,0)
    ExpectEdges(out.m_Vertices.back(), 1);           // (1,0) -> (1,1)
    EXPECT_GE(out.Store()->size(), storeBefore + 2); // crossing points live in out's store
}

TEST_F(UnitSquareClip, ReversedEdgeGivesReversedOrder) {
    Crossings({2, 0.5}, {-1, 0.5});
    ExpectRing(out, {{1, 0.5}, {0, 0.5}}, 1e-15);
}

TEST_F(UnitSquareClip, EdgeAlongASideSkipsTheOverlap) {
    Crossings({0, 0}, {2, 0});
    ExpectRing(out, {{0, 0}, {1, 0}}, 0);
    // The skipped bottom edge still counts in the clip ring's numbering.
    ExpectEdges(out.m_Vertices.front(), 3);
    ExpectEdges(out.m_Vertices.back(), 1);
}

TEST_F(UnitSquareClip, CornerFoundTwiceIsKeptOnce) {
    Crossings({-1, -1}, {2, 2});
    ExpectRing(out, {{0, 0}, {1, 1}}, 1e-15);
    // The first clip edge to find a corner is the one it records.
    ExpectEdges(out.m_Vertices.front(), 0);
    ExpectEdges(out.m_Vertices.back(), 1);
}

TEST_F(UnitSquareClip, AppendsUnderTheAddRule) {
    out.AddUniqueVertex(out.NewPoint(0, 0.5 + 1e-6));
    Crossings({-1, 0.5}, {2, 0.5});
    ExpectRing(out, {{0, 0.5 + 1e-6}, {1, 0.5}}, 1e-15);
}

TEST_F(UnitSquareClip, MissesAndTouches) {
    Crossings({2, 0}, {3, 5});
    EXPECT_TRUE(out.m_Vertices.empty());
    Crossings({0.2, 0.2}, {0.8, 0.7}); // wholly inside
    EXPECT_TRUE(out.m_Vertices.empty());
    Crossings({1, 1}, {2, 2}); // leaves from a corner
    ExpectRing(out, {{1, 1}}, 0);
}

TEST(CollectCrossings, ManyCrossingsComeOutInOrderAlongTheEdge) {
    Polygon_2D comb;
    AddRing(comb, {{0, 0},
                   {5, 0},
                   {5, 2},
                   {4, 2},
                   {4, 1},
                   {3, 1},
                   {3, 2},
                   {2, 2},
                   {2, 1},
                   {1, 1},
                   {1, 2},
                   {0, 2}});
    const Coords forward = {{0, 1.5}, {1, 1.5}, {2, 1.5}, {3, 1.5}, {4, 1.5}, {5, 1.5}};
    {
        Polygon_2D out;
        const Vector_2D from(-1, 1.5), to(6, 1.5);
        CollectCrossings(&comb, &from, &to, 0, &out);
        ExpectRing(out, forward, 1e-15);
    }
    {
        Polygon_2D out;
        const Vector_2D from(6, 1.5), to(-1, 1.5);
        CollectCrossings(&comb, &from, &to, 0, &out);
        ExpectRing(out, Coords(forward.rbegin(), forward.rend()), 1e-15);
    }
}

TEST(CollectCrossings, RingsWithoutEdgesGiveNothing) {
    Polygon_2D single;
    AddRing(single, {{0.5, 0.5}});
    Polygon_2D empty;
    Polygon_2D out;
    const Vector_2D from(0, 0), to(1, 1);
    CollectCrossings(&single, &from, &to, 0, &out);
    CollectCrossings(&empty, &from, &to, 0, &out);
    EXPECT_TRUE(out.m_Vertices.empty());
}

} // namespace
