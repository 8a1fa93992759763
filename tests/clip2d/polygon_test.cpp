#include "clip2d/polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ring_checks.h"

namespace {

using clip2d_test::AddRing;
using clip2d_test::Coords;
using clip2d_test::ExpectRing;

TEST(PolygonRing, AddUniqueVertexRefusesSameObjectAndNearPoints) {
    Polygon_2D poly;
    Vector_2D* a = poly.NewPoint(0, 0);
    Vector_2D* b = poly.NewPoint(1, 0);
    Vector_2D* nearA = poly.NewPoint(0.5 * VEC_EPSILON_D, 0);
    Vector_2D* atEps = poly.NewPoint(VEC_EPSILON_D, 0); // exactly epsilon away: not near
    poly.AddUniqueVertex(a);
    poly.AddUniqueVertex(b);
    // By now b is the last vertex, so refusing a again shows that the rule looks at the whole ring
    // and not just at its tail.
    poly.AddUniqueVertex(a);
    poly.AddUniqueVertex(nearA);
    poly.AddUniqueVertex(atEps);
    ASSERT_EQ(poly.m_Vertices.size(), 3u);
    EXPECT_EQ(poly.m_Vertices.front(), a);
    EXPECT_EQ(poly.m_Vertices.back(), atEps);
}

TEST(PolygonRing, FindVertexAtPrefersHeadAndIsStrict) {
    Polygon_2D poly;
    // Built directly: two points within epsilon of the probe, in a ring the add rule
    // would not allow, to see which one the lookup picks.
    Vector_2D* first = poly.NewPoint(0, 0);
    // Both points are 3e-6 from the first probe, so ring order has to settle the tie in favour of
    // the head. The second probe, at 15e-6, is 9e-6 from this point and 15e-6 from the head, which
    // leaves this one in reach.
    Vector_2D* second = poly.NewPoint(6e-6, 0);
    poly.m_Vertices = {first, second};
    EXPECT_EQ(poly.FindVertexAt(Vector_2D(3e-6, 0)), first);
    EXPECT_EQ(poly.FindVertexAt(Vector_2D(9e-6 + 6e-6, 0)), second);
    // The probe is exactly epsilon from the head and farther from the other point; the comparison
    // is strict, so neither matches.
    EXPECT_EQ(poly.FindVertexAt(Vector_2D(-VEC_EPSILON_D, 0)), nullptr);
    Polygon_2D empty;
    EXPECT_EQ(empty.FindVertexAt(Vector_2D(0, 0)), nullptr);
}

TEST(PolygonRing, NeighboursWrapAndFindByPosition) {
    Polygon_2D poly;
    const std::vector<Vector_2D*> p = AddRing(poly, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(poly.NextVertex(p[0]), p[1]);
    EXPECT_EQ(poly.NextVertex(p[3]), p[0]);
    EXPECT_EQ(poly.PrevVertex(p[0]), p[3]);
    EXPECT_EQ(poly.PrevVertex(p[2]), p[1]);

    // Not a member of the ring: its offset (4e-6, 3e-6) puts it 5e-6 from p[1], so both lookups
    // take p[1] as their anchor by position.
    const Vector_2D nearSecond(1 + 4e-6, 3e-6);
    EXPECT_EQ(poly.NextVertex(&nearSecond), p[2]);
    EXPECT_EQ(poly.PrevVertex(&nearSecond), p[0]);
    // A probe that matches no vertex gives null, whereas a ring without a second point throws.
    const Vector_2D nowhere(0.5, 0.5);
    EXPECT_EQ(poly.NextVertex(&nowhere), nullptr);
    EXPECT_EQ(poly.PrevVertex(&nowhere), nullptr);
}

TEST(PolygonRing, PrevVertexAnchorsOnTheObjectItselfNextOnPosition) {
    Polygon_2D poly;
    Vector_2D* a = poly.NewPoint(0, 0);
    Vector_2D* b = poly.NewPoint(5e-6, 0); // within epsilon of a, linked directly
    Vector_2D* c = poly.NewPoint(1, 0);
    // Assigning the list skips AddUniqueVertex, which would have refused b for lying 5e-6 from a.
    poly.m_Vertices = {a, b, c};
    EXPECT_EQ(poly.PrevVertex(b), a); // b itself is the anchor
    EXPECT_EQ(poly.NextVertex(b), b); // the anchor is a, found by position
}

TEST(PolygonRing, NeighboursOfTheOnlyPointThrow) {
    Polygon_2D poly;
    const std::vector<Vector_2D*> p = AddRing(poly, {{2, 3}});
    EXPECT_THROW(poly.NextVertex(p[0]), std::invalid_argument);
    EXPECT_THROW(poly.PrevVertex(p[0]), std::invalid_argument);
    // A ring listing one object twice has no other point either: no endless stepping.
    poly.m_Vertices.push_back(p[0]);
    EXPECT_THROW(poly.NextVertex(p[0]), std::invalid_argument);
    EXPECT_THROW(poly.PrevVertex(p[0]), std::invalid_argument);

    Polygon_2D two;
    const std::vector<Vector_2D*> q = AddRing(two, {{0, 0}, {1, 0}});
    // With two points the same neighbour is found in both directions, so two is the smallest ring
    // that can be stepped.
    EXPECT_EQ(two.NextVertex(q[1]), q[0]);
    EXPECT_EQ(two.PrevVertex(q[1]), q[0]);
}

TEST(PolygonRing, GetBoundsCoversTheChildrenShiftedAlike) {
    Polygon_2D poly;
    AddRing(poly, {{0, 0}, {1, 2}});
    Polygon_2D* child = poly.NewChild();
    AddRing(*child, {{-1, -1}});
    Polygon_2D* grandChild = child->NewChild();
    AddRing(*grandChild, {{3, 0.5}});

    // The box starts inside out, so the first point met sets both corners. Each level of the tree
    // then supplies a part of the result: the child gives the minimum (-1, -1), the grandchild
    // max.x = 3 and the root max.y = 2.
    Vector_2D min(1e11, 1e11);
    Vector_2D max(-1e11, -1e11);
    poly.GetBounds(min, max, Vector_2D(0, 0));
    EXPECT_EQ(min.x, -1);
    EXPECT_EQ(min.y, -1);
    EXPECT_EQ(max.x, 3);
    EXPECT_EQ(max.y, 2);

    // The shift moves the children's points as it moves the ring's.
    Vector_2D shiftedMin(1e11, 1e11);
    Vector_2D shiftedMax(-1e11, -1e11);
    poly.GetBounds(shiftedMin, shiftedMax, Vector_2D(10, -5));
    // The same extremes moved by (10, -5): -1 + 10 = 9, -1 - 5 = -6, 3 + 10 = 13 and 2 - 5 = -3.
    EXPECT_EQ(shiftedMin.x, 9);
    EXPECT_EQ(shiftedMin.y, -6);
    EXPECT_EQ(shiftedMax.x, 13);
    EXPECT_EQ(shiftedMax.y, -3);
    poly.Clear();

    Vector_2D emptyMin(1e11, 1e11);
    Vector_2D emptyMax(-1e11, -1e11);
    Polygon_2D().GetBounds(emptyMin, emptyMax, Vector_2D(0, 0));
    // With no points the box stays inverted, which is how a caller can tell that nothing was
    // covered.
    EXPECT_LT(emptyMax.x, emptyMin.x);
}

struct InsideCase {
    Vector_2D point;
    // Compared directly with the int InPolygon returns: 1 for inside, 0 for outside.
    int inside;
};

// With allStarts, every start point of the ring and both orientations must give the same
// answers; without it only the ring as given is tried.
void ExpectInsideTable(const Coords& ring, const std::vector<InsideCase>& cases,
                       bool allStarts = true) {
    for (int reversed = 0; reversed < (allStarts ? 2 : 1); ++reversed) {
        for (std::size_t start = 0; start < (allStarts ? ring.size() : 1); ++start) {
            Coords turned;
            for (std::size_t i = 0; i < ring.size(); ++i) {
                // Adding ring.size() before taking i away keeps the unsigned sum from wrapping
                // below zero. For four points and start 1, the forward order is 1, 2, 3, 0 and the
                // reversed order 1, 0, 3, 2.
                const std::size_t k =
                    reversed ? (start + ring.size() - i) % ring.size() : (start + i) % ring.size();
                turned.push_back(ring[k]);
            }
            // A new polygon for each arrangement, because AddRing would otherwise append to the
            // previous one.
            Polygon_2D poly;
            AddRing(poly, turned);
            for (const InsideCase& c : cases) {
                EXPECT_EQ(InPolygon(c.point, &poly), c.inside)
                    << "(" << c.point.x << ", " << c.point.y << ") start " << start
                    << (reversed ? " reversed" : "");
            }
        }
    }
}

// The box decides before any edge tolerance applies: (0.5, -1e-7) is nearer the bottom edge than
// (0.5, 1e-6) is, yet it counts as outside because it lies below the box.
TEST(InPolygon, UnitSquare) {
    ExpectInsideTable({{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                      {
                          {{0.5, 0.5}, 1},
                          {{1.5, 0.5}, 0},
                          {{1, 0.5}, 1},
                          {{0, 0}, 1},
                          {{1, 1}, 1},
                          {{1 + 1e-7, 0.5}, 0}, // the box test has no tolerance
                          {{0.5, 1e-6}, 1},     // within epsilon of the level bottom edge
                          {{0.5, -1e-7}, 0},
                          {{0.5, 0.999}, 1},
                          {{-0.1, 0.5}, 0},
                          {{0.5, 1.2}, 0},
                      });
}

// The first ring is the diamond |x - 1| + |y - 1| <= 1. For (1.9, 1.8) the sum is 1.7, so the
// point is in the box but outside the ring and the crossing count has to reject it. In the second
// ring the ray from (3, 1) touches the valley at (2, 1) and then crosses the left edge; zero or
// two plus one is odd, hence inside.
TEST(InPolygon, CornersOnTheRay) {
    // The ray of (1.5, 1) passes through the corner (0,1): once, from whichever point the
    // ring starts, also when the corner's two edges are the ring's last and first.
    ExpectInsideTable({{1, 0}, {2, 1}, {1, 2}, {0, 1}}, {{{1.5, 1}, 1},
                                                         {{1, 1}, 1},
                                                         {{0.5, 1}, 1},
                                                         {{1.9, 1.8}, 0},
                                                         {{0.2, 1.7}, 0},
                                                         {{1.5, 2}, 0},
                                                         {{1.5, 0}, 0},
                                                         {{0.5, 2}, 0}});
    // A valley corner that the ray only touches counts zero or two times.
    ExpectInsideTable({{0, 0}, {4, 0}, {4, 2}, {2, 1}, {0, 2}},
                      {{{3, 1}, 1}, {{3, 1.9}, 0}, {{1, 1.2}, 1}, {{2, 1.5}, 0}});
}

// In the first ring the level edge is entered from (1,2) above the ray and left towards (0,0)
// below it, which makes one crossing. In the notch both neighbours, (2,2) and (1,2), are above the
// ray, so the bottom adds nothing and the left edge alone makes (2.5, 1) inside.
TEST(InPolygon, LevelEdgeLeftOfThePoint) {
    // The ray of y = 1 runs along the level edge (1,1)-(0,1), which the ring passes
    // through in one direction: it counts.
    ExpectInsideTable({{0, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 1}, {0, 1}},
                      {{{1.5, 1}, 1}, {{1.5, 1.5}, 1}, {{0.5, 1.5}, 0}, {{0.5, 0.5}, 1}});
    // The bottom of a notch turns back: it does not count.
    ExpectInsideTable({{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
                      {{{2.5, 1}, 1}, {{1.5, 1.5}, 0}, {{0.5, 1}, 1}, {{1.5, 0.5}, 1}});
}

// The point (1.5, 1) lies on the level edge itself, while (0.5, 1) has that edge on its right,
// where the leftward ray does not go. From (1.5, 1.5) the ray crosses x = 1 and x = 0, an even
// count, so it is outside.
TEST(InPolygon, NonConvexRingWithLevelStep) {
    // An L shape: the ray of y = 1 runs along the level inner edge (2,1)->(1,1).
    ExpectInsideTable({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {{{0.5, 1.5}, 1},
                                                                         {{1.5, 1.5}, 0},
                                                                         {{1.5, 0.5}, 1},
                                                                         {{1.5, 1}, 1},
                                                                         {{0.5, 1}, 1},
                                                                         {{1.5, 1.9}, 0}});
}

TEST(InPolygon, EmptyAndDegenerateRings) {
    Polygon_2D empty;
    EXPECT_EQ(InPolygon(Vector_2D(0, 0), &empty), 0);
    Polygon_2D single;
    // NextVertex throws for a lone point, so InPolygon must answer for this ring without letting
    // that exception out.
    AddRing(single, {{1, 1}});
    EXPECT_EQ(InPolygon(Vector_2D(1, 1), &single), 1);
    EXPECT_EQ(InPolygon(Vector_2D(1, 1.5), &single), 0);
}

TEST(InPolygon, ChildrenOnlyWidenTheBox) {
    Polygon_2D poly;
    AddRing(poly, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    Polygon_2D* child = poly.NewChild();
    AddRing(*child, {{5, 5}, {6, 5}, {6, 6}});
    // This point is inside the child's triangle and, thanks to the child, inside the widened box.
    // The answer is still 0 because the crossings are counted on the root's own ring, which has no
    // edge at y = 5.2.
    EXPECT_EQ(InPolygon(Vector_2D(5.5, 5.2), &poly), 0);
    EXPECT_EQ(InPolygon(Vector_2D(0.5, 0.5), &poly), 1);
    poly.Clear();
}

TEST(BuildRegularPolygon, SquareAndTriangle) {
    Polygon_2D square;
    // The return value is the apothem, the distance from the centre to a side: (2 / 2) / tan(45
    // degrees) = 1. The centre is the origin and the ring starts at the left end of the bottom
    // side.
    const double a4 = BuildRegularPolygon(&square, 4, 2.0);
    EXPECT_NEAR(a4, 1.0, 1e-6);
    ExpectRing(square, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 1e-6);

    Polygon_2D triangle;
    const double a3 = BuildRegularPolygon(&triangle, 3, 2.0);
    // Exact equality ties the builder to this shortened value of pi; a more precise constant there
    // would fail here, though the tolerant checks around it would still pass.
    EXPECT_EQ(a3, 1.0 / std::tan(3.1415926 / 3));
    EXPECT_NEAR(a3, 0.57735, 1e-5);
    ExpectRing(triangle, {{-1, -a3}, {1, -a3}, {0, -a3 + std::sqrt(3.0)}}, 1e-6);
}

TEST(BuildRegularPolygon, ManySidesStayClosedAndCounterClockwise) {
    for (const auto& [n, side] :
         std::vector<std::pair<int, double>>{{3, 1.5}, {5, 1.25}, {20, 0.3}, {50, 0.1}}) {
        Polygon_2D poly;
        const double apothem = BuildRegularPolygon(&poly, n, side);
        ASSERT_EQ(poly.m_Vertices.size(), static_cast<std::size_t>(n)) << n;
        // Shoelace sum, twice the signed area; it is positive for a counter-clockwise ring.
        double area2 = 0;
        const Coords c = clip2d_test::CoordsOf(poly);
        for (std::size_t i = 0; i < c.size(); ++i) {
            const auto& [x0, y0] = c[i];
            // The modulo brings in the closing edge from the last corner to the first, where
            // rounding built up along the ring would show.
            const auto& [x1, y1] = c[(i + 1) % c.size()];
            area2 += x0 * y1 - x1 * y0;
            EXPECT_NEAR(std::hypot(x1 - x0, y1 - y0), side, 1e-6) << n;
        }
        EXPECT_GT(area2, 0) << n;
        // A regular polygon splits into n triangles with base side and height apothem, so its area
        // is n * side * apothem / 2; the square of side 2 gives 4 * 2 * 1 / 2 = 4.
        EXPECT_NEAR(area2 / 2, n * side * apothem / 2, 1e-6) << n;
    }
}

TEST(BuildRegularPolygon, AppendsToAnExistingRing) {
    Polygon_2D poly;
    Vector_2D* existing = poly.NewPoint(1, -1); // where the square's second corner lands
    poly.AddUniqueVertex(existing);
    BuildRegularPolygon(&poly, 4, 2.0);
    // Four and not five: the square's own (1, -1) lands within epsilon of the existing point and
    // is refused, so the earlier object stays at the head and the other three corners follow it.
    ASSERT_EQ(poly.m_Vertices.size(), 4u);
    EXPECT_EQ(poly.m_Vertices.front(), existing);
    ExpectRing(poly, {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}}, 1e-6);
}

TEST(RotatePolygon, TurnsClockwiseAboutCentreAndLeavesChildren) {
    Polygon_2D poly;
    AddRing(poly, {{1, 0}, {0, 2}});
    Polygon_2D* child = poly.NewChild();
    AddRing(*child, {{1, 0}});
    // A clockwise quarter turn about the origin maps (x, y) to (y, -x), so (1, 0) becomes (0, -1)
    // and (0, 2) becomes (2, 0).
    RotatePolygon(&poly, Vector_2D(0, 0), 3.14159265358979323846 / 2);
    ExpectRing(poly, {{0, -1}, {2, 0}}, 1e-12);
    ExpectRing(*child, {{1, 0}}, 0);

    Polygon_2D off;
    AddRing(off, {{3, 1}});
    // The point is first taken relative to the centre: (3, 1) is (1, 0) from (2, 1), and half a
    // turn makes that (-1, 0), which is (1, 1).
    RotatePolygon(&off, Vector_2D(2, 1), 3.14159265358979323846);
    ExpectRing(off, {{1, 1}}, 1e-12);
    poly.Clear();
}

TEST(RemoveCollinearVertices, Table) {
    struct Case {
        Coords ring;
        Coords expected;
    };
    const std::vector<Case> cases = {
        {{{0, 0}, {1, 0}, {2, 0}, {2, 2}}, {{0, 0}, {2, 0}, {2, 2}}},
        {{{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {2, 0}}},
        {{{0, 0}, {2, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}}, // spike
        {{{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        // The head is removed when it is N1 of the last point.
        {{{0, 0}, {2, 0}, {2, 2}, {-2, 0}}, {{2, 0}, {2, 2}, {-2, 0}}},
        {{{0, 0}, {1, 1}, {0, 2}, {0, 1}}, {{0, 0}, {1, 1}, {0, 2}}},
        // Seen from (0, 0) the corner (3, 0) and the next one, 2e-5 above the x axis, lie
        // within the tolerance in angle (6.7e-6), but the corner stands off the line from
        // (0, 0) to the next one by 2e-5, and stays. 9e-6 off, it is dropped.
        {{{0, 0}, {3, 0}, {3.0001, 2e-5}, {0, 1}}, {{0, 0}, {3, 0}, {3.0001, 2e-5}, {0, 1}}},
        {{{0, 0}, {3, 0}, {3.0001, 9e-6}, {0, 1}}, {{0, 0}, {3.0001, 9e-6}, {0, 1}}},
    };
    for (const Case& c : cases) {
        Polygon_2D poly;
        AddRing(poly, c.ring);
        RemoveCollinearVertices(&poly);
        ExpectRing(poly, c.expected, 0);
    }
}

TEST(RemoveCollinearVertices, UnlinksButKeepsTheObjectsAndChildren) {
    Polygon_2D poly;
    const std::vector<Vector_2D*> p = AddRing(poly, {{0, 0}, {1, 0}, {2, 0}, {2, 2}});
    Polygon_2D* child = poly.NewChild();
    AddRing(*child, {{0, 0}, {1, 0}, {2, 0}});
    RemoveCollinearVertices(&poly);
    EXPECT_EQ(poly.m_Vertices.size(), 3u);
    // The child's middle point is just as collinear but stays: this function works on one ring,
    // while Simplify also goes down into the children.
    EXPECT_EQ(child->m_Vertices.size(), 3u);
    // Removal takes the pointer out of the ring; the object belongs to the store and can still be
    // read.
    EXPECT_EQ(p[1]->x, 1); // still alive and unchanged
    poly.Clear();
}

TEST(Simplify, ClosePairAndCollinearPointsAndChildren) {
    Polygon_2D poly;
    const std::vector<Vector_2D*> p = AddRing(poly, {{0, 0}, {1, 0}, {1, 1e-6}, {1, 1}, {0, 1}});
    Polygon_2D* child = poly.NewChild();
    AddRing(*child, {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}});
    poly.Simplify();
    ASSERT_EQ(poly.m_Vertices.size(), 4u);
    // Comparing objects shows which of the close pair survives: p[1] goes and p[2], 1e-6 farther
    // on, stays in its place.
    const std::vector<Vector_2D*> expected = {p[0], p[2], p[3], p[4]};
    EXPECT_EQ(std::vector<Vector_2D*>(poly.m_Vertices.begin(), poly.m_Vertices.end()), expected);
    ExpectRing(*child, {{0, 0}, {1, 0}, {1, 1}}, 0);

    Polygon_2D two;
    // Half of 1e-5 apart, close enough to be merged in a larger ring, but a ring of two points is
    // left as it is.
    AddRing(two, {{0, 0}, {0, 0.5e-5}});
    two.Simplify();
    EXPECT_EQ(two.m_Vertices.size(), 2u);
    poly.Clear();
}

TEST(Simplify, StopsAtTwoPoints) {
    Polygon_2D poly;
    AddRing(poly, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    poly.Simplify();
    // After two removals the remaining pair is still on one line, and the lower limit of two
    // points ends the thinning.
    EXPECT_EQ(poly.m_Vertices.size(), 2u);
}

TEST(Clear, DeletesTheTreeAndLeavesPointsAlive) {
    auto poly = std::make_unique<Polygon_2D>();
    Vector_2D* kept = nullptr;
    {
        const std::vector<Vector_2D*> p = AddRing(*poly, {{0, 0}, {1, 0}, {1, 1}});
        Polygon_2D* child = poly->NewChild();
        // The child links the root's own object, so the same point hangs in two rings; deleting
        // points along with rings would free it twice.
        child->AddUniqueVertex(p[0]);
        Polygon_2D* grandChild = child->NewChild();
        grandChild->AddUniqueVertex(p[1]);
        grandChild->NewChild();
        kept = p[2];
    }
    const std::shared_ptr<PointStore> store = poly->Store();
    poly->Clear();
    EXPECT_TRUE(poly->m_Vertices.empty());
    EXPECT_TRUE(poly->m_Children.empty());
    // The two left are the root polygon and the local variable store.
    EXPECT_EQ(store.use_count(), 2); // the children's references are gone
    EXPECT_EQ(kept->x, 1);           // points outlive Clear
    // The polygon can be filled again.
    poly->AddUniqueVertex(kept);
    EXPECT_EQ(poly->m_Vertices.size(), 1u);
}

TEST(Clear, DestructorReleasesForgottenChildren) {
    // Every polygon of the tree holds a reference to the shared store: once the root is
    // deleted, a child left alive would still count.
    auto* poly = new Polygon_2D();
    Polygon_2D* child = poly->NewChild();
    child->NewChild()->NewChild();
    poly->NewChild();
    const std::shared_ptr<PointStore> store = poly->Store();
    // Five polygons (the root, its two children and the chain of two below the first child) plus
    // the local store make six.
    EXPECT_EQ(store.use_count(), 6);
    delete poly;
    EXPECT_EQ(store.use_count(), 1);
}

TEST(PointStore, KeepPointsOfKeepsAnotherStoreAlive) {
    auto result = std::make_unique<Polygon_2D>();
    // A weak pointer, so that watching the operand's store does not itself keep it alive.
    std::weak_ptr<PointStore> operandStore;
    Vector_2D* p = nullptr;
    {
        Polygon_2D operand;
        p = operand.NewPoint(4, 5);
        operand.AddUniqueVertex(p);
        result->KeepPointsOf(operand);
        result->KeepPointsOf(operand);
        result->KeepPointsOf(*result); // no cycle with itself
        result->AddUniqueVertex(p);
        operandStore = operand.Store();
    }
    // The operand is gone at this point, and p, which the result's ring links, is still valid
    // because the result holds the operand's store.
    EXPECT_FALSE(operandStore.expired());
    EXPECT_EQ(result->m_Vertices.front()->y, 5);
    // Keeping points holds on to the other store and copies nothing, so the result's own store
    // stays empty.
    EXPECT_EQ(result->Store()->size(), 0u);
    result.reset();
    // Had the repeated call or the call on itself left a reference behind, the operand's store
    // would outlive the result and this would fail.
    EXPECT_TRUE(operandStore.expired());
}

TEST(PointStore, ChildrenAndScratchPolygonsShareTheStore) {
    Polygon_2D parent;
    Polygon_2D* child = parent.NewChild();
    EXPECT_EQ(child->Store(), parent.Store());
    // A temporary polygon built on an existing store makes points that outlast it. Crossings in
    // reference_clip relies on this: it collects into a local polygon on the output's store and
    // then links the same points into the output.
    Polygon_2D scratch(parent.Store());
    scratch.NewPoint(1, 1);
    child->NewPoint(2, 2);
    // One point came from the scratch polygon and one from the child; the parent made none itself.
    EXPECT_EQ(parent.Store()->size(), 2u);
    parent.Clear();
}

} // namespace
