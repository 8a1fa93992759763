#pragma once

// The program's command line. It is read before the application object exists, so that
// --help, --version and a bad option are answered without a display.

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    std::optional<unsigned> seed; // --seed N
    bool help = false;            // --help or -h
    bool version = false;         // --version
    std::string error;            // the first bad option, as one line; empty when all are good
};

// The arguments after the program's name. Every argument must be one of the options;
// --seed takes a decimal number from 0 to 4294967295 and may be given once.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// What --help prints.
std::string UsageText();

// Reads the command line (and, without --seed, the QUILMORA_SEED variable) and sets the
// seed of the view's generator. Prints the usage, the version or the error itself.
// Returns the status the program ends with now (0 after --help or --version, 2 after a
// bad option or variable), or -1 when the program is to start.
int ApplyCommandLine(int argc, char* argv[]);
