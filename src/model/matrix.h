#pragma once

// 4 x 4 single-precision matrices, row-major (element (i, j) at 4 * i + j), applied to
// row vectors p' = p * M: a translation sits in the last row, and A * B applies A first.

#include "geometry/vector.h"

void MatrixLoadIdentity(float* m);
// r := a * b, the running sum rounded to float after each addition. r must differ from a and b.
float* MatrixMultiply(float* r, const float* a, const float* b);
// Each output component evaluated in double and rounded once; divided by w unless w is 1 or 0.
Vector_3D MatrixTransformPoint(const float* m, const Vector_3D& p);
