// Cross-check of IntersectPolygons and SubtractPolygons against Boost.Geometry on seeded
// random polygon pairs and pairs of regions with several rings and holes.

#include <gtest/gtest.h>

#include <algorithm>
// Boost 1.74 rescales coordinates to an integer grid for robustness by default, which
// moves intersection points by about 1e-7 relative: too coarse for this comparison.
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <iostream>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "clip2d/intersect.h"
#include "clip2d/polygon.h"
#include "ring_checks.h"

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BMulti = bg::model::multi_polygon<BPolygon>;
using BLine = bg::model::linestring<BPoint>;
using clip2d_test::Coords;
using clip2d_test::CoordsOf;
using clip2d_test::Describe;

constexpr double kPi = 3.14159265358979323846;

// Shoelace formula: sums the cross products of neighbouring corners and halves the total, positive
// for a counter-clockwise ring. The square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, so
// area 1. An empty ring gives 0, which the tests use for an empty result. Callers that compare
// areas take the absolute value, because results may run in either direction.
double SignedArea(const Coords& ring) {
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& [x0, y0] = ring[i];
        // Rings are stored open, without repeating the first corner, so the index wraps to pair
        // the last corner with the first.
        const auto& [x1, y1] = ring[(i + 1) % ring.size()];
        sum += x0 * y1 - x1 * y0;
    }
    return sum / 2;
}

// Accepts an open ring in either direction. The default Boost polygon is clockwise and closed, so
// after the correction its outer ring holds one point more than the input has corners.
BPolygon ToBoost(const Coords& ring) {
    BPolygon poly;
    for (const auto& [x, y] : ring) {
        bg::append(poly.outer(), BPoint(x, y));
    }
    bg::correct(poly); // Boost's own orientation and closing point
    return poly;
}

// The closed outline as a line rather than a polygon: Boost's distance from a point inside a
// polygon is 0, while the distance to a line measures how far the point is from the edge itself.
// The ring must not be empty, as its first corner is read to close the line.
BLine Boundary(const Coords& ring) {
    BLine line;
    for (const auto& [x, y] : ring) {
        line.push_back(BPoint(x, y));
    }
    line.push_back(BPoint(ring.front().first, ring.front().second));
    return line;
}

// Projects p onto the line through a and b, then limits the parameter t to the segment. For p =
// (4,4), a = (0,0), b = (1,0), t is 4 and is cut to 1, so the distance is taken to b: hypot(3,4) =
// 5. The end points must differ, since their squared distance is the divisor.
double SegmentDistance(const std::pair<double, double>& p, const std::pair<double, double>& a,
                       const std::pair<double, double>& b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    double t = ((p.first - a.first) * dx + (p.second - a.second) * dy) / len2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.first - (a.first + t * dx), p.second - (a.second + t * dy));
}

// Every corner of each ring stays well away from the other ring's boundary, so no
// crossing comes near a corner and no edges run along each other.
bool InGeneralPosition(const Coords& a, const Coords& b, double margin) {
    // The test runs both ways because corners of one ring can all be far from the other while a
    // corner of the other lies close to an edge of the first. Both rings are treated as closed.
    for (int pass = 0; pass < 2; ++pass) {
        const Coords& p = pass == 0 ? a : b;
        const Coords& q = pass == 0 ? b : a;
        for (const auto& v : p) {
            for (std::size_t i = 0; i < q.size(); ++i) {
                if (SegmentDistance(v, q[i], q[(i + 1) % q.size()]) < margin) {
                    return false;
                }
            }
        }
    }
    return true;
}

// True when the segments ab and cd cross at a point inside both. Each segment's end points must
// lie on opposite sides of the other's line: for (0,0)-(2,2) and (0,2)-(2,0) the four values are
// 4, -4, -4 and 4, so they cross.
bool ProperlyCross(const std::pair<double, double>& a, const std::pair<double, double>& b,
                   const std::pair<double, double>& c, const std::pair<double, double>& d) {
    const auto orient = [](const auto& p, const auto& q, const auto& r) {
        return (q.first - p.first) * (r.second - p.second) -
               (q.second - p.second) * (r.first - p.first);
    };
    const double d1 = orient(a, b, c), d2 = orient(a, b, d);
    const double d3 = orient(c, d, a), d4 = orient(c, d, b);
    // The comparisons with zero are needed because a zero counts as "not positive" in the sign
    // tests: an end point lying exactly on the other line would otherwise pass as a crossing
    // whenever its partner is on the positive side.
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
           d4 != 0;
}

// At least three corners, pairwise apart, no two edges crossing.
bool IsSimple(const Coords& ring) {
    const std::size_t n = ring.size();
    if (n < 3) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // Comes before the skip below, so neighbouring corners are held apart as well as
            // distant ones.
            if (std::hypot(ring[i].first - ring[j].first, ring[i].second - ring[j].second) <
                VEC_EPSILON_D) {
                return false;
            }
            // Edges i and j that follow each other share a corner and cannot cross properly. With
            // i = 0 that also holds for the closing edge, j = n - 1.
            if (j == i + 1 || (i == 0 && j == n - 1)) {
                continue;
            }
            if (ProperlyCross(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n])) {
                return false;
            }
        }
    }
    return true;
}

// Works on its own copy, so the argument keeps its direction. The result covers the same region
// with the sign of SignedArea flipped.
Coords Reversed(Coords ring) {
    std::reverse(ring.begin(), ring.end());
    return ring;
}

// A convex polygon: corners on a turned ellipse, at angles kept apart.
Coords RandomConvex(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Gives 3 to 12 corners. The draws below are taken in the order they are written, so moving or
    // adding one changes every later polygon of a seeded run, and with it the counts the tests
    // expect.
    const int n = 3 + static_cast<int>(unit(rng) * 10);
    const double cx = -1 + 2 * unit(rng), cy = -1 + 2 * unit(rng);
    const double rx = 0.5 + 1.5 * unit(rng), ry = 0.5 + 1.5 * unit(rng);
    const double turn = 2 * kPi * unit(rng), base = 2 * kPi * unit(rng);
    Coords ring;
    for (int i = 0; i < n; ++i) {
        // Corner i falls in the first 80% of its own slot of 2 * kPi / n, so neighbouring angles
        // stay at least a fifth of a slot apart and increase steadily. With 12 corners a slot is
        // 30 degrees and the gap at least 6. Increasing angles on an ellipse are what make the
        // ring convex and counter-clockwise.
        const double a = base + (i + 0.8 * unit(rng)) * 2 * kPi / n;
        const double ex = rx * std::cos(a), ey = ry * std::sin(a);
        // Turns the axis-aligned ellipse point by the angle turn and then moves it to the centre.
        // A rotation keeps both convexity and direction.
        ring.emplace_back(cx + ex * std::cos(turn) - ey * std::sin(turn),
                          cy + ex * std::sin(turn) + ey * std::cos(turn));
    }
    return ring; // counter-clockwise
}

// A simple, generally non-convex polygon: star-shaped about its centre.
Coords RandomStar(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Gives 5 to 16 corners. Neighbours are at most 1.8 slots apart, which for 5 corners of 72
    // degrees each is 129.6 degrees. Staying under 180 keeps the centre inside the ring and the
    // ring star-shaped about it; with 3 corners the gap could reach 216.
    const int n = 5 + static_cast<int>(unit(rng) * 12);
    const double cx = -1 + 2 * unit(rng), cy = -1 + 2 * unit(rng);
    const double size = 0.8 + 1.2 * unit(rng), base = 2 * kPi * unit(rng);
    Coords ring;
    for (int i = 0; i < n; ++i) {
        const double a = base + (i + 0.8 * unit(rng)) * 2 * kPi / n;
        // The radius varies between a quarter of size and size, independently for each corner,
        // which produces the notches. The lower limit keeps corners off the centre. With size
        // between 0.8 and 2, radii run from 0.2 to 2.
        const double r = size * (0.25 + 0.75 * unit(rng));
        ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return ring; // counter-clockwise
}

// Deleter for the polygons the tests own, calling Clear before the delete. unique_ptr does not
// invoke it for a null pointer, so p is used unchecked. Child polygons are held as plain pointers
// in the tests and must not be wrapped in a PolygonPtr while their parent owns them.
struct Disposer {
    void operator()(Polygon_2D* p) const {
        p->Clear();
        delete p;
    }
};
using PolygonPtr = std::unique_ptr<Polygon_2D, Disposer>;

// Builds both operands from plain coordinates, runs the operation and hands its result to the
// caller as an owned pointer. The order is section first, face second, which matters when
// SubtractPolygons is passed. Each operand is a single ring without children; ToRegion serves the
// cases with holes.
PolygonPtr Clip(const Coords& section, const Coords& face,
                Polygon_2D* (*operation)(Polygon_2D*, Polygon_2D*, ClipObserver*,
                                         PlanarFrame) = IntersectPolygons) {
    PolygonPtr s(new Polygon_2D());
    PolygonPtr f(new Polygon_2D());
    for (const auto& [x, y] : section) {
        s->AddUniqueVertex(s->NewPoint(x, y));
    }
    for (const auto& [x, y] : face) {
        f->AddUniqueVertex(f->NewPoint(x, y));
    }
    // A call through a function pointer cannot use default arguments, so the observer and the
    // frame are spelled out. Both operands are released on return, while the result lives on with
    // the caller.
    return PolygonPtr(operation(s.get(), f.get(), nullptr, PlanarFrame::Scaled));
}

// The tolerance scales with the larger magnitude: at rel = 1e-9, an area near 2 may be off by
// about 2e-9. Two zeros are equal because the comparison includes equality, but zero against any
// other value fails for rel below 1, however small that value is.
bool RelativelyEqual(double a, double b, double rel) {
    return std::fabs(a - b) <= rel * std::max(std::fabs(a), std::fabs(b));
}

// The four orientation pairs of one random pair of rings.
std::vector<std::pair<Coords, Coords>> Orientations(const Coords& a, const Coords& b) {
    // The first ring stays the section and the second the face in all four pairs, so one reference
    // area holds for each of them, also for the difference, which depends on the order.
    return {{a, b}, {Reversed(a), b}, {a, Reversed(b)}, {Reversed(a), Reversed(b)}};
}

// For convex operands the overlap is at most one convex ring, so this test can ask for more than
// the area: no children, Boost's corner count, a simple ring and every corner in its proper place.
TEST(BoostReference, ConvexPairsMatchInAreaAndShape) {
    // The standard fixes the engine's numbers for a seed, but not how a distribution turns them
    // into doubles, so another standard library may draw other polygons. The limits on the counts
    // at the end leave room for that.
    std::mt19937 rng(20240611u);
    int pairs = 0, overlapping = 0, runs = 0, agree = 0;
    // Counts accepted pairs, so a pair rejected below is replaced by a fresh draw and 300 pairs
    // are compared, each in four orientations: 1200 runs.
    while (pairs < 300) {
        const Coords a = RandomConvex(rng);
        const Coords b = RandomConvex(rng);
        if (!InGeneralPosition(a, b, 1e-3)) {
            continue;
        }
        ++pairs;
        BMulti expected;
        bg::intersection(ToBoost(a), ToBoost(b), expected);
        const double expectedArea = bg::area(expected);
        if (expectedArea > 0) {
            ++overlapping;
        }
        for (const auto& [section, face] : Orientations(a, b)) {
            ++runs;
            const PolygonPtr r = Clip(section, face);
            const Coords ring = CoordsOf(*r);
            const double area = std::fabs(SignedArea(ring));
            const bool same = RelativelyEqual(area, expectedArea, 1e-9);
            agree += same ? 1 : 0;
            EXPECT_TRUE(same) << "area " << area << " vs " << expectedArea << "\nsection "
                              << Describe(section) << "\nface " << Describe(face);
            EXPECT_TRUE(r->m_Children.empty());
            // Disjoint operands must give an empty ring. Leaving here also keeps the checks below,
            // which read Boost's first polygon, away from an empty collection.
            if (expectedArea == 0) {
                EXPECT_TRUE(ring.empty());
                continue;
            }
            // An assertion rather than an expectation, because the next line reads the first
            // polygon and has no meaning without it.
            ASSERT_EQ(expected.size(), 1u);
            // Boost's ring repeats its first point at the end: a triangular overlap has 3 corners
            // here and 4 points there.
            EXPECT_EQ(ring.size() + 1, expected.front().outer().size());
            EXPECT_TRUE(IsSimple(ring)) << Describe(ring);
            const BPolygon pa = ToBoost(a), pb = ToBoost(b);
            const BLine la = Boundary(a), lb = Boundary(b);
            // A corner of the overlap is either a corner of one operand or a crossing of two
            // edges. It therefore lies within both polygons, where the distance is 0, and on the
            // outline of at least one, which is why the smaller of the two line distances is
            // tested.
            for (const auto& [x, y] : ring) {
                const BPoint p(x, y);
                EXPECT_LE(bg::distance(p, pa), 1e-6);
                EXPECT_LE(bg::distance(p, pb), 1e-6);
                EXPECT_LE(std::min(bg::distance(p, la), bg::distance(p, lb)), 1e-6);
            }
        }
    }
    std::cout << "convex pairs: " << pairs << " (" << overlapping << " overlapping), runs " << runs
              << ", area within 1e-9 of Boost: " << agree << "\n";
    // Guards the test's own worth: if most draws were disjoint, the area comparison would mostly
    // match zero with zero.
    EXPECT_GT(overlapping, 100);
}

// Star-shaped operands can overlap in several pieces. What is asserted for each run is the upper
// bound on the result ring's area; the agreement with Boost is counted and printed, so a drop in
// those counts shows in the output without failing the test.
TEST(BoostReference, NonConvexPairsStayBoundedAndMostlyAgree) {
    std::mt19937 rng(7771u);
    int pairs = 0, runs = 0, ringAgrees = 0, chainsAgree = 0, overlapping = 0, multiPiece = 0;
    while (pairs < 300) {
        const Coords a = RandomStar(rng);
        const Coords b = RandomStar(rng);
        if (!InGeneralPosition(a, b, 1e-3)) {
            continue;
        }
        ++pairs;
        BMulti expected;
        bg::intersection(ToBoost(a), ToBoost(b), expected);
        const double expectedArea = bg::area(expected);
        overlapping += expectedArea > 0 ? 1 : 0;
        multiPiece += expected.size() > 1 ? 1 : 0;
        // An overlap cannot be larger than either operand. The factor 1 + 1e-9 at the check allows
        // for rounding when one ring lies wholly inside the other.
        const double smaller = std::min(std::fabs(SignedArea(a)), std::fabs(SignedArea(b)));
        for (const auto& [section, face] : Orientations(a, b)) {
            ++runs;
            const PolygonPtr r = Clip(section, face);
            const double area = std::fabs(SignedArea(CoordsOf(*r)));
            EXPECT_LE(area, smaller * (1 + 1e-9))
                << "section " << Describe(section) << "\nface " << Describe(face);
            // Adds the areas of the ring and its direct children. Two simple rings without holes
            // overlap in pieces without holes, so the children are added here and none is taken
            // off.
            double allChains = area;
            for (const Polygon_2D* child : r->m_Children) {
                allChains += std::fabs(SignedArea(CoordsOf(*child)));
            }
            ringAgrees += RelativelyEqual(area, expectedArea, 1e-9) ? 1 : 0;
            chainsAgree += RelativelyEqual(allChains, expectedArea, 1e-9) ? 1 : 0;
        }
    }
    std::cout << "non-convex pairs: " << pairs << " (" << overlapping << " overlapping, "
              << multiPiece << " with several pieces), runs " << runs
              << "\n  result ring area within 1e-9 of Boost: " << ringAgrees << " / " << runs
              << "\n  ring and children together within 1e-9 of Boost: " << chainsAgree << " / "
              << runs << "\n";
    EXPECT_GT(overlapping, 100);
}

TEST(BoostReference, SnappedPairsWithSharedCornersAndEdgesStayBounded) {
    // Corners on a coarse grid: shared corners, corners on edges, edges along edges and
    // rays through corners are common. The result ring is bounded by either operand; the
    // pieces (every ring, holes taken off) have Boost's area.
    std::mt19937 rng(4242u);
    int runs = 0, ringAgrees = 0, chainsAgree = 0, multiPiece = 0;
    for (int pair = 0; pair < 300; ++pair) {
        Coords a = RandomStar(rng);
        Coords b = RandomStar(rng);
        for (Coords* ring : {&a, &b}) {
            for (auto& [x, y] : *ring) {
                // Rounds to quarters: 0.37 becomes round(1.48) / 4 = 0.25. Quarters are exact in
                // binary, so corners that land on the same grid point have identical coordinates,
                // not merely close ones.
                x = std::round(x * 4) / 4;
                y = std::round(y * 4) / 4;
            }
        }
        const BPolygon pa = ToBoost(a), pb = ToBoost(b);
        // Rounding can make a ring touch or cross itself, and Boost's result is a usable reference
        // for valid input only. A rejected pair is not replaced, as the loop counts draws.
        if (!bg::is_valid(pa) || !bg::is_valid(pb)) {
            continue;
        }
        BMulti expected;
        bg::intersection(pa, pb, expected);
        const double expectedArea = bg::area(expected);
        // Counted as 4 because the four orientations below are four runs with the same expected
        // pieces, and the summary prints this number next to the runs.
        multiPiece += expected.size() > 1 ? 4 : 0;
        const double smaller = std::min(std::fabs(SignedArea(a)), std::fabs(SignedArea(b)));
        for (const auto& [section, face] : Orientations(a, b)) {
            ++runs;
            const PolygonPtr r = Clip(section, face);
            const double area = std::fabs(SignedArea(CoordsOf(*r)));
            EXPECT_LE(area, smaller * (1 + 1e-9))
                << "section " << Describe(section) << "\nface " << Describe(face);
            double allChains = area;
            for (const Polygon_2D* child : r->m_Children) {
                allChains += std::fabs(SignedArea(CoordsOf(*child)));
            }
            ringAgrees += RelativelyEqual(area, expectedArea, 1e-9) ? 1 : 0;
            chainsAgree += RelativelyEqual(allChains, expectedArea, 1e-9) ? 1 : 0;
            // Unlike the two counters above, this sum is asserted. Each piece carries its holes as
            // children, so their areas are taken off the piece's own ring.
            double piecesArea = 0;
            for (const auto& piece : SplitIntoPieces(*r)) {
                piecesArea += std::fabs(SignedArea(CoordsOf(*piece)));
                for (const Polygon_2D* hole : piece->m_Children) {
                    piecesArea -= std::fabs(SignedArea(CoordsOf(*hole)));
                }
            }
            // The absolute limit covers operands that merely touch: the expected area is then 0,
            // and a residue of 1e-15 would fail a relative test.
            EXPECT_TRUE(RelativelyEqual(piecesArea, expectedArea, 1e-9) ||
                        std::fabs(piecesArea - expectedArea) < 1e-12)
                << "pieces' area " << piecesArea << " vs " << expectedArea << "\nsection "
                << Describe(section) << "\nface " << Describe(face);
        }
    }
    std::cout << "snapped pairs: runs " << runs << " (" << multiPiece
              << " where Boost finds several pieces)\n  result ring area within 1e-9 of Boost: "
              << ringAgrees << " / " << runs
              << "\n  ring and children together within 1e-9 of Boost: " << chainsAgree << " / "
              << runs << "\n";
    // Each valid pair adds 4 runs, so this asks for more than 100 of the 300 draws to survive the
    // validity check.
    EXPECT_GT(runs, 400);
}

// The two vectors run in parallel and must have equal length. The first entry must be an outer
// ring, since ToBoostMulti and ToRegion attach a hole to the latest outer ring they have met.
struct RegionRings {
    std::vector<Coords> rings;
    std::vector<bool> isHole; // a hole follows its outer ring
};

// A region of one or two star-shaped outer rings side by side, each with a small convex
// hole about its centre half of the time. Rings counter-clockwise.
RegionRings RandomRegion(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int outers = 1 + static_cast<int>(unit(rng) * 2);
    const double cx = -1 + 2 * unit(rng), cy = -1 + 2 * unit(rng);
    RegionRings region;
    for (int k = 0; k < outers; ++k) {
        Coords outer = RandomStar(rng);
        // RandomStar's own centre and size, recovered from its corners' mean and reach.
        double mx = 0, my = 0;
        for (const auto& [x, y] : outer) {
            mx += x / outer.size();
            my += y / outer.size();
        }
        // Outer rings sit 4 apart: star corners reach at most 2 from their centre.
        const double dx = cx + 4.2 * k - mx, dy = cy - my;
        for (auto& [x, y] : outer) {
            x += dx;
            y += dy;
        }
        // Starts above any possible distance and ends as the distance from the mean to the nearest
        // corner, which sets the scale of the hole.
        double reach = 1e9;
        for (const auto& [x, y] : outer) {
            reach = std::min(reach, std::hypot(x - cx - 4.2 * k, y - cy));
        }
        region.rings.push_back(outer);
        region.isHole.push_back(false);
        if (unit(rng) < 0.5) {
            Coords hole;
            const int n = 3 + static_cast<int>(unit(rng) * 5);
            const double base = 2 * kPi * unit(rng);
            // The radius is 0.15 to 0.3 of reach: for a reach of 0.8, between 0.12 and 0.24. An
            // edge can pass closer to the mean than the corners do, so this does not prove the
            // hole is inside; the callers drop a region whose polygons fail is_valid.
            const double r = 0.3 * reach * (0.5 + 0.5 * unit(rng));
            for (int i = 0; i < n; ++i) {
                const double a = base + (i + 0.5 * unit(rng)) * 2 * kPi / n;
                hole.emplace_back(cx + 4.2 * k + r * std::cos(a), cy + r * std::sin(a));
            }
            region.rings.push_back(hole);
            region.isHole.push_back(true);
        }
    }
    return region;
}

// Boost's multi-polygon of a region: each outer ring with the holes that follow it.
BMulti ToBoostMulti(const RegionRings& region) {
    const std::vector<Coords>& rings = region.rings;
    const std::vector<bool>& isHole = region.isHole;
    BMulti multi;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (!isHole[i]) {
            multi.emplace_back();
            for (const auto& [x, y] : rings[i]) {
                bg::append(multi.back().outer(), BPoint(x, y));
            }
        } else {
            // The hole goes to the polygon added last, so this relies on an outer ring having come
            // first.
            multi.back().inners().emplace_back();
            for (const auto& [x, y] : rings[i]) {
                bg::append(multi.back().inners().back(), BPoint(x, y));
            }
        }
    }
    // Gives outer rings and holes the opposite directions Boost expects and closes each of them.
    // Input rings may therefore run either way.
    bg::correct(multi);
    return multi;
}

// The region as a Polygon_2D: the first ring its own, the others nested as the region
// walk allows, a hole as a child of its outer ring's polygon, a further outer ring as a
// child of the first.
PolygonPtr ToRegion(const RegionRings& from) {
    const std::vector<Coords>& rings = from.rings;
    const std::vector<bool>& isHole = from.isHole;
    PolygonPtr region(new Polygon_2D());
    Polygon_2D* outer = region.get();
    for (std::size_t i = 0; i < rings.size(); ++i) {
        // Ring 0 fills the region itself. For the sequence outer A, hole, outer B, hole, the root
        // is A, its children are the first hole and B, and the second hole is a child of B. The
        // pointer outer does not own anything; the root stays with region.
        Polygon_2D* ring = i == 0 ? region.get() : (isHole[i] ? outer : region.get())->NewChild();
        if (!isHole[i]) {
            outer = ring;
        }
        for (const auto& [x, y] : rings[i]) {
            ring->AddUniqueVertex(ring->NewPoint(x, y));
        }
    }
    return region;
}

// Checks the region walk on operands with up to two outer rings, each with or without a hole. Area
// alone could hide a ring split in two or a hole attached wrongly, so the number of rings and
// pieces must match Boost's as well.
TEST(BoostReference, RegionsWithSeveralRingsAndHolesMatchInAreaAndRings) {
    std::mt19937 rng(90210u);
    int pairs = 0, runs = 0, overlapping = 0, holed = 0, multiPiece = 0;
    while (pairs < 200) {
        RegionRings a = RandomRegion(rng);
        RegionRings b = RandomRegion(rng);
        // Converted before the rings are reversed further down. Boost corrects directions in any
        // case, so the reference stays right for the reversed rings too.
        const BMulti ma = ToBoostMulti(a), mb = ToBoostMulti(b);
        // The outer rings stand apart, so the multi-polygon is valid when its polygons are
        // (is_valid of a multi-polygon does not build here without warnings).
        const auto valid = [](const BMulti& multi) {
            return std::all_of(multi.begin(), multi.end(),
                               [](const BPolygon& p) { return bg::is_valid(p); });
        };
        if (!valid(ma) || !valid(mb)) {
            continue;
        }
        bool general = true;
        // Holes take part as well: every ring of one region is held apart from every ring of the
        // other. One close pair rejects the whole draw.
        for (const Coords& ra : a.rings) {
            for (const Coords& rb : b.rings) {
                general = general && InGeneralPosition(ra, rb, 1e-3);
            }
        }
        if (!general) {
            continue;
        }
        ++pairs;
        BMulti expected;
        bg::intersection(ma, mb, expected);
        const double expectedArea = bg::area(expected);
        std::size_t expectedRings = 0;
        for (const BPolygon& piece : expected) {
            expectedRings += 1 + piece.inners().size();
            holed += piece.inners().empty() ? 0 : 1;
        }
        overlapping += expectedArea > 0 ? 1 : 0;
        multiPiece += expected.size() > 1 ? 1 : 0;

        // Every ring in either direction (drawn at random), both argument orders.
        std::uniform_int_distribution<int> coin(0, 1);
        // The coin uses the same engine as the shapes, so these draws are part of the seeded
        // sequence and influence the regions that follow.
        for (auto* region : {&a, &b}) {
            for (Coords& ring : region->rings) {
                if (coin(rng) == 1) {
                    ring = Reversed(ring);
                }
            }
        }
        // Intersection does not depend on the order of its operands, so both runs are held against
        // the same expected result.
        for (const bool swap : {false, true}) {
            ++runs;
            PolygonPtr section = ToRegion(swap ? b : a);
            PolygonPtr face = ToRegion(swap ? a : b);
            // Called directly, with the default observer and frame, where Clip passes the scaled
            // frame explicitly. The operands are declared before the result and so outlive it.
            const PolygonPtr r(IntersectPolygons(section.get(), face.get()));
            const auto pieces = SplitIntoPieces(*r);
            double area = 0;
            std::size_t rings = 0;
            for (const auto& piece : pieces) {
                area += std::fabs(SignedArea(CoordsOf(*piece)));
                ++rings;
                for (const Polygon_2D* hole : piece->m_Children) {
                    area -= std::fabs(SignedArea(CoordsOf(*hole)));
                    ++rings;
                }
            }
            EXPECT_TRUE(RelativelyEqual(area, expectedArea, 1e-9) ||
                        std::fabs(area - expectedArea) < 1e-12)
                << "area " << area << " vs " << expectedArea << " (pair " << pairs << ")";
            EXPECT_EQ(rings, expectedRings) << "pair " << pairs;
            EXPECT_EQ(pieces.size(), expected.size()) << "pair " << pairs;
        }
    }
    std::cout << "region pairs: " << pairs << " (" << overlapping << " overlapping, " << multiPiece
              << " with several pieces, " << holed << " pieces with holes), runs " << runs << "\n";
    // Both limits make sure the seed produces enough of the cases this test exists for, several
    // pieces and pieces with holes.
    EXPECT_GT(multiPiece, 20);
    EXPECT_GT(holed, 20);
}

// The area of a result taken as its pieces (outer rings less their holes), and the
// number of pieces and of rings.
struct PiecesMeasure {
    double area = 0;
    std::size_t pieces = 0;
    std::size_t rings = 0;
};

// A piece of area 4 with a hole of area 1 gives area 3, one piece and two rings. An empty split
// leaves all three at zero, which matches an empty Boost result.
PiecesMeasure MeasurePieces(const Polygon_2D& result) {
    PiecesMeasure m;
    for (const auto& piece : SplitIntoPieces(result)) {
        m.area += std::fabs(SignedArea(CoordsOf(*piece)));
        ++m.pieces;
        ++m.rings;
        for (const Polygon_2D* hole : piece->m_Children) {
            m.area -= std::fabs(SignedArea(CoordsOf(*hole)));
            ++m.rings;
        }
    }
    return m;
}

// Boost's counterpart of the ring count in MeasurePieces: one outer ring per polygon plus its
// holes.
std::size_t RingsOf(const BMulti& multi) {
    std::size_t rings = 0;
    for (const BPolygon& piece : multi) {
        rings += 1 + piece.inners().size();
    }
    return rings;
}

// The absolute limit matters when the expected area is 0, as for a face entirely covered by the
// section, where a relative test would reject any rounding residue.
bool AreaAgrees(double area, double expected) {
    return RelativelyEqual(area, expected, 1e-9) || std::fabs(area - expected) < 1e-12;
}

// The face minus the section against Boost's difference, for seeded pairs of each kind:
// in general position the pieces and rings match too; on the snapped grid (shared
// corners, edges along edges) the area does.
TEST(BoostReference, DifferenceOfRingPairsMatchesInAreaAndPieces) {
    // One row per family of operands. Each has its own seed, so a change to one family leaves the
    // polygons of the others as they were.
    struct Kind {
        const char* name;
        unsigned seed;
        Coords (*make)(std::mt19937&);
        bool snapped;
    };
    const Kind kinds[] = {{"convex", 515u, RandomConvex, false},
                          {"star", 616u, RandomStar, false},
                          {"snapped star", 717u, RandomStar, true}};
    for (const Kind& kind : kinds) {
        std::mt19937 rng(kind.seed);
        int pairs = 0, holed = 0, multiPiece = 0, whole = 0;
        while (pairs < 250) {
            Coords a = kind.make(rng);
            Coords b = kind.make(rng);
            if (kind.snapped) {
                // Shifted by whole grid steps, so that one ring often lies inside the other.
                for (Coords* ring : {&a, &b}) {
                    for (auto& [x, y] : *ring) {
                        x = std::round(x * 4) / 4;
                        y = std::round(y * 4) / 4;
                    }
                }
                // The margin test is left out here because shared corners and edges are the point
                // of this family; validity of each ring is enough.
                if (!bg::is_valid(ToBoost(a)) || !bg::is_valid(ToBoost(b))) {
                    continue;
                }
            } else if (!InGeneralPosition(a, b, 1e-3)) {
                continue;
            }
            ++pairs;
            for (const auto& [section, face] : Orientations(a, b)) {
                BMulti expected;
                // Boost subtracts its second argument from its first, so the face comes first
                // here, while Clip takes the section first. Swapping either one would compare
                // opposite differences.
                bg::difference(ToBoost(face), ToBoost(section), expected);
                const double expectedArea = bg::area(expected);
                for (const BPolygon& piece : expected) {
                    holed += piece.inners().empty() ? 0 : 1;
                }
                multiPiece += expected.size() > 1 ? 1 : 0;
                // Counts runs in which the section takes nothing off the face, which happens when
                // the two are disjoint. The limit at the end makes sure this case occurs.
                whole += RelativelyEqual(expectedArea, std::fabs(SignedArea(face)), 1e-12) ? 1 : 0;
                const PolygonPtr r = Clip(section, face, SubtractPolygons);
                const PiecesMeasure m = MeasurePieces(*r);
                EXPECT_TRUE(AreaAgrees(m.area, expectedArea))
                    << kind.name << ": area " << m.area << " vs " << expectedArea << "\nsection "
                    << Describe(section) << "\nface " << Describe(face);
                // Where rings touch at a corner or along an edge, the same area can be divided
                // into pieces and holes in more than one way, so the counts are compared for
                // general position only.
                if (!kind.snapped) {
                    EXPECT_EQ(m.pieces, expected.size()) << kind.name << " pair " << pairs;
                    EXPECT_EQ(m.rings, RingsOf(expected)) << kind.name << " pair " << pairs;
                }
            }
        }
        std::cout << kind.name << " differences: " << pairs << " pairs, " << multiPiece
                  << " runs with several pieces, " << holed << " holed pieces, " << whole
                  << " faces kept whole\n";
        // These counters grow per orientation, so the limits refer to 1000 runs per family, not to
        // its 250 pairs.
        EXPECT_GT(multiPiece, 20) << kind.name;
        EXPECT_GT(whole, 20) << kind.name;
    }
}

// Every corner of the ring lies farther than margin from the line through its two
// neighbours. (The clean-up drops a corner within the tolerance of that line, which
// changes the area by a sliver; the difference, unlike the intersection, keeps such
// corners of the face wherever the section does not cover them.)
bool NoNearlyStraightCorner(const Coords& ring, double margin) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
        // Adding the size before subtracting keeps the unsigned index from wrapping below zero:
        // for i = 0 in a ring of 5 it gives 4.
        const auto& prev = ring[(i + ring.size() - 1) % ring.size()];
        const auto& next = ring[(i + 1) % ring.size()];
        const double dx = next.first - prev.first, dy = next.second - prev.second;
        const double cross =
            dx * (ring[i].second - prev.second) - dy * (ring[i].first - prev.first);
        // The cross product divided by the length is the corner's distance from the line;
        // multiplying the margin by the length avoids the division. For neighbours (0,0) and
        // (2,0), corner (1, 0.00005) and margin 1e-4, it compares 0.0001 with 0.0002 and rejects
        // the ring.
        if (std::fabs(cross) < margin * std::hypot(dx, dy)) {
            return false;
        }
    }
    return true;
}

TEST(BoostReference, DifferenceOfRegionsWithHolesMatchesInAreaAndRings) {
    std::mt19937 rng(31337u);
    int pairs = 0, holed = 0;
    while (pairs < 200) {
        RegionRings a = RandomRegion(rng);
        RegionRings b = RandomRegion(rng);
        const BMulti ma = ToBoostMulti(a), mb = ToBoostMulti(b);
        const auto valid = [](const BMulti& multi) {
            return std::all_of(multi.begin(), multi.end(),
                               [](const BPolygon& p) { return bg::is_valid(p); });
        };
        if (!valid(ma) || !valid(mb)) {
            continue;
        }
        bool general = true;
        for (const Coords& ra : a.rings) {
            // Rings of both regions are checked, since each region serves as the face in one of
            // the two runs below.
            general = general && NoNearlyStraightCorner(ra, 1e-4);
            for (const Coords& rb : b.rings) {
                general =
                    general && InGeneralPosition(ra, rb, 1e-3) && NoNearlyStraightCorner(rb, 1e-4);
            }
        }
        if (!general) {
            continue;
        }
        ++pairs;
        std::uniform_int_distribution<int> coin(0, 1);
        for (auto* region : {&a, &b}) {
            for (Coords& ring : region->rings) {
                if (coin(rng) == 1) {
                    ring = Reversed(ring);
                }
            }
        }
        // The difference depends on the order, so the expected result is computed anew for each
        // direction. Without the swap, section is a and face is b, and Boost computes mb less ma
        // to match.
        for (const bool swap : {false, true}) {
            BMulti expected;
            bg::difference(swap ? ma : mb, swap ? mb : ma, expected);
            for (const BPolygon& piece : expected) {
                holed += piece.inners().empty() ? 0 : 1;
            }
            PolygonPtr section = ToRegion(swap ? b : a);
            PolygonPtr face = ToRegion(swap ? a : b);
            const PolygonPtr r(SubtractPolygons(section.get(), face.get()));
            const PiecesMeasure m = MeasurePieces(*r);
            EXPECT_TRUE(AreaAgrees(m.area, bg::area(expected)))
                << "area " << m.area << " vs " << bg::area(expected) << " (pair " << pairs << ")";
            EXPECT_EQ(m.rings, RingsOf(expected)) << "pair " << pairs;
            EXPECT_EQ(m.pieces, expected.size()) << "pair " << pairs;
        }
    }
    EXPECT_GT(holed, 20);
}

} // namespace
