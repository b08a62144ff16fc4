/*
 * Starts the program with both output streams going to files in a temporary folder, waits for it
 * to end, and reads the files back before the folder is removed.
 */
#include "support/run_program.h"

#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "support/spawn_posix.h"
#include "support/temp_dir.h"

namespace kel {

namespace {

// Gives an empty string when the file does not exist, as after a failed start.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    // Output goes to files, so a chatty program can never fill a pipe and stall.
    const TempDir dir;
    const std::string out = dir.File("stdout"), err = dir.File("stderr");
    ProgramResult result;
    if (const pid_t pid = SpawnProgram(program, args, "", out, err); pid > 0) {
        int status = 0;
        // A signal can interrupt the wait; without the retry the status would be read before it is
        // set.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A program ended by a signal keeps the exit code -1.
        if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    }
    result.Output = ReadAll(out);
    result.Errors = ReadAll(err);
    return result;
}

}  // namespace kel
