// Many whole scene cycles, each from its own seed, run the way the program runs them:
// reset, drift, Start Clipping on a headless view, drift until the merge. After every
// clipping run and every merge the result geometry and the lifecycle state are checked.
//
// QUILMORA_SOAK=<cycles> sets the number of cycles (longer runs); QUILMORA_SOAK_SEED=<s>
// sets the first seed, so that a failing seed can be run again alone.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/random.h"
#include "model/face.h"
#include "model/solid.h"
#include "scene/clipping.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/result_checks.h"
#include "support/scene_guard.h"

namespace {

// Ticks after a run within which the results must have merged (the merge comes at the
// 121st tick for the pair's speeds; the margin covers a bounce more or less).
constexpr int kMergeTickLimit = 400;

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    return std::atoi(text);
}

int CycleCount() {
#if defined(__SANITIZE_ADDRESS__)
    // Every allocation is tracked under the sanitizers: fewer cycles keep the run short.
    constexpr int kDefault = 60;
#else
    constexpr int kDefault = 300;
#endif
    const int n = EnvInt("QUILMORA_SOAK", kDefault);
    return n > 0 ? n : kDefault;
}

bool IsPairUnit(const CGLObject* unit, const char* name) {
    return unit != nullptr && unit->m_Name == name && unit->m_Kind == "PLANE_OBJ" &&
           unit->m_pSolid != nullptr;
}

bool IsZero(const Vector_3D& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Problems with the scene as a whole: it must hold one of the lifecycle states, with the
// references naming the right units.
void CheckLifecycle(std::vector<std::string>& problems) {
    const auto at = [](std::size_t i) {
        return *std::next(g_ObjectList.begin(), static_cast<long>(i));
    };
    const std::size_t n = g_ObjectList.size();
    if (n == 0 || n > 4) {
        problems.push_back("scene holds " + std::to_string(n) + " units");
        return;
    }
    if (n == 1) {
        const CGLObject* merged = at(0);
        if (merged != g_pResultRed || g_pRedUnit != nullptr || g_pBlueUnit != nullptr ||
            g_pResultBlue != nullptr) {
            problems.push_back("merged: references do not name the lone unit alone");
        }
        if (merged->m_pSolid == nullptr || !IsZero(merged->m_Velocity)) {
            problems.push_back("merged: unit without a solid or still moving");
        }
        return;
    }
    if (at(0) != g_pRedUnit || at(1) != g_pBlueUnit || !IsPairUnit(g_pRedUnit, "RED_UNIT") ||
        !IsPairUnit(g_pBlueUnit, "BLUE_UNIT")) {
        problems.push_back("the list does not begin with the red and the blue unit");
        return;
    }
    if (n == 2 && (g_pResultRed != nullptr || g_pResultBlue != nullptr)) {
        problems.push_back("pair: a result reference is still set");
    }
    if (n == 3) {
        const CGLObject* lone = at(2);
        if (lone != g_pResultRed || g_pResultBlue != nullptr) {
            problems.push_back("pair with one result: references wrong");
        } else if (!IsZero(lone->m_Velocity) || !IsZero(lone->m_Spin) ||
                   !IsZero(lone->m_Position)) {
            problems.push_back("pair with one result: the result moves");
        }
    }
    if (n == 4) {
        if (at(2) != g_pResultRed || at(3) != g_pResultBlue) {
            problems.push_back("clipped: results are not the third and fourth unit");
        } else if (!IsPairUnit(g_pResultRed, "RED_UNIT") ||
                   !IsPairUnit(g_pResultBlue, "BLUE_UNIT")) {
            problems.push_back("clipped: results do not carry the pair's names");
        }
        if (!IsZero(g_pRedUnit->m_Velocity) || !IsZero(g_pRedUnit->m_Spin) ||
            !IsZero(g_pBlueUnit->m_Velocity) || !IsZero(g_pBlueUnit->m_Spin)) {
            problems.push_back("clipped: the pair is not frozen");
        }
    }
}

void CheckResults(std::vector<std::string>& problems) {
    if (g_pResultRed != nullptr) {
        result_checks::CheckResultSolid(g_pResultRed->m_pSolid, "first result", problems);
    }
    if (g_pResultBlue != nullptr) {
        result_checks::CheckResultSolid(g_pResultBlue->m_pSolid, "second result", problems);
    }
}

struct OutcomeCounts {
    int redInsideBlue = 0;
    int blueInsideRed = 0;
    int cutWithRedPieces = 0;
    int cutWithoutRedPieces = 0;
    int cutWithoutAnyPiece = 0; // of the runs without red pieces: the first result is empty too
    int merges = 0;
    int resetsBeforeMerge = 0;
    int ignoredStarts = 0;
};

// After a run that left the pair alone, tells which solid held the other. The pair is as
// the run found it, so baking it again and running the driver repeats the decision.
ClipOutcome ContainmentOutcome(std::vector<std::string>& problems) {
    std::unique_ptr<CPlaneObject> red(g_pRedUnit->BakeToWorld());
    std::unique_ptr<CPlaneObject> blue(g_pBlueUnit->BakeToWorld());
    CPlaneObject out;
    const std::size_t before = g_ObjectList.size();
    const ClipOutcome outcome = ClipSolids(*blue, *red, out);
    if (g_ObjectList.size() != before ||
        (outcome != ClipOutcome::RedInsideBlue && outcome != ClipOutcome::BlueInsideRed)) {
        problems.push_back("a run that made no unit is not a containment when repeated");
    } else {
        const CPlaneObject& inner = outcome == ClipOutcome::RedInsideBlue ? *red : *blue;
        if (out.m_Faces.size() != inner.m_Faces.size()) {
            problems.push_back("containment: out does not hold the inner solid's faces");
        }
    }
    return outcome;
}

class Cycle {
  public:
    Cycle(unsigned seed, OutcomeCounts& counts) : m_Rng(seed), m_Counts(counts) {}

    // Runs one cycle; returns the problems found, empty when the cycle was sound.
    std::vector<std::string> Run() {
        ResetScene();
        Check("after reset", false);
        // Most runs start while the pair overlaps (ticks 30 to 90), some with the centres
        // close together (around tick 60, where one solid may hold the other), the rest
        // anywhere.
        const int when = Pick(4);
        Ticks(when == 0 ? Pick(160) : when == 1 ? 58 + Pick(5) : 30 + Pick(61));

        ClipOnce();
        if (g_ObjectList.size() == 2 && m_Problems.empty()) {
            // Still a pair (one solid held the other): drift on and clip once more.
            Ticks(Pick(40));
            ClipOnce();
        }
        if (g_ObjectList.size() == 4 && m_Problems.empty()) {
            DriftUntilMerged();
        }
        if (m_Problems.empty()) {
            // Start Clipping outside the pair state must change nothing.
            if (g_ObjectList.size() != 2) {
                IgnoredStart();
            }
            Ticks(Pick(20));
        }
        return m_Problems;
    }

  private:
    int Pick(int n) { return static_cast<int>(m_Rng() % static_cast<unsigned>(n)); }

    void Check(const std::string& when, bool results) {
        std::vector<std::string> found;
        CheckLifecycle(found);
        if (results) {
            CheckResults(found);
        }
        for (const std::string& p : found) {
            m_Problems.push_back(when + ": " + p);
        }
    }

    void Ticks(int n) {
        for (int i = 0; i < n && m_Problems.empty(); ++i) {
            TimerStep();
            Check("tick", false);
        }
    }

    void ClipOnce() {
        m_View.m_bPlaying = Pick(2);
        const int playing = m_View.m_bPlaying;
        StartClipping(&m_View);
        if (m_View.m_bPlaying != playing) {
            m_Problems.push_back("Start Clipping did not restore the playing flag");
        }
        if (g_pBlueUnit == nullptr || g_pBlueUnit->m_bTransparent != 1) {
            m_Problems.push_back("Start Clipping left the blue unit opaque");
        }
        Check("after clipping", true);
        if (!m_Problems.empty()) {
            return;
        }
        switch (g_ObjectList.size()) {
        case 2:
            if (ContainmentOutcome(m_Problems) == ClipOutcome::RedInsideBlue) {
                ++m_Counts.redInsideBlue;
            } else {
                ++m_Counts.blueInsideRed;
            }
            break;
        case 3:
            ++m_Counts.cutWithoutRedPieces;
            if (g_pResultRed->m_pSolid->m_Faces.empty()) {
                ++m_Counts.cutWithoutAnyPiece;
            }
            break;
        default:
            ++m_Counts.cutWithRedPieces;
            break;
        }
    }

    void DriftUntilMerged() {
        // Now and then the user resets in the middle of the drift.
        if (Pick(8) == 0) {
            Ticks(Pick(120));
            if (g_ObjectList.size() == 4) {
                ++m_Counts.resetsBeforeMerge;
                IgnoredStart();
                return;
            }
        }
        int ticks = 0;
        while (g_ObjectList.size() == 4 && ticks < kMergeTickLimit && m_Problems.empty()) {
            TimerStep();
            ++ticks;
            Check("drift", false);
        }
        if (!m_Problems.empty()) {
            return;
        }
        if (g_ObjectList.size() != 1) {
            m_Problems.push_back("no merge within " + std::to_string(kMergeTickLimit) + " ticks");
            return;
        }
        ++m_Counts.merges;
        Check("after merge", true);
    }

    void IgnoredStart() {
        const std::vector<CGLObject*> before(g_ObjectList.begin(), g_ObjectList.end());
        const int frames = m_View.m_Frames;
        const bool blueWasTransparent = g_pBlueUnit != nullptr && g_pBlueUnit->m_bTransparent == 1;
        StartClipping(&m_View);
        const std::vector<CGLObject*> after(g_ObjectList.begin(), g_ObjectList.end());
        const bool blueIsTransparent = g_pBlueUnit != nullptr && g_pBlueUnit->m_bTransparent == 1;
        if (after != before || m_View.m_Frames != frames ||
            blueIsTransparent != blueWasTransparent) {
            m_Problems.push_back("Start Clipping with " + std::to_string(before.size()) +
                                 " units changed the scene");
        }
        ++m_Counts.ignoredStarts;
    }

    std::mt19937 m_Rng;
    OutcomeCounts& m_Counts;
    CHeadlessView m_View;
    std::vector<std::string> m_Problems;
};

using SceneSoakTest = SceneTest;

TEST_F(SceneSoakTest, RandomCyclesKeepSoundGeometryAndALifecycleState) {
    const int cycles = CycleCount();
    const unsigned firstSeed = static_cast<unsigned>(EnvInt("QUILMORA_SOAK_SEED", 1));
    OutcomeCounts counts;
    int failedCycles = 0;
    for (int i = 0; i < cycles; ++i) {
        const unsigned seed = firstSeed + static_cast<unsigned>(i);
        SeedRandom(seed);
        Cycle cycle(seed, counts);
        const std::vector<std::string> problems = cycle.Run();
        if (!problems.empty()) {
            std::ostringstream s;
            s << "seed " << seed << " (QUILMORA_SOAK=1 QUILMORA_SOAK_SEED=" << seed << "):";
            for (std::size_t k = 0; k < problems.size() && k < 8; ++k) {
                s << "\n  " << problems[k];
            }
            ADD_FAILURE() << s.str();
            if (++failedCycles == 5) {
                break;
            }
        }
    }
    const int runs = counts.redInsideBlue + counts.blueInsideRed + counts.cutWithRedPieces +
                     counts.cutWithoutRedPieces;
    std::printf("soak: %d cycles from seed %u, %d clipping runs\n", cycles, firstSeed, runs);
    std::printf("  red inside blue        %d\n", counts.redInsideBlue);
    std::printf("  blue inside red        %d\n", counts.blueInsideRed);
    std::printf("  cut, red pieces found  %d (merged %d, reset before the merge %d)\n",
                counts.cutWithRedPieces, counts.merges, counts.resetsBeforeMerge);
    std::printf("  cut, no red piece      %d (no piece at all %d)\n", counts.cutWithoutRedPieces,
                counts.cutWithoutAnyPiece);
    std::printf("  ignored Start Clipping %d\n", counts.ignoredStarts);
    EXPECT_GT(runs, 0);
    // The default runs are seeded: their counts are recorded from this build, so a change
    // in what the cycles meet shows even when every cycle stays sound.
    struct Recorded {
        int cycles;
        OutcomeCounts counts;
    };
    const Recorded recorded[] = {
        {300, {1, 0, 221, 79, 79, 189, 32, 332}},
        {60, {0, 0, 49, 11, 11, 39, 10, 70}},
    };
    for (const Recorded& r : recorded) {
        if (r.cycles != cycles || firstSeed != 1) {
            continue;
        }
        EXPECT_EQ(counts.redInsideBlue, r.counts.redInsideBlue);
        EXPECT_EQ(counts.blueInsideRed, r.counts.blueInsideRed);
        EXPECT_EQ(counts.cutWithRedPieces, r.counts.cutWithRedPieces);
        EXPECT_EQ(counts.cutWithoutRedPieces, r.counts.cutWithoutRedPieces);
        EXPECT_EQ(counts.cutWithoutAnyPiece, r.counts.cutWithoutAnyPiece);
        EXPECT_EQ(counts.merges, r.counts.merges);
        EXPECT_EQ(counts.resetsBeforeMerge, r.counts.resetsBeforeMerge);
        EXPECT_EQ(counts.ignoredStarts, r.counts.ignoredStarts);
    }
}

} // namespace
