#include "clip_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "geometry/random.h"
#include "model/measure.h"
#include "model/solid.h"
#include "scene/clipping.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/scene_guard.h"
#include "tool_json.h"

using cliptool::ClipRun;
using cliptool::Options;

namespace {

Options Pair(int red, int blue, Vector_3D bluePosition,
             std::initializer_list<double> blueRotation = {0, 0, 0}) {
    Options o;
    o.red.code = red;
    o.blue.code = blue;
    o.blue.position = bluePosition;
    int i = 0;
    for (double a : blueRotation) {
        o.blue.rotation[i++] = a;
    }
    return o;
}

using tooljson::Json;

Json ParseJson(const std::string& text) {
    const std::optional<Json> v = tooljson::Parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Json::object());
}

using tooljson::Canonical;

const double kIcosahedronVolume = 5.0 * (3.0 + std::sqrt(5.0)) / 12.0 * 1.5 * 1.5 * 1.5;

} // namespace

class ClipRunTest : public SceneTest {};

TEST_F(ClipRunTest, ReportsEveryFieldOfACut) {
    // Two boxes 3 x 2 x 1 overlapping in a box 2 x 1.5 x 0.75: every position is a
    // multiple of 1/4, so every measure is exact in float and double.
    const ClipRun run(Pair(1, 1, Vector_3D(1.0f, 0.5f, 0.25f)));
    const Json j = ParseJson(run.Json());
    ASSERT_TRUE(j.is_object());
    const Json box = {{"faces", 6}, {"vertices", 8}, {"surface_area", 22.0}, {"volume", 6.0}};
    Json red = {{"code", 1}, {"shape", "box"}, {"rotation", {0, 0, 0}}, {"position", {0, 0, 0}}};
    Json blue = {
        {"code", 1}, {"shape", "box"}, {"rotation", {0, 0, 0}}, {"position", {1.0, 0.5, 0.25}}};
    red.update(box);
    blue.update(box);
    // Each box keeps three of its faces inside the other, cut to 2 x 1.5, 2 x 0.75 and
    // 1.5 x 0.75. A unit's own volume is the divergence sum of its open half of the
    // surface, which depends on where the origin lies; together they enclose 2.25.
    const Json expected = {
        {"mode", "pair"},
        {"seed", 1},
        {"ticks", 0},
        {"operation", "intersection"},
        {"red", red},
        {"blue", blue},
        {"outcome", "cut"},
        {"out_faces", 3},
        {"dropped_chains", 0},
        {"results",
         {{{"unit", "result_red"},
           {"pieces_of", "blue"},
           {"faces", 3},
           {"vertices", 7},
           {"surface_area", 5.625},
           {"volume", 0.6875}},
          {{"unit", "result_blue"},
           {"pieces_of", "red"},
           {"faces", 3},
           {"vertices", 7},
           {"surface_area", 5.625},
           {"volume", 1.5625}}}},
        {"volume", 2.25},
        // The two halves meet along the common box's edges: its 8 corners, 12 edges and
        // 6 faces (each a quad, two triangles, one diagonal) by index.
        {"closed", true},
        {"boundary_edges", 0},
        {"misoriented_edges", 0},
        {"nonmanifold_edges", 0},
        {"euler", 2},
    };
    EXPECT_EQ(Canonical(j), Canonical(expected));
    EXPECT_EQ(run.Outcome(), ClipOutcome::CutWithRedPieces);
    // The two times close the object, in this order.
    ASSERT_GE(j.size(), 2u);
    const auto last = std::prev(j.end());
    EXPECT_EQ(std::prev(last).key(), "bake_ms");
    EXPECT_EQ(last.key(), "clip_ms");
    EXPECT_GE(j.at("bake_ms").get<double>(), 0.0);
    EXPECT_GE(j.at("clip_ms").get<double>(), 0.0);

    // The counts are those of the run's results.
    ASSERT_NE(run.ResultRed(), nullptr);
    ASSERT_NE(run.ResultBlue(), nullptr);
    const Json& results = j.at("results");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].at("faces"), run.ResultRed()->m_Faces.size());
    EXPECT_EQ(results[1].at("vertices"), run.ResultBlue()->m_Vertices.size());
}

TEST_F(ClipRunTest, ContainmentBothWays) {
    // The icosahedron (circumradius 1.43) lies inside the tessellated sphere of radius 1.5.
    // The volumes are those of the copies in out, recorded once from this build.
    {
        const ClipRun run(Pair(12, 2, Vector_3D(0.0f, 0.0f, 0.0f), {10, 20, 30}));
        const Json j = ParseJson(run.Json());
        EXPECT_EQ(j.at("outcome"), "red_inside_blue");
        EXPECT_EQ(j.at("results"), Json::array());
        EXPECT_EQ(j.at("out_faces"), 20);
        EXPECT_EQ(j.at("volume").get<double>(), 7.363220032417672);
        EXPECT_NEAR(j.at("volume").get<double>(), kIcosahedronVolume, 1e-6 * kIcosahedronVolume);
        EXPECT_EQ(g_ObjectList.size(), 0u);
        // The inner solid is the common part: closed, a sphere's Euler characteristic.
        EXPECT_EQ(j.at("closed"), true);
        EXPECT_EQ(j.at("euler"), 2);
        EXPECT_EQ(run.ResultCheck().triangles, 20u);
    }
    {
        const ClipRun run(Pair(2, 12, Vector_3D(0.0f, 0.0f, 0.0f), {10, 20, 30}));
        const Json j = ParseJson(run.Json());
        EXPECT_EQ(j.at("outcome"), "blue_inside_red");
        EXPECT_EQ(run.Outcome(), ClipOutcome::BlueInsideRed);
        EXPECT_EQ(j.at("volume").get<double>(), 7.363218900331642);
        EXPECT_NEAR(j.at("volume").get<double>(), kIcosahedronVolume, 1e-6 * kIcosahedronVolume);
    }
}

TEST_F(ClipRunTest, ApartSolidsMakeOneEmptyResult) {
    const ClipRun run(Pair(9, 7, Vector_3D(10.0f, 0.0f, 0.0f)));
    const Json j = ParseJson(run.Json());
    EXPECT_EQ(j.at("outcome"), "cut_without_red_pieces");
    const Json empty = {{"unit", "result_red"}, {"pieces_of", "blue"}, {"faces", 0},
                        {"vertices", 0},        {"surface_area", 0.0}, {"volume", 0.0}};
    EXPECT_EQ(Canonical(j.at("results")), Canonical(Json::array({empty})));
    EXPECT_EQ(j.at("volume"), 0.0);
    EXPECT_EQ(j.at("out_faces"), 0);
    // An empty mesh bounds nothing: not closed, nothing counted, and no warning.
    EXPECT_EQ(j.at("closed"), false);
    for (const char* key : {"boundary_edges", "misoriented_edges", "nonmanifold_edges", "euler"}) {
        EXPECT_EQ(j.at(key), 0) << key;
    }
    EXPECT_EQ(cliptool::OpenResultWarning(run.ResultCheck()), "");
}

TEST_F(ClipRunTest, APairRunKeepsItsResultsOutOfTheScene) {
    {
        const ClipRun run(Pair(1, 1, Vector_3D(1.0f, 0.5f, 0.25f)));
        ASSERT_NE(run.ResultBlue(), nullptr);
        EXPECT_TRUE(g_ObjectList.empty());
        EXPECT_EQ(g_pResultRed, nullptr);
        EXPECT_EQ(g_pResultBlue, nullptr);
    }
    EXPECT_TRUE(g_ObjectList.empty());
}

TEST_F(ClipRunTest, TheSeedMakesRunsRepeatable) {
    Options o = Pair(3, 11, Vector_3D(0.3f, 0.9f, 0.2f), {37, 23, 61});
    o.seed = 12345;
    Json first;
    {
        const ClipRun run(o);
        first = ParseJson(run.Json());
    }
    const ClipRun again(o);
    EXPECT_EQ(Canonical(ParseJson(again.Json())), Canonical(first));
    EXPECT_EQ(first.at("seed"), 12345);
}

TEST(OpenResultWarning, NamesTheFaultyEdgesOfAnOpenCommonPart) {
    struct Case {
        mesh::MeshCheck check;
        std::string expected;
    };
    const auto check = [](bool closed, std::size_t boundary, std::size_t misoriented,
                          std::size_t triangles) {
        mesh::MeshCheck c;
        c.closed = closed;
        c.boundaryEdges = boundary;
        c.misorientedEdges = misoriented;
        c.triangles = triangles;
        return c;
    };
    const std::vector<Case> cases = {
        {check(true, 0, 0, 12), ""},
        {check(false, 0, 0, 0), ""},
        {check(false, 3, 0, 13), "the common part is not closed: 3 boundary edges, 0 misoriented "
                                 "edges"},
        {check(false, 0, 4, 12), "the common part is not closed: 0 boundary edges, 4 misoriented "
                                 "edges"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cliptool::OpenResultWarning(c.check), c.expected);
    }
}

// A scene run clips the scene's own pair as Start Clipping does.
TEST_F(ClipRunTest, SceneRunMatchesStartClipping) {
    int cuts = 0;
    for (unsigned seed : {1u, 7u, 2024u}) {
        for (long ticks : {0L, 25L, 60L}) {
            Options o;
            o.scene = true;
            o.seed = seed;
            o.ticks = ticks;
            std::size_t firstFaces = 0, secondFaces = 0;
            bool hadFirst = false, hadSecond = false;
            std::string json;
            {
                const ClipRun run(o);
                json = run.Json();
                hadFirst = run.ResultRed() != nullptr;
                hadSecond = run.ResultBlue() != nullptr;
                firstFaces = hadFirst ? run.ResultRed()->m_Faces.size() : 0;
                secondFaces = hadSecond ? run.ResultBlue()->m_Faces.size() : 0;
            }
            cuts += hadSecond ? 1 : 0;
            const Json j = ParseJson(json);
            EXPECT_EQ(j.at("mode"), "scene");
            EXPECT_EQ(j.at("ticks"), ticks);

            SeedRandom(seed);
            ResetScene();
            for (long i = 0; i < ticks; ++i) {
                TimerStep();
            }
            // The shapes the seed gave, by code and by name (a box and a cube have the
            // same counts).
            for (const auto& [side, unit] : {std::pair{"red", g_pRedUnit}, {"blue", g_pBlueUnit}}) {
                EXPECT_EQ(j.at(side).at("code"), unit->m_ShapeCode) << side;
                EXPECT_EQ(j.at(side).at("shape"), ShapeName(unit->m_ShapeCode)) << side;
            }
            EXPECT_EQ(j.at("red").at("position")[1].get<double>(), g_pRedUnit->m_Position.y);
            EXPECT_EQ(j.at("blue").at("rotation")[2].get<double>(), g_pBlueUnit->m_Rotation[2]);
            CHeadlessView view;
            StartClipping(&view);
            EXPECT_EQ(g_pResultRed != nullptr, hadFirst) << seed << " " << ticks;
            EXPECT_EQ(g_pResultBlue != nullptr, hadSecond) << seed << " " << ticks;
            if (g_pResultRed != nullptr && hadFirst) {
                EXPECT_EQ(g_pResultRed->m_pSolid->m_Faces.size(), firstFaces);
            }
            if (g_pResultBlue != nullptr && hadSecond) {
                EXPECT_EQ(g_pResultBlue->m_pSolid->m_Faces.size(), secondFaces);
            }
            ClearScene();
        }
    }
    // Three of these nine runs overlap enough to make both results.
    EXPECT_EQ(cuts, 3);
}

namespace {

// The JSON names the operation, and the volumes of one overlapping pair hold together:
// union = red + blue - common, difference = red - common, written closed.
TEST_F(ClipRunTest, NamesTheOperationAndItsVolumesHoldTogether) {
    const auto run = [](SolidOperation operation) {
        Options o = Pair(1, 2, {0.5f, 0.3f, 0.2f});
        o.operation = operation;
        const cliptool::ClipRun r(o);
        const nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.Json());
        EXPECT_TRUE(j.at("closed").get<bool>());
        return std::pair{j.at("operation").get<std::string>(), j.at("volume").get<double>()};
    };
    const auto [commonName, common] = run(SolidOperation::Intersection);
    const auto [unionName, united] = run(SolidOperation::Union);
    const auto [differenceName, difference] = run(SolidOperation::RedMinusBlue);
    EXPECT_EQ(commonName, "intersection");
    EXPECT_EQ(unionName, "union");
    EXPECT_EQ(differenceName, "difference");
    const cliptool::ClipRun pair(Pair(1, 2, {0.5f, 0.3f, 0.2f}));
    const double red = measure::EnclosedVolume(pair.BakedRed().m_Faces);
    const double blue = measure::EnclosedVolume(pair.BakedBlue().m_Faces);
    EXPECT_NEAR(united, red + blue - common, 1e-6 * (red + blue));
    EXPECT_NEAR(difference, red - common, 1e-6 * red);
}

} // namespace
