// Every recorded run still gives the outputs recorded in tests/data/recorded_runs.txt.
//
// To re-record after a change that is meant to alter results, run this test with
// QUILMORA_RECORD_WRITE set to the data file's path; QUILMORA_RECORD_DUMP set to a
// directory also writes each run's canonical JSON and files there, for diffing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "recorded_runs.h"

namespace {

std::map<std::string, std::string> ReadRecorded(const std::string& path) {
    std::map<std::string, std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') {
            lines[line.substr(0, line.find(' '))] = line;
        }
    }
    return lines;
}

void Dump(const std::string& dir, const recorded::Case& c, const recorded::Outputs& out) {
    const std::filesystem::path base = std::filesystem::path(dir) / c.name;
    std::filesystem::create_directories(base);
    std::ofstream(base / "run.json") << out.json << "\nnext rand " << out.nextRand << "\n";
    for (const auto& [path, content] : out.files) {
        std::ofstream(base / std::filesystem::path(path).filename()) << content;
    }
}

TEST(RecordedRuns, EveryRunGivesTheRecordedOutputs) {
    const std::map<std::string, std::string> recordedLines = ReadRecorded(QUILMORA_RECORDED_RUNS);
    const char* writePath = std::getenv("QUILMORA_RECORD_WRITE");
    const char* dumpDir = std::getenv("QUILMORA_RECORD_DUMP");
    const std::vector<recorded::Case> cases = recorded::Cases();
    std::ofstream written;
    if (writePath != nullptr) {
        written.open(writePath);
        written
            << "# name json=<fingerprint> obj=<fingerprint> off=<fingerprint> rand=<next rand()>\n";
    }
    int checked = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The sanitizer build checks every tenth run: the whole list takes minutes there.
        if (QUILMORA_RECORD_STRIDE > 1 && writePath == nullptr && i % QUILMORA_RECORD_STRIDE != 0) {
            continue;
        }
        const recorded::Outputs out = recorded::Run(cases[i]);
        const std::string line = recorded::Line(cases[i], out);
        if (writePath != nullptr) {
            written << line << "\n";
        }
        if (dumpDir != nullptr) {
            Dump(dumpDir, cases[i], out);
        }
        ++checked;
        if (writePath != nullptr) {
            continue;
        }
        const auto found = recordedLines.find(cases[i].name);
        ASSERT_NE(found, recordedLines.end()) << cases[i].name << " is not recorded";
        EXPECT_EQ(line, found->second);
    }
    EXPECT_GT(checked, 0);
}

} // namespace
