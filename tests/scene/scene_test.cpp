#include "geometry/random.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "model/solid.h"
#include "scene/unit.h"
#include "support/scene_guard.h"
#include "support/solid_checks.h"

namespace {

// Faces per shape code: each face draws 15 rand() values when it is made.
const std::map<int, int> kFacesPerCode = {{1, 6}, {2, 1600}, {3, 102}, {4, 21},  {7, 800},
                                          {8, 4}, {9, 6},    {10, 8},  {11, 12}, {12, 20}};

struct HandUnit {
    int code;
    int angles[3];
    float spin[3];
};

const float kTenths[] = {-0.5f, -0.4f, -0.3f, -0.2f, -0.1f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f};

// The draws of one BuildRandomUnit, made by hand: code, the faces' colours, three
// angles, six motion values (the velocity is thrown away afterwards).
HandUnit DrawUnitByHand() {
    HandUnit u{};
    u.code = g_ShapeCodes[NextRandom() % 10];
    for (int i = 0; i < 15 * kFacesPerCode.at(u.code); ++i) {
        NextRandom();
    }
    for (int& a : u.angles) {
        a = NextRandom() % 90;
    }
    for (int i = 0; i < 3; ++i) {
        NextRandom();
    }
    for (float& s : u.spin) {
        s = kTenths[NextRandom() % 10];
    }
    return u;
}

int CodeOf(const CGLObject* unit) {
    const CPlaneObject* solid = unit->m_pSolid;
    const int faces = static_cast<int>(solid->m_Faces.size());
    if (faces == 6) {
        // Box and cube share their counts; the box reaches x = 1.5.
        float maxX = 0.0f;
        for (const Vector_3D* v : solid->m_Vertices) {
            maxX = std::max(maxX, v->x);
        }
        return maxX > 1.25f ? 1 : 9;
    }
    for (const auto& [code, count] : kFacesPerCode) {
        if (count == faces) {
            return code;
        }
    }
    return -1;
}

void ExpectUnitMatches(const CGLObject* unit, const HandUnit& hand) {
    EXPECT_EQ(CodeOf(unit), hand.code);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(unit->m_Rotation[i], hand.angles[i]);
    }
    EXPECT_EQ(unit->m_Spin.x, hand.spin[0]);
    EXPECT_EQ(unit->m_Spin.y, hand.spin[1]);
    EXPECT_EQ(unit->m_Spin.z, hand.spin[2]);
}

using SceneLifecycle = SceneTest;

TEST_F(SceneLifecycle, ResetDrawsTheWholeSequenceInOrder) {
    for (unsigned seed : {1u, 2u, 3u, 11u, 123u, 4242u}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        const HandUnit red = DrawUnitByHand();
        const HandUnit blue = DrawUnitByHand();
        const int next = NextRandom();

        SeedRandom(seed);
        ResetScene();
        ASSERT_EQ(g_ObjectList.size(), 2u);
        ExpectUnitMatches(g_ObjectList.front(), red);
        ExpectUnitMatches(g_ObjectList.back(), blue);
        EXPECT_EQ(NextRandom(), next);
    }
}

// A chosen shape takes the drawn solid's place: the placements, the colours and the
// sequence after the reset are those of the random pair, whatever is chosen.
TEST_F(SceneLifecycle, ChosenShapesKeepTheDesignsDraws) {
    const struct { int red, blue; } choices[] = {{9, 7}, {7, 9}, {2, 0}, {0, 12}, {1, 1}};
    for (unsigned seed : {1u, 85u, 97u, 4242u}) {
        SeedRandom(seed);
        const HandUnit red = DrawUnitByHand();
        const HandUnit blue = DrawUnitByHand();
        const int next = NextRandom();
        for (const auto& choice : choices) {
            SCOPED_TRACE(::testing::Message()
                         << "seed " << seed << ", red " << choice.red << ", blue " << choice.blue);
            g_RedChoice.code = choice.red;
            g_BlueChoice.code = choice.blue;
            SeedRandom(seed);
            ResetScene();
            ASSERT_EQ(g_ObjectList.size(), 2u);
            HandUnit expectRed = red, expectBlue = blue;
            expectRed.code = choice.red != 0 ? choice.red : red.code;
            expectBlue.code = choice.blue != 0 ? choice.blue : blue.code;
            ExpectUnitMatches(g_pRedUnit, expectRed);
            ExpectUnitMatches(g_pBlueUnit, expectBlue);
            EXPECT_EQ(g_pRedUnit->m_ShapeCode, expectRed.code);
            EXPECT_EQ(g_pBlueUnit->m_ShapeCode, expectBlue.code);
            EXPECT_EQ(g_pRedUnit->m_Position.y, -3.0f);
            EXPECT_EQ(g_pBlueUnit->m_Velocity.y, -0.05f);
            for (const CPlaneArea* face : g_pRedUnit->m_pSolid->m_Faces) {
                ASSERT_EQ(face->m_Material.m_Diffuse[0], 1.0f);
                ASSERT_EQ(face->m_Material.m_Diffuse[2], 0.0f);
            }
            EXPECT_EQ(NextRandom(), next);
        }
    }
}

// A solid of one's own is copied into the unit at every reset (the choice keeps its own),
// named by its file and without a catalogue code.
TEST_F(SceneLifecycle, ChosenSolidIsCopiedAtEveryReset) {
    auto own = std::make_shared<CPlaneObject>(1.0f, 1.0f, 1.0f);
    const std::size_t faces = own->m_Faces.size();
    g_BlueChoice.solid = own;
    g_BlueChoice.name = "cube.off";
    g_RedChoice.code = 7;
    for (unsigned seed : {5u, 6u}) {
        SeedRandom(seed);
        const HandUnit red = DrawUnitByHand();
        const HandUnit blue = DrawUnitByHand();
        const int next = NextRandom();
        SeedRandom(seed);
        ResetScene();
        ASSERT_NE(g_pBlueUnit->m_pSolid, own.get());
        EXPECT_EQ(g_pBlueUnit->m_pSolid->m_Faces.size(), faces);
        EXPECT_EQ(g_pBlueUnit->m_ShapeCode, 0);
        EXPECT_EQ(g_pBlueUnit->m_SolidName, "cube.off");
        EXPECT_EQ(g_pRedUnit->m_ShapeCode, 7);
        EXPECT_TRUE(g_pRedUnit->m_SolidName.empty());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g_pRedUnit->m_Rotation[i], red.angles[i]);
            EXPECT_EQ(g_pBlueUnit->m_Rotation[i], blue.angles[i]);
        }
        EXPECT_EQ(g_pBlueUnit->m_Spin.z, blue.spin[2]);
        EXPECT_EQ(NextRandom(), next);
    }
    EXPECT_EQ(own->m_Faces.size(), faces);
    // The program-start state has no choice.
    ClearScene();
    EXPECT_TRUE(g_RedChoice.IsRandom());
    EXPECT_TRUE(g_BlueChoice.IsRandom());
}

TEST_F(SceneLifecycle, ResetBuildsTheRedBluePair) {
    SeedRandom(77);
    ResetScene();
    ASSERT_EQ(g_ObjectList.size(), 2u);
    const CGLObject* red = g_ObjectList.front();
    const CGLObject* blue = g_ObjectList.back();
    EXPECT_EQ(g_pRedUnit, red);
    EXPECT_EQ(g_pBlueUnit, blue);

    struct Expect {
        const CGLObject* unit;
        const char* name;
        float y, vy;
        float r, g, b;
        double angles[3]; // drawn from seed 77
    };
    for (const Expect& e : {Expect{red, "RED_UNIT", -3.0f, 0.05f, 1, 0, 0, {60, 59, 7}},
                            Expect{blue, "BLUE_UNIT", 3.0f, -0.05f, 0, 0, 1, {25, 69, 43}}}) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.unit->m_Name, e.name);
        EXPECT_EQ(e.unit->m_Kind, "PLANE_OBJ");
        EXPECT_EQ(e.unit->m_Position.x, 0.0f);
        EXPECT_EQ(e.unit->m_Position.y, e.y);
        EXPECT_EQ(e.unit->m_Position.z, 0.0f);
        EXPECT_EQ(e.unit->m_Velocity.x, 0.0f);
        EXPECT_EQ(e.unit->m_Velocity.y, e.vy);
        EXPECT_EQ(e.unit->m_Velocity.z, 0.0f);
        for (const CPlaneArea* face : e.unit->m_pSolid->m_Faces) {
            EXPECT_EQ(face->m_Material.m_Diffuse[0], e.r);
            EXPECT_EQ(face->m_Material.m_Diffuse[1], e.g);
            EXPECT_EQ(face->m_Material.m_Diffuse[2], e.b);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(e.unit->m_Rotation[i], e.angles[i]) << "angle " << i;
        }
    }
}

TEST_F(SceneLifecycle, EveryCatalogueCodeIsReachableAndNoOther) {
    std::set<int> seen;
    for (unsigned seed = 1; seed <= 60 && seen.size() < 10; ++seed) {
        SeedRandom(seed);
        const int expected = g_ShapeCodes[NextRandom() % 10];
        SeedRandom(seed);
        BuildRandomUnit();
        const int code = CodeOf(g_ObjectList.back());
        EXPECT_EQ(code, expected);
        // The unit keeps the code its solid was built from.
        EXPECT_EQ(g_ObjectList.back()->m_ShapeCode, code);
        seen.insert(code);
        ClearScene();
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(MakeUnitForCode(5), nullptr);
    EXPECT_EQ(MakeUnitForCode(6), nullptr);
    EXPECT_EQ(MakeUnitForCode(0), nullptr);
}

// The clipped state made by hand: a frozen pair and two results one step away from the
// origin, as a clipping run leaves them.
void MakeClippedState() {
    SeedRandom(3);
    ResetScene();
    g_pRedUnit->m_Velocity = g_pRedUnit->m_Spin = Vector_3D(0, 0, 0);
    g_pBlueUnit->m_Velocity = g_pBlueUnit->m_Spin = Vector_3D(0, 0, 0);
    g_pBlueUnit->m_bTransparent = 1;

    const float vy[2] = {0.05f, -0.05f};
    const char* names[2] = {"RED_UNIT", "BLUE_UNIT"};
    CGLObject* results[2];
    for (int i = 0; i < 2; ++i) {
        CGLObject* unit = MakeUnitForCode(i == 0 ? 9 : 8);
        unit->m_pSolid->m_pUnit = unit;
        unit->m_Name = names[i];
        unit->m_Velocity = Vector_3D(0.0f, vy[i], 0.0f);
        unit->m_Spin = Vector_3D(0.1f * (i + 1), 0.0f, -0.2f);
        unit->m_Position = unit->m_Position + unit->m_Velocity;
        g_ObjectList.push_back(unit);
        results[i] = unit;
    }
    g_pResultRed = results[0];
    g_pResultBlue = results[1];
    g_TargetRed = g_TargetBlue = Vector_3D(0, 0, 0);
}

TEST_F(SceneLifecycle, ResultsMergeAtTheStartOfTick121) {
    MakeClippedState();
    CGLObject* first = g_pResultRed;
    const size_t faces = first->m_pSolid->m_Faces.size() + g_pResultBlue->m_pSolid->m_Faces.size();
    const size_t vertices =
        first->m_pSolid->m_Vertices.size() + g_pResultBlue->m_pSolid->m_Vertices.size();
    const Vector_3D spin = first->m_Spin;

    for (int tick = 1; tick <= 120; ++tick) {
        TimerStep();
        ASSERT_EQ(g_ObjectList.size(), 4u) << "tick " << tick;
    }
    // Back at the target up to float rounding (recorded from this build).
    EXPECT_EQ(first->m_Position.y, 6.70552254e-08f);
    TimerStep();
    ASSERT_EQ(g_ObjectList.size(), 1u);
    EXPECT_EQ(g_ObjectList.front(), first);
    EXPECT_EQ(g_pResultRed, first);
    EXPECT_EQ(g_pResultBlue, nullptr);
    EXPECT_EQ(g_pRedUnit, nullptr);
    EXPECT_EQ(g_pBlueUnit, nullptr);

    // Put at the target with zero angles and velocity, then stepped once in that tick:
    // only the first result's spin remains.
    EXPECT_EQ(first->m_Position.x, 0.0f);
    EXPECT_EQ(first->m_Position.y, 0.0f);
    EXPECT_EQ(first->m_Velocity.y, 0.0f);
    EXPECT_DOUBLE_EQ(first->m_Rotation[0], spin.x);
    EXPECT_DOUBLE_EQ(first->m_Rotation[2], spin.z);
    EXPECT_EQ(first->m_pSolid->m_Faces.size(), faces);
    EXPECT_EQ(first->m_pSolid->m_Vertices.size(), vertices);
    // The second result's faces and vertices moved over: none is left owned by the gone unit.
    EXPECT_TRUE(checks::OwnsItsRings(*first->m_pSolid));

    // The merged unit keeps turning and nothing merges again.
    for (int tick = 0; tick < 10; ++tick) {
        TimerStep();
    }
    EXPECT_EQ(g_ObjectList.size(), 1u);
    EXPECT_DOUBLE_EQ(first->m_Rotation[0], 11.0 * spin.x);
}

TEST_F(SceneLifecycle, MergeWaitsForTheClippedOrder) {
    MakeClippedState();
    // A scene of four units in another order is not the clipped state.
    g_ObjectList.splice(g_ObjectList.begin(), g_ObjectList, std::prev(g_ObjectList.end()));
    for (int tick = 0; tick < 300; ++tick) {
        TimerStep();
    }
    EXPECT_EQ(g_ObjectList.size(), 4u);
}

TEST_F(SceneLifecycle, ResetAnywhereReplacesEveryUnitAndClearsTheReferences) {
    MakeClippedState();
    for (int tick = 0; tick < 30; ++tick) {
        TimerStep();
    }
    SeedRandom(8);
    ResetScene();
    EXPECT_EQ(g_ObjectList.size(), 2u);
    EXPECT_EQ(g_pResultRed, nullptr);
    EXPECT_EQ(g_pResultBlue, nullptr);
    EXPECT_EQ(g_pRedUnit, g_ObjectList.front());

    // Many cycles of reset, drift and merge leave nothing behind (the sanitizer build
    // reports any leak).
    for (int cycle = 0; cycle < 5; ++cycle) {
        MakeClippedState();
        for (int tick = 0; tick < 125; ++tick) {
            TimerStep();
        }
        EXPECT_EQ(g_ObjectList.size(), 1u);
    }
    ClearScene();
    EXPECT_TRUE(g_ObjectList.empty());
    EXPECT_EQ(g_pResultRed, nullptr);
}

TEST_F(SceneLifecycle, ThePairDriftsTogetherAndBouncesBack) {
    SeedRandom(12);
    ResetScene();
    for (int tick = 0; tick < 120; ++tick) {
        TimerStep();
    }
    // 120 float steps of 0.05 carry red from -3 to just short of 3 (blue mirrors it);
    // tick 121 passes 3 and tick 122 bounces: reversed, then moved twice.
    EXPECT_EQ(g_pRedUnit->m_Position.y, 2.99999666f);
    EXPECT_EQ(g_pBlueUnit->m_Position.y, -2.99999666f);
    for (int tick = 0; tick < 2; ++tick) {
        TimerStep();
    }
    EXPECT_EQ(g_pRedUnit->m_Velocity.y, -0.05f);
    EXPECT_EQ(g_pBlueUnit->m_Velocity.y, 0.05f);
    EXPECT_EQ(g_pRedUnit->m_Position.y, 2.94999671f);
    EXPECT_EQ(g_pBlueUnit->m_Position.y, -2.94999671f);
}

} // namespace
