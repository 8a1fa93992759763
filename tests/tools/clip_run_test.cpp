#include "clip_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>

#include "json_reader.h"
#include "model/measure.h"
#include "model/solid.h"
#include "scene/clipping.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/scene_guard.h"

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

json::Value ParseJson(const std::string& text) {
    const std::optional<json::Value> v = json::Parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(json::Value{});
}

// The run's JSON without its wall times, which differ from run to run.
std::string WithoutTimes(const std::string& text) {
    return std::regex_replace(text, std::regex("\"(bake|clip)_ms\": [^,\\n]*"), "");
}

const double kIcosahedronVolume = 5.0 * (3.0 + std::sqrt(5.0)) / 12.0 * 1.5 * 1.5 * 1.5;

} // namespace

class ClipRunTest : public SceneTest {};

TEST_F(ClipRunTest, ReportsEveryFieldOfACut) {
    // Two boxes 3 x 2 x 1 overlapping in a box 2 x 1.5 x 0.75.
    const ClipRun run(Pair(1, 1, Vector_3D(1.0f, 0.5f, 0.25f)));
    const json::Value j = ParseJson(run.Json());
    ASSERT_EQ(j.kind, json::Value::Kind::Object);
    for (const char* key : {"mode", "seed", "ticks", "red", "blue", "outcome", "out_faces",
                            "results", "volume", "bake_ms", "clip_ms"}) {
        EXPECT_TRUE(j.Has(key)) << key;
    }
    EXPECT_EQ(j["mode"].text, "pair");
    EXPECT_EQ(j["seed"].number, 1.0);
    EXPECT_EQ(j["outcome"].text, "cut");
    EXPECT_EQ(run.Outcome(), ClipOutcome::CutWithRedPieces);
    EXPECT_NEAR(j["volume"].number, 2.25, 1e-4);
    EXPECT_GE(j["bake_ms"].number, 0.0);
    EXPECT_GE(j["clip_ms"].number, 0.0);

    EXPECT_EQ(j["red"]["code"].number, 1.0);
    EXPECT_EQ(j["red"]["faces"].number, 6.0);
    EXPECT_EQ(j["red"]["vertices"].number, 8.0);
    EXPECT_NEAR(j["red"]["volume"].number, 6.0, 1e-5);
    EXPECT_NEAR(j["blue"]["surface_area"].number, 22.0, 1e-5);
    EXPECT_EQ(j["blue"]["position"][0].number, 1.0);
    EXPECT_EQ(j["blue"]["position"][1].number, 0.5);

    const json::Value& results = j["results"];
    ASSERT_EQ(results.items.size(), 2u);
    EXPECT_EQ(results[0]["unit"].text, "result_red");
    EXPECT_EQ(results[0]["pieces_of"].text, "blue");
    EXPECT_EQ(results[1]["unit"].text, "result_blue");
    EXPECT_EQ(results[1]["pieces_of"].text, "red");
    ASSERT_NE(run.ResultRed(), nullptr);
    ASSERT_NE(run.ResultBlue(), nullptr);
    EXPECT_EQ(results[0]["faces"].number, static_cast<double>(run.ResultRed()->m_Faces.size()));
    EXPECT_EQ(results[1]["vertices"].number,
              static_cast<double>(run.ResultBlue()->m_Vertices.size()));
    // Each box keeps three of its faces inside the other, cut to 2 x 1.5, 2 x 0.75, 1.5 x 0.75.
    EXPECT_EQ(results[0]["faces"].number, 3.0);
    EXPECT_EQ(results[1]["faces"].number, 3.0);
    EXPECT_NEAR(results[0]["surface_area"].number, 3.0 + 1.5 + 1.125, 1e-4);
    EXPECT_NEAR(results[1]["surface_area"].number, 3.0 + 1.5 + 1.125, 1e-4);
    EXPECT_NEAR(results[0]["volume"].number + results[1]["volume"].number, j["volume"].number,
                1e-9);
    EXPECT_EQ(j["out_faces"].number, results[0]["faces"].number);
}

TEST_F(ClipRunTest, ContainmentBothWays) {
    // The icosahedron (circumradius 1.43) lies inside the tessellated sphere of radius 1.5.
    {
        const ClipRun run(Pair(12, 2, Vector_3D(0.0f, 0.0f, 0.0f), {10, 20, 30}));
        const json::Value j = ParseJson(run.Json());
        EXPECT_EQ(j["outcome"].text, "red_inside_blue");
        EXPECT_TRUE(j["results"].items.empty());
        EXPECT_EQ(j["out_faces"].number, 20.0);
        EXPECT_NEAR(j["volume"].number, kIcosahedronVolume, 1e-4 * kIcosahedronVolume);
        EXPECT_EQ(g_ObjectList.size(), 0u);
    }
    {
        const ClipRun run(Pair(2, 12, Vector_3D(0.0f, 0.0f, 0.0f), {10, 20, 30}));
        const json::Value j = ParseJson(run.Json());
        EXPECT_EQ(j["outcome"].text, "blue_inside_red");
        EXPECT_EQ(run.Outcome(), ClipOutcome::BlueInsideRed);
        EXPECT_NEAR(j["volume"].number, kIcosahedronVolume, 1e-4 * kIcosahedronVolume);
    }
}

TEST_F(ClipRunTest, ApartSolidsMakeOneEmptyResult) {
    const ClipRun run(Pair(9, 7, Vector_3D(10.0f, 0.0f, 0.0f)));
    const json::Value j = ParseJson(run.Json());
    EXPECT_EQ(j["outcome"].text, "cut_without_red_pieces");
    ASSERT_EQ(j["results"].items.size(), 1u);
    EXPECT_EQ(j["results"][0]["unit"].text, "result_red");
    EXPECT_EQ(j["results"][0]["faces"].number, 0.0);
    EXPECT_EQ(j["volume"].number, 0.0);
    EXPECT_EQ(j["out_faces"].number, 0.0);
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
    std::string first;
    {
        const ClipRun run(o);
        first = WithoutTimes(run.Json());
    }
    const ClipRun again(o);
    EXPECT_EQ(WithoutTimes(again.Json()), first);
    EXPECT_NE(first.find("\"seed\": 12345"), std::string::npos);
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
            const json::Value j = ParseJson(json);
            EXPECT_EQ(j["mode"].text, "scene");
            EXPECT_EQ(j["ticks"].number, static_cast<double>(ticks));
            EXPECT_EQ(j["red"]["code"].kind, json::Value::Kind::Null);

            std::srand(seed);
            ResetScene();
            for (long i = 0; i < ticks; ++i) {
                TimerStep();
            }
            EXPECT_NEAR(j["red"]["position"][1].number, g_pRedUnit->m_Position.y, 0.0);
            EXPECT_NEAR(j["blue"]["rotation"][2].number, g_pBlueUnit->m_Rotation[2], 0.0);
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
    // After 60 ticks the pair overlaps: some of these runs make both results.
    EXPECT_GT(cuts, 0);
}
