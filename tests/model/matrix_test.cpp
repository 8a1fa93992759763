#include "model/matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/near.h"

namespace {

void Load(float* m, std::initializer_list<float> values) {
    int i = 0;
    for (float v : values) {
        m[i++] = v;
    }
}

TEST(Matrix, IdentityHasOnesOnTheDiagonalOnly) {
    float m[16];
    for (float& v : m) {
        v = 7.0f;
    }
    MatrixLoadIdentity(m);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], (i == 0 || i == 5 || i == 10 || i == 15) ? 1.0f : 0.0f) << i;
    }
}

TEST(Matrix, IdentityLeavesAPointUnchanged) {
    float m[16];
    MatrixLoadIdentity(m);
    for (const Vector_3D& p :
         {Vector_3D(1, 2, 3), Vector_3D(-0.1f, 1e-7f, 3e7f), Vector_3D(0, 0, 0)}) {
        EXPECT_TRUE(VecEq(MatrixTransformPoint(m, p), p));
    }
}

TEST(Matrix, TranslationSitsInTheLastRow) {
    float m[16];
    MatrixLoadIdentity(m);
    m[12] = 2;
    m[13] = 3;
    m[14] = 4;
    EXPECT_TRUE(VecEq(MatrixTransformPoint(m, Vector_3D(1, 1, 1)), 3, 4, 5));
}

TEST(Matrix, ProductAppliesTheLeftOperandFirst) {
    float rot[16], move[16], ab[16], ba[16];
    Load(rot, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    MatrixLoadIdentity(move);
    move[12] = 5;
    EXPECT_EQ(MatrixMultiply(ab, rot, move), ab);
    EXPECT_EQ(MatrixMultiply(ba, move, rot), ba);
    EXPECT_TRUE(VecEq(MatrixTransformPoint(ab, Vector_3D(1, 0, 0)), 5, 1, 0));
    EXPECT_TRUE(VecEq(MatrixTransformPoint(ba, Vector_3D(1, 0, 0)), 0, 6, 0));
}

TEST(Matrix, ProductOfGeneralMatrices) {
    float a[16], b[16], r[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = static_cast<float>(i + 1);
        b[i] = static_cast<float>(16 - i) * 0.5f;
    }
    MatrixMultiply(r, a, b);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double want = 0;
            for (int k = 0; k < 4; ++k) {
                want += static_cast<double>(a[4 * i + k]) * b[4 * k + j];
            }
            EXPECT_EQ(r[4 * i + j], static_cast<float>(want)) << i << "," << j;
        }
    }
}

TEST(Matrix, ProductRoundsTheRunningSumAfterEachAddition) {
    // Row (1, 1, 1, 0) times column (1, 2^-24, 2^-24, 0): every product is exact, but
    // 1 + 2^-24 is a tie that rounds back to 1, twice. A double accumulator would reach
    // 1 + 2^-23, which is a float.
    const float h = std::ldexp(1.0f, -24);
    float a[16], b[16], r[16];
    MatrixLoadIdentity(a);
    a[0] = a[1] = a[2] = 1;
    MatrixLoadIdentity(b);
    b[4] = h;
    b[8] = h;
    MatrixMultiply(r, a, b);
    const float doubleAccumulated = static_cast<float>(1.0 + 2.0 * h);
    ASSERT_NE(doubleAccumulated, 1.0f);
    EXPECT_EQ(r[0], 1.0f);
    // The terms are added in order k = 0..3: with the tiny terms first they count.
    b[0] = h;
    b[8] = 1;
    MatrixMultiply(r, a, b);
    EXPECT_EQ(r[0], 1.0f + 2.0f * h);
}

TEST(Matrix, TransformEvaluatesEachComponentInDoubleAndRoundsOnce) {
    // 1 + 2^-24 + 2^-24 in double is 1 + 2^-23; added up in float it would stay 1.
    const float h = std::ldexp(1.0f, -24);
    float m[16];
    MatrixLoadIdentity(m);
    m[4] = 1;
    m[8] = 1;
    m[9] = 1;
    m[10] = 0;
    const Vector_3D out = MatrixTransformPoint(m, Vector_3D(1, h, h));
    EXPECT_EQ(out.x, 1.0f + 2.0f * h);
    EXPECT_EQ(out.y, 2.0f * h);
    EXPECT_EQ(out.z, 0.0f);
}

TEST(Matrix, DividesByWOnlyWhenItIsNeitherOneNorZero) {
    float m[16];
    MatrixLoadIdentity(m);
    m[15] = 2;
    EXPECT_TRUE(VecEq(MatrixTransformPoint(m, Vector_3D(2, 4, -6)), 1, 2, -3));

    m[15] = 0;
    EXPECT_TRUE(VecEq(MatrixTransformPoint(m, Vector_3D(2, 4, -6)), 2, 4, -6));

    // w = 1e-60 in double, but it is rounded to float first, where it is 0.
    m[3] = 1e-30f;
    EXPECT_TRUE(VecEq(MatrixTransformPoint(m, Vector_3D(1e-30f, 0, 0)), 1e-30f, 0, 0));

    // A w of 4 divides with the float operator/.
    MatrixLoadIdentity(m);
    m[3] = 1;
    m[15] = 3;
    const Vector_3D q = MatrixTransformPoint(m, Vector_3D(1, 0.1f, 1));
    EXPECT_TRUE(VecEq(q, Vector_3D(1, 0.1f, 1) / 4.0f));
}

} // namespace
