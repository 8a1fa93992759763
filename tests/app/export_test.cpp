// What Export Common Part writes, without a window: the name rules, the scenes that hold
// a common part, and the mesh taken from them whatever the drift and spin on screen.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "app/export.h"
#include "model/solid.h"
#include "scene/clipping.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/scene_guard.h"

namespace {

TEST(ResolveExportName, TakesTheFormatFromTheExtension) {
    const struct {
        const char* chosen;
        const char* path;
        MeshFormat format;
    } cases[] = {
        {"/tmp/part.obj", "/tmp/part.obj", MeshFormat::Obj},
        {"/tmp/part.OFF", "/tmp/part.OFF", MeshFormat::Off},
        {"/tmp/part.Stl", "/tmp/part.Stl", MeshFormat::Stl},
        {"part.tar.stl", "part.tar.stl", MeshFormat::Stl},
        {"/tmp/part", "/tmp/part.obj", MeshFormat::Obj},
        {"part.", "part.obj", MeshFormat::Obj},
        // A dot in a folder's name or at the start of a hidden name is no extension.
        {"/tmp/run.v2/part", "/tmp/run.v2/part.obj", MeshFormat::Obj},
        {"/tmp/.part", "/tmp/.part.obj", MeshFormat::Obj},
        {"/tmp/délà.off", "/tmp/délà.off", MeshFormat::Off},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const ExportName name = ResolveExportName(c.chosen);
        ASSERT_TRUE(name.format.has_value()) << name.problem;
        EXPECT_EQ(*name.format, c.format);
        EXPECT_EQ(name.path, c.path);
        EXPECT_TRUE(name.problem.empty());
    }
}

TEST(ResolveExportName, RefusesNamesOfNoFormatWithOneLine) {
    const struct {
        const char* chosen;
        const char* mentions;
    } cases[] = {
        {"/tmp/part.ply", "\".ply\""},
        {"/tmp/part.obj.bak", "\".bak\""},
        {"/tmp/part.objx", "\".objx\""},
        {"/tmp/", "No file name"},
        {"", "No file name"},
        {"/tmp/..", "No file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const ExportName name = ResolveExportName(c.chosen);
        EXPECT_FALSE(name.format.has_value());
        EXPECT_NE(name.problem.find(c.mentions), std::string::npos) << name.problem;
        EXPECT_EQ(name.problem.find('\n'), std::string::npos);
    }
}

// The red 3 x 2 x 1 box at the origin and the blue one moved by (1, 0.5, 0.25), unturned,
// drifting and spinning as a reset's pair would: their common part is the box from
// (-0.5, -0.5, -0.25) to (1.5, 1, 0.5).
void PlaceBoxPair() {
    CGLObject* red = MakeUnitForCode(1);
    red->m_Name = "RED_UNIT";
    red->m_Velocity = Vector_3D(0.0f, 0.05f, 0.0f);
    red->m_Spin = Vector_3D(0.3f, -0.2f, 0.4f);
    CGLObject* blue = MakeUnitForCode(1);
    blue->m_Name = "BLUE_UNIT";
    blue->m_Position = Vector_3D(1.0f, 0.5f, 0.25f);
    blue->m_Velocity = Vector_3D(0.0f, -0.05f, 0.0f);
    blue->m_Spin = Vector_3D(-0.1f, 0.2f, 0.0f);
    g_ObjectList.push_back(red);
    g_ObjectList.push_back(blue);
    g_pRedUnit = red;
    g_pBlueUnit = blue;
}

// The ticks after a run of the pair above until the results merge.
constexpr int kTicksToMerge = 121;

using CommonPartExportTest = SceneTest;

TEST_F(CommonPartExportTest, AppliesToTheClippedAndMergedScenesOnly) {
    CHeadlessView view;
    EXPECT_FALSE(CommonPartExportApplies()); // empty
    EXPECT_FALSE(TakeCommonPart().has_value());
    PlaceBoxPair();
    EXPECT_FALSE(CommonPartExportApplies()); // the pair
    ASSERT_TRUE(StartClipping(&view));
    ASSERT_EQ(g_ObjectList.size(), 4u);
    EXPECT_TRUE(CommonPartExportApplies()); // clipped, drifting
    for (int tick = 0; tick < kTicksToMerge; ++tick) {
        EXPECT_TRUE(CommonPartExportApplies());
        TimerStep();
    }
    ASSERT_EQ(g_ObjectList.size(), 1u);
    EXPECT_TRUE(CommonPartExportApplies()); // merged
    ResetScene();
    EXPECT_FALSE(CommonPartExportApplies());

    // A pair apart leaves a lone empty result; one inside the other leaves none.
    const struct {
        int redCode, blueCode;
        float blueY;
        std::size_t units;
    } dead[] = {{9, 8, 6.0f, 3}, {10, 2, 0.0f, 2}};
    for (const auto& d : dead) {
        ClearScene();
        CGLObject* red = MakeUnitForCode(d.redCode);
        CGLObject* blue = MakeUnitForCode(d.blueCode);
        blue->m_Position.y = d.blueY;
        g_ObjectList = {red, blue};
        g_pRedUnit = red;
        g_pBlueUnit = blue;
        StartClipping(&view);
        ASSERT_EQ(g_ObjectList.size(), d.units);
        EXPECT_FALSE(CommonPartExportApplies());
        EXPECT_FALSE(TakeCommonPart().has_value());
    }
}

TEST_F(CommonPartExportTest, TakesTheRunsWorldCoordinatesWhateverTheDrift) {
    CHeadlessView view;
    PlaceBoxPair();
    ASSERT_TRUE(StartClipping(&view));
    const std::optional<CommonPart> atOnce = TakeCommonPart();
    ASSERT_TRUE(atOnce.has_value());

    // The eight corners of the common box, each once: the two units' faces share them.
    std::set<std::array<float, 3>> corners;
    for (float x : {-0.5f, 1.5f}) {
        for (float y : {-0.5f, 1.0f}) {
            for (float z : {-0.25f, 0.5f}) {
                corners.insert({x, y, z});
            }
        }
    }
    ASSERT_EQ(atOnce->mesh.points.size(), 8u);
    for (const auto& p : atOnce->mesh.points) {
        bool found = false;
        for (const auto& c : corners) {
            found = found || (std::abs(p[0] - c[0]) < 1e-5f && std::abs(p[1] - c[1]) < 1e-5f &&
                              std::abs(p[2] - c[2]) < 1e-5f);
        }
        EXPECT_TRUE(found) << p[0] << ' ' << p[1] << ' ' << p[2];
    }
    EXPECT_EQ(atOnce->mesh.faces.size(), 6u);
    EXPECT_EQ(atOnce->mesh.groups, (std::vector<std::string>{"result_red", "result_blue"}));
    EXPECT_TRUE(atOnce->check.closed);
    EXPECT_EQ(atOnce->check.boundaryEdges, 0u);
    EXPECT_EQ(atOnce->check.euler, 2);

    // Drawn moved and turned, exported the same; merged, one group of the same faces.
    for (int tick = 0; tick < 30; ++tick) {
        TimerStep();
    }
    ASSERT_NE(g_pResultRed->m_Position.y, 0.0f);
    ASSERT_NE(g_pResultRed->m_Rotation[0], 0.0);
    const std::optional<CommonPart> drifting = TakeCommonPart();
    ASSERT_TRUE(drifting.has_value());
    EXPECT_EQ(CommonPartText(*drifting, MeshFormat::Obj), CommonPartText(*atOnce, MeshFormat::Obj));
    for (int tick = 30; tick < kTicksToMerge + 10; ++tick) {
        TimerStep();
    }
    ASSERT_EQ(g_ObjectList.size(), 1u);
    ASSERT_NE(g_pResultRed->m_Rotation[0], 0.0); // the merged unit goes on turning
    const std::optional<CommonPart> merged = TakeCommonPart();
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->mesh.groups, std::vector<std::string>{"common_part"});
    EXPECT_EQ(merged->mesh.points, atOnce->mesh.points);
    ASSERT_EQ(merged->mesh.faces.size(), atOnce->mesh.faces.size());
    for (std::size_t f = 0; f < merged->mesh.faces.size(); ++f) {
        EXPECT_EQ(merged->mesh.faces[f].ring, atOnce->mesh.faces[f].ring);
    }
    for (MeshFormat format : {MeshFormat::Off, MeshFormat::Stl}) {
        EXPECT_EQ(CommonPartText(*merged, format), CommonPartText(*atOnce, format));
    }
}

} // namespace
