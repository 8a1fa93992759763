// Rings whose points lie apart are walked by position; every other ring by NextVertex.
// Both must give what the walk by NextVertex (the search by position) gives: the
// references here are that walk, written out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "clip2d/polygon.h"
#include "ring_checks.h"

namespace {

using clip2d_test::AddRing;
using clip2d_test::Coords;
using clip2d_test::Describe;

// The angle at V within the tolerance, and N1, when farther than a unit from V, within
// the tolerance of the line V->N2.
bool ReferenceCollinear(const Vector_2D& v, const Vector_2D& n1, const Vector_2D& n2) {
    const Vector_2D u1 = Normalized(n1 - v);
    const Vector_2D u2 = Normalized(n2 - v);
    if (!(std::fabs(u1.x * u2.y - u1.y * u2.x) < VEC_EPSILON_D)) {
        return false;
    }
    const Vector_2D side = n1 - v;
    return Length(side) <= 1.0 || std::fabs(u2.x * side.y - u2.y * side.x) < VEC_EPSILON_D;
}

bool ReferenceSuperfluous(const Vector_2D& v, const Vector_2D& n1, const Vector_2D& n2) {
    return Distance(v, n1) < VEC_EPSILON_D || Distance(n1, n2) < VEC_EPSILON_D ||
           ReferenceCollinear(v, n1, n2);
}

// A scan from the head for the first superfluous triple, one unlink, a new scan.
template <typename Superfluous> void ReferenceUnlink(Polygon_2D& ring, Superfluous superfluous) {
    bool changed = true;
    while (changed && ring.m_Vertices.size() > 2) {
        changed = false;
        for (const Vector_2D* v : ring.m_Vertices) {
            Vector_2D* n1 = ring.NextVertex(v);
            const Vector_2D* n2 = ring.NextVertex(n1);
            if (superfluous(*v, *n1, *n2)) {
                ring.m_Vertices.erase(
                    std::find(ring.m_Vertices.begin(), ring.m_Vertices.end(), n1));
                changed = true;
                break;
            }
        }
    }
}

// The ray cast of ClassifyPointInPolygon with every successor from NextVertex.
PolygonSide ReferenceSide(const Vector_2D& p, const Polygon_2D& ring) {
    Vector_2D min(1e11, 1e11), max(-1e11, -1e11);
    ring.GetBounds(min, max, Vector_2D(0.0, 0.0));
    if (max.x < p.x || min.x > p.x || max.y < p.y || min.y > p.y) {
        return PolygonSide::Outside;
    }
    int count = 0;
    for (const Vector_2D* v : ring.m_Vertices) {
        const Vector_2D* n = ring.NextVertex(v);
        if (Distance(*v, p) < VEC_EPSILON_D || Distance(*n, p) < VEC_EPSILON_D) {
            return PolygonSide::Boundary;
        }
        if (std::fabs(p.y - v->y) < VEC_EPSILON_D && std::fabs(p.y - n->y) < VEC_EPSILON_D) {
            if ((v->x < p.x && p.x < n->x) || (n->x < p.x && p.x <= v->x)) {
                return PolygonSide::Boundary;
            }
        } else if (!((p.y < v->y && p.y < n->y) || (p.y > v->y && p.y > n->y))) {
            const double x = v->x + (n->x - v->x) * (p.y - v->y) / (n->y - v->y);
            if (std::fabs(x - p.x) < VEC_EPSILON_D) {
                return PolygonSide::Boundary;
            }
        }
        if ((v->y > p.y) != (n->y > p.y)) {
            const double x = v->x + (n->x - v->x) * (p.y - v->y) / (n->y - v->y);
            if (x < p.x) {
                ++count;
            }
        }
    }
    return count % 2 == 1 ? PolygonSide::Inside : PolygonSide::Outside;
}

// Rings of both kinds: points apart (small and past the size where the check sorts),
// and rings with near points.
std::vector<Coords> Rings() {
    const double e = 9e-6; // nearer than the tolerance
    std::vector<Coords> rings = {
        {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}},      // collinear runs
        {{0, 0}, {2, 0}, {1, 0}, {1, 1}},                      // a spike
        {{0, 0}, {1, 0}, {1, 1}, {1, 1 + e}, {0, 1}},          // near pair
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {e, 0}},              // near the head
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1e-5}, {0, 0.5}}, // the tolerance apart
        {{0, 0}, {1, 0}, {0.5, 1e-12}, {1, 1}, {0, 1}},        // nearly collinear
        {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}},
    };
    // Past 16 points, apart and with one near pair far along the ring, also on equal x.
    Coords circle, circleNear, columns;
    for (int i = 0; i < 40; ++i) {
        const double a = 6.283185307179586 * i / 40;
        circle.emplace_back(std::cos(a), std::sin(a));
        if (i % 4 == 0) {
            circle.emplace_back((std::cos(a) + std::cos(a + 0.157079)) / 2,
                                (std::sin(a) + std::sin(a + 0.157079)) / 2);
        }
        columns.emplace_back(i % 2, i / 2); // pairs of points on equal x
    }
    circleNear = circle;
    circleNear.insert(circleNear.begin() + 30, {circle[29].first + e, circle[29].second});
    rings.push_back(circle);
    rings.push_back(circleNear);
    rings.push_back(columns);
    // Collinear within the tolerance is not transitive: once (1, 9e-6) goes, (0.5, 0)
    // before it becomes removable although it was not; started at every point.
    const Coords late = {{0.5, 0}, {0, 0}, {1, 9e-6}, {2, 0}, {2, 1}, {0.5, 1}};
    for (std::size_t k = 0; k < late.size(); ++k) {
        Coords turned(late.begin() + static_cast<long>(k), late.end());
        turned.insert(turned.end(), late.begin(), late.begin() + static_cast<long>(k));
        rings.push_back(turned);
    }
    return rings;
}

TEST(RingWalk, SimplifyAndCollinearRemovalAsTheSearch) {
    for (const Coords& coords : Rings()) {
        SCOPED_TRACE(Describe(coords));
        for (bool simplify : {false, true}) {
            Polygon_2D fast, reference;
            AddRing(fast, coords);
            AddRing(reference, coords);
            if (simplify) {
                fast.Simplify();
                ReferenceUnlink(reference, ReferenceSuperfluous);
            } else {
                RemoveCollinearVertices(&fast);
                ReferenceUnlink(reference, ReferenceCollinear);
            }
            EXPECT_EQ(Describe(clip2d_test::CoordsOf(fast)),
                      Describe(clip2d_test::CoordsOf(reference)));
        }
    }
}

TEST(RingWalk, SameObjectTwiceFollowsTheSearch) {
    Polygon_2D fast, reference;
    for (Polygon_2D* ring : {&fast, &reference}) {
        const std::vector<Vector_2D*> p = AddRing(*ring, {{0, 0}, {1, 0}, {2, 0}, {2, 1}});
        ring->m_Vertices.push_back(p[1]);
        ring->m_Vertices.push_back(p[0]);
    }
    fast.Simplify();
    ReferenceUnlink(reference, ReferenceSuperfluous);
    EXPECT_EQ(fast.m_Vertices.size(), reference.m_Vertices.size());
    EXPECT_TRUE(std::equal(
        fast.m_Vertices.begin(), fast.m_Vertices.end(), reference.m_Vertices.begin(),
        [](const Vector_2D* a, const Vector_2D* b) { return a->x == b->x && a->y == b->y; }));
}

TEST(RingWalk, PointSidesAsTheSearch) {
    std::mt19937 rng(14);
    std::uniform_real_distribution<double> coord(-0.2, 1.2);
    for (const Coords& coords : Rings()) {
        SCOPED_TRACE(Describe(coords));
        Polygon_2D ring;
        AddRing(ring, coords);
        std::vector<Vector_2D> probes;
        for (const auto& [x, y] : coords) {
            for (double d : {0.0, 5e-6, -5e-6, 1e-5, 2e-5, 0.25}) {
                probes.emplace_back(x + d, y);
                probes.emplace_back(x, y + d);
            }
        }
        for (int i = 0; i < 400; ++i) {
            probes.emplace_back(coord(rng), coord(rng));
        }
        for (const Vector_2D& p : probes) {
            EXPECT_EQ(ClassifyPointInPolygon(p, &ring), ReferenceSide(p, ring))
                << "at (" << p.x << ", " << p.y << ")";
        }
    }
}

TEST(RingWalk, RandomRingsAsTheSearch) {
    // Rings of random points on a coarse grid (repeats, collinear runs and spikes are
    // common), some with a point moved a little under the tolerance onto a neighbour.
    std::mt19937 rng(1414);
    std::uniform_int_distribution<int> cell(0, 6);
    std::uniform_int_distribution<int> size(3, 30);
    for (int round = 0; round < 400; ++round) {
        Coords coords;
        const int n = size(rng);
        for (int i = 0; i < n; ++i) {
            coords.emplace_back(cell(rng) * 0.5, cell(rng) * 0.5);
            if (round % 3 == 0 && i % 7 == 3) {
                coords.emplace_back(coords.back().first + 6e-6, coords.back().second);
            }
        }
        SCOPED_TRACE(Describe(coords));
        Polygon_2D fast, reference;
        AddRing(fast, coords);
        AddRing(reference, coords);
        for (int i = 0; i < 20; ++i) {
            const Vector_2D p(cell(rng) * 0.5 + 0.25, cell(rng) * 0.5 + (i % 2) * 0.25);
            ASSERT_EQ(ClassifyPointInPolygon(p, &fast), ReferenceSide(p, reference));
        }
        fast.Simplify();
        ReferenceUnlink(reference, ReferenceSuperfluous);
        ASSERT_EQ(Describe(clip2d_test::CoordsOf(fast)),
                  Describe(clip2d_test::CoordsOf(reference)));
    }
}

} // namespace
