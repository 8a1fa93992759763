/*
 * Turns the command line into Options or into one error message, and supplies the texts for --help
 * and --shapes. ParseOptions works in passes: the two options that print and exit, then name and
 * value pairs, then the rules between options, and last the checks that touch the file system.
 * Number parsing sits in small helpers that accept a token only as a whole. Codes and names are
 * read from g_ShapeCodes and ShapeName wherever they are checked or printed, so error messages,
 * help and JSON follow one table, whose end is marked by a negative entry.
 */
#include "clip_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "geometry/float_text.h"
#include "scene/scene.h"

namespace cliptool {
namespace {

// A whole token as an integer in [lo, hi]; no sign other than '-', no blanks.
bool ParseInteger(const std::string& token, long long lo, long long hi, long long& value) {
    // from_chars ignores the locale, skips no blanks and takes no '+', so " 5" and "+1" fail at
    // their first character.
    const char* first = token.data();
    const char* last = first + token.size();
    long long v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    // Stopping before the end refuses "1x", and a number too large for long long arrives as an
    // error code, not as a wrapped value. `value` is written only after all tests pass, so a
    // caller's default survives a refusal.
    if (token.empty() || ec != std::errc() || end != last || v < lo || v > hi) {
        return false;
    }
    value = v;
    return true;
}

// Farthest a unit may be placed on each axis. The engine's points are floats and its
// tolerance is 1e-5; below 128 a float's spacing is finer than that (7.6e-6 at most), and
// no catalogue solid reaches 2 from its position, so every baked point stays there.
constexpr double kMaxPosition = 64.0;
// The same limit as text for the error message, since std::to_string(64.0) would give "64.000000".
// Change it together with kMaxPosition and the range written out in HelpText.
constexpr const char* kMaxPositionText = "64";

// A whole token as a double that stays finite when rounded to float.
bool ParseFiniteFloat(const std::string& token, double& value) {
    const char* first = token.data();
    const char* last = first + token.size();
    double v = 0.0;
    // Both finite tests are needed: 1e39 is finite as a double but lies above the largest float,
    // about 3.4e38, so it would turn into infinity once stored in a float.
    if (token.empty() || !ReadWholeDouble(first, last, v) || !std::isfinite(v) ||
        !std::isfinite(static_cast<float>(v))) {
        return false;
    }
    value = v;
    return true;
}

// "A,B,C" into three finite values.
bool ParseTriple(const std::string& token, double (&out)[3]) {
    // Elements of `out` are filled as they are read, so after a failure the first ones may already
    // be overwritten. ParseOptions copes because it drops its local Options on any error.
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = token.find(',', start);
        const bool last = i == 2;
        // The first two parts must end at a comma and the third must not. "1,2" fails at the
        // second part, which finds no comma, and "1,2,3,4" at the third, which still finds one.
        if (last != (comma == std::string::npos)) {
            return false;
        }
        const std::string part = token.substr(start, last ? std::string::npos : comma - start);
        if (!ParseFiniteFloat(part, out[i])) {
            return false;
        }
        // After the third part comma is npos and this sum wraps to 0, which does no harm because
        // the loop ends there.
        start = comma + 1;
    }
    return true;
}

// "(1 box, 2 sphere, ...)", wrapped so that no line passes 88 columns; every line starts
// with `indent`.
std::string NamedCodeList(const std::string& indent) {
    std::string text;
    std::string line = indent + "(";
    for (int i = 0; g_ShapeCodes[i] >= 0; ++i) {
        // An item carries its own closing mark: looking one entry ahead, the last one before the
        // negative end entry gets ")" and the others a comma. The mark therefore counts in the
        // width test below.
        const std::string item = std::to_string(g_ShapeCodes[i]) + " " +
                                 ShapeName(g_ShapeCodes[i]) +
                                 (g_ShapeCodes[i + 1] >= 0 ? "," : ")");
        // The 1 stands for the blank between items: a line of 78 characters still takes an item of
        // 9 (78 + 1 + 9 = 88), while one of 10 starts a new line. The first item is exempt, as it
        // follows "(" directly.
        if (i > 0 && line.size() + 1 + item.size() > 88) {
            text += line + "\n";
            line = indent;
        } else if (i > 0) {
            line += ' ';
        }
        line += item;
    }
    return text + line + "\n";
}

// The bare codes with single blanks between them, for the --red and --blue error message and for
// the help text.
std::string CodeList() {
    std::string list;
    for (int i = 0; g_ShapeCodes[i] >= 0; ++i) {
        if (i > 0) {
            list += ' ';
        }
        list += std::to_string(g_ShapeCodes[i]);
    }
    return list;
}

} // namespace

// Splits at the first colon, so "blue:2" gives Blue and 2, while "red:" leaves an empty number
// that ParseInteger refuses. The index is bounded here only by what an int holds; no solid is
// loaded yet to compare it with. The outputs are set only on success.
bool ParseExplain(const std::string& value, FaceSide& side, int& face) {
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    const std::string name = value.substr(0, colon);
    long long index = 0;
    if ((name != "red" && name != "blue") ||
        !ParseInteger(value.substr(colon + 1), 0, INT_MAX, index)) {
        return false;
    }
    side = name == "red" ? FaceSide::Red : FaceSide::Blue;
    face = static_cast<int>(index);
    return true;
}

// A linear search up to the negative end entry. That entry is never compared, so a negative code
// cannot match.
bool IsShapeCode(int code) {
    for (int i = 0; g_ShapeCodes[i] >= 0; ++i) {
        if (g_ShapeCodes[i] == code) {
            return true;
        }
    }
    return false;
}

// Arguments are expected without the program name, since the first one is already read as an
// option. result.options is assigned only on the successful ways out; a refusal carries the
// message instead.
ParseResult ParseOptions(const std::vector<std::string>& args) {
    // Names that take a value. A new option needs an entry here and a branch of its own in the
    // loop below: with the entry alone it would fall through to the last branch and be stored as
    // the --stl directory.
    static const std::set<std::string> kValued = {
        "--red",     "--blue",     "--red-file", "--blue-file",    "--red-rot", "--blue-rot",
        "--red-pos", "--blue-pos", "--seed",     "--scene",        "--ticks",   "--obj",
        "--off",     "--stl",      "--explain",  "--explain-json", "--svg",     "--op"};
    ParseResult result;
    Options options;
    // Records which options were given, because the values cannot tell: an explicit --seed 1 looks
    // the same as the default.
    std::set<std::string> seen;
    const auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };

    // Help is looked for in all arguments before anything is checked, so it wins over errors
    // elsewhere on the line and over --shapes, even where it stands in the place of a value.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            result.options = options;
            return result;
        }
    }
    if (std::find(args.begin(), args.end(), "--shapes") != args.end()) {
        if (args.size() != 1) {
            return fail("--shapes takes no other option");
        }
        options.shapes = true;
        result.options = options;
        return result;
    }

    // Takes two arguments per round, the name here and the value through the ++i below.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (kValued.count(name) == 0) {
            return fail(name.rfind("-", 0) == 0
                            ? "unknown option '" + name + "' (see --help)"
                            : "unexpected argument '" + name + "' (see --help)");
        }
        if (!seen.insert(name).second) {
            return fail(name + " given twice");
        }
        if (i + 1 >= args.size()) {
            return fail(name + " needs a value");
        }
        // The value is taken whatever it looks like, so that "-1,0,0" works as a position. A
        // forgotten value therefore makes the next option name the value: "--red --blue" is
        // reported as a bad shape code.
        const std::string& value = args[++i];
        long long integer = 0;
        if (name == "--red" || name == "--blue") {
            // The int range is tested first, so the cast in the second half cannot cut a larger
            // number down to a valid code.
            if (!ParseInteger(value, INT_MIN, INT_MAX, integer) ||
                !IsShapeCode(static_cast<int>(integer))) {
                return fail(name + ": '" + value + "' is not a shape code (one of " + CodeList() +
                            ")");
            }
            (name == "--red" ? options.red : options.blue).code = static_cast<int>(integer);
        } else if (name == "--red-file" || name == "--blue-file") {
            if (value.empty()) {
                return fail(name + " needs a file name");
            }
            (name == "--red-file" ? options.red : options.blue).file = value;
        } else if (name == "--red-rot" || name == "--blue-rot") {
            if (!ParseTriple(value, (name == "--red-rot" ? options.red : options.blue).rotation)) {
                return fail(name + ": '" + value + "' is not three finite angles A,B,C");
            }
        } else if (name == "--red-pos" || name == "--blue-pos") {
            double p[3];
            if (!ParseTriple(value, p)) {
                return fail(name + ": '" + value + "' is not three finite coordinates X,Y,Z");
            }
            // Compared as doubles, before the rounding to float: 64 itself passes, but 64.0000001
            // is refused although it would round to 64. NaN would slip through these comparisons;
            // ParseTriple has already refused it.
            if (std::fabs(p[0]) > kMaxPosition || std::fabs(p[1]) > kMaxPosition ||
                std::fabs(p[2]) > kMaxPosition) {
                return fail(name + ": '" + value + "' lies beyond " + kMaxPositionText +
                            " from the origin on an axis");
            }
            (name == "--red-pos" ? options.red : options.blue).position = Vector_3D(
                static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        } else if (name == "--op") {
            if (value == "intersection") {
                options.operation = SolidOperation::Intersection;
            } else if (value == "union") {
                options.operation = SolidOperation::Union;
            } else if (value == "difference") {
                options.operation = SolidOperation::RedMinusBlue;
            } else {
                return fail("--op: '" + value + "' is not intersection, union or difference");
            }
        } else if (name == "--seed" || name == "--scene") {
            // Both options store into the same seed, so giving both would let the later one win;
            // the check after the loop refuses that pair.
            if (!ParseInteger(value, 0, UINT_MAX, integer)) {
                return fail(name + ": '" + value + "' is not a seed (0 to " +
                            std::to_string(UINT_MAX) + ")");
            }
            options.seed = static_cast<unsigned>(integer);
            options.scene = options.scene || name == "--scene";
        } else if (name == "--ticks") {
            // The upper limit also fits a long of 32 bits, so the cast below loses nothing.
            if (!ParseInteger(value, 0, 100000000, integer)) {
                return fail("--ticks: '" + value + "' is not a tick count (0 to 100000000)");
            }
            options.ticks = static_cast<long>(integer);
        } else if (name == "--explain") {
            if (!ParseExplain(value, options.explainSide, options.explainFace)) {
                return fail("--explain: '" + value +
                            "' is not red:N or blue:N (N a face index, 0 or more)");
            }
            options.explain = true;
        } else if (name == "--svg" || name == "--explain-json") {
            if (value.empty()) {
                return fail(name + " needs a file name");
            }
            (name == "--svg" ? options.svgPath : options.explainJsonPath) = value;
        } else if (value.empty()) {
            return fail(name + " needs a directory");
        } else {
            (name == "--obj"   ? options.objDir
             : name == "--off" ? options.offDir
                               : options.stlDir) = value;
        }
    }

    // Rules between options wait until all arguments are read, so the order on the command line
    // does not matter. --op and --explain are not in this list and may go with --scene.
    if (options.scene) {
        for (const char* pairOnly : {"--red", "--blue", "--red-file", "--blue-file", "--red-rot",
                                     "--blue-rot", "--red-pos", "--blue-pos", "--seed"}) {
            if (seen.count(pairOnly) != 0) {
                return fail(std::string(pairOnly) + " cannot be used with --scene");
            }
        }
    } else {
        // Asks `seen` and not the value, so that --ticks 0 without --scene is refused too.
        if (seen.count("--ticks") != 0) {
            return fail("--ticks needs --scene");
        }
        for (const char* side : {"--red", "--blue"}) {
            const std::string code = side;
            const std::string file = code + "-file";
            if (seen.count(code) != 0 && seen.count(file) != 0) {
                return fail(code + " and " + file + " exclude each other");
            }
            if (seen.count(code) == 0 && seen.count(file) == 0) {
                return fail("give --red CODE or --red-file FILE and --blue CODE or --blue-file "
                            "FILE, or --scene SEED (see --help)");
            }
        }
    }
    for (const char* needsExplain : {"--svg", "--explain-json"}) {
        if (seen.count(needsExplain) != 0 && !options.explain) {
            return fail(std::string(needsExplain) + " needs --explain");
        }
    }
    // File system checks come last, so a mistake in the options is reported before any directory
    // is probed.
    for (const auto& [file, option] : {std::pair{&options.svgPath, "--svg: "},
                                       std::pair{&options.explainJsonPath, "--explain-json: "}}) {
        if (!file->empty()) {
            const std::size_t slash = file->rfind('/');
            // The directory part: "face.svg" gives ".", "/face.svg" gives "/" and "out/face.svg"
            // gives "out".
            const std::string dir = slash == std::string::npos ? "."
                                    : slash == 0               ? "/"
                                                               : file->substr(0, slash);
            std::string problem = CheckOutputDirectory(dir);
            // True for a path ending in a slash, such as "out/". Without a slash, npos + 1 wraps
            // to 0, which cannot equal the size of a name that is not empty.
            if (problem.empty() && slash + 1 == file->size()) {
                problem = "'" + *file + "' names a directory, not a file";
            }
            if (!problem.empty()) {
                return fail(option + problem);
            }
        }
    }
    // All mesh directories are checked before the options are handed back, so one bad directory
    // refuses the run even when the others are fine.
    for (const auto& [dir, option] :
         {std::pair{&options.objDir, "--obj: "}, std::pair{&options.offDir, "--off: "},
          std::pair{&options.stlDir, "--stl: "}}) {
        if (!dir->empty()) {
            std::string problem = CheckOutputDirectory(*dir);
            if (!problem.empty()) {
                return fail(option + problem);
            }
        }
    }
    result.options = options;
    return result;
}

std::string ShapesJson() {
    // The ordered type keeps the catalogue's order; plain nlohmann::json would sort the keys as
    // text and put "10" before "2".
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const int* code = g_ShapeCodes; *code >= 0; ++code) {
        json[std::to_string(*code)] = ShapeName(*code);
    }
    return json.dump() + "\n";
}

// Returns an empty string when a file can be created in `dir`, otherwise the problem as text, to
// which the caller adds the option's name.
std::string CheckOutputDirectory(const std::string& dir) {
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0) {
        return "directory '" + dir + "' does not exist";
    }
    if (!S_ISDIR(info.st_mode)) {
        return "'" + dir + "' is not a directory";
    }
    // Permission bits do not bind root; only creating a file tells.
    std::string probe = dir + "/.quilmora-clip-probe-XXXXXX";
    // mkstemp replaces the X's in place, so `probe` must be writable and afterwards holds the real
    // name that unlink needs. /proc shows why this step exists: it is a directory, yet it takes no
    // new file, even from root.
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        return "cannot write in '" + dir + "': " + std::strerror(errno);
    }
    close(fd);
    unlink(probe.c_str());
    return {};
}

// The code lists are built from the catalogue, with an indent that matches the column of the
// descriptions. Defaults, ranges and option names are plain text here and must be kept in step
// with ParseOptions by hand.
std::string HelpText() {
    return "Usage: quilmora-clip --red CODE|--red-file FILE --blue CODE|--blue-file FILE\n"
           "                     [placement] [--op OPERATION] [--seed N] [files]\n"
           "       quilmora-clip --scene SEED [--ticks T] [files]\n"
           "       files: [--obj DIR] [--off DIR] [--stl DIR]\n"
           "       explain: [--explain red:N|blue:N [--svg FILE] [--explain-json FILE]]\n"
           "\n"
           "Runs one clipping of a red and a blue catalogue solid without a window and prints\n"
           "one JSON object: the outcome, each result unit's faces, vertices and surface area,\n"
           "the volume both result units enclose together, whether the common part is closed\n"
           "by index, and the baking and clipping times.\n"
           "\n"
           "Options:\n"
           "  --red CODE         shape code of the red unit: " +
           CodeList() + "\n" + NamedCodeList("                     ") +
           "  --blue CODE        shape code of the blue unit\n"
           "  --red-file FILE    the red unit's solid from a mesh file (OBJ, OFF, STL or PLY)\n"
           "                     in place of --red: a closed solid, scaled to the catalogue's\n"
           "                     size (its box centred on the unit, its longest side 3)\n"
           "  --blue-file FILE   the blue unit's solid from a mesh file, likewise\n"
           "  --red-rot A,B,C    rotation of the red unit in degrees (default 0,0,0)\n"
           "  --blue-rot A,B,C   rotation of the blue unit in degrees (default 0,0,0)\n"
           "  --red-pos X,Y,Z    position of the red unit (default 0,0,0), each coordinate\n"
           "                     from -64 to 64\n"
           "  --blue-pos X,Y,Z   position of the blue unit (default 0,0,0), the same range\n"
           "  --op OPERATION     intersection (default), union, or difference (red minus\n"
           "                     blue; swap the units for blue minus red)\n"
           "  --seed N           seed of the random generator, set before anything is built\n"
           "                     (default 1)\n"
           "  --scene SEED       instead of a given pair: seed, reset the scene, run the timer\n"
           "                     steps, then clip the scene's pair as Start Clipping does\n"
           "  --ticks T          timer steps before the clipping, with --scene (default 0)\n"
           "  --obj DIR          write red.obj, blue.obj (baked inputs) and result.obj (one\n"
           "                     group per result unit) into the existing directory DIR\n"
           "  --off DIR          write red.off, blue.off and result.off likewise\n"
           "  --stl DIR          write red.stl, blue.stl and result.stl (binary STL) likewise\n"
           "  --explain SIDE:N   record how face N (index in the baked solid's face list) of\n"
           "                     the red or blue solid is cut, and add cut_faces to the JSON\n"
           "  --svg FILE         with --explain: draw that face's frame, every layer, as SVG\n"
           "  --explain-json FILE  with --explain: write the face's steps as JSON\n"
           "  --shapes           print the shape names by code as one JSON object and exit\n"
           "  -h, --help         show this text and exit\n"
           "\n"
           "Bad input (an unknown code, a malformed number, a missing or unwritable directory,\n"
           "a mesh file that cannot be read or is not a closed solid) prints one line on\n"
           "stderr and exits with status 2 without writing anything. A\n"
           "common part that is not closed is written all the same, with one line on stderr.\n";
}

} // namespace cliptool
