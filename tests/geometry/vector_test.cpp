/*
 * Fixes the numeric behaviour of the float Vector_3D and the double Vector_2D and Vector3d, down
 * to the last bit in many cases. Inputs are chosen where a different order of additions, a missing
 * rounding to float or a non-strict comparison would change the result, so a rewrite that is equal
 * on paper can still fail here. Normalized gives zero for vectors up to a tolerance, while
 * UnitOrZero scales even very short ones.
 */
#include "geometry/vector.h"
#include "geometry/vector3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/near.h"

namespace {

TEST(Vector3D, ArithmeticRoundsEachComponentToFloat) {
    // 1 + 2^-24 is a tie that rounds to 1 in float.
    const float tiny = std::ldexp(1.0f, -24);
    // Floats between 2 and 4 are 2^-22 apart, so for y and z the added 2^-24 is under half a step
    // and is lost as well.
    EXPECT_TRUE(VecEq(Vector_3D(1, 2, 3) + Vector_3D(tiny, tiny, tiny), 1, 2, 3));
    EXPECT_TRUE(VecEq(Vector_3D(1, 2, 3) - Vector_3D(4, 6, 8), -3, -4, -5));
    EXPECT_TRUE(VecEq(Vector_3D(1, -2, 3) * 0.5f, 0.5f, -1, 1.5f));
    EXPECT_TRUE(VecEq(Vector_3D(1, 2, 3) / 3.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f));
    EXPECT_EQ(DotProduct(Vector_3D(1, 2, 3), Vector_3D(4, -5, 6)), 12.0f);
}

TEST(Vector3D, DivisionByZeroIsUnguarded) {
    // 1/0 and -1/0 give infinities of matching sign and 0/0 gives NaN, so callers must rule out a
    // zero divisor themselves.
    const Vector_3D q = Vector_3D(1, -1, 0) / 0.0f;
    EXPECT_TRUE(std::isinf(q.x) && q.x > 0);
    EXPECT_TRUE(std::isinf(q.y) && q.y < 0);
    EXPECT_TRUE(std::isnan(q.z));
}

TEST(Vector3D, CrossProductIsRightHandedAndAnticommutative) {
    EXPECT_TRUE(VecEq(CrossProduct(Vector_3D(1, 0, 0), Vector_3D(0, 1, 0)), 0, 0, 1));
    EXPECT_TRUE(VecEq(CrossProduct(Vector_3D(0, 1, 0), Vector_3D(1, 0, 0)), 0, 0, -1));
    EXPECT_TRUE(VecEq(CrossProduct(Vector_3D(0, 1, 0), Vector_3D(0, 0, 1)), 1, 0, 0));
    const Vector_3D a(1.5f, -2, 3), b(4, 5, -6.25f);
    const Vector_3D ab = CrossProduct(a, b), ba = CrossProduct(b, a);
    EXPECT_TRUE(VecEq(ab, -ba.x, -ba.y, -ba.z));
    // By hand: x = 12.5 - 15, y = 12 + 9.375, z = 7.5 + 8, all exact in float.
    EXPECT_TRUE(VecEq(ab, -2.5f, 21.375f, 15.5f));
}

TEST(Vector3D, LengthOfSimpleVectors) {
    EXPECT_EQ(Length(Vector_3D(3, 0, 4)), 5.0f);
    EXPECT_EQ(Length(Vector_3D(0, 0, 0)), 0.0f);
    EXPECT_EQ(Length(Vector_3D(1, 1, 1)), 1.7320508f);
    EXPECT_EQ(Length(Vector_3D(-2, 3, -6)), 7.0f);
}

TEST(Vector3D, LengthRoundsTheSumOfSquaresToFloat) {
    // 2366^2 + 2366^2 + 2365^2 = 16789137 (odd, above 2^24): float stores 16789136.
    // The squares themselves are exact in float, so only the sum's rounding is at stake.
    const Vector_3D v(2366, 2366, 2365);
    const float expected = static_cast<float>(std::sqrt(16789136.0));
    const float doubleOnly = static_cast<float>(std::sqrt(16789137.0));
    // The two roots are about 0.00012 apart while floats near 4097 are 0.00049 apart, so they
    // could have rounded to the same float and the test would then prove nothing.
    ASSERT_NE(expected, doubleOnly);
    EXPECT_EQ(Length(v), expected);
    EXPECT_EQ(Length(v), 4097.45459f);
}

TEST(Vector3D, LengthAddsTheSquaresInOrder) {
    // x*x + y*y = 16783145 rounds to 16783144, + 5929 = 16789073 rounds to 16789072.
    // Added as y*y + z*z first, or in double, the sum would be the exact 16789074.
    const float expected = static_cast<float>(std::sqrt(16789072.0));
    ASSERT_NE(expected, static_cast<float>(std::sqrt(16789074.0)));
    EXPECT_EQ(Length(Vector_3D(4096, 77, 77)), expected);
    // With the small squares first, 5929 + 5929 = 11858 is exact, and adding 16777216 gives
    // 16789074, which is even and so still a float.
    EXPECT_EQ(Length(Vector_3D(77, 77, 4096)), static_cast<float>(std::sqrt(16789074.0)));
}

// A length has to be strictly greater than VEC_EPSILON to give a direction; at or below it the
// result is the zero vector.
TEST(Vector3D, NormalizedIsStrictAtTheTolerance) {
    EXPECT_TRUE(VecEq(Normalized(Vector_3D(3, 0, 4)), 0.6f, 0.0f, 0.8f));
    EXPECT_TRUE(VecEq(Normalized(Vector_3D(0, 0, 0)), 0, 0, 0));
    EXPECT_TRUE(VecEq(Normalized(Vector_3D(0.000005f, 0, 0)), 0, 0, 0));

    const Vector_3D atTolerance(VEC_EPSILON, 0, 0);
    // Squaring and taking the root must return the tolerance itself, or the next check would test
    // some other length.
    ASSERT_EQ(Length(atTolerance), VEC_EPSILON);
    EXPECT_TRUE(VecEq(Normalized(atTolerance), 0, 0, 0));

    const Vector_3D justAbove(std::nextafter(VEC_EPSILON, 1.0f), 0, 0);
    ASSERT_GT(Length(justAbove), VEC_EPSILON);
    EXPECT_TRUE(VecEq(Normalized(justAbove), 1, 0, 0));
}

TEST(Vector3D, DistanceIsSymmetricAndZeroForEqualPoints) {
    const Vector_3D a(1, 2, 3), b(4, 6, 3);
    EXPECT_EQ(Distance(a, a), 0.0f);
    EXPECT_EQ(Distance(a, b), 5.0f);
    EXPECT_EQ(Distance(a, b), Distance(b, a));
    // None of these coordinates is exact in float, yet swapping the points only flips the sign of
    // each rounded difference, and squaring removes it.
    const Vector_3D c(0.1f, -7.3f, 2.9f), d(-3.3f, 1.7f, 0.02f);
    EXPECT_EQ(Distance(c, d), Distance(d, c));
}

TEST(Vector2D, ConstructionAndCopyDropCrossingEdges) {
    const Vector_2D both(2.5);
    EXPECT_EQ(both.x, 2.5);
    EXPECT_EQ(both.y, 2.5);
    EXPECT_EQ(both.m_Edges.subject, -1);
    EXPECT_EQ(both.m_Edges.clip, -1);

    Vector_2D crossing(0.25, 0.75);
    crossing.m_Edges = CrossingEdges{2, 3};
    // Copy construction takes x and y only; the edges return to the -1 of a newly built vector.
    // Code that copies a crossing and still needs its edges has to carry them over itself.
    const Vector_2D copy(crossing);
    EXPECT_EQ(copy.x, 0.25);
    EXPECT_EQ(copy.y, 0.75);
    EXPECT_EQ(copy.m_Edges.subject, -1);
    EXPECT_EQ(copy.m_Edges.clip, -1);
}

TEST(Vector2D, ArithmeticIsDouble) {
    // Near 1 floats are about 1e-7 apart, so the added 1e-12 survives only if the sum stays in
    // double.
    const Vector_2D s = Vector_2D(1, 2) + Vector_2D(1e-12, 0.5);
    EXPECT_EQ(s.x, 1.0 + 1e-12);
    EXPECT_EQ(s.y, 2.5);
    const Vector_2D d = Vector_2D(1, 2) - Vector_2D(0.1, 0.2);
    // The expected values are the same double expressions, so both sides round alike and can be
    // compared exactly.
    EXPECT_EQ(d.x, 1.0 - 0.1);
    EXPECT_EQ(d.y, 2.0 - 0.2);
    const Vector_2D m = Vector_2D(1, -3) * 0.1;
    EXPECT_EQ(m.x, 0.1);
    EXPECT_EQ(m.y, -3 * 0.1);
    const Vector_2D q = Vector_2D(1, 2) / 3.0;
    EXPECT_EQ(q.x, 1.0 / 3.0);
    EXPECT_EQ(q.y, 2.0 / 3.0);
    EXPECT_EQ(Length(Vector_2D(3, 4)), 5.0);
    EXPECT_EQ(Length(Vector_2D(1, 1)), std::sqrt(2.0));
    EXPECT_EQ(Distance(Vector_2D(1, 1), Vector_2D(4, 5)), 5.0);
    EXPECT_EQ(Distance(Vector_2D(4, 5), Vector_2D(1, 1)), 5.0);
}

TEST(Vector2D, NormalizedComparesAgainstTheWidenedTolerance) {
    // 3 / 5 rounds to the double 0.6, but 3 * (1 / 5) gives 0.6000000000000001, so a tolerance of
    // 0 holds the components to a true division.
    EXPECT_TRUE(VecNear(Normalized(Vector_2D(3, 4)), Vector_2D(0.6, 0.8), 0.0));
    const Vector_2D zero = Normalized(Vector_2D(0, 0));
    EXPECT_EQ(zero.x, 0.0);
    EXPECT_EQ(zero.y, 0.0);
    // Exactly the widened float tolerance: not strictly greater, so no direction.
    const Vector_2D atTolerance = Normalized(Vector_2D(VEC_EPSILON_D, 0));
    EXPECT_EQ(atTolerance.x, 0.0);
    EXPECT_EQ(atTolerance.y, 0.0);
    // The double 1e-5 lies above the widened float, so it has a direction.
    const Vector_2D above = Normalized(Vector_2D(0, 1e-5));
    EXPECT_EQ(above.x, 0.0);
    EXPECT_EQ(above.y, 1.0);
}

// The double vector keeps every value a float cannot: widening is exact and nothing is
// rounded to float on the way.
TEST(Vector3d, WorksInDoubleOnWidenedFloats) {
    const Vector3d a = ToDouble(Vector_3D(0.1f, -2.5f, 3.0f));
    EXPECT_EQ(a.x, static_cast<double>(0.1f));
    EXPECT_EQ(a.y, -2.5);
    const Vector3d b{1e-30, 1.0 + 1e-12, -4.0};
    const Vector3d d = b - Vector3d{0.0, 1.0, 0.0};
    EXPECT_EQ(d.x, 1e-30);
    // 1.0 + 1e-12 is already rounded, so the difference is not exactly 1e-12 and the expectation
    // repeats the same steps.
    EXPECT_EQ(d.y, (1.0 + 1e-12) - 1.0);
    EXPECT_EQ(DotProduct(Vector3d{1, 2, 3}, Vector3d{4, -5, 6}), 12.0);
    // 1e-200 squared is below the smallest double and becomes 0, which leaves the 1 from y.
    EXPECT_EQ(DotProduct(Vector3d{1e-200, 1, 0}, Vector3d{1e-200, 1, 0}), 1.0);
    const Vector3d x{1, 0, 0}, y{0, 1, 0};
    const Vector3d z = CrossProduct(x, y);
    EXPECT_EQ(z.x, 0.0);
    EXPECT_EQ(z.y, 0.0);
    EXPECT_EQ(z.z, 1.0);
    EXPECT_EQ(CrossProduct(y, x).z, -1.0);
    EXPECT_EQ(Length(Vector3d{3, 0, 4}), 5.0);
}

// Unlike Normalized, any vector longer than zero is made unit: no tolerance.
TEST(Vector3d, UnitOrZeroTable) {
    struct Case {
        Vector3d in;
        Vector3d out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 0, -2}, {0, 0, -1}},
        {{1e-9, 0, 0}, {1, 0, 0}}, // far below VEC_EPSILON, still made unit
        {{3, 0, 4}, {0.6, 0, 0.8}},
    };
    for (const Case& c : cases) {
        const Vector3d u = UnitOrZero(c.in);
        // EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place, leaving
        // room for the rounding in the root and the scaling.
        EXPECT_DOUBLE_EQ(u.x, c.out.x) << c.in.x << " " << c.in.y << " " << c.in.z;
        EXPECT_DOUBLE_EQ(u.y, c.out.y) << c.in.x << " " << c.in.y << " " << c.in.z;
        EXPECT_DOUBLE_EQ(u.z, c.out.z) << c.in.x << " " << c.in.y << " " << c.in.z;
    }
}

TEST(Vector3d, IsFiniteTable) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The components are finite although their squares would overflow, so a test made through the
    // length would wrongly reject this vector.
    EXPECT_TRUE(IsFinite(Vector3d{1e300, -1e300, 0}));
    EXPECT_FALSE(IsFinite(Vector3d{inf, 0, 0}));
    EXPECT_FALSE(IsFinite(Vector3d{0, -inf, 0}));
    EXPECT_FALSE(IsFinite(Vector3d{0, 0, nan}));
}

} // namespace
