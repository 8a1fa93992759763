#pragma once

// Point and direction value classes.
//
// Vector_3D is single precision: every component of a result is rounded to float when
// stored (build with -ffp-contract=off so nothing is fused). Vector_2D is double
// precision and is the point type of the planar clipper.
//
// "Near" everywhere means a distance strictly below VEC_EPSILON.

#include "tolerance.h"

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

Vector_2D operator+(const Vector_2D& a, const Vector_2D& b);
Vector_2D operator-(const Vector_2D& a, const Vector_2D& b);
Vector_2D operator*(const Vector_2D& v, double s);
Vector_2D operator/(const Vector_2D& v, double s); // no guard against s == 0
double Length(const Vector_2D& v);
// v / Length(v) when the length is strictly greater than VEC_EPSILON (as double), else (0, 0).
Vector_2D Normalized(const Vector_2D& v);
double Distance(const Vector_2D& a, const Vector_2D& b);
