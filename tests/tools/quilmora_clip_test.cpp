// The tool as a user runs it: a child process, its exit status, its output and files.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "scene/scene.h"
#include "tool_helpers.h"
#include "tool_json.h"

using tooljson::Json;
using tooltest::RunTool;
using tooltest::TempDir;

namespace {

std::size_t CountLines(const std::string& text) {
    // Counts newline characters, so text after the last newline is not counted. An expected count
    // of 1 therefore also requires the message to end its line.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

TEST(QuilmoraClip, HelpListsEveryOptionAndSucceeds) {
    TempDir scratch;
    const tooltest::ToolResult r = RunTool({"--help"}, scratch);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty());
    // The blanks after "--red " and "--blue " matter: without them a help text that lists only
    // --red-rot and --blue-pos would already satisfy the search for the two shape options.
    for (const char* option :
         {"--red ", "--blue ", "--red-rot", "--blue-rot", "--red-pos", "--blue-pos", "--seed",
          "--scene", "--ticks", "--obj", "--off", "--stl", "--shapes", "--help"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
}

// Scripts label runs with these names instead of keeping their own copy of the table.
TEST(QuilmoraClip, ShapesPrintsEveryCatalogueNameByCode) {
    TempDir scratch;
    const tooltest::ToolResult r = RunTool({"--shapes"}, scratch);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty());
    const std::optional<Json> shapes = tooljson::Parse(r.out);
    ASSERT_TRUE(shapes.has_value()) << r.out;
    Json expected = Json::object();
    // The code table ends at its first negative entry, so the loop needs no separate length. JSON
    // object keys are strings, hence the conversion of each code.
    for (const int* code = g_ShapeCodes; *code >= 0; ++code) {
        expected[std::to_string(*code)] = ShapeName(*code);
    }
    EXPECT_EQ(*shapes, expected); // keys in the catalogue's order too
}

// Every refusal: status 2, one line on stderr, nothing on stdout, no file anywhere.
TEST(QuilmoraClip, BadInputExitsWithStatusTwoAndWritesNothing) {
    // The captured stdout and stderr go to `scratch`, apart from `out`, so that the directory
    // listing below shows nothing but what the tool itself left there.
    TempDir scratch;
    TempDir out;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the first run. The file serves twice: as an --obj target that is no directory,
    // and as the one name each later listing must show.
    std::ofstream(out / "plain.txt") << "not a directory";
    const std::string dir = out.Path();
    // The cases cover refused codes, malformed or unusable numbers, --scene mixed with --red, bad
    // output directories, and a missing or unknown option. 1e39 is finite as a double but above
    // the largest float, about 3.4e38. Cases that pair `dir` with an unusable directory do so in
    // both orders: a tool that wrote one format before checking the next directory would leave
    // files in `dir`. /proc exists, yet no ordinary file can be created in it.
    const std::vector<std::vector<std::string>> cases = {
        {"--red", "5", "--blue", "1", "--obj", dir},
        {"--red", "1", "--blue", "13", "--off", dir},
        {"--red", "1", "--blue", "2", "--red-rot", "1,2", "--obj", dir},
        {"--red", "1", "--blue", "2", "--blue-pos", "0,nan,0", "--obj", dir},
        {"--red", "1", "--blue", "2", "--blue-pos", "0,0,1e39", "--obj", dir},
        {"--red", "1", "--blue", "2", "--seed", "x", "--obj", dir},
        {"--scene", "1", "--ticks", "-4", "--obj", dir},
        {"--scene", "1", "--red", "2", "--obj", dir},
        {"--red", "1", "--blue", "2", "--obj", dir, "--off", out / "missing"},
        {"--red", "1", "--blue", "2", "--obj", dir, "--stl", out / "missing"},
        {"--red", "1", "--blue", "2", "--stl", "/proc", "--off", dir},
        {"--red", "1", "--blue", "2", "--obj", out / "missing", "--off", dir},
        {"--red", "1", "--blue", "2", "--obj", out / "plain.txt"},
        {"--red", "1", "--blue", "2", "--obj", "/proc"},
        {"--red", "1", "--obj", dir},
        {"--red", "1", "--blue", "2", "--obj", dir, "--frobnicate"},
        {"--red", "1", "--blue", "2", "--obj"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const std::string& a : args) {
            joined += a + " ";
        }
        const tooltest::ToolResult r = RunTool(args, scratch);
        EXPECT_EQ(r.status, 2) << joined;
        EXPECT_TRUE(r.out.empty()) << joined;
        EXPECT_EQ(CountLines(r.err), 1u) << joined << "\n" << r.err;
        // rfind with start position 0 can only match at the beginning, so this is a prefix test.
        EXPECT_EQ(r.err.rfind("quilmora-clip: ", 0), 0u) << r.err;
        // `dir` is shared by all cases and never emptied, so a file left by one case also fails
        // the cases after it; the first label reported is the one to look at.
        EXPECT_EQ(tooltest::ListNames(dir), std::vector<std::string>{"plain.txt"}) << joined;
    }
}

TEST(QuilmoraClip, WritesJsonAndMeshFiles) {
    TempDir scratch;
    TempDir obj;
    TempDir off;
    TempDir stl;
    // Each format gets its own directory, so each listing below must hold exactly the three names
    // of that format.
    const tooltest::ToolResult r =
        RunTool({"--red", "1", "--blue", "1", "--blue-pos", "1,0.5,0.25", "--obj", obj.Path(),
                 "--off", off.Path(), "--stl", stl.Path()},
                scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty());
    const std::optional<Json> j = tooljson::Parse(r.out);
    ASSERT_TRUE(j.has_value()) << r.out;
    EXPECT_EQ(j->at("outcome"), "cut");
    // The common box 2 x 1.5 x 0.75, exact at these quarter positions.
    const double volume = j->at("volume").get<double>();
    EXPECT_EQ(volume, 2.25);

    EXPECT_EQ(tooltest::ListNames(obj.Path()),
              (std::vector<std::string>{"blue.obj", "red.obj", "result.obj"}));
    EXPECT_EQ(tooltest::ListNames(off.Path()),
              (std::vector<std::string>{"blue.off", "red.off", "result.off"}));
    EXPECT_EQ(tooltest::ListNames(stl.Path()),
              (std::vector<std::string>{"blue.stl", "red.stl", "result.stl"}));
    // Each box and the common box: 6 quads, 12 triangles; the header names the file.
    for (const char* name : {"red.stl", "blue.stl", "result.stl"}) {
        const std::string bytes = tooltest::ReadText(stl / name);
        // Binary STL is an 80-byte header, a 4-byte triangle count and 50 bytes per triangle: 84 +
        // 12 * 50 = 684 bytes here. The size is asserted, not just expected, because the check of
        // the count reads bytes[80].
        ASSERT_EQ(bytes.size(), 84u + 12u * 50u) << name;
        EXPECT_EQ(bytes.rfind("quilmora-clip, outcome cut: ", 0), 0u) << name;
        // The count is stored little-endian from byte 80, so a value below 256 such as 12 sits
        // wholly in this first byte. The cast avoids a signed char.
        EXPECT_EQ(static_cast<unsigned char>(bytes[80]), 12u) << name;
    }
    EXPECT_EQ(j->at("closed"), true);
    // Vertices minus edges plus faces: 8 - 12 + 6 = 2 for a box, as for any closed surface without
    // holes through it.
    EXPECT_EQ(j->at("euler"), 2);

    for (const char* name : {"red", "blue"}) {
        const tooltest::ObjMesh input =
            tooltest::ReadObj(tooltest::ReadText(obj / (std::string(name) + ".obj")));
        EXPECT_TRUE(input.problems.empty()) << name;
        EXPECT_EQ(input.groups, std::vector<std::string>{name});
        EXPECT_EQ(input.points.size(), 8u);
        EXPECT_EQ(input.faces.size(), 6u);
        EXPECT_TRUE(tooltest::IsClosedByIndex(input.faces)) << name;
        // The box measures 3 x 2 x 1: shifting its twin by (1, 0.5, 0.25) leaves the overlap 2 x
        // 1.5 x 0.75. The positive sign also shows that the rings are wound outwards.
        EXPECT_EQ(tooltest::VolumeOf(input.points, input.faces), 6.0);
        const tooltest::OffMesh same =
            tooltest::ReadOff(tooltest::ReadText(off / (std::string(name) + ".off")));
        ASSERT_TRUE(same.ok) << name;
        // Exact equality of doubles: both formats must write the same points in the same order,
        // with digits that read back to the same values. The faces can be compared directly
        // because ReadObj has already shifted the OBJ indices to start at 0.
        EXPECT_EQ(same.points, input.points);
        EXPECT_EQ(same.faces, input.faces);
    }

    const tooltest::ObjMesh result = tooltest::ReadObj(tooltest::ReadText(obj / "result.obj"));
    EXPECT_TRUE(result.problems.empty());
    // The order counts, since the loop below pairs groups[k] with entry k of the JSON results.
    EXPECT_EQ(result.groups, (std::vector<std::string>{"result_red", "result_blue"}));
    const Json& results = j->at("results");
    ASSERT_EQ(results.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        // faceGroup holds one name per face, so counting a name gives the number of faces in that
        // group.
        const auto n =
            std::count(result.faceGroup.begin(), result.faceGroup.end(), result.groups[k]);
        EXPECT_EQ(results[k].at("faces"), n) << result.groups[k];
    }
    // The two halves of the common part meet along its edges: one closed box together.
    EXPECT_TRUE(tooltest::IsClosedByIndex(result.faces));
    EXPECT_NEAR(tooltest::VolumeOf(result.points, result.faces), volume, 1e-5);
    const tooltest::OffMesh resultOff = tooltest::ReadOff(tooltest::ReadText(off / "result.off"));
    ASSERT_TRUE(resultOff.ok);
    EXPECT_EQ(resultOff.faces, result.faces);
}

TEST(QuilmoraClip, InsideOutcomeWritesTheInnerSolid) {
    TempDir scratch;
    TempDir obj;
    // No position or rotation is given, so both solids stay at their default placement, where blue
    // lies wholly within red. The common part is then blue itself: one group with its 8 faces, not
    // a red and a blue part.
    const tooltest::ToolResult r =
        RunTool({"--red", "2", "--blue", "10", "--obj", obj.Path()}, scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::optional<Json> j = tooljson::Parse(r.out);
    ASSERT_TRUE(j.has_value());
    EXPECT_EQ(j->at("outcome"), "blue_inside_red");
    const tooltest::ObjMesh result = tooltest::ReadObj(tooltest::ReadText(obj / "result.obj"));
    EXPECT_EQ(result.groups, std::vector<std::string>{"inner_blue"});
    EXPECT_EQ(result.faces.size(), 8u);
    EXPECT_TRUE(tooltest::IsClosedByIndex(result.faces));
    EXPECT_NEAR(tooltest::VolumeOf(result.points, result.faces), j->at("volume").get<double>(),
                1e-5);
}

// Open or closed, the files are written and the status is 0; an open common part adds one
// line on stderr, a closed or empty one none. The placements: two cones 1e-5 apart along x
// (open: their apexes lie the tolerance apart, and the sections of the side faces there
// do not meet), the same 1e-4 apart (closed since the planar step takes nearly
// coincident polygons), the sphere
// against the frustum and a torus against a dodecahedron (open by index before seams
// were paired), the box pair (closed) and two solids apart (empty).
TEST(QuilmoraClip, AnOpenCommonPartIsWrittenWithOneLineOnStderr) {
    TempDir scratch;
    const std::vector<std::vector<std::string>> cases = {
        {"--red", "4", "--blue", "4", "--blue-pos", "1e-5,0,0"},
        {"--red", "4", "--blue", "4", "--blue-pos", "1e-4,0,0"},
        {"--red", "2", "--blue", "3", "--blue-pos", "0.5,0.2,0.1", "--blue-rot", "10,20,30"},
        {"--red", "7", "--blue", "11", "--blue-pos", "0.9,-0.4,0.3", "--blue-rot", "40,5,70"},
        {"--red", "1", "--blue", "1", "--blue-pos", "1,0.5,0.25"},
        {"--red", "9", "--blue", "7", "--blue-pos", "10,0,0"},
        // Placements the engine leaves open today, of different kinds, so that the message
        // is checked while any of them is.
        {"--red", "7", "--blue", "7", "--blue-pos", "1e-4,0,0"},
        {"--red", "2", "--blue", "2", "--blue-rot", "0,0,90"},
        {"--red", "2", "--blue", "7", "--blue-pos", "1e-5,0,0"},
        {"--red", "3", "--blue", "7", "--blue-pos", "0,0,1.49999"},
    };
    int open = 0;
    for (std::vector<std::string> args : cases) {
        TempDir stl;
        args.insert(args.end(), {"--stl", stl.Path()});
        const tooltest::ToolResult r = RunTool(args, scratch);
        ASSERT_EQ(r.status, 0) << args[1] << " " << args[3] << ": " << r.err;
        const std::optional<Json> j = tooljson::Parse(r.out);
        ASSERT_TRUE(j.has_value()) << r.out;
        EXPECT_EQ(tooltest::ListNames(stl.Path()),
                  (std::vector<std::string>{"blue.stl", "red.stl", "result.stl"}));
        // Empty: nothing common, or only parts flatter than the tolerance, which the
        // result mesh leaves out (a binary STL of no triangle is its 84-byte header).
        const bool empty =
            j->at("volume") == 0.0 || std::filesystem::file_size(stl.Path() + "/result.stl") == 84;
        if (j->at("closed") == true || empty) {
            EXPECT_TRUE(r.err.empty()) << r.err;
            continue;
        }
        EXPECT_EQ(r.err, "quilmora-clip: the common part is not closed: " +
                             std::to_string(j->at("boundary_edges").get<std::size_t>()) +
                             " boundary edges, " +
                             std::to_string(j->at("misoriented_edges").get<std::size_t>()) +
                             " misoriented edges\n");
        ++open;
    }
    EXPECT_GT(open, 0) << "no placement above is open: the message is not checked";
}

TEST(QuilmoraClip, SceneRunPrintsTheSameJsonForTheSameSeed) {
    TempDir scratch;
    const tooltest::ToolResult a = RunTool({"--scene", "99", "--ticks", "50"}, scratch);
    const tooltest::ToolResult b = RunTool({"--scene", "99", "--ticks", "50"}, scratch);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // Asserted before the throwing Json::parse below, so bad output ends in a readable failure
    // that shows the text.
    ASSERT_TRUE(tooljson::Parse(a.out).has_value()) << a.out;
    // Compared in canonical form because the raw text holds run times, which differ between two
    // otherwise equal runs.
    EXPECT_EQ(tooljson::CanonicalJson(a.out), tooljson::CanonicalJson(b.out));
    const Json j = Json::parse(a.out);
    EXPECT_EQ(j.at("mode"), "scene");
    EXPECT_EQ(j.at("seed"), 99);
    EXPECT_EQ(j.at("ticks"), 50);
}

// --explain takes red:N or blue:N with N a face of that baked solid; anything else is one
// line and status 2, before any file is written.
TEST(QuilmoraClipExplain, BadFaceNamesExitWithStatusTwoAndWriteNothing) {
    TempDir scratch;
    TempDir out;
    const std::string svg = out / "face.svg";
    // Each value breaks the form in one way: no number, a wrong or absent colour, a sign, trailing
    // text, or a face out of range. "blue:6" probes the upper bound closely, since face 5 of the
    // same solid does exist.
    for (const std::string value :
         {"red:", "green:1", "red:-1", "red:99999", "red:1x", "blue:6", "red", ":3", "red:+1"}) {
        const tooltest::ToolResult r =
            RunTool({"--red", "9", "--blue", "9", "--explain", value, "--svg", svg}, scratch);
        EXPECT_EQ(r.status, 2) << value;
        EXPECT_TRUE(r.out.empty()) << value;
        EXPECT_EQ(CountLines(r.err), 1u) << value << "\n" << r.err;
        EXPECT_NE(r.err.find("--explain"), std::string::npos) << r.err;
        EXPECT_TRUE(tooltest::ListNames(out.Path()).empty()) << value;
    }
    // Two refusals that do not depend on the face name: --svg without --explain, and a valid face
    // whose SVG path lies in a directory that does not exist.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--red", "9", "--blue", "9", "--svg", svg},
          std::vector<std::string>{"--red", "9", "--blue", "9", "--explain", "red:0", "--svg",
                                   out / "missing/face.svg"}}) {
        const tooltest::ToolResult r = RunTool(args, scratch);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(CountLines(r.err), 1u) << r.err;
        EXPECT_TRUE(tooltest::ListNames(out.Path()).empty());
    }
}

TEST(QuilmoraClipExplain, ListsTheCutFacesAfterTheKeysOfARun) {
    TempDir scratch;
    // The same placement is run with and without --explain; the run without it is the reference
    // for all the other keys.
    const tooltest::ToolResult plain = RunTool(
        {"--red", "9", "--blue", "9", "--blue-rot", "37,23,61", "--blue-pos", "0.3,0.9,0.2"},
        scratch);
    const tooltest::ToolResult explained =
        RunTool({"--red", "9", "--blue", "9", "--blue-rot", "37,23,61", "--blue-pos", "0.3,0.9,0.2",
                 "--explain", "blue:2"},
                scratch);
    ASSERT_EQ(explained.status, 0) << explained.err;
    // ordered_json keeps keys in the order they were written. That gives back() its meaning as the
    // last key, and makes the final comparison sensitive to key order as well.
    const auto before = nlohmann::ordered_json::parse(plain.out);
    auto after = nlohmann::ordered_json::parse(explained.out);
    ASSERT_TRUE(after.contains("cut_faces"));
    const auto cut = after["cut_faces"];
    EXPECT_EQ(after.back(), cut);
    // Both lists are expected although only blue:2 was asked for. Face 3 of red and face 1 of blue
    // are absent from them.
    EXPECT_EQ(cut["red"], (nlohmann::ordered_json{0, 1, 2, 4, 5}));
    EXPECT_EQ(cut["blue"], (nlohmann::ordered_json{0, 2, 3, 4, 5}));
    after.erase("cut_faces");
    // The two times vary from run to run, so they are removed from both sides before the
    // comparison.
    after.erase("bake_ms");
    after.erase("clip_ms");
    auto same = before;
    same.erase("bake_ms");
    same.erase("clip_ms");
    EXPECT_EQ(after, same);
}

// --explain records the face as the operation cuts it: the union keeps the outside part
// of red's faces, a difference the inside part of blue's, turned; cut_faces follows it.
TEST(QuilmoraClipExplain, RecordsTheWalkOfTheChosenOperation) {
    TempDir scratch;
    TempDir out;
    const std::vector<std::string> pair = {"--red",      "9",        "--blue",     "9",
                                           "--blue-rot", "37,23,61", "--blue-pos", "0.3,0.9,0.2"};
    const struct {
        const char* op;
        const char* face;
        const char* part;
        bool turned;
    } cases[] = {{"union", "red:1", "outside", false},
                 {"difference", "red:1", "outside", false},
                 {"difference", "blue:2", "inside", true},
                 {"intersection", "red:1", "inside", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.face);
        const std::string json = out / "steps.json";
        std::vector<std::string> args = pair;
        args.insert(args.end(), {"--op", c.op, "--explain", c.face, "--explain-json", json});
        const tooltest::ToolResult r = RunTool(args, scratch);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto run = nlohmann::ordered_json::parse(r.out);
        EXPECT_FALSE(run.at("cut_faces").at("red").empty());
        const auto steps = nlohmann::ordered_json::parse(tooltest::ReadText(json));
        EXPECT_EQ(steps.at("operation"), run.at("operation"));
        EXPECT_EQ(steps.at("kept_part"), c.part);
        EXPECT_EQ(steps.at("turned"), c.turned);
        EXPECT_EQ(steps.at("cut"), true);
        const std::string header = std::string("Walk along the face's boundary: its stretches ") +
                                   c.part + " the section are kept";
        bool walked = false;
        for (const auto& step : steps.at("steps")) {
            walked = walked || step.at("text") == header;
        }
        EXPECT_TRUE(walked);
        EXPECT_FALSE(steps.at("lifted").empty());
    }
}
