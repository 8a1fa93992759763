/*
 * Builds, multiplies and applies 4x4 float matrices that act on row vectors, with translation in
 * elements 12 to 14.
 */
#include "matrix.h"

void MatrixLoadIdentity(float* m) {
    for (int i = 0; i < 16; ++i) {
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

// The product applies a first, then b. r must not overlap either input, since both are still read
// after the first write.
float* MatrixMultiply(float* r, const float* a, const float* b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum = sum + a[4 * i + k] * b[4 * k + j];
            }
            r[4 * i + j] = sum;
        }
    }
    return r;
}

Vector_3D MatrixTransformPoint(const float* m, const Vector_3D& p) {
    const double x = p.x, y = p.y, z = p.z;
    Vector_3D out(static_cast<float>(m[0] * x + m[4] * y + m[8] * z + m[12]),
                  static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]),
                  static_cast<float>(m[2] * x + m[6] * y + m[10] * z + m[14]));
    const float w = static_cast<float>(m[3] * x + m[7] * y + m[11] * z + m[15]);
    // A w of 0 cannot be divided by, so such a point is returned undivided.
    if (w != 1.0f && w != 0.0f) {
        out = out / w;
    }
    return out;
}
