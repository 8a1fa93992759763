/*
 * Turns the command line into a seed for the view or a status to exit with. ParseCommandLine only
 * collects what it finds and prints nothing; ApplyCommandLine then acts on the result, taking an
 * error first, then help, then version, then the seed. The environment is consulted only when the
 * line gives no seed.
 */
#include "options.h"

#include <cstdio>
#include <limits>

#include "application.h"
#include "childview.h"

namespace {

// Decimal digits only: no sign, no spaces, no base prefix.
std::optional<unsigned> ParseSeed(const std::string& text) {
    // 4294967295 has ten digits, so longer text is refused unread. The limit also keeps value at
    // 9999999999 or less, which cannot overflow the unsigned long long.
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Ten digits can still be too many: 4294967296 gets this far and is refused here.
    if (value > std::numeric_limits<unsigned>::max()) {
        return std::nullopt;
    }
    return static_cast<unsigned>(value);
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--seed") {
            if (line.seed) {
                line.error = "--seed is given more than once";
            } else if (i + 1 >= args.size()) {
                line.error = "--seed needs a number from 0 to 4294967295";
            } else if (const std::optional<unsigned> seed = ParseSeed(args[i + 1])) {
                line.seed = seed;
                // Steps over the number just read; otherwise the loop would take it for an unknown
                // option.
                ++i;
            } else {
                line.error =
                    "--seed needs a number from 0 to 4294967295, not \"" + args[i + 1] + "\"";
            }
        } else {
            line.error = "unknown option \"" + arg + "\"";
        }
    }
    return line;
}

std::string UsageText() {
    return "Usage: quilmora [--seed N]\n"
           "       quilmora --help | -h | --version\n"
           "\n"
           "Shows two solids, a red and a blue one, and their common part, clipped face by\n"
           "face in the manner of Weiler and Atherton. Press F1 in the window for the keys.\n"
           "\n"
           "Options:\n"
           "  --seed N    seed of the random generator (0 to 4294967295), so that the pairs\n"
           "              repeat; wins over the QUILMORA_SEED variable. Without it the\n"
           "              generator is seeded from the clock\n"
           "  --help, -h  print this text and exit\n"
           "  --version   print the program's version and exit\n";
}

int ApplyCommandLine(int argc, char* argv[]) {
    // The program's name is dropped, and an argc of 0 gives an empty range instead of reading past
    // argv.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const CommandLine line = ParseCommandLine(args);
    // The error comes before help because parsing goes on after --help: "--help --x" prints the
    // error and returns 2.
    if (!line.error.empty()) {
        std::fprintf(stderr, "quilmora: %s (see quilmora --help)\n", line.error.c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("quilmora %s\n", QUILMORA_VERSION);
        return 0;
    }
    if (line.seed) {
        CChildView::s_FixedSeed = line.seed;
        return -1;
    }
    return ApplySeedFromEnvironment() ? -1 : 2;
}
