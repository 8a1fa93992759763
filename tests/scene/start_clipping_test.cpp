#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "clip3d/intersect_solids.h"
#include "geometry/random.h"
#include "model/solid.h"
#include "scene/clipping.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/scene_guard.h"
#include "support/solid_checks.h"

namespace {

// A view that records what Start Clipping asks of it.
class RecordingView : public CSceneView {
  public:
    void RenderScene() override {
        // The blue unit and the playing flag are sampled during the draw, because the flag is put
        // back before StartClipping returns and could not be checked afterwards.
        ++frames;
        blueTransparentWhenDrawn = g_pBlueUnit != nullptr && g_pBlueUnit->m_bTransparent == 1;
        playingWhenDrawn = m_bPlaying;
    }
    void PauseBeforeClipping() override { ++pauses; }

    int frames = 0;
    int pauses = 0;
    bool blueTransparentWhenDrawn = false;
    // -1 means no frame was drawn, which keeps it apart from the flag values 0 and 1.
    int playingWhenDrawn = -1;
};

// A red/blue pair of given shapes and places, named and coloured as a reset makes them.
void MakePair(int redCode, float redY, int blueCode, float blueY) {
    // Appends to g_ObjectList without emptying it, red before blue, since the tests expect the
    // pair at the front in that order. The speeds are opposite and the spins and turns differ
    // between the units, so a mix-up of red and blue shows in the checks. Callers that need
    // untilted solids set the turns back to zero.
    CGLObject* red = MakeUnitForCode(redCode);
    red->m_Name = "RED_UNIT";
    red->m_pSolid->SetColor(0x0000FF);
    red->m_Position.y = redY;
    red->m_Velocity = Vector_3D(0.0f, 0.05f, 0.0f);
    red->m_Spin = Vector_3D(0.1f, 0.2f, -0.3f);
    red->m_Rotation[0] = 17;
    red->m_Rotation[1] = 5;
    CGLObject* blue = MakeUnitForCode(blueCode);
    blue->m_Name = "BLUE_UNIT";
    blue->m_pSolid->SetColor(0xFF0000);
    blue->m_Position.y = blueY;
    blue->m_Velocity = Vector_3D(0.0f, -0.05f, 0.0f);
    blue->m_Spin = Vector_3D(-0.4f, 0.0f, 0.3f);
    blue->m_Rotation[2] = 33;
    g_ObjectList.push_back(red);
    g_ObjectList.push_back(blue);
    g_pRedUnit = red;
    g_pBlueUnit = blue;
}

using StartClippingTest = SceneTest;

TEST_F(StartClippingTest, DoesNothingUnlessTheSceneIsExactlyThePair) {
    // Two is left out because it is the one size that may start a run. With 3 and 4 a valid pair
    // still heads the list, so the extra units alone must stop the run.
    for (int units : {0, 1, 3, 4}) {
        SCOPED_TRACE(units);
        ClearScene();
        if (units >= 2) {
            MakePair(9, -0.5f, 8, 0.5f);
        } else if (units == 1) {
            g_ObjectList.push_back(MakeUnitForCode(9));
        }
        // Counting starts at 2 for the pair already added: 3 units give one pass, 4 give two, and
        // 0 or 1 give none.
        for (int extra = 2; extra < units; ++extra) {
            g_ObjectList.push_back(MakeUnitForCode(10));
        }
        RecordingView view;
        view.m_bPlaying = 1;
        StartClipping(&view);
        EXPECT_EQ(view.frames, 0);
        EXPECT_EQ(view.pauses, 0);
        EXPECT_EQ(static_cast<int>(g_ObjectList.size()), units);
        // Still opaque means the run was refused before the step that makes the blue unit
        // transparent.
        if (g_pBlueUnit != nullptr) {
            EXPECT_EQ(g_pBlueUnit->m_bTransparent, 0);
        }
    }
}

TEST_F(StartClippingTest, OverlappingPairGivesTwoMovingResultsAndAFrozenPair) {
    for (int playing : {0, 1}) {
        SCOPED_TRACE(playing);
        ClearScene();
        // Seeding inside the loop gives both playing values the same random sequence, so they can
        // share the exact tick count below.
        SeedRandom(4);
        MakePair(9, -0.6f, 1, 0.4f);
        CGLObject* red = g_pRedUnit;
        CGLObject* blue = g_pBlueUnit;
        // Copied before the run, which zeroes the pair's spins; the results must carry the old
        // values.
        const Vector_3D redSpin = red->m_Spin;
        const Vector_3D blueSpin = blue->m_Spin;

        RecordingView view;
        view.m_bPlaying = playing;
        StartClipping(&view);

        EXPECT_EQ(view.frames, 1);
        EXPECT_EQ(view.pauses, 1);
        EXPECT_TRUE(view.blueTransparentWhenDrawn);
        // Zero even when the view was playing: the flag is off while the frame is drawn and
        // restored afterwards.
        EXPECT_EQ(view.playingWhenDrawn, 0);
        EXPECT_EQ(view.m_bPlaying, playing);

        ASSERT_EQ(g_ObjectList.size(), 4u);
        auto it = g_ObjectList.begin();
        EXPECT_EQ(*it++, red);
        EXPECT_EQ(*it++, blue);
        EXPECT_EQ(*it++, g_pResultRed);
        EXPECT_EQ(*it++, g_pResultBlue);

        EXPECT_EQ(g_pResultRed->m_Name, "RED_UNIT");
        EXPECT_EQ(g_pResultBlue->m_Name, "BLUE_UNIT");
        // The position is an offset from where the solids were cut, not the unit's old place: red
        // starts at 0.05, not near -0.6. The targets at 0 below are offsets too.
        EXPECT_FLOAT_EQ(g_pResultRed->m_Position.y, 0.05f);
        EXPECT_FLOAT_EQ(g_pResultBlue->m_Position.y, -0.05f);
        EXPECT_EQ(g_pResultRed->m_Spin.x, redSpin.x);
        EXPECT_EQ(g_pResultBlue->m_Spin.z, blueSpin.z);
        EXPECT_EQ(g_TargetRed.y, 0.0f);
        EXPECT_EQ(g_TargetBlue.y, 0.0f);

        for (const CGLObject* pairUnit : {red, blue}) {
            EXPECT_EQ(pairUnit->m_Velocity.y, 0.0f);
            EXPECT_EQ(pairUnit->m_Spin.x, 0.0f);
            EXPECT_EQ(pairUnit->m_Spin.z, 0.0f);
        }
        EXPECT_EQ(blue->m_bTransparent, 1);

        // The results outlive the baked solids: they own everything their rings list.
        for (const CGLObject* result : {g_pResultRed, g_pResultBlue}) {
            ASSERT_NE(result->m_pSolid, nullptr);
            EXPECT_FALSE(result->m_pSolid->m_Faces.empty());
            EXPECT_TRUE(checks::OwnsItsRings(*result->m_pSolid));
            for (const CPlaneArea* face : result->m_pSolid->m_Faces) {
                EXPECT_GE(face->m_Vertices.size(), 3u);
                for (const Vector_3D* v : face->m_Vertices) {
                    // A loose bound, meant to catch a stray cut point far from the solids, which
                    // lie near the origin.
                    EXPECT_LT(Length(*v), 5.0f);
                }
            }
        }

        // The frozen pair stays put, the results drift, come back and merge.
        const float redY = red->m_Position.y;
        int ticks = 0;
        // The limit ends the loop if the merge never comes, so the test fails on the count instead
        // of hanging.
        while (g_ObjectList.size() == 4 && ticks < 1000) {
            TimerStep();
            ++ticks;
            // Tested again because the step just made may have merged the scene, after which the
            // pair is gone and red must not be read.
            if (g_ObjectList.size() == 4) {
                EXPECT_EQ(red->m_Position.y, redY);
            }
        }
        // The merging step is counted too: after 120 steps there are still four units, and the
        // 121st leaves one.
        EXPECT_EQ(ticks, 121);
        EXPECT_EQ(g_ObjectList.size(), 1u);
    }
}

TEST_F(StartClippingTest, ContainmentAddsNoUnitAndThePairKeepsMoving) {
    // A cube of edge 2 wholly inside the 3 x 2 x 1 box is impossible, but an octahedron
    // of edge 2 (vertices at distance 1.414) lies inside the sphere of radius 1.5.
    struct Case {
        int redCode, blueCode;
    };
    for (const Case& c : {Case{10, 2}, Case{2, 10}}) {
        SCOPED_TRACE(c.redCode);
        ClearScene();
        MakePair(c.redCode, 0.0f, c.blueCode, 0.0f);
        // Takes back the turns MakePair gave. Both centres are at 0, so the octahedron clears the
        // sphere's radius by about 0.086.
        g_pRedUnit->m_Rotation[0] = g_pRedUnit->m_Rotation[1] = 0;
        g_pBlueUnit->m_Rotation[2] = 0;
        RecordingView view;
        view.m_bPlaying = 1;
        StartClipping(&view);
        EXPECT_EQ(g_ObjectList.size(), 2u);
        EXPECT_EQ(g_pResultRed, nullptr);
        EXPECT_EQ(g_pResultBlue, nullptr);
        EXPECT_EQ(g_pBlueUnit->m_bTransparent, 1);
        // Unlike after a cut, the speeds are not zeroed, so the pair can drift on and be clipped
        // again.
        EXPECT_EQ(g_pRedUnit->m_Velocity.y, 0.05f);
        EXPECT_EQ(g_pBlueUnit->m_Velocity.y, -0.05f);
        EXPECT_EQ(view.m_bPlaying, 1);
        // Start Clipping applies only to the pair state, which this still is.
        StartClipping(&view);
        EXPECT_EQ(view.frames, 2);
    }
}

// With the centres 6 apart the solids do not touch. The run still counts as a cut: the first
// result has a solid without faces, and no second result is made.
TEST_F(StartClippingTest, DisjointPairLeavesOneEmptyResultAndAThreeUnitScene) {
    MakePair(9, -3.0f, 8, 3.0f);
    CHeadlessView view;
    view.m_bPlaying = 0;
    StartClipping(&view);
    ASSERT_EQ(g_ObjectList.size(), 3u);
    ASSERT_NE(g_pResultRed, nullptr);
    EXPECT_EQ(g_pResultBlue, nullptr);
    EXPECT_TRUE(g_pResultRed->m_pSolid->m_Faces.empty());
    EXPECT_EQ(view.m_bPlaying, 0);
    // Neither a second run nor the merge applies to three units; the pair still moves.
    StartClipping(&view);
    // The count stays at 1, so the second call was refused before drawing.
    EXPECT_EQ(view.m_Frames, 1);
    const float y = g_pRedUnit->m_Position.y;
    TimerStep();
    EXPECT_EQ(g_ObjectList.size(), 3u);
    EXPECT_NE(g_pRedUnit->m_Position.y, y);
}

} // namespace

namespace {

// The report names the way the run went; the app's status text depends on it.
TEST_F(StartClippingTest, ReportsTheOutcomeOfTheRun) {
    struct Case {
        const char* name;
        int redCode;
        float redY;
        int blueCode;
        float blueY;
        ClipOutcome outcome;
        // Expected list size after the run: the pair plus two results, one empty result or none,
        // giving 4, 3 or 2.
        std::size_t units;
    } cases[] = {
        {"cut both ways", 9, -0.6f, 1, 0.4f, ClipOutcome::CutWithRedPieces, 4},
        {"red inside blue", 10, 0.0f, 2, 0.0f, ClipOutcome::RedInsideBlue, 2},
        {"blue inside red", 2, 0.0f, 10, 0.0f, ClipOutcome::BlueInsideRed, 2},
        {"apart", 9, -3.0f, 8, 3.0f, ClipOutcome::CutWithoutRedPieces, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScene();
        MakePair(c.redCode, c.redY, c.blueCode, c.blueY);
        g_pRedUnit->m_Rotation[0] = g_pRedUnit->m_Rotation[1] = 0;
        g_pBlueUnit->m_Rotation[2] = 0;
        CHeadlessView view;
        const std::optional<ClipRunReport> report = StartClipping(&view);
        // Must hold before the report is read below, as an empty optional has no outcome.
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->outcome, c.outcome);
        // The time depends on the machine and may round to zero, so only its sign is checked.
        EXPECT_GE(report->milliseconds, 0.0);
        EXPECT_EQ(g_ObjectList.size(), c.units);
        // A second command applies only while the scene is still the pair.
        EXPECT_EQ(StartClipping(&view).has_value(), c.units == 2);
    }
}

// Step by Step reads the baked solids of a cut run after it: they stay, in world
// coordinates, through the drift and the merge, until the next reset.
TEST_F(StartClippingTest, KeepsTheBakedSolidsOfACutRunUntilTheNextReset) {
    struct Case {
        const char* name;
        int redCode;
        float redY;
        int blueCode;
        float blueY;
        bool kept;
    } cases[] = {
        {"cut both ways", 9, -0.6f, 1, 0.4f, true},
        {"apart", 9, -3.0f, 8, 3.0f, true},
        {"red inside blue", 10, 0.0f, 2, 0.0f, false},
    };
    // Carried across the cases: serials must keep rising even though the scene is cleared in
    // between, and the first must be above 0.
    unsigned lastSerial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScene();
        EXPECT_EQ(LatestCutRun(), nullptr);
        // The turns are kept here, as the placements are checked against them. Containment still
        // holds, because turning about the shared centre leaves the octahedron's vertices at
        // distance 1.414.
        MakePair(c.redCode, c.redY, c.blueCode, c.blueY);
        const CGLObject* red = g_pRedUnit;
        // Worked out before the run and later compared exactly, so baking must apply the same
        // transform and keep the order of faces and vertices.
        const Vector_3D redFirst =
            red->TransformPointToWorld(*red->m_pSolid->m_Faces.front()->m_Vertices.front());
        const std::size_t blueFaces = g_pBlueUnit->m_pSolid->m_Faces.size();
        CHeadlessView view;
        ASSERT_TRUE(StartClipping(&view).has_value());
        const CutRun* run = LatestCutRun();
        // Stops on a mismatch, so past the skip below run is known not to be null.
        ASSERT_EQ(run != nullptr, c.kept);
        if (!c.kept) {
            continue;
        }
        EXPECT_EQ(run->redPlacement.position.y, c.redY);
        EXPECT_EQ(run->bluePlacement.position.y, c.blueY);
        EXPECT_EQ(run->redPlacement.rotation[0], 17.0);
        EXPECT_EQ(run->bluePlacement.rotation[2], 33.0);
        EXPECT_GT(run->serial, lastSerial);
        lastSerial = run->serial;
        ASSERT_FALSE(run->red->m_Faces.empty());
        const Vector_3D& bakedFirst = *run->red->m_Faces.front()->m_Vertices.front();
        EXPECT_EQ(bakedFirst.x, redFirst.x);
        EXPECT_EQ(bakedFirst.y, redFirst.y);
        EXPECT_EQ(bakedFirst.z, redFirst.z);
        EXPECT_EQ(run->blue->m_Faces.size(), blueFaces);
        // 200 ticks go well past the merge at tick 121 of the overlapping case; the pair that lies
        // apart just drifts.
        for (int tick = 0; tick < 200; ++tick) {
            TimerStep();
        }
        // The same object must still be held; after the reset below, run must no longer be used.
        EXPECT_EQ(LatestCutRun(), run);
        ResetScene();
        EXPECT_EQ(LatestCutRun(), nullptr);
    }
}

TEST_F(StartClippingTest, ReportsNothingWhenThePairHasNoSolid) {
    MakePair(9, -0.6f, 1, 0.4f);
    g_pBlueUnit->Clear();
    delete g_pBlueUnit->m_pSolid;
    // Nulled after the delete so that the run finds a missing solid, not a freed one. The list
    // still holds two units, so the size check alone would let the run start.
    g_pBlueUnit->m_pSolid = nullptr;
    CHeadlessView view;
    EXPECT_FALSE(StartClipping(&view).has_value());
    EXPECT_EQ(g_pResultRed, nullptr);
    EXPECT_EQ(g_ObjectList.size(), 2u);
}

} // namespace

namespace {

double VolumeOf(const CGLObject* unit) {
    return unit != nullptr && unit->m_pSolid != nullptr ? checks::EnclosedVolume(*unit->m_pSolid)
                                                        : 0.0;
}

// The volume of the engine's result of the operation on the pair as it stands.
double EngineVolume(SolidOperation operation) {
    const BakedPair baked = BakePairToWorld(*g_pRedUnit, *g_pBlueUnit);
    const SolidsIntersection run = CombineSolids(*baked.blue, *baked.red, operation);
    double volume = 0.0;
    for (const std::unique_ptr<CPlaneObject>* part :
         {&run.inner, &run.bluePieces, &run.redPieces}) {
        if (*part != nullptr) {
            volume += checks::EnclosedVolume(**part);
        }
    }
    return volume;
}

// Start Clipping with each operation shows that operation's result as two halves (the
// first holds what blue gives it, the second what red gives), which drift apart and
// merge as the common part's do; a result with no face makes no unit. The volume on
// screen is the engine's, and the baked pair is kept for Step by Step where faces were cut.
TEST_F(StartClippingTest, EachOperationShowsItsResultAsTwoHalves) {
    struct Case {
        const char* name;
        int redCode;
        float redY;
        int blueCode;
        float blueY;
        SolidOperation operation;
        ClipOutcome outcome;
        std::size_t units; // right after the run
        bool cutRunKept;
    } cases[] = {
        {"union, cut", 9, -0.6f, 1, 0.4f, SolidOperation::Union, ClipOutcome::CutWithRedPieces, 4,
         true},
        {"red minus blue, cut", 9, -0.6f, 1, 0.4f, SolidOperation::RedMinusBlue,
         ClipOutcome::CutWithRedPieces, 4, true},
        {"blue minus red, cut", 9, -0.6f, 1, 0.4f, SolidOperation::BlueMinusRed,
         ClipOutcome::CutWithRedPieces, 4, true},
        // The octahedron lies inside the sphere.
        {"union, red inside", 10, 0.0f, 2, 0.0f, SolidOperation::Union, ClipOutcome::RedInsideBlue,
         4, false},
        {"red minus blue, red inside", 10, 0.0f, 2, 0.0f, SolidOperation::RedMinusBlue,
         ClipOutcome::RedInsideBlue, 2, false},
        {"blue minus red, red inside", 10, 0.0f, 2, 0.0f, SolidOperation::BlueMinusRed,
         ClipOutcome::RedInsideBlue, 4, true},
        {"union, apart", 9, -3.0f, 8, 3.0f, SolidOperation::Union, ClipOutcome::CutWithRedPieces, 4,
         true},
        {"red minus blue, apart", 9, -3.0f, 8, 3.0f, SolidOperation::RedMinusBlue,
         ClipOutcome::CutWithRedPieces, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScene();
        SeedRandom(4);
        MakePair(c.redCode, c.redY, c.blueCode, c.blueY);
        if (c.redY == 0.0f) {
            g_pRedUnit->m_Rotation[0] = g_pRedUnit->m_Rotation[1] = 0;
            g_pBlueUnit->m_Rotation[2] = 0;
        }
        const double expected = EngineVolume(c.operation);
        const double intersection = EngineVolume(SolidOperation::Intersection);
        const double redVolume = checks::EnclosedVolume(*g_pRedUnit->m_pSolid);
        const double blueVolume = checks::EnclosedVolume(*g_pBlueUnit->m_pSolid);
        CHeadlessView view;
        view.m_bPlaying = 1;
        const std::optional<ClipRunReport> report = StartClipping(&view, c.operation);
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->operation, c.operation);
        EXPECT_EQ(report->outcome, c.outcome);
        EXPECT_EQ(view.m_bPlaying, 1);
        ASSERT_EQ(g_ObjectList.size(), c.units);
        ASSERT_EQ(LatestCutRun() != nullptr, c.cutRunKept);
        if (c.cutRunKept) {
            EXPECT_EQ(LatestCutRun()->operation, c.operation);
        }
        const double shown = VolumeOf(g_pResultRed) + VolumeOf(g_pResultBlue);
        EXPECT_NEAR(shown, expected, 1e-9 * std::max(1.0, expected));
        // What each operation keeps, from the volumes of the solids and their common part.
        const double byFormula =
            c.operation == SolidOperation::Union          ? redVolume + blueVolume - intersection
            : c.operation == SolidOperation::RedMinusBlue ? redVolume - intersection
                                                          : blueVolume - intersection;
        EXPECT_NEAR(shown, byFormula, 1e-4 * std::max(1.0, byFormula));
        if (c.units == 2) {
            EXPECT_EQ(g_pResultRed, nullptr);
            EXPECT_EQ(g_pResultBlue, nullptr);
            EXPECT_EQ(g_pRedUnit->m_Velocity.y, 0.05f); // the pair goes on moving
            continue;
        }
        // Each half holds faces of its own solid only: the union's, the kept solid's
        // outside and the other's turned inside, by colour.
        for (const CGLObject* half : {g_pResultRed, g_pResultBlue}) {
            // The first half's faces are blue's (diffuse 0, 0, 1), the second's red's.
            const int own = half == g_pResultRed ? 2 : 0;
            for (const CPlaneArea* face : half->m_pSolid->m_Faces) {
                EXPECT_EQ(face->m_Material.m_Diffuse[own], 1.0f);
                EXPECT_EQ(face->m_Material.m_Diffuse[2 - own], 0.0f);
            }
        }
        int ticks = 0;
        while (g_ObjectList.size() == 4 && ticks < 1000) {
            TimerStep();
            ++ticks;
        }
        EXPECT_EQ(ticks, 121);
        ASSERT_EQ(g_ObjectList.size(), 1u);
        EXPECT_NEAR(VolumeOf(g_ObjectList.front()), expected, 1e-9 * std::max(1.0, expected));
    }
}

} // namespace
