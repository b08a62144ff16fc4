// Where the command line writes: its results on `Out`, messages, status lines
// and the run summary on `Err`. The program gives its own standard output and
// standard error; tests give streams they read back.
#pragma once

#include <cstdio>

namespace kel::cli {

struct CliStreams {
    std::FILE* Out = stdout;
    std::FILE* Err = stderr;
};

}  // namespace kel::cli
