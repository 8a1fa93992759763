/*
 * Feeds argument lists to ParseOptions and compares the outcome with fixed expectations. Accepted
 * lists go through ParseOk, which hands back the parsed Options for field checks; refused lists
 * are parsed directly, so that the missing options and the error text can both be examined. The
 * parser's limits are pinned from both sides: a value at the edge is accepted in one test and the
 * value just past it is refused in the table of bad command lines. Directory checks work on a
 * temporary directory, because the parser looks at the file system while it reads the output
 * options.
 */
#include "clip_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tool_helpers.h"

using cliptool::Options;
using cliptool::ParseOptions;

namespace {

// Success means options present and an empty error, and both are checked here so the callers need
// not. The checks are EXPECT because ASSERT returns from the function without a value, which a
// function returning Options cannot do. After a failure value_or supplies default Options, so the
// caller carries on with failed comparisons instead of reading an empty optional.
Options ParseOk(const std::vector<std::string>& args) {
    const cliptool::ParseResult r = ParseOptions(args);
    EXPECT_TRUE(r.options.has_value()) << r.error;
    EXPECT_TRUE(r.error.empty());
    return r.options.value_or(Options{});
}

} // namespace

TEST(ClipOptions, ReadsAPairWithPlacementsAndSeed) {
    const Options o =
        ParseOk({"--red", "12", "--blue", "1", "--red-rot", "1.5,-2,3e1", "--blue-rot", "37,23,61",
                 "--red-pos", "-0.1,0,1e-3", "--blue-pos", "0.3,0.9,0.2", "--seed", "4294967295"});
    EXPECT_FALSE(o.scene);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.red.code, 12);
    EXPECT_EQ(o.blue.code, 1);
    // Exact comparison is sound here: 1.5, -2 and 3e1 = 30 are all exactly representable, so no
    // rounding enters.
    EXPECT_EQ(o.red.rotation[0], 1.5);
    EXPECT_EQ(o.red.rotation[1], -2.0);
    EXPECT_EQ(o.red.rotation[2], 30.0);
    EXPECT_EQ(o.blue.rotation[2], 61.0);
    // Positions are floats, as the unit stores them.
    EXPECT_EQ(o.red.position.x, -0.1f);
    // The text 1e-3 has to end as the same float as the literal 0.001f, which also shows that
    // exponents are read in positions.
    EXPECT_EQ(o.red.position.z, 0.001f);
    EXPECT_EQ(o.blue.position.y, 0.9f);
    // 4294967295 is 2^32 - 1, the largest seed taken; 4294967296 is refused in the table below.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_TRUE(o.objDir.empty());
    EXPECT_TRUE(o.offDir.empty());
}

TEST(ClipOptions, PositionsReachSixtyFourOnEachAxis) {
    // The limit of 64 is inclusive and holds for each axis by itself: 64,-64,0 passes although the
    // point lies about 90.5 from the origin. The table below refuses -64.001.
    const Options o = ParseOk(
        {"--red", "1", "--blue", "2", "--red-pos", "64,-64,0", "--blue-pos", "-64,63.99,64"});
    EXPECT_EQ(o.red.position.x, 64.0f);
    EXPECT_EQ(o.red.position.y, -64.0f);
    EXPECT_EQ(o.blue.position.z, 64.0f);
}

TEST(ClipOptions, DefaultsAreAtRestAndSeedOne) {
    // Blue comes before red on purpose: the order of the options must not matter.
    const Options o = ParseOk({"--blue", "7", "--red", "2"});
    EXPECT_EQ(o.seed, 1u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(o.red.rotation[i], 0.0);
        EXPECT_EQ(o.blue.rotation[i], 0.0);
    }
    EXPECT_EQ(o.blue.position.x, 0.0f);
    EXPECT_EQ(o.blue.position.y, 0.0f);
}

TEST(ClipOptions, EveryCatalogueCodeIsAccepted) {
    // The codes leave a gap at 5 and 6. Those two, and 0 and 13 just outside the range, are
    // refused in the table below.
    for (int code : {1, 2, 3, 4, 7, 8, 9, 10, 11, 12}) {
        const Options o = ParseOk({"--red", std::to_string(code), "--blue", "1"});
        EXPECT_EQ(o.red.code, code);
    }
}

TEST(ClipOptions, ReadsASceneRun) {
    const Options o = ParseOk({"--scene", "77", "--ticks", "40"});
    EXPECT_TRUE(o.scene);
    // In a scene run the value of --scene is itself the seed, which is why --seed is refused
    // beside it.
    EXPECT_EQ(o.seed, 77u);
    EXPECT_EQ(o.ticks, 40);
    // Without --ticks a scene takes no steps, and 0 is a valid seed, not a sign that none was
    // given.
    EXPECT_EQ(ParseOk({"--scene", "0"}).ticks, 0);
}

TEST(ClipOptions, HelpWinsOverEverythingElse) {
    // The last two lists would be refused without --help: 5 is no shape code and --bogus is no
    // option. Help has to win even though the fault stands before it.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--red", "5", "--help"}, {"--bogus", "--help"}}) {
        const cliptool::ParseResult r = ParseOptions(args);
        // ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(r.options.has_value()) << args[0];
        EXPECT_TRUE(r.options->help);
    }
}

TEST(ClipOptions, HelpListsEveryOption) {
    const std::string help = cliptool::HelpText();
    // The space after --red and --blue matters: without it the search would be satisfied by
    // --red-rot or --blue-rot, and a missing --red entry would go unnoticed.
    for (const char* option :
         {"--red ", "--blue ", "--red-rot", "--blue-rot", "--red-pos", "--blue-pos", "--seed",
          "--scene", "--ticks", "--obj", "--off", "--stl", "--shapes", "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    EXPECT_NE(help.find("1 2 3 4 7 8 9 10 11 12"), std::string::npos);
    // The named list, wrapped after the tetrahedron.
    EXPECT_NE(help.find("(1 box, 2 sphere, 3 frustum, 4 cone, 7 torus, 8 tetrahedron,\n"
                        "                     9 cube, 10 octahedron, 11 dodecahedron, "
                        "12 icosahedron)\n"),
              std::string::npos);
}

// Each bad command line is refused with one line naming the fault.
TEST(ClipOptions, RefusesBadCommandLines) {
    struct Case {
        std::vector<std::string> args;
        const char* expected; // part of the message
    };
    // Expected is matched as a substring, so an entry may pin the whole message, only its reason
    // or only the option it names. Numbers must fill the entire argument: "2x", " 2", "2 " and
    // "+2" all fail as codes. Angles and positions must also be finite and in range, so 1e39,
    // beyond the largest float of about 3.4e38, is refused as an angle, although a double could
    // hold it.
    const std::vector<Case> cases = {
        {{}, "give --red CODE or --red-file FILE and --blue CODE or --blue-file FILE"},
        {{"--shapes", "--red", "1"}, "--shapes takes no other option"},
        {{"--red", "1", "--blue", "2", "--shapes"}, "--shapes takes no other option"},
        {{"--red", "1"}, "give --red CODE or --red-file FILE and --blue CODE or --blue-file FILE"},
        {{"--red-file", "a.obj"}, "give --red CODE or --red-file FILE"},
        {{"--red", "1", "--red-file", "a.obj", "--blue", "2"},
         "--red and --red-file exclude each other"},
        {{"--red", "1", "--blue-file", "b.obj", "--blue", "2"},
         "--blue and --blue-file exclude each other"},
        {{"--red-file", "", "--blue", "2"}, "--red-file needs a file name"},
        {{"--red-file", "a.obj", "--red-file", "b.obj", "--blue", "2"}, "--red-file given twice"},
        {{"--scene", "3", "--blue-file", "b.obj"}, "--blue-file cannot be used with --scene"},
        {{"--red", "5", "--blue", "1"}, "'5' is not a shape code"},
        {{"--red", "6", "--blue", "1"}, "not a shape code"},
        {{"--red", "0", "--blue", "1"}, "not a shape code"},
        {{"--red", "13", "--blue", "1"}, "not a shape code"},
        {{"--red", "-1", "--blue", "1"}, "not a shape code"},
        {{"--red", "1", "--blue", "2x"}, "--blue: '2x' is not a shape code"},
        {{"--red", "1", "--blue", "+2"}, "not a shape code"},
        {{"--red", "1", "--blue", " 2"}, "not a shape code"},
        {{"--red", "1", "--blue", "2 "}, "not a shape code"},
        {{"--red", "1", "--blue", "2.0"}, "not a shape code"},
        {{"--red", "1", "--blue", "0x2"}, "not a shape code"},
        {{"--red", "1", "--blue", ""}, "not a shape code"},
        {{"--red", "1", "--blue", "99999999999999999999"}, "not a shape code"},
        {{"--red", "1", "--blue", "2", "--red-rot", "1,2"},
         "--red-rot: '1,2' is not three finite angles"},
        {{"--red", "1", "--blue", "2", "--red-rot", "1,2,3,4"}, "not three finite angles"},
        {{"--red", "1", "--blue", "2", "--red-rot", "1,,3"}, "not three finite angles"},
        {{"--red", "1", "--blue", "2", "--red-rot", "1,2,3,"}, "not three finite angles"},
        {{"--red", "1", "--blue", "2", "--red-rot", "1;2;3"}, "not three finite angles"},
        {{"--red", "1", "--blue", "2", "--blue-rot", "nan,0,0"}, "--blue-rot"},
        {{"--red", "1", "--blue", "2", "--blue-rot", "0,inf,0"}, "--blue-rot"},
        {{"--red", "1", "--blue", "2", "--blue-rot", "0,0,1e39"}, "--blue-rot"},
        {{"--red", "1", "--blue", "2", "--red-pos", "1e400,0,0"},
         "--red-pos: '1e400,0,0' is not three finite"},
        {{"--red", "1", "--blue", "2", "--red-pos", "0,-inf,0"}, "--red-pos"},
        {{"--red", "1", "--blue", "2", "--red-pos", "0,0, 1"}, "--red-pos"},
        {{"--red", "1", "--blue", "2", "--blue-pos", "0x1p3,0,0"}, "--blue-pos"},
        {{"--red", "1", "--blue", "2", "--blue-pos", "1,2,3abc"}, "--blue-pos"},
        // Farther out a float's spacing is coarser than the tolerance (9e13: the weld key
        // once overflowed there).
        {{"--red", "1", "--blue", "2", "--blue-pos", "9e13,0,0"},
         "--blue-pos: '9e13,0,0' lies beyond 64 from the origin on an axis"},
        {{"--red", "1", "--blue", "2", "--red-pos", "0,0,-64.001"}, "--red-pos"},
        {{"--red", "1", "--blue", "2", "--seed", "-1"}, "--seed: '-1' is not a seed"},
        {{"--red", "1", "--blue", "2", "--seed", "4294967296"}, "not a seed"},
        {{"--red", "1", "--blue", "2", "--seed", "1.5"}, "not a seed"},
        {{"--scene", "x"}, "--scene: 'x' is not a seed"},
        {{"--scene", "3", "--ticks", "-1"}, "--ticks: '-1' is not a tick count"},
        {{"--scene", "3", "--ticks", "1e3"}, "not a tick count"},
        {{"--scene", "3", "--ticks", "100000001"}, "not a tick count"},
        {{"--red", "1", "--blue", "2", "--ticks", "3"}, "--ticks needs --scene"},
        {{"--scene", "3", "--red", "1"}, "--red cannot be used with --scene"},
        {{"--scene", "3", "--blue-pos", "1,1,1"}, "--blue-pos cannot be used with --scene"},
        {{"--scene", "3", "--seed", "4"}, "--seed cannot be used with --scene"},
        {{"--red", "1", "--blue", "2", "--red", "3"}, "--red given twice"},
        {{"--red", "1", "--blue"}, "--blue needs a value"},
        {{"--red", "1", "--blue", "2", "--colour", "3"}, "unknown option '--colour'"},
        {{"--red", "1", "--blue", "2", "stray"}, "unexpected argument 'stray'"},
        {{"--red", "1", "--blue", "2", "--obj", ""}, "--obj needs a directory"},
        {{"--red", "1", "--blue", "2", "--stl", ""}, "--stl needs a directory"},
        {{"--red", "1", "--blue", "2", "--stl", "a", "--stl", "b"}, "--stl given twice"},
        {{"--red", "1", "--blue", "2", "--stl"}, "--stl needs a value"},
    };
    for (const Case& c : cases) {
        // The brackets make empty arguments and stray blanks visible in a failure message: " 2"
        // prints as [ 2] and "" as [].
        std::string joined;
        for (const std::string& a : c.args) {
            joined += "[" + a + "] ";
        }
        const cliptool::ParseResult r = ParseOptions(c.args);
        EXPECT_FALSE(r.options.has_value()) << joined;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << joined << "-> " << r.error;
        // The message has to stay on one line even when it quotes the argument.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << joined;
    }
}

TEST(ClipOptions, OutputDirectoryMustExistBeADirectoryAndTakeFiles) {
    tooltest::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the checks below look at it.
    std::ofstream(dir / "plain.txt") << "x";

    // An empty string means the directory is usable; otherwise the returned text is the fault.
    EXPECT_EQ(cliptool::CheckOutputDirectory(dir.Path()), "");
    EXPECT_NE(cliptool::CheckOutputDirectory(dir / "missing").find("does not exist"),
              std::string::npos);
    EXPECT_NE(cliptool::CheckOutputDirectory(dir / "plain.txt").find("is not a directory"),
              std::string::npos);
    // procfs takes no new files, whoever asks (permission bits would not stop root).
    EXPECT_NE(cliptool::CheckOutputDirectory("/proc").find("cannot write in '/proc'"),
              std::string::npos);
    // The probe leaves nothing behind.
    EXPECT_EQ(tooltest::ListNames(dir.Path()), std::vector<std::string>{"plain.txt"});

    // ParseOptions runs the directory check itself, so a missing directory already fails the
    // parse, before any run starts.
    const cliptool::ParseResult r =
        ParseOptions({"--red", "1", "--blue", "2", "--off", dir / "missing"});
    EXPECT_FALSE(r.options.has_value());
    // rfind with position 0 can match only at the start, so the message must begin with the
    // option's name.
    EXPECT_EQ(r.error.rfind("--off: directory '", 0), 0u) << r.error;
    const cliptool::ParseResult stl =
        ParseOptions({"--red", "1", "--blue", "2", "--stl", dir / "plain.txt"});
    EXPECT_FALSE(stl.options.has_value());
    EXPECT_EQ(stl.error.rfind("--stl: '", 0), 0u) << stl.error;
    // Several outputs may share one directory, and the path is kept as typed: the trailing "." is
    // still there in stlDir.
    const Options all = ParseOk({"--red", "1", "--blue", "2", "--off", dir.Path(), "--obj",
                                 dir.Path(), "--stl", dir / "."});
    EXPECT_EQ(all.objDir, dir.Path());
    EXPECT_EQ(all.offDir, dir.Path());
    EXPECT_EQ(all.stlDir, dir / ".");
    EXPECT_TRUE(ParseOk({"--red", "1", "--blue", "2"}).stlDir.empty());
}

namespace {

TEST(ClipOptions, ReadsTheOperation) {
    const std::vector<std::string> pair = {"--red", "1", "--blue", "2"};
    // Without --op the run makes the intersection.
    EXPECT_EQ(ParseOk(pair).operation, SolidOperation::Intersection);
    const struct {
        const char* value;
        SolidOperation operation;
    } cases[] = {{"intersection", SolidOperation::Intersection},
                 {"union", SolidOperation::Union},
                 {"difference", SolidOperation::RedMinusBlue}};
    for (const auto& c : cases) {
        std::vector<std::string> args = pair;
        // The operation is appended to a fresh copy of the pair in each round; adding to the same
        // list would give --op twice.
        args.insert(args.end(), {"--op", c.value});
        EXPECT_EQ(ParseOk(args).operation, c.operation) << c.value;
    }
    // Operation names are case-sensitive, so "Union" is refused although "union" is accepted, and
    // an empty value does not fall back to the default.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--red", "1", "--blue", "2", "--op", "Union"},
          std::vector<std::string>{"--red", "1", "--blue", "2", "--op", ""}}) {
        const cliptool::ParseResult r = ParseOptions(bad);
        EXPECT_FALSE(r.options.has_value());
        EXPECT_FALSE(r.error.empty());
    }
}

} // namespace
