/*
 * Each check returns a gtest AssertionResult whose failure text prints both vectors, so
 * EXPECT_TRUE on it still shows the values. The near forms sum the absolute component differences,
 * so the tolerance bounds the total, not each axis.
 */
#pragma once

// Equality and near-equality checks for vectors, each with an explicit tolerance.
// Use the exact forms where the arithmetic is fixed to the last bit.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/vector.h"

inline ::testing::AssertionResult VecEq(const Vector_3D& v, float x, float y, float z) {
    // Plain float comparison: -0 equals +0, and a NaN component fails even against itself.
    if (v.x == x && v.y == y && v.z == z) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ") != ("
                                         << x << ", " << y << ", " << z << ")";
}

inline ::testing::AssertionResult VecEq(const Vector_3D& a, const Vector_3D& b) {
    return VecEq(a, b.x, b.y, b.z);
}

inline ::testing::AssertionResult VecNear(const Vector_3D& a, const Vector_3D& b, double tol) {
    // Casting one operand makes each subtraction run in double. Differences of 0.5, 0.25 and 0.25
    // give 1.0, which fails a tolerance of 0.75.
    const double d = std::fabs(static_cast<double>(a.x) - b.x) +
                     std::fabs(static_cast<double>(a.y) - b.y) +
                     std::fabs(static_cast<double>(a.z) - b.z);
    // The bound is inclusive, and a NaN distance compares false and so fails.
    if (d <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", "
           << b.z << "): L1 distance " << d << " > " << tol;
}

inline ::testing::AssertionResult VecNear(const Vector_2D& a, const Vector_2D& b, double tol) {
    // Subtracts in the components' own type, without the 3D form's cast.
    const double d = std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
    if (d <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", "
                                         << b.y << "): L1 distance " << d << " > " << tol;
}
