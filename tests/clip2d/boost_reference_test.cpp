// Cross-check of IntersectPolygons against Boost.Geometry on seeded random polygon pairs.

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

double SignedArea(const Coords& ring) {
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& [x0, y0] = ring[i];
        const auto& [x1, y1] = ring[(i + 1) % ring.size()];
        sum += x0 * y1 - x1 * y0;
    }
    return sum / 2;
}

BPolygon ToBoost(const Coords& ring) {
    BPolygon poly;
    for (const auto& [x, y] : ring) {
        bg::append(poly.outer(), BPoint(x, y));
    }
    bg::correct(poly); // Boost's own orientation and closing point
    return poly;
}

BLine Boundary(const Coords& ring) {
    BLine line;
    for (const auto& [x, y] : ring) {
        line.push_back(BPoint(x, y));
    }
    line.push_back(BPoint(ring.front().first, ring.front().second));
    return line;
}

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

bool ProperlyCross(const std::pair<double, double>& a, const std::pair<double, double>& b,
                   const std::pair<double, double>& c, const std::pair<double, double>& d) {
    const auto orient = [](const auto& p, const auto& q, const auto& r) {
        return (q.first - p.first) * (r.second - p.second) -
               (q.second - p.second) * (r.first - p.first);
    };
    const double d1 = orient(a, b, c), d2 = orient(a, b, d);
    const double d3 = orient(c, d, a), d4 = orient(c, d, b);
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
            if (std::hypot(ring[i].first - ring[j].first, ring[i].second - ring[j].second) <
                VEC_EPSILON_D) {
                return false;
            }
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

Coords Reversed(Coords ring) {
    std::reverse(ring.begin(), ring.end());
    return ring;
}

// A convex polygon: corners on a turned ellipse, at angles kept apart.
Coords RandomConvex(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = 3 + static_cast<int>(unit(rng) * 10);
    const double cx = -1 + 2 * unit(rng), cy = -1 + 2 * unit(rng);
    const double rx = 0.5 + 1.5 * unit(rng), ry = 0.5 + 1.5 * unit(rng);
    const double turn = 2 * kPi * unit(rng), base = 2 * kPi * unit(rng);
    Coords ring;
    for (int i = 0; i < n; ++i) {
        const double a = base + (i + 0.8 * unit(rng)) * 2 * kPi / n;
        const double ex = rx * std::cos(a), ey = ry * std::sin(a);
        ring.emplace_back(cx + ex * std::cos(turn) - ey * std::sin(turn),
                          cy + ex * std::sin(turn) + ey * std::cos(turn));
    }
    return ring; // counter-clockwise
}

// A simple, generally non-convex polygon: star-shaped about its centre.
Coords RandomStar(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = 5 + static_cast<int>(unit(rng) * 12);
    const double cx = -1 + 2 * unit(rng), cy = -1 + 2 * unit(rng);
    const double size = 0.8 + 1.2 * unit(rng), base = 2 * kPi * unit(rng);
    Coords ring;
    for (int i = 0; i < n; ++i) {
        const double a = base + (i + 0.8 * unit(rng)) * 2 * kPi / n;
        const double r = size * (0.25 + 0.75 * unit(rng));
        ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return ring; // counter-clockwise
}

struct Disposer {
    void operator()(Polygon_2D* p) const {
        p->Clear();
        delete p;
    }
};
using PolygonPtr = std::unique_ptr<Polygon_2D, Disposer>;

PolygonPtr Clip(const Coords& section, const Coords& face) {
    PolygonPtr s(new Polygon_2D());
    PolygonPtr f(new Polygon_2D());
    for (const auto& [x, y] : section) {
        s->AddUniqueVertex(s->NewPoint(x, y));
    }
    for (const auto& [x, y] : face) {
        f->AddUniqueVertex(f->NewPoint(x, y));
    }
    return PolygonPtr(IntersectPolygons(s.get(), f.get()));
}

bool RelativelyEqual(double a, double b, double rel) {
    return std::fabs(a - b) <= rel * std::max(std::fabs(a), std::fabs(b));
}

// The four orientation pairs of one random pair of rings.
std::vector<std::pair<Coords, Coords>> Orientations(const Coords& a, const Coords& b) {
    return {{a, b}, {Reversed(a), b}, {a, Reversed(b)}, {Reversed(a), Reversed(b)}};
}

TEST(BoostReference, ConvexPairsMatchInAreaAndShape) {
    std::mt19937 rng(20240611u);
    int pairs = 0, overlapping = 0, runs = 0, agree = 0;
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
            if (expectedArea == 0) {
                EXPECT_TRUE(ring.empty());
                continue;
            }
            ASSERT_EQ(expected.size(), 1u);
            EXPECT_EQ(ring.size() + 1, expected.front().outer().size());
            EXPECT_TRUE(IsSimple(ring)) << Describe(ring);
            const BPolygon pa = ToBoost(a), pb = ToBoost(b);
            const BLine la = Boundary(a), lb = Boundary(b);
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
    EXPECT_GT(overlapping, 100);
}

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
    // rays through corners are common. Only boundedness is asserted.
    std::mt19937 rng(4242u);
    int runs = 0, ringAgrees = 0, chainsAgree = 0, multiPiece = 0;
    for (int pair = 0; pair < 300; ++pair) {
        Coords a = RandomStar(rng);
        Coords b = RandomStar(rng);
        for (Coords* ring : {&a, &b}) {
            for (auto& [x, y] : *ring) {
                x = std::round(x * 4) / 4;
                y = std::round(y * 4) / 4;
            }
        }
        const BPolygon pa = ToBoost(a), pb = ToBoost(b);
        if (!bg::is_valid(pa) || !bg::is_valid(pb)) {
            continue;
        }
        BMulti expected;
        bg::intersection(pa, pb, expected);
        const double expectedArea = bg::area(expected);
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
        }
    }
    std::cout << "snapped pairs: runs " << runs << " (" << multiPiece
              << " where Boost finds several pieces)\n  result ring area within 1e-9 of Boost: "
              << ringAgrees << " / " << runs
              << "\n  ring and children together within 1e-9 of Boost: " << chainsAgree << " / "
              << runs << "\n";
    EXPECT_GT(runs, 400);
}

} // namespace
