// The state pane's text: which facts of the scene lead to which words, and which run
// still belongs to the scene on screen.

#include <gtest/gtest.h>

#include <string>

#include "app/state_pane.h"
#include "geometry/random.h"
#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/scene_guard.h"

namespace {

// The codes are fixed to the 4 and 7 that most cases also give the scene. In the merged cases the
// scene's own codes are 0, so "cone" and "torus" in the expected text can come only from here. The
// operation keeps its default, which the pane words as "common part".
ClipRunFacts RunOf(ClipOutcome outcome, std::size_t red, std::size_t blue, double ms) {
    ClipRunFacts run;
    run.outcome = outcome;
    run.redPieceFaces = red;
    run.bluePieceFaces = blue;
    run.milliseconds = ms;
    run.redCode = 4;  // cone
    run.blueCode = 7; // torus
    return run;
}

// A run given here always applies to the scene, because runApplies is set from its presence. When
// a run stops applying is tested further down, through ReadSceneFacts. Facts without a parameter,
// such as the live clip, the modes, the seed and the chosen operation, keep their defaults until
// Live, With or Choosing sets them.
SceneFacts Facts(bool playing, std::size_t units, int red, int blue,
                 std::optional<ClipRunFacts> run = std::nullopt, bool enterIgnored = false) {
    SceneFacts facts;
    facts.playing = playing;
    facts.units = units;
    facts.redCode = red;
    facts.blueCode = blue;
    facts.run = run;
    facts.runApplies = run.has_value();
    facts.enterIgnored = enterIgnored;
    return facts;
}

// Solids of the user's own: no catalogue code, the file's name.
SceneFacts Named(SceneFacts facts, const char* red, const char* blue) {
    // The codes stay as they came, so one unit can be named by file and the other by shape: codes
    // 0 and 7 with "gear.stl" for the red one give "red gear.stl, blue torus".
    facts.redName = red;
    facts.blueName = blue;
    return facts;
}

ClipRunFacts Named(ClipRunFacts run, const char* red, const char* blue) {
    // RunOf has already set codes 4 and 7. They must go back to 0, the code of a solid outside the
    // catalogue, for the file names to be the ones shown.
    run.redCode = run.blueCode = 0;
    run.redName = red;
    run.blueName = blue;
    return run;
}

// Sets only the face count and the time. A live clip of another operation than the default is
// built in full by the cases that need it.
SceneFacts Live(SceneFacts facts, std::size_t faces, double ms) {
    facts.live = LiveClipFacts{faces, ms};
    return facts;
}

TEST(StatePaneText, TellsTheStateAndWhatToDoNext) {
    // Each row pairs one state of the scene with the whole pane text, so order and separators are
    // checked too: state, pair, run, live clip, then the remark about Enter. Times also follow a
    // rule: 0.42 shows as "0.4 ms" and 3.0 as "3.0 ms", while 12.4 shows as "12 ms" and 84.4 as
    // "84 ms". The rows leave open where between 3.0 and 12.0 the tenth is dropped.
    const struct {
        const char* name;
        SceneFacts facts;
        const char* text;
    } cases[] = {
        {"empty start, playing flag set", Facts(true, 0, 0, 0),
         "Empty scene: press Ctrl+P or Space"},
        {"fresh pair, playing", Facts(true, 2, 4, 7), "Playing | red cone, blue torus"},
        {"fresh pair, paused", Facts(false, 2, 9, 12), "Paused | red cube, blue icosahedron"},
        {"cut both ways", Facts(true, 4, 4, 7, RunOf(ClipOutcome::CutWithRedPieces, 12, 30, 84.4)),
         "Playing | red cone, blue torus | common part: 12 + 30 faces, 84 ms"},
        {"a quick run keeps a tenth",
         Facts(true, 4, 4, 7, RunOf(ClipOutcome::CutWithRedPieces, 5, 6, 0.42)),
         "Playing | red cone, blue torus | common part: 5 + 6 faces, 0.4 ms"},
        {"no overlap: the first result is empty",
         Facts(false, 3, 4, 7, RunOf(ClipOutcome::CutWithoutRedPieces, 0, 0, 1.0)),
         "Paused | red cone, blue torus | the solids do not overlap: press Space for a new pair "
         "(1.0 ms)"},
        {"blue pieces but no red one",
         Facts(true, 3, 4, 7, RunOf(ClipOutcome::CutWithoutRedPieces, 0, 6, 12.0)),
         "Playing | red cone, blue torus | no piece of the red solid is inside the blue: 0 + 6 "
         "faces, 12 ms; press Space for a new pair"},
        {"red inside blue", Facts(true, 2, 4, 7, RunOf(ClipOutcome::RedInsideBlue, 0, 0, 3.0)),
         "Playing | red cone, blue torus | the red solid is inside the blue: press Space for a "
         "new pair (3.0 ms)"},
        {"blue inside red", Facts(true, 2, 4, 7, RunOf(ClipOutcome::BlueInsideRed, 0, 0, 3.0)),
         "Playing | red cone, blue torus | the blue solid is inside the red: press Space for a "
         "new pair (3.0 ms)"},
        {"merged: the pair's names come from the run",
         Facts(true, 1, 0, 0, RunOf(ClipOutcome::CutWithRedPieces, 12, 30, 84.0)),
         "Playing | merged common part of red cone and blue torus | common part: 12 + 30 faces, "
         "84 ms"},
        {"Enter in the clipped scene",
         Facts(true, 4, 4, 7, RunOf(ClipOutcome::CutWithRedPieces, 12, 30, 84.0), true),
         "Playing | red cone, blue torus | common part: 12 + 30 faces, 84 ms | already clipped: "
         "press Space for a new pair"},
        {"a unit of no catalogue shape", Facts(true, 2, 0, 2), "Playing | red solid, blue sphere"},
        {"a solid from a file", Named(Facts(false, 2, 0, 7), "gear.stl", ""),
         "Paused | red gear.stl, blue torus"},
        {"both from files", Named(Facts(true, 2, 0, 0), "a.obj", "b.off"),
         "Playing | red a.obj, blue b.off"},
        {"merged, from files",
         Facts(true, 1, 0, 0,
               Named(RunOf(ClipOutcome::CutWithRedPieces, 1, 2, 30.0), "a.obj", "b.off")),
         "Playing | merged common part of red a.obj and blue b.off | common part: 1 + 2 faces, "
         "30 ms"},
        {"live common part", Live(Facts(true, 2, 4, 7), 96, 12.4),
         "Playing | red cone, blue torus | live common part: 96 faces, 12 ms"},
        {"live, the pair apart", Live(Facts(true, 2, 4, 7), 0, 0.31),
         "Playing | red cone, blue torus | live: no common part (0.3 ms)"},
        {"live after a containment run",
         Live(Facts(true, 2, 4, 7, RunOf(ClipOutcome::RedInsideBlue, 0, 0, 3.0)), 40, 2.0),
         "Playing | red cone, blue torus | the red solid is inside the blue: press Space for a "
         "new pair (3.0 ms) | live common part: 40 faces, 2.0 ms"},
    };
    for (const auto& c : cases) {
        // All rows share one EXPECT_EQ, so the trace is what names the failing row. As EXPECT does
        // not end the test, the rows after it still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatePaneText(c.facts), c.text);
    }
}

// Changes a copy, so a row can adjust fields in place inside the table. The parameter is a plain
// function pointer, which only lambdas without captures convert to.
SceneFacts With(SceneFacts facts, void (*set)(SceneFacts&)) {
    set(facts);
    return facts;
}

// Sets the operation the run was made with, that is, the one of the result on screen. Choosing
// sets the scene's operation, which the next clip will use. The pane compares the two: a Union run
// with Intersection chosen ends in "next clip: Intersection", and with Union chosen nothing is
// added.
ClipRunFacts Made(SolidOperation operation, ClipRunFacts run) {
    run.operation = operation;
    return run;
}

SceneFacts Choosing(SolidOperation operation, SceneFacts facts) {
    facts.operation = operation;
    return facts;
}

// The union and the differences: the pane names the operation of the result on screen,
// what a containment made of it, an empty difference, the live clip's operation, and the
// operation the next Start Clipping makes where it is not the one shown.
TEST(StatePaneText, NamesTheOperationOfTheResult) {
    using Op = SolidOperation;
    // Fixes the time at 12 ms, so that rows differ only in operation, outcome and face counts.
    const auto made = [](Op op, ClipOutcome outcome, std::size_t red, std::size_t blue) {
        return Made(op, RunOf(outcome, red, blue, 12.0));
    };
    // The same containment reads differently by operation. Red inside blue under Union still
    // leaves 0 + 31 faces, so the counts stay and the reason follows in brackets; under Red minus
    // Blue nothing is left, and the pane asks for a new pair. In the merged Blue minus Red row the
    // names follow the operation, blue first, but the counts stay red first: 5 + 6.
    const struct {
        const char* name;
        SceneFacts facts;
        const char* text;
    } cases[] = {
        {"union",
         Choosing(Op::Union,
                  Facts(true, 4, 4, 7, made(Op::Union, ClipOutcome::CutWithRedPieces, 20, 31))),
         "Playing | red cone, blue torus | Union: 20 + 31 faces, 12 ms"},
        {"union of a solid inside the other",
         Choosing(Op::Union,
                  Facts(true, 4, 4, 7, made(Op::Union, ClipOutcome::RedInsideBlue, 0, 31))),
         "Playing | red cone, blue torus | Union: 0 + 31 faces, 12 ms (the red solid is inside "
         "the blue)"},
        {"red minus blue",
         Choosing(
             Op::RedMinusBlue,
             Facts(false, 4, 4, 7, made(Op::RedMinusBlue, ClipOutcome::CutWithRedPieces, 9, 14))),
         "Paused | red cone, blue torus | Red minus Blue: 9 + 14 faces, 12 ms"},
        {"nothing left",
         Choosing(Op::RedMinusBlue,
                  Facts(true, 2, 4, 7, made(Op::RedMinusBlue, ClipOutcome::RedInsideBlue, 0, 0))),
         "Playing | red cone, blue torus | Red minus Blue: nothing is left, the red solid is "
         "inside the blue: press Space for a new pair (12 ms)"},
        {"blue minus red, merged",
         Choosing(
             Op::BlueMinusRed,
             Facts(true, 1, 0, 0, made(Op::BlueMinusRed, ClipOutcome::CutWithRedPieces, 5, 6))),
         "Playing | merged blue torus minus red cone | Blue minus Red: 5 + 6 faces, 12 ms"},
        {"union, merged",
         Choosing(Op::Union,
                  Facts(true, 1, 0, 0, made(Op::Union, ClipOutcome::CutWithRedPieces, 5, 6))),
         "Playing | merged union of red cone and blue torus | Union: 5 + 6 faces, 12 ms"},
        {"another operation chosen after the run",
         Choosing(Op::Intersection,
                  Facts(true, 4, 4, 7, made(Op::Union, ClipOutcome::CutWithRedPieces, 20, 31))),
         "Playing | red cone, blue torus | Union: 20 + 31 faces, 12 ms | next clip: "
         "Intersection"},
        {"a fresh pair, union chosen", Choosing(Op::Union, Facts(true, 2, 4, 7)),
         "Playing | red cone, blue torus | next clip: Union"},
        {"the common part after choosing a difference",
         Choosing(Op::BlueMinusRed,
                  Facts(true, 4, 4, 7, RunOf(ClipOutcome::CutWithRedPieces, 12, 30, 84.0))),
         "Playing | red cone, blue torus | common part: 12 + 30 faces, 84 ms | next clip: Blue "
         "minus Red"},
        {"live union",
         With(Choosing(Op::Union, Facts(true, 2, 4, 7)),
              [](SceneFacts& f) {
                  // There is a live clip here but no run, so the chosen Union is still announced
                  // as the next clip although the live part already names it.
                  f.live = LiveClipFacts{96, 12.4, SolidOperation::Union};
              }),
         "Playing | red cone, blue torus | live Union: 96 faces, 12 ms | next clip: Union"},
        {"live difference, nothing left",
         With(Choosing(Op::RedMinusBlue, Facts(true, 2, 4, 7)),
              [](SceneFacts& f) {
                  // Zero faces are worded by operation: a difference says "nothing is left", where
                  // the live common part says "no common part".
                  f.live = LiveClipFacts{0, 2.0, SolidOperation::RedMinusBlue};
              }),
         "Playing | red cone, blue torus | live Red minus Blue: nothing is left (2.0 ms) | next "
         "clip: Red minus Blue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatePaneText(c.facts), c.text);
    }
}

// The pause and the clip of Start Clipping, the modes that are on, and the seed.
TEST(StatePaneText, TellsTheClipTheModesAndTheSeed) {
    // These rows fix where the extra parts go. "clipping..." replaces Playing or Paused, the seed
    // comes between the pair and the run, and slow motion comes after the live part. The first
    // pair of a seed shows the seed alone; a later one adds its number, as in "pair 3".
    const struct {
        const char* name;
        SceneFacts facts;
        const char* text;
    } cases[] = {
        {"clipping", With(Facts(false, 2, 4, 7), [](SceneFacts& f) { f.clipping = true; }),
         "clipping... | red cone, blue torus"},
        {"slow motion", With(Facts(true, 2, 4, 7), [](SceneFacts& f) { f.slowMotion = true; }),
         "Playing | red cone, blue torus | slow motion"},
        {"slow motion on the empty scene",
         With(Facts(true, 0, 0, 0), [](SceneFacts& f) { f.slowMotion = true; }),
         "Empty scene: press Ctrl+P or Space | slow motion"},
        {"live mode on, paused",
         With(Facts(false, 2, 4, 7), [](SceneFacts& f) { f.liveMode = true; }),
         "Paused | red cone, blue torus | live: on while a pair plays"},
        {"live mode showing its clip",
         With(Live(Facts(true, 2, 4, 7), 96, 12.4),
              [](SceneFacts& f) {
                  // The mode's hint, "live: on while a pair plays", is expected only while there
                  // is no live clip to show. Here the clip's own text takes its place.
                  f.liveMode = true;
                  f.slowMotion = true;
              }),
         "Playing | red cone, blue torus | live common part: 96 faces, 12 ms | slow motion"},
        {"the seed's first pair",
         With(Facts(true, 2, 4, 7),
              [](SceneFacts& f) {
                  f.seed = 85u;
                  f.pairNumber = 1;
              }),
         "Playing | red cone, blue torus | seed 85"},
        {"a later pair of the seed, clipped",
         With(Facts(true, 4, 4, 7, RunOf(ClipOutcome::CutWithRedPieces, 12, 30, 84.4), true),
              [](SceneFacts& f) {
                  // The largest 32-bit unsigned value; formatted as a signed int it would come out
                  // as -1.
                  f.seed = 4294967295u;
                  f.pairNumber = 3;
              }),
         "Playing | red cone, blue torus | seed 4294967295, pair 3 | common part: 12 + 30 faces, "
         "84 ms | already clipped: press Space for a new pair"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatePaneText(c.facts), c.text);
    }
}

// The pane is read from the scene: a run belongs only to the scene it left.
class ReadSceneFactsTest : public SceneTest {
  protected:
    static std::optional<ClipRunFacts> AnyRun() {
        return RunOf(ClipOutcome::CutWithoutRedPieces, 0, 0, 1.0);
    }
};

TEST_F(ReadSceneFactsTest, AFreshPairOrAnEmptySceneDropsTheRun) {
    // The caller passes both a run and an ignored Enter. With no units in the scene both must be
    // dropped, or the pane would describe a result that is not there.
    SceneFacts empty = ReadSceneFacts(true, AnyRun(), true);
    EXPECT_EQ(empty.units, 0u);
    EXPECT_FALSE(empty.runApplies);
    EXPECT_FALSE(empty.enterIgnored);

    // Seeding before the reset makes the random pair the same each time the test runs.
    SeedRandom(5u);
    ResetScene();
    const SceneFacts fresh = ReadSceneFacts(false, AnyRun(), false);
    EXPECT_EQ(fresh.units, 2u);
    EXPECT_EQ(fresh.redCode, g_pRedUnit->m_ShapeCode);
    EXPECT_EQ(fresh.blueCode, g_pBlueUnit->m_ShapeCode);
    EXPECT_FALSE(fresh.runApplies);

    // The pair after a run that left it (the blue one is transparent from then on).
    g_pBlueUnit->m_bTransparent = 1;
    // Nothing but the flag has changed since the check above, so the blue unit's transparency is
    // what makes the run apply to a scene of two units. The next line shows the flag is not enough
    // by itself: without a run there is nothing to apply.
    EXPECT_TRUE(ReadSceneFacts(false, AnyRun(), false).runApplies);
    EXPECT_FALSE(ReadSceneFacts(false, std::nullopt, false).runApplies);
}

TEST_F(ReadSceneFactsTest, TheRunsFacesAreTheResultUnitsFaces) {
    // A cube and a box overlapping at the origin: pieces both ways.
    SeedRandom(3u);
    ResetScene();
    // Moves the centres to 0.6 apart so that the solids cut each other. This has to come after
    // ResetScene, which makes the units, and before the clip, which reads their positions.
    g_pRedUnit->m_Position = Vector_3D(0.0f, -0.3f, 0.0f);
    g_pBlueUnit->m_Position = Vector_3D(0.0f, 0.3f, 0.0f);
    CHeadlessView view;
    const std::optional<ClipRunReport> report = StartClipping(&view);
    // ASSERT rather than EXPECT, because the report is dereferenced next.
    ASSERT_TRUE(report.has_value());
    ASSERT_EQ(report->outcome, ClipOutcome::CutWithRedPieces);
    // Kept now because the merge takes the pair out of the scene, and the last check still needs
    // the red shape's name.
    const int redCode = g_pRedUnit->m_ShapeCode;
    // The facts are read while the pair and both result units are still there. After the merge
    // below, neither the shape codes nor the two separate face counts could be taken from the
    // scene.
    const ClipRunFacts run = ReadRunFacts(*report);
    // The first result holds the blue solid's pieces, the second the red solid's.
    EXPECT_EQ(run.bluePieceFaces, g_pResultRed->m_pSolid->m_Faces.size());
    EXPECT_EQ(run.redPieceFaces, g_pResultBlue->m_pSolid->m_Faces.size());
    EXPECT_EQ(run.redCode, redCode);
    EXPECT_EQ(run.milliseconds, report->milliseconds);

    // Through the merge the pair goes; the run still names it.
    for (int tick = 0; tick < 121; ++tick) {
        // 121 steps bring the two halves together; the object count of 1 checked next confirms
        // that the merge has happened.
        TimerStep();
    }
    ASSERT_EQ(g_ObjectList.size(), 1u);
    const SceneFacts merged = ReadSceneFacts(true, run, true);
    // With no red unit left the scene's code is 0, so the shape name found in the text below must
    // come from the run.
    EXPECT_EQ(merged.redCode, 0);
    EXPECT_TRUE(merged.runApplies);
    // The same argument was dropped for the empty scene; it is kept here because the run applies.
    EXPECT_TRUE(merged.enterIgnored);
    // Only the start of the merged wording is searched for, since the clip time at the end of the
    // text differs from run to run.
    EXPECT_NE(
        StatePaneText(merged).find(std::string("merged common part of red ") + ShapeName(redCode)),
        std::string::npos);
}

// The run's facts carry its operation, and its faces are still the halves' faces.
TEST_F(ReadSceneFactsTest, TheRunsOperationComesFromTheReport) {
    SeedRandom(3u);
    ResetScene();
    g_pRedUnit->m_Position = Vector_3D(0.0f, -0.3f, 0.0f);
    g_pBlueUnit->m_Position = Vector_3D(0.0f, 0.3f, 0.0f);
    CHeadlessView view;
    // The operation is given only to the clip, so finding it in the run's facts shows that it
    // travelled through the report.
    const std::optional<ClipRunReport> report = StartClipping(&view, SolidOperation::Union);
    ASSERT_TRUE(report.has_value());
    const ClipRunFacts run = ReadRunFacts(*report);
    EXPECT_EQ(run.operation, SolidOperation::Union);
    // The halves are crossed for a union as they are for the common part: g_pResultRed holds the
    // blue solid's pieces and g_pResultBlue the red solid's.
    EXPECT_EQ(run.bluePieceFaces, g_pResultRed->m_pSolid->m_Faces.size());
    EXPECT_EQ(run.redPieceFaces, g_pResultBlue->m_pSolid->m_Faces.size());
    // The separator in front and the colon behind tie the match to the result's own part of the
    // text; "next clip: Union" would not match.
    EXPECT_NE(StatePaneText(ReadSceneFacts(true, run, false)).find(" | Union: "),
              std::string::npos);
}

} // namespace
