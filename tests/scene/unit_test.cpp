/*
 * Drives single CGLObject units through stepping, random motion, point rotation and clearing, and
 * compares the fields they leave with values worked out by hand. The motion tests depend on the
 * generator's shared state: each seeds it, records a run of draws, then seeds it again with the
 * same number so that the unit under test meets the same sequence. Children are hung on a parent
 * directly through its list, which shows whether a call on the parent reaches them and in what
 * order.
 */
#include "geometry/random.h"
#include "scene/unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/solid.h"

namespace {

void ExpectNear(const Vector_3D& got, const Vector_3D& want, float tol = 1e-6f) {
    // The default tolerance leaves room for quarter turns, where the short pi constant gives a
    // cosine of about 2.7e-8 instead of 0.
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// The limit is tested on the position a tick starts with. Tick 121 starts at about 3.00 and still
// moves up to 3.05; tick 122 starts beyond 3, turns the velocity to -0.05 and moves twice, to
// 2.95. Going down, tick 242 reaches -3.05 and tick 243 turns it back.
TEST(UnitStep, RedUnitBouncesInTicks122And243) {
    CGLObject unit;
    unit.m_Name = "RED_UNIT";
    unit.m_Position = Vector_3D(0.0f, -3.0f, 0.0f);
    unit.m_Velocity = Vector_3D(0.0f, 0.05f, 0.0f);

    std::vector<int> bounces;
    for (int tick = 1; tick <= 250; ++tick) {
        const float before = unit.m_Velocity.y;
        const float y = unit.m_Position.y;
        unit.Step();
        if (unit.m_Velocity.y != before) {
            bounces.push_back(tick);
            // Reversed, then moved twice by the reversed velocity.
            EXPECT_NEAR(unit.m_Position.y, y + 2.0f * unit.m_Velocity.y, 1e-6f);
        }
        // The tolerance is wider here because the position is the sum of over a hundred rounded
        // float additions.
        if (tick == 121) {
            EXPECT_NEAR(unit.m_Position.y, 3.05f, 1e-4f);
        }
        if (tick == 122) {
            EXPECT_NEAR(unit.m_Position.y, 2.95f, 1e-4f);
            EXPECT_FLOAT_EQ(unit.m_Velocity.y, -0.05f);
        }
    }
    EXPECT_EQ(bounces, (std::vector<int>{122, 243}));
}

TEST(UnitStep, OnlyTheTwoExactNamesBounceAndOnlyBeyondThree) {
    struct Case {
        std::string name;
        float y;
        bool bounces;
    };
    const std::vector<Case> cases = {
        {"RED_UNIT", 5.0f, true},    {"BLUE_UNIT", -5.0f, true}, {"RED_UNIT", 3.0f, false},
        {"BLUE_UNIT", -3.0f, false}, {"red_unit", 5.0f, false},  {"Blue_Unit", -5.0f, false},
        {"RED_UNIT ", 5.0f, false},  {"", 50.0f, false},         {"PLANE_OBJ", 5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.y));
        CGLObject unit;
        unit.m_Name = c.name;
        unit.m_Position = Vector_3D(1.0f, c.y, 2.0f);
        unit.m_Velocity = Vector_3D(0.1f, 0.05f, -0.1f);
        unit.Step();
        // Position alone decides, not direction: the blue unit at -5 is already moving up at 0.05,
        // yet it is turned to -0.05 and ends at -5.1.
        EXPECT_EQ(unit.m_Velocity.y == -0.05f, c.bounces);
        // A bounce moves twice; x and z move with the velocity too.
        const float steps = c.bounces ? 2.0f : 1.0f;
        EXPECT_NEAR(unit.m_Position.y, c.y + steps * unit.m_Velocity.y, 1e-6f);
        EXPECT_NEAR(unit.m_Position.x, 1.0f + steps * 0.1f, 1e-6f);
        EXPECT_NEAR(unit.m_Position.z, 2.0f - steps * 0.1f, 1e-6f);
    }
}

TEST(UnitStep, SpinAddsToUnboundedAnglesAndChildrenStepToo) {
    CGLObject unit;
    unit.m_Rotation[0] = 359.5;
    unit.m_Spin = Vector_3D(0.4f, -0.5f, 0.1f);
    auto* child = new CGLObject();
    child->m_Velocity = Vector_3D(0.0f, 0.0f, 1.0f);
    unit.m_Children.push_back(child);

    unit.Step();
    unit.Step();

    // Two steps take the angle to about 360.3; it is not wrapped back into 0 to 360.
    EXPECT_DOUBLE_EQ(unit.m_Rotation[0], 359.5 + 0.4f + 0.4f);
    EXPECT_DOUBLE_EQ(unit.m_Rotation[1], -1.0);
    EXPECT_DOUBLE_EQ(unit.m_Rotation[2], static_cast<double>(0.1f) + 0.1f);
    EXPECT_FLOAT_EQ(child->m_Position.z, 2.0f);
}

// A draw r picks the value (r % 10 - 5) / 10, so a remainder of 7 gives 0.2.
TEST(UnitMotion, SixDrawsInOrderFromTheTenValues) {
    const std::vector<float> allowed = {-0.5f, -0.4f, -0.3f, -0.2f, -0.1f,
                                        0.0f,  0.1f,  0.2f,  0.3f,  0.4f};
    for (unsigned seed : {1u, 7u, 2024u, 99991u}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        int drawn[6];
        for (int& d : drawn) {
            d = NextRandom() % 10;
        }
        // The seventh number marks where the generator must stand afterwards; one draw more or
        // fewer in RandomizeMotion would shift it.
        const int next = NextRandom();

        SeedRandom(seed);
        CGLObject unit;
        unit.RandomizeMotion();
        const float got[6] = {unit.m_Velocity.x, unit.m_Velocity.y, unit.m_Velocity.z,
                              unit.m_Spin.x,     unit.m_Spin.y,     unit.m_Spin.z};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(got[i], allowed[drawn[i]]) << "component " << i;
        }
        EXPECT_EQ(NextRandom(), next);
    }
}

// The two lone units take draws 1 to 6 and 7 to 12. The parent's last component must match the
// first set, and the child's first and last the second, so the draws cannot interleave.
TEST(UnitMotion, ChildrenDrawAfterTheirParent) {
    SeedRandom(5);
    CGLObject reference;
    reference.RandomizeMotion();
    CGLObject second;
    second.RandomizeMotion();

    SeedRandom(5);
    CGLObject unit;
    auto* child = new CGLObject();
    unit.m_Children.push_back(child);
    unit.RandomizeMotion();
    EXPECT_EQ(unit.m_Spin.z, reference.m_Spin.z);
    EXPECT_EQ(child->m_Velocity.x, second.m_Velocity.x);
    EXPECT_EQ(child->m_Spin.z, second.m_Spin.z);
}

TEST(UnitRotatePoint, AxesOrderAndScale) {
    struct Case {
        double rotation[3];
        double scale[3];
        Vector_3D in;
        Vector_3D out;
    };
    // In the case with two angles, y goes to z and then to -x; the opposite order would end at z.
    // In the one with turn and scale, y goes to x and is then doubled; scaling first would leave
    // 1.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {1, 1, 1}, {1.5f, -2.0f, 3.0f}, {1.5f, -2.0f, 3.0f}},
        {{90, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, -1, 0}},
        {{90, 0, 0}, {1, 1, 1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 0, 90}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, 1}},
        // The x-axis turn (third angle) comes before the y-axis turn (second angle).
        {{0, 90, 90}, {1, 1, 1}, {0, 1, 0}, {-1, 0, 0}},
        // Scale comes after the rotation.
        {{90, 0, 0}, {2, 1, 1}, {0, 1, 0}, {2, 0, 0}},
        {{0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        CGLObject unit;
        for (int i = 0; i < 3; ++i) {
            unit.m_Rotation[i] = c.rotation[i];
            unit.m_Scale[i] = c.scale[i];
        }
        SCOPED_TRACE(testing::Message() << c.rotation[0] << "," << c.rotation[1] << ","
                                        << c.rotation[2] << " scale " << c.scale[0]);
        ExpectNear(unit.RotatePoint(c.in), c.out);
    }
}

TEST(UnitRotatePoint, UsesTheShortPiConstant) {
    // 3.1415926 instead of pi leaves a turn of 180 degrees a little short of exact.
    CGLObject unit;
    unit.m_Rotation[2] = 180.0;
    const Vector_3D p = unit.RotatePoint(Vector_3D(0.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(p.y, -1.0f);
    // sin(3.1415926) = 5.3589793e-8: the part of a turn the short constant leaves out.
    EXPECT_FLOAT_EQ(p.z, 5.3589793e-8f);
}

TEST(UnitClear, EmptiesTheSolidButKeepsItAndDeletesChildren) {
    // A unit starts without a solid, and clearing it must neither fail on the null pointer nor
    // create one.
    CGLObject bare;
    bare.Clear();
    EXPECT_EQ(bare.m_pSolid, nullptr);

    CGLObject unit;
    unit.m_pSolid = new CPlaneObject();
    unit.m_pSolid->m_Vertices.push_back(new Vector_3D(1, 2, 3));
    auto* child = new CGLObject();
    child->m_pSolid = new CPlaneObject();
    unit.m_Children.push_back(child);
    unit.Clear();
    ASSERT_NE(unit.m_pSolid, nullptr);
    EXPECT_TRUE(unit.m_pSolid->m_Vertices.empty());
    EXPECT_TRUE(unit.m_Children.empty());
}

} // namespace
