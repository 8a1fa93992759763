/*
 * Computes component-wise arithmetic, products, lengths and unit vectors for float 3D and double
 * 2D values. Distance is Length of a difference, and Normalized divides by Length only above the
 * tolerance, so a near-zero vector does not reach the unguarded division.
 */
#include "vector.h"

#include <cmath>

Vector_3D operator+(const Vector_3D& a, const Vector_3D& b) {
    return Vector_3D(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vector_3D operator-(const Vector_3D& a, const Vector_3D& b) {
    return Vector_3D(a.x - b.x, a.y - b.y, a.z - b.z);
}

Vector_3D operator*(const Vector_3D& v, float s) {
    return Vector_3D(v.x * s, v.y * s, v.z * s);
}

Vector_3D operator/(const Vector_3D& v, float s) {
    return Vector_3D(v.x / s, v.y / s, v.z / s);
}

float DotProduct(const Vector_3D& a, const Vector_3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector_3D CrossProduct(const Vector_3D& a, const Vector_3D& b) {
    return Vector_3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Length(const Vector_3D& v) {
    // The sum is held as a float, so components around 1e20 already overflow to infinity here,
    // before the root is taken in double.
    const float squares = v.x * v.x + v.y * v.y + v.z * v.z;
    return static_cast<float>(std::sqrt(static_cast<double>(squares)));
}

Vector_3D Normalized(const Vector_3D& v) {
    const float len = Length(v);
    // A NaN length fails this comparison as well and ends in the zero vector.
    if (len > VEC_EPSILON) {
        return v / len;
    }
    return Vector_3D(0.0f, 0.0f, 0.0f);
}

float Distance(const Vector_3D& a, const Vector_3D& b) {
    return Length(a - b);
}

Vector_2D operator+(const Vector_2D& a, const Vector_2D& b) {
    return Vector_2D(a.x + b.x, a.y + b.y);
}

Vector_2D operator-(const Vector_2D& a, const Vector_2D& b) {
    return Vector_2D(a.x - b.x, a.y - b.y);
}

Vector_2D operator*(const Vector_2D& v, double s) {
    return Vector_2D(v.x * s, v.y * s);
}

Vector_2D operator/(const Vector_2D& v, double s) {
    return Vector_2D(v.x / s, v.y / s);
}

double Length(const Vector_2D& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

Vector_2D Normalized(const Vector_2D& v) {
    const double len = Length(v);
    // For example (3, 4) has length 5 and becomes (0.6, 0.8).
    if (len > VEC_EPSILON_D) {
        return v / len;
    }
    return Vector_2D(0.0, 0.0);
}

double Distance(const Vector_2D& a, const Vector_2D& b) {
    return Length(a - b);
}
