/*
 * Starts a child process and collects its exit status with waitpid, with pid_ telling whether
 * there is still a child to reap. Reaping sets pid_ to -1, so that later calls and the destructor
 * never signal or wait for an id the system may have given to another process.
 */
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "support/cli_install.h"
#include "support/spawn_posix.h"

namespace kel {

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& inputPath, const std::string& outputPath,
                                     const std::string& errorPath) {
    pid_ = SpawnProgram(program, args, inputPath, outputPath, errorPath);
    if (pid_ < 0) throw std::runtime_error("cannot start " + program);
}

BackgroundProgram::~BackgroundProgram() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    Wait();
}

void BackgroundProgram::Signal(int signal) const {
    if (pid_ > 0) ::kill(pid_, signal);
}

int BackgroundProgram::WaitAtMost(std::chrono::milliseconds limit, bool& timedOut) {
    timedOut = false;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (int status = 0; pid_ > 0;) {
        const pid_t waited = waitpid(pid_, &status, WNOHANG);
        if (waited == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // A result of 0 means the child still runs and an interrupted call is tried again; other
        // errors end the polling.
        if (waited < 0 && errno != EINTR) break;
        // The time is checked after the poll, so even a limit of 0 gives the exit code of a child
        // that has already ended.
        if (std::chrono::steady_clock::now() > end) {
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    // A killed child stays a zombie until it is waited for. The status is dropped, as the caller
    // gets -1 here anyway.
    Wait();
    return -1;
}

int BackgroundProgram::Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t waited = -1;
    do {
        waited = waitpid(pid_, &status, 0);
    } while (waited < 0 && errno == EINTR);
    pid_ = -1;
    return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kel
