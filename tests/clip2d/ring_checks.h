#pragma once

// Helpers of the planar clipper tests: building rings from coordinate lists and
// comparing rings point by point with an explicit tolerance.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "clip2d/polygon.h"

namespace clip2d_test {

using Coords = std::vector<std::pair<double, double>>;

// Makes the points in the polygon's store and links them in order without the add rule,
// so a test can build rings the rule would refuse. Returns the point objects.
inline std::vector<Vector_2D*> AddRing(Polygon_2D& poly, const Coords& coords) {
    std::vector<Vector_2D*> points;
    for (const auto& [x, y] : coords) {
        points.push_back(poly.NewPoint(x, y));
        poly.m_Vertices.push_back(points.back());
    }
    return points;
}

inline Coords CoordsOf(const Polygon_2D& poly) {
    Coords coords;
    for (const Vector_2D* p : poly.m_Vertices) {
        coords.emplace_back(p->x, p->y);
    }
    return coords;
}

inline std::string Describe(const Coords& coords) {
    std::ostringstream out;
    out.precision(10);
    for (const auto& [x, y] : coords) {
        out << "(" << x << ", " << y << ") ";
    }
    return out.str();
}

// The ring holds exactly these points in this order, each coordinate within tol.
inline void ExpectRing(const Polygon_2D& poly, const Coords& expected, double tol) {
    const Coords actual = CoordsOf(poly);
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        same = std::fabs(actual[i].first - expected[i].first) <= tol &&
               std::fabs(actual[i].second - expected[i].second) <= tol;
    }
    EXPECT_TRUE(same) << "ring:     " << Describe(actual) << "\nexpected: " << Describe(expected);
}

} // namespace clip2d_test
