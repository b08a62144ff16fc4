// Where the command line writes: its results on `Out`, messages, status lines
// and the run summary on `Err`; `In` is what `--postal -` reads. The program gives
// its own standard streams; tests give streams they fill or read back.
#pragma once

#include <cstdio>

namespace kel::cli {

struct CliStreams {
    std::FILE* Out = stdout;
    std::FILE* Err = stderr;
    std::FILE* In = stdin;
};

}  // namespace kel::cli
