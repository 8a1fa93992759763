#pragma once

// Command line of quilmora-clip. Every token is parsed strictly: a number must fill its
// whole token, angles and positions must be finite once rounded to float, and any fault
// is reported as one line before anything is computed or written.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clip3d/face_index.h" // FaceCandidates
#include "clip3d/face_steps.h"
#include "clip3d/intersect_solids.h" // SolidOperation
#include "geometry/vector.h"
#include "quilmora/quilmora.h"

namespace cliptool {

struct Placement {
    int code = 0;
    // --red-file / --blue-file: the mesh file the unit's solid is read from (code stays 0);
    // empty for a catalogue unit.
    std::string file;
    // A mesh in hand in place of the file (the web page's dropped file; file names it);
    // not on the command line.
    std::shared_ptr<const quilmora::Mesh> mesh;
    double rotation[3] = {0.0, 0.0, 0.0}; // degrees, m_Rotation order
    Vector_3D position{0.0f, 0.0f, 0.0f};
};

struct Options {
    bool help = false;
    bool shapes = false; // --shapes: print ShapesJson() instead of running
    bool scene = false;  // --scene SEED: the scene's own pair after `ticks` timer steps
    unsigned seed = 1;   // the generator's seed (glibc's own start value by default)
    long ticks = 0;
    // --op: intersection (default), union, or difference (red minus blue).
    SolidOperation operation = SolidOperation::Intersection;
    Placement red;
    Placement blue;
    std::string objDir; // empty: no OBJ files
    std::string offDir; // empty: no OFF files
    std::string stlDir; // empty: no STL files
    // How the run finds the faces a ray or plane may meet; not on the command line (both
    // ways give the same run, which the tests check).
    FaceCandidates candidates = FaceCandidates::Indexed;
    // --explain SIDE:N: the steps of face N of that side's baked solid; its range is
    // checked after baking (ClipRun).
    bool explain = false;
    FaceSide explainSide = FaceSide::Red;
    int explainFace = -1;
    std::string svgPath;         // --svg FILE, empty: none
    std::string explainJsonPath; // --explain-json FILE, empty: none
};

struct ParseResult {
    std::optional<Options> options; // set on success
    std::string error;              // one line without a newline, set on failure
};

// `args` excludes the program name.
ParseResult ParseOptions(const std::vector<std::string>& args);

std::string HelpText();
// The catalogue's names by shape code, {"1":"box",...}, for scripts that label runs.
std::string ShapesJson();

// "red:N" or "blue:N" with N a whole non-negative index; false for anything else.
bool ParseExplain(const std::string& value, FaceSide& side, int& face);

// Empty when `dir` is an existing directory in which a file can be created (tried with
// a probe file that is removed at once), else the reason in one line.
std::string CheckOutputDirectory(const std::string& dir);

bool IsShapeCode(int code);

} // namespace cliptool
