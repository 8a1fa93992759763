/*
 * Turns scene state into the one line of the status pane, in two stages. ReadRunFacts and
 * ReadSceneFacts copy what is needed from the scene's globals into plain structs; StatePaneText
 * then builds the line from those structs alone, joining its parts with " | ". The fields that
 * ReadSceneFacts leaves at their defaults, such as clipping, live, seed and operation, are for the
 * caller to fill in before the text is made.
 */
#include "state_pane.h"

#include <cstdio>

#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"

const SolidOperation kOperations[4] = {SolidOperation::Intersection, SolidOperation::Union,
                                       SolidOperation::RedMinusBlue, SolidOperation::BlueMinusRed};

// Intersection breaks out to the last return, which also catches a value outside the enum, so the
// result is never null.
const char* OperationTitle(SolidOperation operation) {
    switch (operation) {
    case SolidOperation::Intersection:
        break;
    case SolidOperation::Union:
        return "Union";
    case SolidOperation::RedMinusBlue:
        return "Red minus Blue";
    case SolidOperation::BlueMinusRed:
        return "Blue minus Red";
    }
    return "Intersection";
}

// Spelled apart from the titles because these are the remembered choice's keys: a title can be
// reworded without touching them.
const char* OperationKey(SolidOperation operation) {
    switch (operation) {
    case SolidOperation::Intersection:
        break;
    case SolidOperation::Union:
        return "union";
    case SolidOperation::RedMinusBlue:
        return "red_minus_blue";
    case SolidOperation::BlueMinusRed:
        return "blue_minus_red";
    }
    return "intersection";
}

namespace {

const char kNewPair[] = "press Space for a new pair";

// A file name wins over the code: ("red", 0, "part") gives "red part". Without a file, a code that
// has no name reads "red solid".
std::string Shape(const char* colour, int code, const std::string& file) {
    if (!file.empty()) {
        return std::string(colour) + " " + file;
    }
    const char* name = ShapeName(code);
    return std::string(colour) + " " + (name != nullptr ? name : "solid");
}

// The limit is 9.95 and not 10 because of rounding: 9.97 with one decimal would read "10.0 ms",
// whereas here 9.94 reads "9.9 ms" and 9.97 reads "10 ms".
std::string Milliseconds(double ms) {
    char text[32];
    // Whole milliseconds, with a tenth below ten so that a quick run does not read 0.
    std::snprintf(text, sizeof text, ms < 9.95 ? "%.1f ms" : "%.0f ms", ms);
    return text;
}

// A unit that is absent or has no solid counts as 0 faces, which the texts read as no pieces from
// that side.
std::size_t FacesOf(const CGLObject* unit) {
    return unit != nullptr && unit->m_pSolid != nullptr ? unit->m_pSolid->m_Faces.size() : 0;
}

// Any outcome but RedInsideBlue reads as blue inside red, so callers test for a containment first.
std::string ContainmentText(ClipOutcome outcome) {
    return outcome == ClipOutcome::RedInsideBlue ? "the red solid is inside the blue"
                                                 : "the blue solid is inside the red";
}

// The union and the differences: "Union: 20 + 30 faces, 12 ms" (faces red gives the
// result + faces blue gives it), and what a containment made of it.
std::string OperationRunText(const ClipRunFacts& run) {
    const std::string ms = Milliseconds(run.milliseconds);
    const std::string title = OperationTitle(run.operation);
    const bool contained =
        run.outcome == ClipOutcome::RedInsideBlue || run.outcome == ClipOutcome::BlueInsideRed;
    if (run.redPieceFaces == 0 && run.bluePieceFaces == 0) {
        // Only a difference can leave nothing: its solid lies inside the other.
        return title + ": nothing is left" +
               (contained ? ", " + ContainmentText(run.outcome) : std::string()) + ": " + kNewPair +
               " (" + ms + ")";
    }
    return title + ": " + std::to_string(run.redPieceFaces) + " + " +
           std::to_string(run.bluePieceFaces) + " faces, " + ms +
           (contained ? " (" + ContainmentText(run.outcome) + ")" : std::string());
}

std::string RunText(const ClipRunFacts& run) {
    if (run.operation != SolidOperation::Intersection) {
        return OperationRunText(run);
    }
    const std::string ms = Milliseconds(run.milliseconds);
    const std::string faces = std::to_string(run.redPieceFaces) + " + " +
                              std::to_string(run.bluePieceFaces) + " faces, " + ms;
    switch (run.outcome) {
    case ClipOutcome::CutWithRedPieces:
        return "common part: " + faces;
    case ClipOutcome::CutWithoutRedPieces:
        // Without red pieces the blue count decides: 0 means the solids are apart, while 6, say,
        // means blue pieces were found and the line still gives both counts.
        if (run.bluePieceFaces == 0) {
            return std::string("the solids do not overlap: ") + kNewPair + " (" + ms + ")";
        }
        return "no piece of the red solid is inside the blue: " + faces + "; " + kNewPair;
    case ClipOutcome::RedInsideBlue:
        return std::string("the red solid is inside the blue: ") + kNewPair + " (" + ms + ")";
    case ClipOutcome::BlueInsideRed:
        return std::string("the blue solid is inside the red: ") + kNewPair + " (" + ms + ")";
    }
    return std::string();
}

} // namespace

ClipRunFacts ReadRunFacts(const ClipRunReport& report) {
    // Names and numbers are copied, so the record stays readable after the units are deleted.
    ClipRunFacts run;
    run.outcome = report.outcome;
    run.operation = report.operation;
    run.milliseconds = report.milliseconds;
    // The first result unit holds the blue pieces, the second the red ones.
    run.bluePieceFaces = FacesOf(g_pResultRed);
    run.redPieceFaces = FacesOf(g_pResultBlue);
    run.redCode = g_pRedUnit != nullptr ? g_pRedUnit->m_ShapeCode : 0;
    run.blueCode = g_pBlueUnit != nullptr ? g_pBlueUnit->m_ShapeCode : 0;
    run.redName = g_pRedUnit != nullptr ? g_pRedUnit->m_SolidName : std::string();
    run.blueName = g_pBlueUnit != nullptr ? g_pBlueUnit->m_SolidName : std::string();
    return run;
}

SceneFacts ReadSceneFacts(bool playing, const std::optional<ClipRunFacts>& run, bool enterIgnored) {
    SceneFacts facts;
    facts.playing = playing;
    facts.units = g_ObjectList.size();
    facts.redCode = g_pRedUnit != nullptr ? g_pRedUnit->m_ShapeCode : 0;
    facts.blueCode = g_pBlueUnit != nullptr ? g_pBlueUnit->m_ShapeCode : 0;
    facts.redName = g_pRedUnit != nullptr ? g_pRedUnit->m_SolidName : std::string();
    facts.blueName = g_pBlueUnit != nullptr ? g_pBlueUnit->m_SolidName : std::string();
    // Two units with an opaque blue one are a pair no run has touched. With a transparent blue
    // unit, or another count such as 1 after a merge, the scene still counts as the run's.
    const bool freshPair =
        facts.units == 2 && g_pBlueUnit != nullptr && g_pBlueUnit->m_bTransparent == 0;
    facts.runApplies = run.has_value() && facts.units > 0 && !freshPair;
    // Kept even when runApplies is false, so readers test both, as ModesText and StatePaneText do.
    facts.run = run;
    facts.enterIgnored = enterIgnored && facts.units > 0;
    return facts;
}

namespace {

// The View menu's modes that change what the scene does, when on, and the operation the
// next Start Clipping makes where it is not the one shown.
std::string ModesText(const SceneFacts& facts) {
    std::string text;
    // With no run on screen the comparison falls back to Intersection: a next Union is announced,
    // a next Intersection is not. After a Union run it is the other way round.
    const SolidOperation shown =
        facts.runApplies && facts.run ? facts.run->operation : SolidOperation::Intersection;
    if (facts.operation != shown) {
        text += std::string(" | next clip: ") + OperationTitle(facts.operation);
    }
    if (facts.liveMode && !facts.live) {
        // On, but nothing shown: the mode clips a pair only while it plays alone.
        text += " | live: on while a pair plays";
    }
    if (facts.slowMotion) {
        text += " | slow motion";
    }
    return text;
}

} // namespace

std::string StatePaneText(const SceneFacts& facts) {
    // Returned early, so a seed or an earlier run is not mentioned while there is nothing on
    // screen.
    if (facts.units == 0) {
        return "Empty scene: press Ctrl+P or Space" + ModesText(facts);
    }
    // Clipping hides both other words, whatever playing holds.
    std::string text = facts.clipping ? "clipping..." : facts.playing ? "Playing" : "Paused";
    const ClipRunFacts* run = facts.runApplies && facts.run ? &*facts.run : nullptr;
    // Any code or name means that a pair is there. When all four are blank, the shapes can come
    // only from the run's own record, which was taken before the merge.
    if (facts.redCode != 0 || facts.blueCode != 0 || !facts.redName.empty() ||
        !facts.blueName.empty()) {
        text += " | " + Shape("red", facts.redCode, facts.redName) + ", " +
                Shape("blue", facts.blueCode, facts.blueName);
    } else if (run != nullptr) {
        // Merged: the pair is gone, its pieces are one solid.
        const std::string red = Shape("red", run->redCode, run->redName);
        const std::string blue = Shape("blue", run->blueCode, run->blueName);
        switch (run->operation) {
        case SolidOperation::Intersection:
            text += " | merged common part of " + red + " and " + blue;
            break;
        case SolidOperation::Union:
            text += " | merged union of " + red + " and " + blue;
            break;
        case SolidOperation::RedMinusBlue:
            text += " | merged " + red + " minus " + blue;
            break;
        case SolidOperation::BlueMinusRed:
            text += " | merged " + blue + " minus " + red;
            break;
        }
    }
    if (facts.seed) {
        text += " | seed " + std::to_string(*facts.seed);
        // The first pair is left implicit: seed 7 with pairNumber 1 reads "seed 7", with 3 it
        // reads "seed 7, pair 3".
        if (facts.pairNumber > 1) {
            text += ", pair " + std::to_string(facts.pairNumber);
        }
    }
    if (run != nullptr) {
        text += " | " + RunText(*run);
    }
    if (facts.live) {
        const std::string ms = Milliseconds(facts.live->milliseconds);
        const bool common = facts.live->operation == SolidOperation::Intersection;
        const std::string what = common ? "common part" : OperationTitle(facts.live->operation);
        // No faces is a result of its own: the common part says there is none, while the other
        // operations say that nothing is left.
        text += facts.live->faces > 0
                    ? " | live " + what + ": " + std::to_string(facts.live->faces) + " faces, " + ms
                : common ? " | live: no common part (" + ms + ")"
                         : " | live " + what + ": nothing is left (" + ms + ")";
    }
    text += ModesText(facts);
    if (facts.enterIgnored) {
        text += std::string(" | already clipped: ") + kNewPair;
    }
    return text;
}
