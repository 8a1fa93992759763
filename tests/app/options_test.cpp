// The program's command line: the options read in the process, and the program itself
// answering --help, --version and bad options without a display.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/childview.h"
#include "app/options.h"
#include "support/child_process.h"

// Checks the command line at three levels: ParseCommandLine on plain argument lists,
// ApplyCommandLine with the process's own environment and the static seed in CChildView, and the
// built program run as a child. RunProgram builds the child's environment from this process's,
// runs it and hands back its status and both output texts for comparison. The seed and
// QUILMORA_SEED are state shared by the whole process, so the test that touches them sets or
// clears them between its calls.
extern char** environ;

namespace {

using childprocess::Outcome;

// Runs the program with no display at all: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
// are left out of its environment, and `extraEnv` is added.
Outcome RunProgram(const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnv = {}) {
    // An empty TMPDIR counts as unset; otherwise the path would start at the root directory.
    const char* tmp = std::getenv("TMPDIR");
    std::string dir =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quilmora-options-XXXXXX";
    // mkdtemp writes the final name over the six X characters in place, so dir must be its own
    // writable string and names the real directory only after this call.
    if (mkdtemp(dir.data()) == nullptr) {
        // ASSERT_* can't be used in a function that returns a value, so the failure is recorded
        // here and the caller gets a default Outcome.
        ADD_FAILURE() << "no scratch directory";
        return {};
    }
    const std::string outPath = dir + "/out";
    const std::string errPath = dir + "/err";

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // rfind(prefix, 0) == 0 means "starts with". QUILMORA_SEED is dropped as well, so a value
        // in the tester's shell can't change a run.
        const bool display =
            entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("QUILMORA_SEED=", 0) == 0;
        if (!display) {
            env.push_back(entry);
        }
    }
    // Added after the filter, so a case can put back a variable just removed, such as
    // DISPLAY=:4711, without a second entry for it.
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<std::string> argv = {QUILMORA_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> rawEnv;
    // By reference: rawEnv points into the strings of env, and a copy would leave dangling
    // pointers. env must not change from here until the run is over.
    for (std::string& e : env) {
        rawEnv.push_back(e.data());
    }
    rawEnv.push_back(nullptr);
    const Outcome outcome = childprocess::Run(argv, rawEnv.data(), outPath, errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    // rmdir removes only an empty directory, so both files have to go first.
    rmdir(dir.c_str());
    return outcome;
}

// Counts newline characters: "a\nb" gives 1. One complete line therefore also needs the check that
// the text ends in a newline.
std::size_t Lines(const std::string& text) {
    std::size_t lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

TEST(CommandLine, ReadsEachOption) {
    // The optional tells a seed of 0 from no seed. "007" reads as decimal 7, and 4294967295 is the
    // largest 32-bit unsigned value.
    const struct {
        std::vector<std::string> args;
        std::optional<unsigned> seed;
        bool help;
        bool version;
    } cases[] = {
        {{}, std::nullopt, false, false},
        {{"--seed", "0"}, 0u, false, false},
        {{"--seed", "4294967295"}, 4294967295u, false, false},
        {{"--seed", "007"}, 7u, false, false},
        {{"--help"}, std::nullopt, true, false},
        {{"-h"}, std::nullopt, true, false},
        {{"-h", "--seed", "3"}, 3u, true, false},
        {{"--version", "--seed", "12"}, 12u, false, true},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_TRUE(line.error.empty()) << line.error;
        EXPECT_EQ(line.seed, c.seed);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.version, c.version);
    }
}

TEST(CommandLine, RejectsWhatIsNotAnOption) {
    // 4294967296 is one past the largest seed, and the twenty nines overflow 64 bits too. A sign,
    // a leading space or a hex prefix is refused, and so is Qt's own -platform option.
    const std::vector<std::vector<std::string>> bad = {
        {"--seed"},
        {"--seed", ""},
        {"--seed", "x"},
        {"--seed", "-1"},
        {"--seed", "+1"},
        {"--seed", " 1"},
        {"--seed", "1.5"},
        {"--seed", "0x10"},
        {"--seed", "4294967296"},
        {"--seed", "99999999999999999999"},
        {"--seed", "1", "--seed", "2"},
        {"--seeds", "1"},
        {"-hh"},
        {"-H"},
        {"--help", "scene.obj"},
        {"-platform", "offscreen"},
    };
    for (const auto& args : bad) {
        const CommandLine line = ParseCommandLine(args);
        EXPECT_FALSE(line.error.empty()) << args.front() << " " << args.size();
        // The program's report of a bad option has to fit on one line, so the message itself may
        // hold no newline.
        EXPECT_EQ(line.error.find('\n'), std::string::npos);
    }
}

TEST(CommandLine, SeedOptionWinsOverTheVariable) {
    // Named strings give the writable char* that argv needs. The closing nullptr isn't counted in
    // the argc passed below.
    std::string program = "quilmora";
    std::string option = "--seed";
    std::string value = "77";
    char* with[] = {program.data(), option.data(), value.data(), nullptr};
    char* without[] = {program.data(), nullptr};

    // An unusable variable must not matter while the option is given: the call returns -1 and the
    // seed is 77. Without the option the same variable gives 2, the status the program ends with
    // in that case.
    ASSERT_EQ(setenv("QUILMORA_SEED", "not a number", 1), 0);
    CChildView::s_FixedSeed.reset();
    EXPECT_EQ(ApplyCommandLine(3, with), -1);
    EXPECT_EQ(CChildView::s_FixedSeed, 77u);
    CChildView::s_FixedSeed.reset();
    EXPECT_EQ(ApplyCommandLine(1, without), 2); // the bad variable, without the option

    ASSERT_EQ(setenv("QUILMORA_SEED", "31", 1), 0);
    EXPECT_EQ(ApplyCommandLine(3, with), -1);
    EXPECT_EQ(CChildView::s_FixedSeed, 77u);
    // Clears the 77, so the 31 checked next can only come from the variable.
    CChildView::s_FixedSeed.reset();
    EXPECT_EQ(ApplyCommandLine(1, without), -1);
    EXPECT_EQ(CChildView::s_FixedSeed, 31u);

    unsetenv("QUILMORA_SEED");
    // With neither source the seed must stay empty; a 31 left from the call before would hide
    // that.
    CChildView::s_FixedSeed.reset();
    EXPECT_EQ(ApplyCommandLine(1, without), -1);
    EXPECT_FALSE(CChildView::s_FixedSeed.has_value());
}

TEST(ProgramWithoutDisplay, HelpAndVersionPrintAndSucceed) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const Outcome help = RunProgram({option});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out, UsageText());
        // The comparison with UsageText() would still hold if an option were missing from that
        // text, so each one is looked for by name.
        for (const char* word : {"--seed N", "--help", "-h", "--version", "QUILMORA_SEED"}) {
            EXPECT_NE(help.out.find(word), std::string::npos) << word;
        }
        EXPECT_EQ(help.err, "");
    }

    const Outcome version = RunProgram({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("quilmora ") + QUILMORA_PROJECT_VERSION + "\n");
    EXPECT_EQ(version.err, "");
}

TEST(ProgramWithoutDisplay, BadOptionsPrintOneLineAndExitWithTwo) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* mentions;
    } cases[] = {
        {{"--seed"}, {}, "--seed"},
        {{"--seed", "abc"}, {}, "abc"},
        {{"--seed", "4294967296"}, {}, "4294967296"},
        {{"--seed", "1", "--seed", "1"}, {}, "more than once"},
        {{"--frobnicate"}, {}, "--frobnicate"},
        {{"--version", "extra"}, {}, "extra"},
        {{}, {"QUILMORA_SEED=twelve"}, "QUILMORA_SEED"},
    };
    for (const auto& c : cases) {
        // The text searched for in the error also labels the case in a failure report.
        SCOPED_TRACE(c.mentions);
        const Outcome run = RunProgram(c.args, c.env);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
    }
}

// No display, or one that cannot be reached: the program says so in one line and ends
// with status 1, as it does without OpenGL (Qt's own report is several lines and an abort).
TEST(ProgramWithoutDisplay, MissingOrBadDisplayPrintsOneLineAndExitsWithOne) {
    const struct {
        std::vector<std::string> env;
        const char* mentions;
    } cases[] = {
        {{}, "DISPLAY is not set"},
        // Display 4711 has no server: no socket of that number exists here.
        {{"DISPLAY=:4711"}, "\":4711\""},
        {{"DISPLAY=:4711", "QT_QPA_PLATFORM=xcb"}, "\":4711\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mentions);
        // The seed is valid, so the run gets past the option checks and status 1, not 2, shows
        // that the display stopped it.
        const Outcome run = RunProgram({"--seed", "5"}, c.env);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        // The message must begin the output, so nothing may be printed ahead of it.
        EXPECT_EQ(run.err.rfind("quilmora: cannot open the display", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
    }
}

} // namespace
