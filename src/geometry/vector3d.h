#pragma once

// A double-precision 3D vector for the stages that work in double on the float points
// (the result mesh, triangulation): a plain aggregate, brace-initialised, with the
// operations they share. Every operation is the same expression in the same order for
// every caller; Vector_3D (vector.h) stays the float point type of the model.

#include <cmath>

#include "vector.h"

struct Vector3d {
    double x = 0.0, y = 0.0, z = 0.0;
};

inline Vector3d ToDouble(const Vector_3D& v) {
    return {v.x, v.y, v.z};
}
inline Vector3d operator-(const Vector3d& a, const Vector3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double DotProduct(const Vector3d& a, const Vector3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed a x b.
inline Vector3d CrossProduct(const Vector3d& a, const Vector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vector3d& a) {
    return std::sqrt(DotProduct(a, a));
}
// a / Length(a) for any length above zero (no tolerance), else (0, 0, 0).
inline Vector3d UnitOrZero(const Vector3d& a) {
    const double n = Length(a);
    return n > 0.0 ? Vector3d{a.x / n, a.y / n, a.z / n} : Vector3d{};
}
inline bool IsFinite(const Vector3d& a) {
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}
