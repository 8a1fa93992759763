#pragma once

// The status bar's state pane: playing or paused, the shapes on screen, the outcome of
// the latest clipping run, and what to do at each dead end. The text is a pure function
// of a few facts, read from the scene by ReadSceneFacts.

#include <cstddef>
#include <optional>
#include <string>

#include "scene/clipping.h"

// The set operations in the order of the Edit > Operation menu and its keys, Ctrl+1 to
// Ctrl+4.
extern const SolidOperation kOperations[4];
// "Intersection", "Union", "Red minus Blue", "Blue minus Red": the menu's and the pane's.
const char* OperationTitle(SolidOperation operation);
// "intersection", "union", "red_minus_blue", "blue_minus_red": the remembered choice's.
const char* OperationKey(SolidOperation operation);

// One clipping run as the pane tells it, taken right after the run (a merge later moves
// the pieces into one unit, and the pair it came from is deleted).
struct ClipRunFacts {
    ClipOutcome outcome = ClipOutcome::CutWithRedPieces;
    SolidOperation operation = SolidOperation::Intersection;
    // Faces the red solid gives the result (for the common part: its pieces inside the
    // blue), and the blue one.
    std::size_t redPieceFaces = 0;
    std::size_t bluePieceFaces = 0;
    double milliseconds = 0.0;
    int redCode = 0; // shape codes of the pair that was clipped
    int blueCode = 0;
    std::string redName; // the file of a solid of the user's own (code 0), else empty
    std::string blueName;
};

// The latest live clip (View > Live Common Part) while the frame shows it.
struct LiveClipFacts {
    std::size_t faces = 0; // of the result
    double milliseconds = 0.0;
    SolidOperation operation = SolidOperation::Intersection;
};

struct SceneFacts {
    bool playing = false;
    bool clipping = false;     // Start Clipping is pausing or clipping (the window waits for it)
    std::size_t units = 0;     // units in the scene
    int redCode = 0;           // shape code of the red unit of the pair, 0 without one
    int blueCode = 0;          // the same for the blue unit
    std::string redName;       // the file of a red solid of the user's own, else empty
    std::string blueName;      // the same for the blue unit
    bool runApplies = false;   // the scene is what `run` left (not a fresh pair)
    bool enterIgnored = false; // Enter was pressed where it does nothing but a reset helps
    std::optional<ClipRunFacts> run;
    std::optional<LiveClipFacts> live;
    bool liveMode = false;   // View > Live Common Part is on, but the frame shows no clip
    bool slowMotion = false; // View > Slow Motion is on
    // Edit > Operation: what the next Start Clipping makes.
    SolidOperation operation = SolidOperation::Intersection;
    // The seed the program's random sequence started from, and which pair since then the
    // scene's is (1: the seed's first, the pair `quilmora-clip --scene` clips); 0 unknown.
    std::optional<unsigned> seed;
    int pairNumber = 0;
};

// The run's facts from its report and the result units it left in the scene.
ClipRunFacts ReadRunFacts(const ClipRunReport& report);

// The facts of the scene as it is, with the view's flag, its record of the latest run
// and whether Enter was just ignored. A run counts only while the scene is what it left:
// a fresh pair (both units there, the blue one opaque) or an empty scene drop it.
SceneFacts ReadSceneFacts(bool playing, const std::optional<ClipRunFacts>& run, bool enterIgnored);

std::string StatePaneText(const SceneFacts& facts);
