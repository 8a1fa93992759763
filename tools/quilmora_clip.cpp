// quilmora-clip: one clipping run without a window, reported as JSON on stdout.
// Exit status: 0 on success, 2 on bad input or a file that could not be written
// (nothing is left behind then). A common part that is not closed by index is still
// written and reported, with one line on stderr; the status stays 0.

#include <cstdio>
#include <string>
#include <vector>

#include "clip_options.h"
#include "clip_run.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const cliptool::ParseResult parsed = cliptool::ParseOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "quilmora-clip: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(cliptool::HelpText().c_str(), stdout);
        return 0;
    }
    if (parsed.options->shapes) {
        std::fputs(cliptool::ShapesJson().c_str(), stdout);
        return 0;
    }

    const cliptool::ClipRun run(*parsed.options);
    if (!run.Error().empty()) {
        std::fprintf(stderr, "quilmora-clip: %s\n", run.Error().c_str());
        return 2;
    }
    const std::string problem = mesh::WriteFilesAtomically(run.Files());
    if (!problem.empty()) {
        std::fprintf(stderr, "quilmora-clip: %s\n", problem.c_str());
        return 2;
    }
    const std::string warning = cliptool::OpenResultWarning(run.ResultCheck());
    if (!warning.empty()) {
        std::fprintf(stderr, "quilmora-clip: %s\n", warning.c_str());
    }
    std::fputs(run.Json().c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
