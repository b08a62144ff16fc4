// Runs a program of the build without a shell and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace kel {

struct ProgramResult {
    int ExitCode = -1;   // -1 when it could not start or did not exit normally
    std::string Output;  // standard output
    std::string Errors;  // standard error
};

// Runs `program` with `args`, waits for it and returns its exit code and output.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace kel
