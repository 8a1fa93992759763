#include "clip2d/intersect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "clip2d/clip_observer.h"
#include "clip2d/polygon.h"
#include "ring_checks.h"

namespace {

using clip2d_test::AddRing;
using clip2d_test::Coords;
using clip2d_test::CoordsOf;
using clip2d_test::Describe;
using clip2d_test::ExpectRing;

struct Disposer {
    void operator()(Polygon_2D* p) const {
        p->Clear();
        delete p;
    }
};
using PolygonPtr = std::unique_ptr<Polygon_2D, Disposer>;

PolygonPtr MakeRing(const Coords& coords) {
    PolygonPtr poly(new Polygon_2D());
    AddRing(*poly, coords);
    return poly;
}

PolygonPtr Intersect(const Coords& section, const Coords& face) {
    PolygonPtr s = MakeRing(section);
    PolygonPtr f = MakeRing(face);
    return PolygonPtr(IntersectPolygons(s.get(), f.get()));
}

std::vector<Vector_2D*> PointsOf(const Polygon_2D& poly) {
    return {poly.m_Vertices.begin(), poly.m_Vertices.end()};
}

const Coords kSquare2 = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};

TEST(IntersectPolygons, OverlappingSquares) {
    const PolygonPtr r = Intersect({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, kSquare2);
    ExpectRing(*r, {{2, 1}, {2, 2}, {1, 2}, {1, 1}}, 1e-12);
    EXPECT_TRUE(r->m_Children.empty());
}

TEST(IntersectPolygons, Octagon) {
    const PolygonPtr r = Intersect({{1, -0.4}, {2.4, 1}, {1, 2.4}, {-0.4, 1}}, kSquare2);
    ExpectRing(*r, {{0.6, 0}, {1.4, 0}, {2, 0.6}, {2, 1.4}, {1.4, 2}, {0.6, 2}, {0, 1.4}, {0, 0.6}},
               1e-12);
    EXPECT_TRUE(r->m_Children.empty());
}

TEST(IntersectPolygons, IdenticalSquares) {
    const PolygonPtr r = Intersect(kSquare2, kSquare2);
    ExpectRing(*r, kSquare2, 0);
    EXPECT_TRUE(r->m_Children.empty());
}

TEST(IntersectPolygons, FaceStrictlyInsideSectionKeepsTheFacePoints) {
    PolygonPtr section = MakeRing({{-1, -1}, {3, -1}, {3, 3}, {-1, 3}});
    PolygonPtr face = MakeRing({{0.5, 0.5}, {1.5, 0.2}, {1.8, 1.6}, {0.4, 1.2}});
    const std::vector<Vector_2D*> facePoints = PointsOf(*face);
    const PolygonPtr r(IntersectPolygons(section.get(), face.get()));
    EXPECT_EQ(PointsOf(*r), facePoints);
    EXPECT_TRUE(r->m_Children.empty());
}

TEST(IntersectPolygons, SectionStrictlyInsideFaceKeepsTheSectionPoints) {
    PolygonPtr section = MakeRing({{0.5, 0.5}, {1.5, 0.2}, {1.8, 1.6}, {0.4, 1.2}});
    PolygonPtr face = MakeRing(kSquare2);
    const std::vector<Vector_2D*> sectionPoints = PointsOf(*section);
    const PolygonPtr r(IntersectPolygons(section.get(), face.get()));
    EXPECT_EQ(PointsOf(*r), sectionPoints);
    EXPECT_TRUE(r->m_Children.empty());
}

TEST(IntersectPolygons, DisjointGivesAnEmptyResult) {
    const PolygonPtr r = Intersect({{3, 0}, {4, 0}, {4, 1}, {3, 1}}, kSquare2);
    EXPECT_TRUE(r->m_Vertices.empty());
    EXPECT_TRUE(r->m_Children.empty());
}

// Zero-area leftovers are dropped: where the squares only touch at a corner, or only
// share an edge (their interiors on opposite sides of it), nothing bounds an intersection.
TEST(IntersectPolygons, CornerTouchGivesAnEmptyResult) {
    const PolygonPtr r = Intersect({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 1}, {2, 1.5}, {1.5, 2}});
    EXPECT_TRUE(r->m_Vertices.empty());
    EXPECT_TRUE(r->m_Children.empty());
}

TEST(IntersectPolygons, SharedEdgeGivesAnEmptyResult) {
    const PolygonPtr r =
        Intersect({{1, 0}, {2, 0}, {2, 1}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_TRUE(r->m_Vertices.empty());
    EXPECT_TRUE(r->m_Children.empty());
}

TEST(IntersectPolygons, CleansUpTheOperandsFirst) {
    // Collinear and doubled points on both operands change nothing in the result.
    PolygonPtr section = MakeRing({{1, 1}, {2, 1}, {3, 1}, {3, 3}, {3, 3 + 1e-6}, {1, 3}});
    PolygonPtr face = MakeRing({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}});
    const PolygonPtr r(IntersectPolygons(section.get(), face.get()));
    ExpectRing(*r, {{2, 1}, {2, 2}, {1, 2}, {1, 1}}, 1e-12);
    EXPECT_EQ(section->m_Vertices.size(), 4u);
    EXPECT_EQ(face->m_Vertices.size(), 4u);
}

TEST(IntersectPolygons, ResultOutlivesTheOperands) {
    // The ring lists a point of each operand, (1, 1) of the section and (2, 2) of the
    // face: the result keeps both stores alive, and only as long as it lives itself.
    PolygonPtr r;
    std::weak_ptr<PointStore> sectionStore, faceStore;
    {
        PolygonPtr section = MakeRing({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
        PolygonPtr face = MakeRing(kSquare2);
        sectionStore = section->Store();
        faceStore = face->Store();
        r.reset(IntersectPolygons(section.get(), face.get()));
    }
    EXPECT_FALSE(sectionStore.expired());
    EXPECT_FALSE(faceStore.expired());
    ExpectRing(*r, {{2, 1}, {2, 2}, {1, 2}, {1, 1}}, 1e-12);
    r.reset();
    EXPECT_TRUE(sectionStore.expired());
    EXPECT_TRUE(faceStore.expired());
}

TEST(IntersectPolygons, OperandsWithoutTwoPointsGiveAnEmptyResult) {
    const std::vector<std::pair<Coords, Coords>> cases = {
        {{{1, 1}}, kSquare2}, {kSquare2, {{1, 1}}}, {{}, kSquare2},
        {kSquare2, {}},       {{{1, 1}}, {{1, 1}}}, {{}, {}},
    };
    for (const auto& [section, face] : cases) {
        const PolygonPtr r = Intersect(section, face);
        EXPECT_TRUE(r->m_Vertices.empty()) << Describe(section) << "/ " << Describe(face);
        EXPECT_TRUE(r->m_Children.empty());
    }

    // One point object listed twice is still one point.
    PolygonPtr twice(new Polygon_2D());
    Vector_2D* p = twice->NewPoint(1, 1);
    twice->m_Vertices = {p, p};
    PolygonPtr face = MakeRing(kSquare2);
    const PolygonPtr r(IntersectPolygons(twice.get(), face.get()));
    EXPECT_TRUE(r->m_Vertices.empty());
    EXPECT_TRUE(r->m_Children.empty());

    PolygonPtr other = MakeRing(kSquare2);
    const PolygonPtr fromNull(IntersectPolygons(nullptr, other.get()));
    ASSERT_NE(fromNull, nullptr);
    EXPECT_TRUE(fromNull->m_Vertices.empty());
}

TEST(IntersectPolygons, APointThatIsNotFiniteGivesAnEmptyResult) {
    // At every corner of either operand's own ring, and in a child ring of the face (a
    // hole well inside it), in both argument orders: once the clean-up asked such a
    // point for its neighbours and found none.
    const Coords face = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const Coords hole = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    const Coords section = {{1, -1}, {3, -1}, {3, 5}, {1, 5}};
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {std::nan(""), inf, -inf}) {
        for (int ring = 0; ring < 3; ++ring) {
            const Coords& base = ring == 0 ? face : ring == 1 ? hole : section;
            for (std::size_t corner = 0; corner < base.size(); ++corner) {
                for (const bool onY : {false, true}) {
                    Coords broken = base;
                    (onY ? broken[corner].second : broken[corner].first) = bad;
                    PolygonPtr f = MakeRing(ring == 0 ? broken : face);
                    AddRing(*f->NewChild(), ring == 1 ? broken : hole);
                    PolygonPtr s = MakeRing(ring == 2 ? broken : section);
                    for (const bool swap : {false, true}) {
                        SCOPED_TRACE(Describe(broken) + (swap ? "swapped" : ""));
                        const PolygonPtr r(swap ? IntersectPolygons(f.get(), s.get())
                                                : IntersectPolygons(s.get(), f.get()));
                        ASSERT_NE(r, nullptr);
                        EXPECT_TRUE(r->m_Vertices.empty());
                        EXPECT_TRUE(r->m_Children.empty());
                    }
                    // The clean-up passes on their own get through such a ring.
                    PolygonPtr alone = MakeRing(broken);
                    RemoveCollinearVertices(alone.get());
                    alone->Simplify();
                    EXPECT_GE(alone->m_Vertices.size(), 2u);
                }
            }
        }
    }
}

TEST(IntersectPolygons, TwoPointOperandBoundsNothing) {
    // A two-point ring is within the clipper's domain: its two edges are the same segment,
    // and the chain they leave inside the square has too few points to enclose anything.
    const PolygonPtr r = Intersect({{0.5, 1}, {1.5, 1}}, kSquare2);
    EXPECT_TRUE(r->m_Vertices.empty());
    EXPECT_TRUE(r->m_Children.empty());
}

// The same cases moved about: turned, shifted, rings started elsewhere or reversed,
// operands swapped. The result must be the same polygon, so the ring is compared as a
// cycle in either direction.
struct Motion {
    double angle; // radians; multiples of a quarter turn are applied exactly
    int quarterTurns;
    double dx, dy;
    std::size_t sectionStart, faceStart;
    bool reverseSection, reverseFace, swap;
};

Coords Move(const Coords& ring, const Motion& m, std::size_t start, bool reverse) {
    Coords out;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = reverse ? (start + n - i) % n : (start + i) % n;
        double x = ring[k].first;
        double y = ring[k].second;
        for (int q = 0; q < m.quarterTurns; ++q) {
            const double t = x;
            x = -y;
            y = t;
        }
        if (m.angle != 0) {
            const double c = std::cos(m.angle), s = std::sin(m.angle);
            const double t = c * x - s * y;
            y = s * x + c * y;
            x = t;
        }
        out.emplace_back(x + m.dx, y + m.dy);
    }
    return out;
}

bool SameCycle(const Coords& a, const Coords& b, double tol) {
    if (a.size() != b.size()) {
        return false;
    }
    const std::size_t n = a.size();
    if (n == 0) {
        return true;
    }
    for (std::size_t shift = 0; shift < n; ++shift) {
        for (int dir = 0; dir < 2; ++dir) {
            bool same = true;
            for (std::size_t i = 0; same && i < n; ++i) {
                const std::size_t k = dir == 0 ? (shift + i) % n : (shift + n - i) % n;
                same = std::fabs(a[i].first - b[k].first) <= tol &&
                       std::fabs(a[i].second - b[k].second) <= tol;
            }
            if (same) {
                return true;
            }
        }
    }
    return false;
}

struct MovedCase {
    std::string name;
    Coords section, face, expected;
    bool exactMotionsOnly; // operands touch along boundaries: rounding decides
};

TEST(IntersectPolygons, ResultIndependentOfPlacementAndRingStart) {
    const std::vector<MovedCase> cases = {
        {"squares",
         {{1, 1}, {3, 1}, {3, 3}, {1, 3}},
         kSquare2,
         {{2, 1}, {2, 2}, {1, 2}, {1, 1}},
         false},
        {"octagon",
         {{1, -0.4}, {2.4, 1}, {1, 2.4}, {-0.4, 1}},
         kSquare2,
         {{0.6, 0}, {1.4, 0}, {2, 0.6}, {2, 1.4}, {1.4, 2}, {0.6, 2}, {0, 1.4}, {0, 0.6}},
         false},
        {"identical", kSquare2, kSquare2, kSquare2, true},
        {"inside",
         {{-1, -1}, {3, -1}, {3, 3}, {-1, 3}},
         {{0.5, 0.5}, {1.5, 0.2}, {1.8, 1.6}, {0.4, 1.2}},
         {{0.5, 0.5}, {1.5, 0.2}, {1.8, 1.6}, {0.4, 1.2}},
         false},
        {"triangle",
         {{0, 0}, {4, 0}, {0, 4}},
         {{1, 1}, {5, 1}, {1, 5}},
         {{1, 1}, {3, 1}, {1, 3}},
         true},
    };
    std::vector<Motion> motions;
    for (int q = 0; q < 4; ++q) {
        for (const auto& [dx, dy] : Coords{{0, 0}, {16, -8}, {-0.25, 0.5}}) {
            for (std::size_t start = 0; start < 4; ++start) {
                for (int flags = 0; flags < 8; ++flags) {
                    motions.push_back({0, q, dx, dy, start, 3 - start, (flags & 1) != 0,
                                       (flags & 2) != 0, (flags & 4) != 0});
                }
            }
        }
    }
    const std::size_t exactCount = motions.size();
    for (double angle : {0.3, 1.1, 2.9, -0.7}) {
        for (int flags = 0; flags < 8; ++flags) {
            motions.push_back(
                {angle, 0, 3.7, -1.3, 1, 2, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0});
        }
    }

    for (const MovedCase& c : cases) {
        for (std::size_t i = 0; i < motions.size(); ++i) {
            if (c.exactMotionsOnly && i >= exactCount) {
                break;
            }
            const Motion& m = motions[i];
            const Coords section =
                Move(c.section, m, m.sectionStart % c.section.size(), m.reverseSection);
            const Coords face = Move(c.face, m, m.faceStart % c.face.size(), m.reverseFace);
            const Coords expected = Move(c.expected, m, 0, false);
            const PolygonPtr r = m.swap ? Intersect(face, section) : Intersect(section, face);
            const Coords ring = CoordsOf(*r);
            EXPECT_TRUE(SameCycle(ring, expected, 1e-9))
                << c.name << " motion " << i << "\nsection " << Describe(section) << "\nface "
                << Describe(face) << "\nring " << Describe(ring);
            // Shared edges are taken once, whichever way the rings run.
            EXPECT_TRUE(r->m_Children.empty()) << c.name << " motion " << i;
        }
    }
}

struct FragmentCase {
    std::string name;
    Coords subject, clip;
    std::vector<Coords> fragments;
    SharedStretch shared = SharedStretch::Keep;
};

TEST(CollectInsideFragments, WalksOfTheWorkedCases) {
    const std::vector<FragmentCase> cases = {
        {"face of squares", kSquare2, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {{{2, 1}, {2, 2}, {1, 2}}}},
        {"section of squares",
         {{1, 1}, {3, 1}, {3, 3}, {1, 3}},
         kSquare2,
         {{{1, 1}, {2, 1}}, {{1, 2}, {1, 1}}}},
        // Interiors on opposite sides of the shared edge: neither walk keeps it.
        {"face of shared edge",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {{1, 0}, {2, 0}, {2, 1}, {1, 1}},
         {}},
        {"section of shared edge",
         {{1, 0}, {2, 0}, {2, 1}, {1, 1}},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {},
         SharedStretch::Drop},
        // A touching point begins no fragment.
        {"face of corner touch",
         {{1, 1}, {2, 1.5}, {1.5, 2}},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {}},
        {"section of corner touch",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {{1, 1}, {2, 1.5}, {1.5, 2}},
         {},
         SharedStretch::Drop},
        // Interiors on the same side of the two shared edges: the first walk keeps them,
        // the second does not.
        {"inner square sharing two edges, first walk",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         kSquare2,
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"inner square sharing two edges, second walk",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         kSquare2,
         {{{1, 0}, {1, 1}, {0, 1}}},
         SharedStretch::Drop},
        {"outer square sharing two edges, second walk",
         kSquare2,
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {},
         SharedStretch::Drop},
        {"disjoint", {{3, 0}, {4, 0}, {4, 1}}, kSquare2, {}},
        {"inside", {{0.5, 0.5}, {1, 0.5}, {1, 1}}, kSquare2, {{{0.5, 0.5}, {1, 0.5}, {1, 1}}}},
    };
    for (const FragmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonPtr subject = MakeRing(c.subject);
        PolygonPtr clip = MakeRing(c.clip);
        PolygonPtr result(new Polygon_2D());
        CollectInsideFragments(subject.get(), clip.get(), result.get(), c.shared);
        ASSERT_EQ(result->m_Children.size(), c.fragments.size());
        std::size_t i = 0;
        for (const Polygon_2D* fragment : result->m_Children) {
            ExpectRing(*fragment, c.fragments[i++], 1e-12);
            EXPECT_EQ(fragment->Store(), result->Store());
        }
        EXPECT_TRUE(result->m_Vertices.empty());
    }
}

// Each crossing point of a walk names the edge of each square it lies on: subject edge
// for the walked ring, clip edge for the other; the squares' own corners name none.
TEST(CollectInsideFragments, CrossingsNameTheEdgeOfEachSquare) {
    struct Crossing {
        double x, y;
        int faceEdge, sectionEdge; // ring position of each edge's first point
    };
    struct Case {
        const char* name;
        Coords face, section;
        std::vector<Crossing> crossings;
    };
    const std::vector<Case> cases = {
        {"overlapping squares",
         kSquare2,
         {{1, 1}, {3, 1}, {3, 3}, {1, 3}},
         {{2, 1, 1, 0}, {1, 2, 2, 3}}},
        {"other starts, section reversed",
         {{2, 2}, {0, 2}, {0, 0}, {2, 0}},
         {{1, 1}, {1, 3}, {3, 3}, {3, 1}},
         {{2, 1, 3, 3}, {1, 2, 0, 0}}},
        {"square and turned square",
         kSquare2,
         {{1, -0.4}, {2.4, 1}, {1, 2.4}, {-0.4, 1}},
         {{0.6, 0, 0, 3},
          {1.4, 0, 0, 0},
          {2, 0.6, 1, 0},
          {2, 1.4, 1, 1},
          {1.4, 2, 2, 1},
          {0.6, 2, 2, 2},
          {0, 1.4, 3, 2},
          {0, 0.6, 3, 3}}},
    };
    for (const Case& c : cases) {
        for (const bool faceWalks : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (faceWalks ? ", face walked" : ", section walked"));
            PolygonPtr face = MakeRing(c.face);
            PolygonPtr section = MakeRing(c.section);
            const std::vector<Vector_2D*> corners = [&] {
                std::vector<Vector_2D*> all = PointsOf(*face);
                const std::vector<Vector_2D*> more = PointsOf(*section);
                all.insert(all.end(), more.begin(), more.end());
                return all;
            }();
            Polygon_2D* subject = faceWalks ? face.get() : section.get();
            Polygon_2D* clip = faceWalks ? section.get() : face.get();
            PolygonPtr result(new Polygon_2D());
            CollectInsideFragments(subject, clip, result.get());

            std::vector<int> found(c.crossings.size(), 0);
            for (const Polygon_2D* fragment : result->m_Children) {
                for (const Vector_2D* p : fragment->m_Vertices) {
                    const bool corner =
                        std::find(corners.begin(), corners.end(), p) != corners.end();
                    if (corner) {
                        EXPECT_EQ(p->m_Edges.subject, -1);
                        EXPECT_EQ(p->m_Edges.clip, -1);
                        continue;
                    }
                    std::size_t k = 0;
                    while (k < c.crossings.size() && (std::fabs(p->x - c.crossings[k].x) > 1e-12 ||
                                                      std::fabs(p->y - c.crossings[k].y) > 1e-12)) {
                        ++k;
                    }
                    ASSERT_LT(k, c.crossings.size())
                        << "unexpected crossing " << p->x << ", " << p->y;
                    ++found[k];
                    const Crossing& x = c.crossings[k];
                    EXPECT_EQ(p->m_Edges.subject, faceWalks ? x.faceEdge : x.sectionEdge)
                        << x.x << ", " << x.y;
                    EXPECT_EQ(p->m_Edges.clip, faceWalks ? x.sectionEdge : x.faceEdge)
                        << x.x << ", " << x.y;
                }
            }
            // Every crossing ends a fragment of either walk, once.
            EXPECT_EQ(found, std::vector<int>(c.crossings.size(), 1));
        }
    }
}

TEST(CollectInsideFragments, NullClipOrEmptySubjectDoesNothing) {
    PolygonPtr subject = MakeRing(kSquare2);
    PolygonPtr empty(new Polygon_2D());
    PolygonPtr result(new Polygon_2D());
    CollectInsideFragments(subject.get(), nullptr, result.get());
    CollectInsideFragments(empty.get(), subject.get(), result.get());
    EXPECT_TRUE(result->m_Children.empty());
}

// Builds the owner's children from coordinate chains.
PolygonPtr Fragments(const std::vector<Coords>& chains) {
    PolygonPtr owner(new Polygon_2D());
    for (const Coords& chain : chains) {
        AddRing(*owner->NewChild(), chain);
    }
    return owner;
}

void ExpectChildren(const Polygon_2D& owner, const std::vector<Coords>& expected) {
    ASSERT_EQ(owner.m_Children.size(), expected.size());
    std::size_t i = 0;
    for (const Polygon_2D* child : owner.m_Children) {
        ExpectRing(*child, expected[i++], 0);
    }
}

TEST(AppendMatchingFragment, AbsorbsOneSiblingForwardOrReversed) {
    {
        PolygonPtr owner = Fragments({{{0, 0}, {1, 0}}, {{5, 5}}, {{1, 0}, {1, 1}, {2, 2}}});
        EXPECT_EQ(AppendMatchingFragment(owner->m_Children.front(), owner.get()), 1);
        ExpectChildren(*owner, {{{0, 0}, {1, 0}, {1, 1}, {2, 2}}, {{5, 5}}});
    }
    {
        PolygonPtr owner = Fragments({{{0, 0}, {1, 0}}, {{2, 2}, {1, 1}, {1, 0}}});
        EXPECT_EQ(AppendMatchingFragment(owner->m_Children.front(), owner.get()), 1);
        ExpectChildren(*owner, {{{0, 0}, {1, 0}, {1, 1}, {2, 2}}});
    }
    {
        // Closing a chain takes no new point for the one that comes back onto the first:
        // the first point is listed again at the end, which marks the chain closed until
        // the joining ends (JoinFragments drops the mark).
        PolygonPtr owner = Fragments({{{0, 0}, {1, 0}, {1, 1}}, {{1, 1}, {0, 1}, {0, 0}}});
        EXPECT_EQ(AppendMatchingFragment(owner->m_Children.front(), owner.get()), 1);
        ExpectChildren(*owner, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}});
        EXPECT_EQ(owner->m_Children.front()->m_Vertices.front(),
                  owner->m_Children.front()->m_Vertices.back());
        JoinFragments(owner.get());
        ExpectChildren(*owner, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}});
    }
    {
        // A chain that ends where a closed one begins (two pieces touching at a corner)
        // does not take the closed one in.
        PolygonPtr owner = Fragments(
            {{{0, 0}, {1, 0}, {1, 1}}, {{1, 1}, {0, 1}, {0, 0}}, {{-1, -1}, {-1, -0.5}, {0, 0}}});
        JoinFragments(owner.get());
        ExpectChildren(*owner, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{-1, -1}, {-1, -0.5}, {0, 0}}});
    }
    {
        // Only the end grows: a sibling meeting the first point is not taken.
        PolygonPtr owner = Fragments({{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}});
        EXPECT_EQ(AppendMatchingFragment(owner->m_Children.front(), owner.get()), 0);
        EXPECT_EQ(owner->m_Children.size(), 2u);
    }
    {
        // Closed chains and single points absorb nothing.
        PolygonPtr owner = Fragments({{{0, 0}, {1, 0}, {0, 5e-6}}, {{0, 0}, {3, 3}}, {{7, 7}}});
        EXPECT_EQ(AppendMatchingFragment(owner->m_Children.front(), owner.get()), 0);
        EXPECT_EQ(AppendMatchingFragment(owner->m_Children.back(), owner.get()), 0);
        EXPECT_EQ(owner->m_Children.size(), 3u);
    }
}

TEST(JoinFragments, ChainsPiecesAndLeavesWhatDoesNotMeet) {
    PolygonPtr owner = Fragments(
        {{{0, 0}, {1, 0}}, {{9, 9}}, {{1, 1}, {1, 0}}, {{0, 0}, {1, 1}}, {{5, 5}, {6, 5}}});
    JoinFragments(owner.get());
    ExpectChildren(*owner, {{{0, 0}, {1, 0}, {1, 1}}, {{9, 9}}, {{5, 5}, {6, 5}}});

    PolygonPtr none(new Polygon_2D());
    JoinFragments(none.get());
    EXPECT_TRUE(none->m_Children.empty());
}

TEST(JoinFragments, StopsAfterAThousandPasses) {
    // A line of 2101 pieces in order: each pass lets the first absorb the next two, so
    // the limit leaves 2101 - 2 * 1000 children.
    std::vector<Coords> chains;
    for (int i = 0; i < 2101; ++i) {
        chains.push_back({{i, 0}, {i + 1, 0}});
    }
    PolygonPtr owner = Fragments(chains);
    JoinFragments(owner.get());
    ASSERT_EQ(owner->m_Children.size(), 101u);
    EXPECT_EQ(owner->m_Children.front()->m_Vertices.size(), 2002u);
}

// Triangles carried into a face's frame from convex clipping runs that once lost the
// piece (the section is the other solid's cut in the face's plane). In each, a corner of
// one operand lies within the tolerance of the other's boundary without being a corner of
// it: the walks used to leave one- or two-point chains there, or skip the crossing by the
// corner. The result must be the whole piece, of the exact intersection's area (up to the
// corner's distance from the boundary, which the walks may take as the corner).
double RingArea(const Polygon_2D& poly) {
    const std::vector<Vector_2D*> p = PointsOf(poly);
    double twice = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vector_2D& a = *p[i];
        const Vector_2D& b = *p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5;
}

TEST(IntersectPolygons, CornersWithinTheToleranceOfTheOtherBoundaryKeepThePiece) {
    struct Case {
        const char* name;
        Coords section, face;
        double area;
    };
    const Case cases[] = {
        // The face's second corner is 3.6e-6 from a section edge sloping at 0.15, so the
        // ray test puts it outside.
        {"face corner near a section edge",
         {{1.46665919, 0.532962501}, {-0.580339074, -0.816281796}, {-0.94549036, 0.171495378}},
         {{-0.720379472, 0.514161706}, {1.34117317, 0.514161706}, {1.34308553, 0.388595253}},
         0.0347441057375},
        // A section lying inside the face, one corner 9.7e-6 from the face's edge.
        {"section corner on a face edge",
         {{0.744990706, 0.272095412}, {-0.0906740427, -0.997644186}, {-0.530731797, 0.43134138}},
         {{-0.99999994, 0.577350557}, {1, 0.577350497}, {8.94069672e-08, -1.15470076}},
         0.876455809974},
        // A section corner 5.4e-6 outside the face's long edge (slope 0.09).
        {"section corner near a sloping face edge",
         {{0.469983935, 1.08255386}, {-0.94401437, 0.771127045}, {-0.578443825, -0.127115652}},
         {{-1.33597028, -0.00728043914}, {0.731311798, -0.00728042424}, {-1.3216666, -0.195108131}},
         0.00914540034340},
    };
    for (const Case& c : cases) {
        const PolygonPtr r = Intersect(c.section, c.face);
        EXPECT_NEAR(RingArea(*r), c.area, 1e-5) << c.name << ": " << Describe(CoordsOf(*r));
    }
}

// Two rings on either side of one line whose edges along it cross at a shallow angle.
// Within the tolerance of each other they run along the line: the meeting point of their
// lines, which rounding could put anywhere along them, must not become a corner (the
// neighbouring face's outline has no point there, so a solid's mesh would open). Farther
// apart the edges cross and the rings turn there.
TEST(UntangleRings, EdgesWithinTheToleranceOfEachOtherDoNotCross) {
    struct Case {
        const char* name;
        Coords first, second;
        bool cutAtTheCrossing;
        Vector_2D crossing;
    };
    const Case cases[] = {
        {"edges 8e-6 apart at the ends",
         {{0, 4e-6}, {10, -4e-6}, {5, 3}},
         {{0, -4e-6}, {5, -3}, {10, 4e-6}},
         false,
         {5, 0}},
        // The pieces of a tetrahedron's face under the same tetrahedron moved by 1e-5: the
        // section's edge runs 8.7e-6 beside the face's.
        {"pieces of a face under its copy moved by 1e-5",
         {{-1.5, 0.866025447845459},
          {-1.4999899864196777, 0.866025447845459},
          {1.5, 0.866025447845459},
          {5.092819859237083e-06, -1.7320421162276773}},
         {{1.0092820048157591e-05, -1.7320507764816284},
          {9.282024393542088e-08, -1.7320507764816284},
          {-1.4999899864196777, 0.866025447845459}},
         false,
         {-0.7494872779978823, -0.43389197829631265}},
        {"edges 2e-3 apart at the ends",
         {{0, 1e-3}, {10, -1e-3}, {5, 3}},
         {{0, -1e-3}, {5, -3}, {10, 1e-3}},
         true,
         {5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonPtr result = MakeRing(c.first);
        AddRing(*result->NewChild(), c.second);
        UntangleRings(result.get());
        std::size_t points = 0;
        bool atCrossing = false;
        std::vector<const Polygon_2D*> rings = {result.get()};
        rings.insert(rings.end(), result->m_Children.begin(), result->m_Children.end());
        for (const Polygon_2D* ring : rings) {
            points += ring->m_Vertices.size();
            for (const Vector_2D* p : ring->m_Vertices) {
                atCrossing = atCrossing || Distance(*p, c.crossing) < 1e-6;
            }
        }
        EXPECT_EQ(atCrossing, c.cutAtTheCrossing);
        if (!c.cutAtTheCrossing) {
            EXPECT_EQ(rings.size(), 2U);
            EXPECT_EQ(points, c.first.size() + c.second.size());
        }
    }
}

// A result's rings by the bits of their points, in order.
std::string RingBits(const Polygon_2D& result) {
    std::string out;
    std::vector<const Polygon_2D*> rings = {&result};
    rings.insert(rings.end(), result.m_Children.begin(), result.m_Children.end());
    for (const Polygon_2D* ring : rings) {
        out += "[";
        for (const Vector_2D* p : ring->m_Vertices) {
            char text[64];
            std::snprintf(text, sizeof text, " %a,%a", p->x, p->y);
            out += text;
        }
        out += " ]";
    }
    return out;
}

// A lone ring of a few points is let through without the sweep when every point lies on
// one side of each edge's line. On rings made to sit where that test and the crossings
// could part (points on a coarse grid, repeated and collinear; convex rings with corners
// moved by about the tolerance; rings with two corners swapped, which cross themselves;
// stars; thin rings; points at random), the result is the sweep's, bit for bit.
TEST(UntangleRings, LoneFewPointRingsComeOutAsTheSweepLeavesThem) {
    std::mt19937 random(23);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double pi = std::acos(-1.0);
    const auto convex = [&](std::size_t n, double jitter) {
        Coords ring;
        const double turn = unit(random) * 2.0 * pi;
        for (std::size_t k = 0; k < n; ++k) {
            const double a = turn + 2.0 * pi * static_cast<double>(k) / static_cast<double>(n);
            ring.emplace_back(2.0 * std::cos(a) + jitter * (2.0 * unit(random) - 1.0),
                              2.0 * std::sin(a) + jitter * (2.0 * unit(random) - 1.0));
        }
        return ring;
    };
    // A thin ring: corners on an ellipse of width 1e-6 to 1e-2, turned, two corners
    // swapped or not, so that its points lie barely off its edges' lines.
    const auto thin = [&](std::size_t n) {
        const double width = std::pow(10.0, -6.0 + 4.0 * unit(random));
        const double turn = unit(random) * 2.0 * pi;
        Coords ring;
        for (std::size_t k = 0; k < n; ++k) {
            const double a = 2.0 * pi * static_cast<double>(k) / static_cast<double>(n);
            const double x = std::cos(a), y = width * std::sin(a);
            ring.emplace_back(x * std::cos(turn) - y * std::sin(turn),
                              x * std::sin(turn) + y * std::cos(turn));
        }
        if (n >= 4 && unit(random) < 0.5) {
            std::swap(ring[1], ring[n - 1]);
        }
        return ring;
    };
    int cut = 0;
    int kept = 0;
    for (int trial = 0; trial < 6000; ++trial) {
        const std::size_t n = 1 + static_cast<std::size_t>(trial % 9);
        Coords ring;
        switch (trial % 6) {
        case 0: // a coarse grid: repeated points, collinear runs, touching edges
            for (std::size_t k = 0; k < n; ++k) {
                ring.emplace_back(std::floor(unit(random) * 4.0), std::floor(unit(random) * 4.0));
            }
            break;
        case 1: // convex, corners moved by up to twice the tolerance
            ring = convex(n, 2e-5);
            break;
        case 2: // two corners swapped: the ring crosses itself unless they are neighbours
            ring = convex(n, 1e-6);
            if (n >= 4) {
                std::swap(ring[0], ring[1 + static_cast<std::size_t>(unit(random) * (n - 1))]);
            }
            break;
        case 3: // a star: every second corner, or every third
            ring = convex(n, 0.0);
            for (std::size_t k = 0, step = n % 2 == 1 ? 2 : 3; k < n; ++k) {
                ring[k] = convex(n, 0.0)[(k * step) % n];
            }
            break;
        case 4:
            ring = thin(n);
            break;
        default: // anywhere in a small square
            for (std::size_t k = 0; k < n; ++k) {
                ring.emplace_back(unit(random), unit(random));
            }
            break;
        }
        const PolygonPtr fast = MakeRing(ring);
        const PolygonPtr plain = MakeRing(ring);
        UntangleRings(fast.get());
        UntangleRings(plain.get(), true);
        ASSERT_EQ(RingBits(*fast), RingBits(*plain)) << "trial " << trial << ": " << Describe(ring);
        (RingBits(*plain) != RingBits(*MakeRing(ring)) ? cut : kept) += 1;
    }
    // The fixtures reach rings the sweep cuts and rings it leaves.
    EXPECT_GT(cut, 0);
    EXPECT_GT(kept, 0);
}

} // namespace

namespace {

// The area of a difference as its pieces: outer rings less their holes.
struct Pieces {
    std::size_t pieces = 0;
    std::size_t holes = 0;
    double area = 0;
};

Pieces PiecesOf(const Polygon_2D& result) {
    Pieces out;
    for (const auto& piece : SplitIntoPieces(result)) {
        ++out.pieces;
        out.area += std::fabs(RingArea(*piece));
        for (const Polygon_2D* hole : piece->m_Children) {
            ++out.holes;
            out.area -= std::fabs(RingArea(*hole));
        }
    }
    return out;
}

TEST(SubtractPolygons, PlacementsOfFaceAndSection) {
    struct Case {
        const char* name;
        Coords section;
        Coords face;
        std::size_t pieces;
        std::size_t holes;
        double area;
    };
    const Case cases[] = {
        {"overlapping squares", {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, kSquare2, 1, 0, 3},
        {"section inside the face",
         {{0.5, 0.5}, {1.5, 0.2}, {1.8, 1.6}, {0.4, 1.2}},
         kSquare2,
         1,
         1,
         4 - 1.255},
        {"face inside the section", {{-1, -1}, {3, -1}, {3, 3}, {-1, 3}}, kSquare2, 0, 0, 0},
        {"apart", {{5, 5}, {6, 5}, {6, 6}}, kSquare2, 1, 0, 4},
        {"identical", kSquare2, kSquare2, 0, 0, 0},
        {"identical, the other way round", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, kSquare2, 0, 0, 0},
        {"sharing an edge", {{2, 0}, {3, 0}, {3, 2}, {2, 2}}, kSquare2, 1, 0, 4},
        {"sharing part of an edge", {{2, 0.5}, {3, 0.5}, {3, 1}, {2, 1}}, kSquare2, 1, 0, 4},
        {"touching at a corner", {{2, 2}, {3, 2}, {3, 3}}, kSquare2, 1, 0, 4},
        {"a bar across cuts the face in two",
         {{-1, 0.8}, {3, 0.8}, {3, 1.2}, {-1, 1.2}},
         kSquare2,
         2,
         0,
         4 - 0.8},
        {"flush in a corner", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, kSquare2, 1, 0, 3},
        {"flush along one side, inside",
         {{0, 0.5}, {1, 0.5}, {1, 1.5}, {0, 1.5}},
         kSquare2,
         1,
         0,
         3},
        {"inside, touching the side at a corner",
         {{0, 1}, {1, 0.5}, {1, 1.5}},
         kSquare2,
         1,
         1,
         4 - 0.5},
        {"section of no area", {{0.5, 0.5}, {1.5, 0.5}}, kSquare2, 1, 0, 4},
        // A notch into the face whose far corner lies just past the face's side (1.6e-5,
        // beyond the tolerance), reached at a shallow angle: the stretch from the crossing
        // to that corner has its midpoint within the tolerance of the side and is outside.
        // Kept, it was a spur that nothing joined, and the face came out whole with the
        // notch as a hole touching its side at two points.
        // (The side slants: a point past the face's box reads as outside before any
        // tolerance.)
        {"a notch whose corner lies just past the face's side",
         {{2.09, 0.4}, {2.18, 1.0}, {2.32001632, 1.6}, {2.37, 1.8}, {3, 1.8}, {3, 0.4}},
         {{0, 0}, {2, 0}, {2.4, 2}, {0, 2}},
         1,
         0,
         4.4 - 0.009995107991878627},
    };
    for (const Case& c : cases) {
        for (const bool reversed : {false, true}) {
            Coords face = c.face;
            if (reversed) {
                std::reverse(face.begin(), face.end());
            }
            PolygonPtr s = MakeRing(c.section);
            PolygonPtr f = MakeRing(face);
            const PolygonPtr r(SubtractPolygons(s.get(), f.get()));
            const Pieces got = PiecesOf(*r);
            EXPECT_EQ(got.pieces, c.pieces) << c.name << (reversed ? " (face reversed)" : "");
            EXPECT_EQ(got.holes, c.holes) << c.name << (reversed ? " (face reversed)" : "");
            EXPECT_NEAR(got.area, c.area, 1e-12) << c.name << (reversed ? " (face reversed)" : "");
        }
    }
}

TEST(SubtractPolygons, AFaceOutsideTheSectionComesBackWithItsOwnPoints) {
    PolygonPtr section = MakeRing({{5, 5}, {6, 5}, {6, 6}});
    PolygonPtr face = MakeRing(kSquare2);
    const std::vector<Vector_2D*> facePoints = PointsOf(*face);
    const PolygonPtr r(SubtractPolygons(section.get(), face.get()));
    EXPECT_EQ(PointsOf(*r), facePoints);
    EXPECT_TRUE(r->m_Children.empty());
}

TEST(SubtractPolygons, AHoleOfTheFaceStaysAndTheSectionInItTakesNothing) {
    // The face is a square ring with a square hole; a section inside the hole changes
    // nothing, one over the hole's edge widens it.
    const Coords hole = {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}};
    struct Case {
        const char* name;
        Coords section;
        double area;
    };
    const Case cases[] = {
        {"in the hole", {{0.8, 0.8}, {1.2, 0.8}, {1.2, 1.2}}, 3},
        {"over the hole's edge", {{1, 0.8}, {1.8, 0.8}, {1.8, 1.2}, {1, 1.2}}, 3 - 0.12}};
    for (const Case& c : cases) {
        PolygonPtr section = MakeRing(c.section);
        PolygonPtr face = MakeRing(kSquare2);
        AddRing(*face->NewChild(), hole);
        const PolygonPtr r(SubtractPolygons(section.get(), face.get()));
        const Pieces got = PiecesOf(*r);
        EXPECT_EQ(got.pieces, 1u) << c.name;
        EXPECT_EQ(got.holes, 1u) << c.name;
        EXPECT_NEAR(got.area, c.area, 1e-12) << c.name;
    }
}

TEST(SubtractPolygons, APointThatIsNotFiniteGivesAnEmptyResult) {
    PolygonPtr section = MakeRing({{1, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}, {3, 3}});
    PolygonPtr face = MakeRing(kSquare2);
    const PolygonPtr r(SubtractPolygons(section.get(), face.get()));
    EXPECT_TRUE(r->m_Vertices.empty());
    EXPECT_TRUE(r->m_Children.empty());
}

} // namespace

namespace {

// Counts what the walks of one clip report, and the frame they took.
class FrameWatch : public ClipObserver {
  public:
    void FrameScaled(double factor) override { factor_ = factor; }
    void CrossingFound(const Vector_2D& crossing) override {
        largest_ = std::max(largest_, std::fabs(crossing.x));
    }
    double factor_ = 1.0;
    double largest_ = 0.0;
};

} // namespace

TEST(IntersectPolygons, ASmallPairIsWalkedScaledByAPowerOfTwo) {
    // Squares 2e-3 across, the second's lower edge 8e-6 above the first's. Scaled 32
    // times, the walks see edges 2.56e-4 apart; as given, within the tolerance.
    const Coords face = {{-1e-3, -1e-3}, {1e-3, -1e-3}, {1e-3, 1e-3}, {-1e-3, 1e-3}};
    const Coords section = {{0, -0.992e-3}, {2e-3, -0.992e-3}, {2e-3, 1.008e-3}, {0, 1.008e-3}};
    PolygonPtr s = MakeRing(section);
    PolygonPtr f = MakeRing(face);
    FrameWatch watch;
    const PolygonPtr scaled(IntersectPolygons(s.get(), f.get(), &watch));
    EXPECT_EQ(watch.factor_, 32.0);
    // The crossings were reported in the scaled frame, the result is in the given one,
    // and the operands' points are back where they were, to the bit.
    EXPECT_GT(watch.largest_, 0.02);
    ExpectRing(*scaled, {{1e-3, -0.992e-3}, {1e-3, 1e-3}, {0, 1e-3}, {0, -0.992e-3}}, 0);
    EXPECT_EQ(CoordsOf(*s), section);
    EXPECT_EQ(CoordsOf(*f), face);

    // The same pair ten thousand times as large is walked as given, and so is the small
    // one when the caller asks: the lower edges are one shared stretch then.
    Coords bigFace = face;
    Coords bigSection = section;
    for (Coords* ring : {&bigFace, &bigSection}) {
        for (auto& [x, y] : *ring) {
            x *= 1e4;
            y *= 1e4;
        }
    }
    PolygonPtr bs = MakeRing(bigSection);
    PolygonPtr bf = MakeRing(bigFace);
    FrameWatch bigWatch;
    const PolygonPtr big(IntersectPolygons(bs.get(), bf.get(), &bigWatch));
    EXPECT_EQ(bigWatch.factor_, 1.0);
    ExpectRing(*big, {{10, -9.92}, {10, 10}, {0, 10}, {0, -9.92}}, 1e-12);
    PolygonPtr gs = MakeRing(section);
    PolygonPtr gf = MakeRing(face);
    FrameWatch givenWatch;
    const PolygonPtr given(
        IntersectPolygons(gs.get(), gf.get(), &givenWatch, PlanarFrame::AsGiven));
    EXPECT_EQ(givenWatch.factor_, 1.0);
    const Coords ring = CoordsOf(*given);
    ASSERT_FALSE(ring.empty());
    EXPECT_EQ(std::min_element(ring.begin(), ring.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; })
                  ->second,
              -1e-3);
}
