// Regions of several rings and the cases where the two boundaries share stretches or
// touch: every fixture is clipped with each ring in both directions and with both
// argument orders, and must give the same area, rings and pieces every time.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "clip2d/crossings.h"
#include "clip2d/intersect.h"
#include "clip2d/polygon.h"
#include "ring_checks.h"

namespace {

using clip2d_test::AddRing;
using clip2d_test::Coords;
using clip2d_test::CoordsOf;
using clip2d_test::Describe;

// Empties the polygon with Clear before deleting it. Region fixtures and the raw pointer returned
// by IntersectPolygons are released this way; the pieces from SplitIntoPieces come in plain
// unique_ptrs and do not pass through here.
struct Disposer {
    void operator()(Polygon_2D* p) const {
        p->Clear();
        delete p;
    }
};
using PolygonPtr = std::unique_ptr<Polygon_2D, Disposer>;

// The first ring is the polygon's own, the others its children.
using Region = std::vector<Coords>;

// Needs at least one ring, because front() is taken unconditionally. Ring i becomes child i - 1,
// and the tests that check edge numbers over a whole region rely on this order.
PolygonPtr MakeRegion(const Region& rings) {
    PolygonPtr poly(new Polygon_2D());
    AddRing(*poly, rings.front());
    for (std::size_t i = 1; i < rings.size(); ++i) {
        // Children are added flat: an island inside a hole becomes a sibling of the hole, not its
        // child. A test that wants deeper nesting has to add the grandchild itself.
        AddRing(*poly->NewChild(), rings[i]);
    }
    return poly;
}

// Shoelace sum over the ring's own points, children left out. Counter-clockwise rings come out
// positive, clockwise ones negative: for kSquare2 the terms are 0, 4, 4 and 0, so the sum is 8 and
// the area 4. A ring without points gives 0.
double SignedArea(const Polygon_2D& ring) {
    const Coords c = CoordsOf(ring);
    double sum = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const auto& [x0, y0] = c[i];
        // The modulo pairs the last point with the first, which closes the ring; the closing point
        // is not repeated in the list.
        const auto& [x1, y1] = c[(i + 1) % c.size()];
        sum += x0 * y1 - x1 * y0;
    }
    return sum / 2;
}

// Region with the rings whose bit is set in `flips` reversed.
Region Flipped(const Region& region, unsigned flips) {
    Region out = region;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Bits beyond the region's last ring are ignored, so a caller may pass a mask that also
        // holds bits for another region. Reversing also moves the start: kSquare2 reversed begins
        // at (0, 2), so the runs vary the first point as well as the direction.
        if ((flips >> i) & 1u) {
            std::reverse(out[i].begin(), out[i].end());
        }
    }
    return out;
}

std::string DescribeRegion(const Region& region) {
    std::string out;
    for (const Coords& ring : region) {
        out += "[" + Describe(ring) + "] ";
    }
    return out;
}

struct RegionCase {
    std::string name;
    Region a, b;
    // Net area over the whole result, with holes subtracted.
    double area;
    std::size_t rings;                      // result ring and children
    // Compared by index with what SplitIntoPieces returns, so the order of the entries matters
    // once their hole counts differ. An empty list means the regions have no common area.
    std::vector<std::size_t> holesPerPiece; // one entry per piece
    // Zero leaves the point count unchecked. Where it is set, a leftover collinear point or a
    // doubled corner on a shared stretch fails the case even though the area is right.
    std::size_t ringPoints = 0;             // points of the result ring, when fixed
};

const Coords kSquare2 = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};

TEST(IntersectRegions, SameResultForEveryRingDirectionAndArgumentOrder) {
    // The areas can be worked out by hand. For the triangle, of area 4, the other shape only cuts
    // off the corner left of x = 1, which is 0.5, leaving 3.5. For the two crossing annuli, the
    // outer overlap is 16, the holes take 4 and 2.25, and their common unit square was taken
    // twice, so 1 is added back; the holes merge into one. Regions that merely touch must give no
    // rings at all, not a ring of zero area.
    const std::vector<RegionCase> cases = {
        {"square inside another sharing two edges",
         {kSquare2},
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
         1.0,
         1,
         {0},
         4},
        {"inner square sharing one edge",
         {kSquare2},
         {{{0.5, 0}, {1.5, 0}, {1.5, 1}, {0.5, 1}}},
         1.0,
         1,
         {0},
         4},
        {"identical squares", {kSquare2}, {kSquare2}, 4.0, 1, {0}, 4},
        {"collinear stretch, interiors on the same side",
         {{{0, 0}, {3, 0}, {3, 2}, {0, 2}}},
         {{{1, 0}, {4, 0}, {4, 1}, {1, 1}}},
         2.0,
         1,
         {0},
         4},
        {"collinear stretch of a triangle's edge",
         {{{0, 0}, {4, 0}, {2, 2}}},
         {{{1, 0}, {5, 0}, {5, 3}, {1, 3}}},
         3.5,
         1,
         {0}},
        {"collinear stretch, interiors on opposite sides",
         {{{0, 0}, {3, 0}, {3, 2}, {0, 2}}},
         {{{1, 0}, {4, 0}, {4, -1}, {1, -1}}},
         0.0,
         0,
         {}},
        {"shared edge",
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
         {{{1, 0}, {2, 0}, {2, 1}, {1, 1}}},
         0.0,
         0,
         {}},
        {"corner touch",
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
         {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}},
         0.0,
         0,
         {}},
        {"corner of one on the edge of the other",
         {kSquare2},
         {{{1, 2}, {2, 3}, {0, 3}}},
         0.0,
         0,
         {}},
        {"corner touching from inside", {kSquare2}, {{{1, 2}, {1.5, 1}, {0.5, 1}}}, 0.5, 1, {0}, 3},
        {"region hole fully inside the face",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
         {{{-1, -1}, {5, -1}, {5, 5}, {-1, 5}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
         12.0,
         2,
         {1}},
        {"annulus cut by a square",
         {{{2, -1}, {6, -1}, {6, 5}, {2, 5}}},
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
         6.0,
         1,
         {0}},
        {"region hole crossing the face's edge",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
         {{{-1, -1}, {5, -1}, {5, 5}, {-1, 5}}, {{3, 1}, {4.5, 1}, {4.5, 3}, {3, 3}}},
         14.0,
         1,
         {0}},
        {"face crossing a region of two separate rings",
         {{{0.5, 0.25}, {2.5, 0.25}, {2.5, 0.75}, {0.5, 0.75}}},
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{2, 0}, {3, 0}, {3, 1}, {2, 1}}},
         0.5,
         2,
         {0, 0}},
        {"two annuli, holes crossing",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
         {{{-1, -1}, {5, -1}, {5, 5}, {-1, 5}}, {{2, 2}, {3.5, 2}, {3.5, 3.5}, {2, 3.5}}},
         16.0 - 4.0 - 2.25 + 1.0,
         2,
         {1}},
        {"annulus against the same annulus",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
         12.0,
         2,
         {1}},
    };
    for (const RegionCase& c : cases) {
        // One bit per ring of both regions, the low bits for a. Two annuli have four rings, so 16
        // masks, and with both argument orders 32 runs.
        for (unsigned flips = 0; flips < (1u << (c.a.size() + c.b.size())); ++flips) {
            const Region a = Flipped(c.a, flips);
            // The shift drops the bits already used for a, so bit 0 now stands for b's first ring.
            const Region b = Flipped(c.b, flips >> c.a.size());
            for (const bool swap : {false, true}) {
                SCOPED_TRACE(c.name + "\nsection " + DescribeRegion(swap ? b : a) + "\nface " +
                             DescribeRegion(swap ? a : b));
                // Both inputs are built anew in each run, so nothing an intersection does to them
                // can carry over into the next.
                PolygonPtr section = MakeRegion(swap ? b : a);
                PolygonPtr face = MakeRegion(swap ? a : b);
                const PolygonPtr r(IntersectPolygons(section.get(), face.get()));
                // The result's own ring may be empty, and then it must not count as a ring; this
                // is how an empty intersection comes to 0.
                EXPECT_EQ(r->m_Children.size() + (r->m_Vertices.empty() ? 0 : 1), c.rings);
                if (c.ringPoints != 0) {
                    EXPECT_EQ(r->m_Vertices.size(), c.ringPoints) << Describe(CoordsOf(*r));
                }
                // The own ring is either empty or a real polygon; one or two leftover points would
                // be a degenerate ring. Children have no such exception and need three points
                // each.
                EXPECT_GE(r->m_Vertices.size(), r->m_Vertices.empty() ? 0u : 3u);
                for (const Polygon_2D* child : r->m_Children) {
                    EXPECT_GE(child->m_Vertices.size(), 3u) << Describe(CoordsOf(*child));
                }
                const std::vector<std::unique_ptr<Polygon_2D>> pieces = SplitIntoPieces(*r);
                // Has to be an ASSERT, since the loop below indexes holesPerPiece by piece.
                ASSERT_EQ(pieces.size(), c.holesPerPiece.size());
                double area = 0;
                for (std::size_t i = 0; i < pieces.size(); ++i) {
                    EXPECT_EQ(pieces[i]->m_Children.size(), c.holesPerPiece[i]);
                    // Ring directions in the result are not part of the expectation, so absolute
                    // areas are used, and the role of a ring decides its sign: outer ring added,
                    // holes subtracted. The annulus against itself gives 16 - 4 = 12.
                    area += std::fabs(SignedArea(*pieces[i]));
                    for (const Polygon_2D* hole : pieces[i]->m_Children) {
                        area -= std::fabs(SignedArea(*hole));
                    }
                }
                EXPECT_NEAR(area, c.area, 1e-12);
            }
        }
    }
}

TEST(SplitIntoPieces, GroupsRingsByInclusionAndKeepsThePointObjects) {
    // Result rings: a big square, a small square elsewhere, a hole of the big one, an
    // island in that hole, a hole touching the big square's hole at a corner.
    PolygonPtr result(new Polygon_2D());
    AddRing(*result, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Region children = {{{20, 0}, {21, 0}, {21, 1}},
                             {{1, 1}, {6, 1}, {6, 6}, {1, 6}},
                             {{2, 2}, {3, 2}, {3, 3}, {2, 3}},
                             {{6, 6}, {8, 6}, {8, 8}, {6, 8}}};
    for (const Coords& ring : children) {
        AddRing(*result->NewChild(), ring);
    }
    // Index 0 is the own ring and index i is child i - 1; the expected lists below use these
    // numbers.
    std::vector<const Polygon_2D*> rings = {result.get()};
    rings.insert(rings.end(), result->m_Children.begin(), result->m_Children.end());

    const std::vector<std::unique_ptr<Polygon_2D>> pieces = SplitIntoPieces(*result);
    ASSERT_EQ(pieces.size(), 3u);
    // Big square with its two holes, the triangle, the island.
    const std::vector<std::vector<std::size_t>> expected = {{0, 2, 4}, {1}, {3}};
    // In each expected list the first index is the outer ring and the rest are its holes in order.
    // The island lies inside two rings and so starts a piece of its own, while the square at (6,
    // 6) only touches the other hole and stays a hole of the big square.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The lists hold pointers, so this compares addresses: copies with equal coordinates would
        // fail.
        EXPECT_EQ(pieces[i]->m_Vertices, rings[expected[i][0]]->m_Vertices);
        ASSERT_EQ(pieces[i]->m_Children.size(), expected[i].size() - 1);
        std::size_t k = 1;
        for (const Polygon_2D* hole : pieces[i]->m_Children) {
            EXPECT_EQ(hole->m_Vertices, rings[expected[i][k++]]->m_Vertices);
        }
    }

    // The pieces keep the points alive without the result.
    std::weak_ptr<PointStore> store = result->Store();
    // The store is watched through a weak_ptr, so the test itself does not keep it alive. The
    // pointers in rings to the result and its children must not be used after this.
    result.reset();
    EXPECT_FALSE(store.expired());
    EXPECT_EQ(pieces[0]->m_Vertices.front()->x, 0.0);
}

TEST(SplitIntoPieces, SingleRingAndEmptyResults) {
    PolygonPtr single(new Polygon_2D());
    AddRing(*single, kSquare2);
    const auto one = SplitIntoPieces(*single);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.front()->m_Vertices, single->m_Vertices);
    EXPECT_TRUE(one.front()->m_Children.empty());

    // A polygon without points gives no pieces, rather than one empty piece.
    PolygonPtr empty(new Polygon_2D());
    EXPECT_TRUE(SplitIntoPieces(*empty).empty());
}

TEST(ClassifyPointInRegion, EvenOddOverEveryRing) {
    // An annulus with an island in its hole.
    PolygonPtr region = MakeRegion({{{0, 0}, {6, 0}, {6, 6}, {0, 6}},
                                    {{1, 1}, {5, 1}, {5, 5}, {1, 5}},
                                    {{2, 2}, {4, 2}, {4, 4}, {2, 4}}});
    // The island as a grandchild: the same region.
    PolygonPtr nested =
        MakeRegion({{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{1, 1}, {5, 1}, {5, 5}, {1, 5}}});
    // Here the island sits one level deeper, so the count has to descend through children of
    // children to give the same answers.
    AddRing(*nested->m_Children.front()->NewChild(), {{2, 2}, {4, 2}, {4, 4}, {2, 4}});
    struct Probe {
        double x, y;
        PolygonSide side;
    };
    // The number of rings around a point decides: (0.5, 3) lies in one and is inside, (1.5, 3) in
    // two and is outside, (3, 3) in three and is inside again. The last probe is 1e-6 off the edge
    // y = 5 and must still count as boundary.
    const std::vector<Probe> probes = {
        {0.5, 3, PolygonSide::Inside}, {1.5, 3, PolygonSide::Outside},
        {3, 3, PolygonSide::Inside},   {7, 3, PolygonSide::Outside},
        {1, 3, PolygonSide::Boundary}, {4, 3, PolygonSide::Boundary},
        {2, 2, PolygonSide::Boundary}, {3, 5 + 1e-6, PolygonSide::Boundary},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(ClassifyPointInRegion(Vector_2D(p.x, p.y), region.get()), p.side)
            << p.x << ", " << p.y;
        EXPECT_EQ(ClassifyPointInRegion(Vector_2D(p.x, p.y), nested.get()), p.side)
            << p.x << ", " << p.y;
    }
    // The single-ring test still looks at the own ring only.
    EXPECT_EQ(ClassifyPointInPolygon(Vector_2D(1.5, 3), region.get()), PolygonSide::Inside);
}

TEST(CollectCrossings, FindsEveryRingOfTheRegionAndNamesEdgesOverAllRings) {
    PolygonPtr region =
        MakeRegion({{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{1, 1}, {5, 1}, {5, 5}, {1, 5}}});
    Polygon_2D out;
    // The segment ends in the middle of the hole, so it meets the left sides at x = 0 and x = 1
    // but not the right sides at x = 5 and x = 6.
    const Vector_2D from(-1, 3), to(3, 3);
    // The 7 is the subject edge number, which must come back on the crossings. The clip numbers
    // run on from ring to ring: the child's edge 3 follows the own ring's four edges and is also
    // 7, by coincidence.
    CollectCrossings(region.get(), &from, &to, 7, &out);
    clip2d_test::ExpectRing(out, {{0, 3}, {1, 3}}, 1e-15);
    EXPECT_EQ(out.m_Vertices.front()->m_Edges.subject, 7);
    EXPECT_EQ(out.m_Vertices.front()->m_Edges.clip, 3);    // (0,6) -> (0,0)
    EXPECT_EQ(out.m_Vertices.back()->m_Edges.clip, 4 + 3); // (1,5) -> (1,1) of the child
}

TEST(CollectInsideFragments, WalksEveryRingOfTheSubjectInRegionOrder) {
    // Subject: two squares, the second a child; clip: a band across both. Each square
    // gives one fragment, the own ring's first; the child's crossings name its edges
    // after the own ring's four.
    PolygonPtr subject =
        MakeRegion({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{2, 0}, {3, 0}, {3, 1}, {2, 1}}});
    PolygonPtr clip = MakeRegion({{{-1, 0.25}, {4, 0.25}, {4, 2}, {-1, 2}}});
    PolygonPtr result(new Polygon_2D());
    // Fragments arrive as children of the result, each an open chain from its entry crossing to
    // its exit. The first square enters the band at (1, 0.25), passes its two upper corners and
    // leaves at (0, 0.25).
    CollectInsideFragments(subject.get(), clip.get(), result.get());
    ASSERT_EQ(result->m_Children.size(), 2u);
    clip2d_test::ExpectRing(*result->m_Children.front(), {{1, 0.25}, {1, 1}, {0, 1}, {0, 0.25}},
                            1e-15);
    clip2d_test::ExpectRing(*result->m_Children.back(), {{3, 0.25}, {3, 1}, {2, 1}, {2, 0.25}},
                            1e-15);
    const Polygon_2D& child = *result->m_Children.back();
    EXPECT_EQ(child.m_Vertices.front()->m_Edges.subject, 4 + 1); // (3,0) -> (3,1)
    EXPECT_EQ(child.m_Vertices.back()->m_Edges.subject, 4 + 3);  // (2,1) -> (2,0)
}

TEST(CollectCrossings, SharedStretchEndsAtACornerTheNeighbourMisses) {
    // Past (1, 0) the clip ring turns up along an edge so short that its meeting with the
    // short subject edge is below the parallel test: the end of the shared stretch is the
    // corner of the edge along it. Also a stretch made of two collinear clip edges.
    struct Case {
        Coords clip;
        Vector_2D from, to;
        Coords crossings;
    };
    // In the first case the segment starts within the clip edge it runs along, and only the far
    // end (1, 0) is expected; the short edge after it is just 2.5e-5 long. In the second, the
    // joint at (1, 0) is reported although the ring goes straight on there, while (2, 0) lies
    // beyond the segment's end at x = 1.5.
    const std::vector<Case> cases = {
        {{{0, 0}, {1, 0}, {1.00002, 0.000015}, {1, 1}, {0, 1}},
         Vector_2D(0.6, 0),
         Vector_2D(1.1, 0),
         {{1, 0}}},
        {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}},
         Vector_2D(-0.5, 0),
         Vector_2D(1.5, 0),
         {{0, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        Polygon_2D clip;
        AddRing(clip, c.clip);
        Polygon_2D out;
        const Vector_2D from = c.from, to = c.to;
        CollectCrossings(&clip, &from, &to, 0, &out);
        clip2d_test::ExpectRing(out, c.crossings, 1e-15);
        for (const Vector_2D* p : out.m_Vertices) {
            // Each crossing must carry a clip edge number. These points are corners where two clip
            // edges meet, and the test leaves open which of the two is named.
            EXPECT_NE(p->m_Edges.clip, -1);
        }
    }
}

} // namespace
