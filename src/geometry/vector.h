#pragma once

// Point and direction value classes.
//
// Vector_3D is single precision: every component of a result is rounded to float when
// stored (build with -ffp-contract=off so nothing is fused). Vector_2D is double
// precision and is the point type of the planar clipper.
//
// "Near" everywhere means a distance strictly below VEC_EPSILON.

#include "tolerance.h"

class Polygon_2D;

struct Vector_3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector_3D() = default;
    Vector_3D(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

Vector_3D operator+(const Vector_3D& a, const Vector_3D& b);
Vector_3D operator-(const Vector_3D& a, const Vector_3D& b);
Vector_3D operator*(const Vector_3D& v, float s);
Vector_3D operator/(const Vector_3D& v, float s); // no guard against s == 0

float DotProduct(const Vector_3D& a, const Vector_3D& b);
Vector_3D CrossProduct(const Vector_3D& a, const Vector_3D& b); // right-handed a x b
// Sum of squares rounded to float, root taken in double, rounded to float.
float Length(const Vector_3D& v);
// v / Length(v) when the length is strictly greater than VEC_EPSILON, else (0, 0, 0).
Vector_3D Normalized(const Vector_3D& v);
float Distance(const Vector_3D& a, const Vector_3D& b);

struct Vector_2D {
    double x = 0.0;
    double y = 0.0;
    // On a crossing point made by the planar clipper: the clip-ring edge it lies on.
    // Non-owning, written only by CollectCrossings, never read back; copies drop them.
    Vector_2D* m_pEdgeStart = nullptr;
    Vector_2D* m_pEdgeEnd = nullptr;

    Vector_2D() = default;
    explicit Vector_2D(double v) : x(v), y(v) {}
    Vector_2D(double x_, double y_) : x(x_), y(y_) {}
    Vector_2D(const Vector_2D& o) : x(o.x), y(o.y) {}
    Vector_2D& operator=(const Vector_2D& o) {
        x = o.x;
        y = o.y;
        return *this;
    }

    // 1 when the point lies inside the polygon's ring or on its boundary, else 0.
    // Defined with the planar polygon (clip2d).
    int InPolygon(const Polygon_2D* polygon) const;
};

Vector_2D operator+(const Vector_2D& a, const Vector_2D& b);
Vector_2D operator-(const Vector_2D& a, const Vector_2D& b);
Vector_2D operator*(const Vector_2D& v, double s);
Vector_2D operator/(const Vector_2D& v, double s); // no guard against s == 0
double Length(const Vector_2D& v);
// v / Length(v) when the length is strictly greater than VEC_EPSILON (as double), else (0, 0).
Vector_2D Normalized(const Vector_2D& v);
double Distance(const Vector_2D& a, const Vector_2D& b);
