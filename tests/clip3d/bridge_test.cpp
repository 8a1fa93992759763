/*
 * Checks how a planar face is flattened into a 2D polygon: each vertex is taken relative to the
 * plane point normal * D and dotted with two in-plane axes, and a point too near one already in
 * the ring is left out. Some tests compare with coordinates worked out by hand, others lift the
 * polygon back through BuildFromPolygon, and the last compares with a plain search loop. Lifting
 * restores the face only when it gets the same origin and axes as the flattening.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "clip2d/polygon.h"
#include "clip3d/bridge.h"
#include "model/face.h"
#include "model/solid.h"
#include "support/near.h"
#include "support/ring_solids.h"

using ring_solids::Placement;

namespace {

// Copies the points by value in ring order, so that tests can index them.
std::vector<Vector_2D> Ring(const Polygon_2D& polygon) {
    std::vector<Vector_2D> out;
    for (const Vector_2D* p : polygon.m_Vertices) {
        out.push_back(*p);
    }
    return out;
}

// The frame of a face from its first two ring vertices: X = (b - a) normalised, Y = X x n.
void Frame(const CPlaneArea& face, Vector_3D& x, Vector_3D& y) {
    // The face needs at least two vertices, and the first two must differ, or there is no
    // direction to normalise.
    const Vector_3D a = *face.m_Vertices.front();
    const Vector_3D b = **std::next(face.m_Vertices.begin());
    x = Normalized(b - a);
    // This order of the product mirrors the ring: for X = (1, 0, 0) and n = (0, 0, 1) it gives Y =
    // (0, -1, 0), so a ring counterclockwise about its normal reads clockwise in 2D.
    y = CrossProduct(x, face.m_Normal);
}

} // namespace

TEST(LoadFromFace, SquareAboveTheGroundRunsClockwiseInItsFrame) {
    CPlaneObject solid;
    CPlaneArea* face = ring_solids::AddFace(solid, {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}});
    ASSERT_TRUE(VecEq(face->m_Normal, 0, 0, 1));
    ASSERT_EQ(face->m_D, 1.0f);
    Vector_3D x, y;
    Frame(*face, x, y);
    EXPECT_TRUE(VecEq(x, 1, 0, 0));
    EXPECT_TRUE(VecEq(y, 0, -1, 0));
    Polygon_2D polygon;
    LoadFromFace(polygon, *face, x, y);
    const std::vector<Vector_2D> ring = Ring(polygon);
    ASSERT_EQ(ring.size(), 4u);
    // The corner (2, 2, 1) less the origin (0, 0, 1) is (2, 2, 0), and its dot products with x and
    // y give (2, -2).
    const Vector_2D expected[] = {{0, 0}, {2, 0}, {2, -2}, {0, -2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(VecNear(ring[i], expected[i], 0)) << i;
    }
    // Lifting back with the same frame rebuilds the face.
    CPlaneArea lifted;
    lifted.BuildFromPolygon(&polygon, face->m_Normal * face->m_D, x, y);
    ASSERT_EQ(lifted.m_Vertices.size(), 4u);
    auto it = face->m_Vertices.begin();
    for (const Vector_3D* v : lifted.m_Vertices) {
        EXPECT_TRUE(VecEq(*v, **it++));
    }
}

TEST(LoadFromFace, TurnedFacesRoundTripWithinTolerance) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> angle(0, 360), offset(-3, 3), coord(-1.5, 1.5);
    for (int run = 0; run < 50; ++run) {
        CPlaneObject solid;
        // Draws inside braces are evaluated left to right, so the seeded generator hands its
        // numbers to the angles and offsets in a fixed order.
        const Placement at{angle(gen),  angle(gen),  angle(gen),
                           offset(gen), offset(gen), offset(gen)};
        // One point lies on each side of the square from -2 to 2, and coordinates along a side
        // stay within 1.5, so no two points come close enough to merge and the ring must keep all
        // four.
        CPlaneArea* face = ring_solids::AddFace(
            solid,
            {{coord(gen), -2, 0}, {2, coord(gen), 0}, {coord(gen), 2, 0}, {-2, coord(gen), 0}}, at);
        Vector_3D x, y;
        Frame(*face, x, y);
        Polygon_2D polygon;
        LoadFromFace(polygon, *face, x, y);
        ASSERT_EQ(polygon.m_Vertices.size(), 4u);
        CPlaneArea lifted;
        lifted.BuildFromPolygon(&polygon, face->m_Normal * face->m_D, x, y);
        ASSERT_EQ(lifted.m_Vertices.size(), 4u);
        auto it = face->m_Vertices.begin();
        for (const Vector_3D* v : lifted.m_Vertices) {
            // Turning the face and going to 2D and back rounds in float, so the points are
            // compared within the tolerance and not exactly.
            EXPECT_LT(Distance(*v, **it++), VEC_EPSILON) << run;
        }
    }
}

TEST(LoadFromFace, PointsCloseInTheFrameAreTakenOnce) {
    CPlaneArea face;
    // c2 lies about 4e-6 from c, near enough to count as the same point, so five vertices give a
    // ring of four.
    Vector_3D a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), c2(1, 1 + 4e-6f, 0), d(0, 1, 0);
    face.m_Vertices = {&a, &b, &c, &c2, &d};
    face.m_Normal = Vector_3D(0, 0, 1);
    face.m_D = 0;
    Polygon_2D polygon;
    LoadFromFace(polygon, face, Vector_3D(1, 0, 0), Vector_3D(0, -1, 0));
    EXPECT_EQ(polygon.m_Vertices.size(), 4u);
    // Loading again adds nothing: every point is already there.
    LoadFromFace(polygon, face, Vector_3D(1, 0, 0), Vector_3D(0, -1, 0));
    EXPECT_EQ(polygon.m_Vertices.size(), 4u);
}

TEST(LoadFromFace, ChildFacesBecomeChildPolygonsInTheSameFrame) {
    CPlaneArea face;
    Vector_3D a(0, 0, 2), b(4, 0, 2), c(4, 4, 2), d(0, 4, 2), e(1, 1, 2), f(2, 1, 2), g(2, 2, 2);
    face.m_Vertices = {&a, &b, &c, &d};
    face.m_Normal = Vector_3D(0, 0, 1);
    face.m_D = 2;
    auto* child = new CPlaneArea;
    child->m_Vertices = {&e, &f, &g};
    child->m_Normal = Vector_3D(0, 0, 1);
    child->m_D = 2;
    face.m_Children.push_back(child);
    Polygon_2D polygon;
    LoadFromFace(polygon, face, Vector_3D(1, 0, 0), Vector_3D(0, -1, 0));
    ASSERT_EQ(polygon.m_Children.size(), 1u);
    const Polygon_2D* inner = polygon.m_Children.front();
    const std::vector<Vector_2D> ring = Ring(*inner);
    ASSERT_EQ(ring.size(), 3u);
    // The child's first point (1, 1, 2) less (0, 0, 2) is (1, 1, 0), which the parent's axes turn
    // into (1, -1).
    EXPECT_TRUE(VecNear(ring[0], Vector_2D(1, -1), 0));
    EXPECT_TRUE(VecNear(ring[2], Vector_2D(2, -2), 0));
}

TEST(LoadFromFace, PointsOffThePlaneAreProjectedAndEmptyFacesGiveNothing) {
    CPlaneArea face;
    Vector_3D a(0, 0, 0.5f), b(3, 0, -0.25f);
    face.m_Vertices = {&a, &b};
    face.m_Normal = Vector_3D(0, 0, 1);
    face.m_D = 0;
    Polygon_2D polygon;
    LoadFromFace(polygon, face, Vector_3D(1, 0, 0), Vector_3D(0, -1, 0));
    const std::vector<Vector_2D> ring = Ring(polygon);
    ASSERT_EQ(ring.size(), 2u);
    // The height of b, -0.25, lies along the normal, and both axes are perpendicular to that, so
    // it drops out and leaves (3, 0).
    EXPECT_TRUE(VecNear(ring[1], Vector_2D(3, 0), 0));
    CPlaneArea empty;
    Polygon_2D none;
    LoadFromFace(none, empty, Vector_3D(1, 0, 0), Vector_3D(0, 1, 0));
    EXPECT_TRUE(none.m_Vertices.empty());
}

TEST(LoadFromFace, TakesThePointsTheSearchFromTheHeadTakes) {
    // A long ring whose points come back near earlier ones: within the tolerance, exactly
    // at it, at the reach of the quick test on one axis, on equal x far apart in y. The
    // loop as written before, point by point: a point is added unless the ring holds one
    // within the tolerance.
    std::mt19937 gen(1214);
    std::uniform_int_distribution<int> pick(0, 39);
    // Steps are drawn for each axis separately: 9e-6 on both puts a point about 1.27e-5 away,
    // farther than 1e-5 although neither axis alone is.
    const float steps[] = {0.0f, 9e-6f, 1e-5f, 1.1e-5f, 2e-5f, -9e-6f, -1e-5f, 0.5f};
    std::uniform_int_distribution<int> step(0, 7);
    for (int run = 0; run < 40; ++run) {
        std::vector<Vector_3D> points;
        for (int i = 0; i < 40; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 40.0f;
            points.emplace_back(std::cos(a), std::sin(a), 0.0f);
        }
        for (int i = 0; i < 30; ++i) {
            // The index stays below 40, so the base is a point of the circle and not one of the
            // near copies added in this loop.
            const Vector_3D& base = points[static_cast<std::size_t>(pick(gen))];
            points.emplace_back(base.x + steps[step(gen)], base.y + steps[step(gen)], 0.0f);
        }
        CPlaneArea face;
        // Addresses are taken only once the vector is complete, because growing it would move the
        // points and leave the face with dangling pointers.
        for (Vector_3D& p : points) {
            face.m_Vertices.push_back(&p);
        }
        face.m_Normal = Vector_3D(0, 0, 1);
        face.m_D = 0;
        const Vector_3D u(1, 0, 0), v(0, -1, 0);
        Polygon_2D polygon;
        LoadFromFace(polygon, face, u, v);
        Polygon_2D reference;
        for (const Vector_3D* p : face.m_Vertices) {
            const Vector_3D rel = *p - face.m_Normal * face.m_D;
            const Vector_2D q(DotProduct(rel, u), DotProduct(rel, v));
            // Searches the whole ring built so far, so which points survive depends on the order
            // of the vertices.
            if (reference.FindVertexAt(q) == nullptr) {
                reference.AddUniqueVertex(reference.NewPoint(q.x, q.y));
            }
        }
        const std::vector<Vector_2D> got = Ring(polygon);
        const std::vector<Vector_2D> want = Ring(reference);
        ASSERT_EQ(got.size(), want.size()) << run;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Compared with == and no tolerance, since a near but different survivor is just the
            // mistake this test has to notice.
            EXPECT_TRUE(got[i].x == want[i].x && got[i].y == want[i].y) << run << " at " << i;
        }
    }
}
