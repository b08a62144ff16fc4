#include <stdexcept>

#include "support/cli_install.h"
#include "support/run_program.h"
#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    // Output goes to files, so a chatty program can never fill a pipe and stall.
    const TempDir dir;
    ProgramResult result;
    try {
        BackgroundProgram running(program, args, "", dir.File("stdout"), dir.File("stderr"));
        result.ExitCode = running.Wait();
    } catch (const std::runtime_error&) {
        return result;  // it could not start
    }
    result.Output = ReadFile(dir.File("stdout")).value_or("");
    result.Errors = ReadFile(dir.File("stderr")).value_or("");
    return result;
}

}  // namespace kel
