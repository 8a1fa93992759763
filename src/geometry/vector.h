#pragma once

// Point and direction value classes.
//
// Vector_3D is single precision: every component of a result is rounded to float when
// stored (build with -ffp-contract=off so nothing is fused). Vector_2D is double
// precision and is the point type of the planar clipper.
//
// "Near" everywhere means a distance strictly below VEC_EPSILON.

#include <cmath>

#include "tolerance.h"

struct Vector_3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector_3D() = default;
    Vector_3D(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

// Defined here so that the hot loops inline them; each is the same expression in the
// same order wherever it is compiled (no contraction, see above).
inline Vector_3D operator+(const Vector_3D& a, const Vector_3D& b) {
    return Vector_3D(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector_3D operator-(const Vector_3D& a, const Vector_3D& b) {
    return Vector_3D(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector_3D operator*(const Vector_3D& v, float s) {
    return Vector_3D(v.x * s, v.y * s, v.z * s);
}
// No guard against s == 0.
inline Vector_3D operator/(const Vector_3D& v, float s) {
    return Vector_3D(v.x / s, v.y / s, v.z / s);
}

inline float DotProduct(const Vector_3D& a, const Vector_3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed a x b.
inline Vector_3D CrossProduct(const Vector_3D& a, const Vector_3D& b) {
    return Vector_3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Sum of squares rounded to float, root taken in double, rounded to float.
inline float Length(const Vector_3D& v) {
    const float squares = v.x * v.x + v.y * v.y + v.z * v.z;
    return static_cast<float>(std::sqrt(static_cast<double>(squares)));
}
// v / Length(v) when the length is strictly greater than VEC_EPSILON, else (0, 0, 0).
inline Vector_3D Normalized(const Vector_3D& v) {
    const float len = Length(v);
    if (len > VEC_EPSILON) {
        return v / len;
    }
    return Vector_3D(0.0f, 0.0f, 0.0f);
}
inline float Distance(const Vector_3D& a, const Vector_3D& b) {
    return Length(a - b);
}

// The two ring edges a crossing point made by the planar clipper lies on. An edge is named
// by the ring position (0 at the head) of the point it starts at; it runs to the next ring
// point, the last edge back to the head. -1 names no edge.
struct CrossingEdges {
    int subject = -1; // edge of the ring being walked, from which the crossing was sought
    int clip = -1;    // edge of the ring the walked edge was cut against
};

struct Vector_2D {
    double x = 0.0;
    double y = 0.0;
    // Set only on crossing points, by CollectCrossings; copies drop it, since a copy is a
    // new point that lies on no recorded edge.
    CrossingEdges m_Edges;

    Vector_2D() = default;
    explicit Vector_2D(double v) : x(v), y(v) {}
    Vector_2D(double x_, double y_) : x(x_), y(y_) {}
    Vector_2D(const Vector_2D& o) : x(o.x), y(o.y) {}
    Vector_2D& operator=(const Vector_2D& o) {
        x = o.x;
        y = o.y;
        return *this;
    }
};

inline Vector_2D operator+(const Vector_2D& a, const Vector_2D& b) {
    return Vector_2D(a.x + b.x, a.y + b.y);
}
inline Vector_2D operator-(const Vector_2D& a, const Vector_2D& b) {
    return Vector_2D(a.x - b.x, a.y - b.y);
}
inline Vector_2D operator*(const Vector_2D& v, double s) {
    return Vector_2D(v.x * s, v.y * s);
}
// No guard against s == 0.
inline Vector_2D operator/(const Vector_2D& v, double s) {
    return Vector_2D(v.x / s, v.y / s);
}
inline double Length(const Vector_2D& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
// v / Length(v) when the length is strictly greater than VEC_EPSILON (as double), else (0, 0).
inline Vector_2D Normalized(const Vector_2D& v) {
    const double len = Length(v);
    if (len > VEC_EPSILON_D) {
        return v / len;
    }
    return Vector_2D(0.0, 0.0);
}
inline double Distance(const Vector_2D& a, const Vector_2D& b) {
    return Length(a - b);
}
