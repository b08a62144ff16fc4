#include "support/cli_install.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "support/sample_portal.h"

extern char** environ;

namespace kel {

CliInstall::CliInstall() : program_(dir_.File("kelmora-cli")) {
    namespace fs = std::filesystem;
    const fs::path bin = KELMORA_BIN_DIR;
    fs::create_directories(dir_.File("db"));
    fs::copy_file(bin / "kelmora-cli", program_);
    for (const char* file : {"db/config.ini", "db/kel_data.db"})
        fs::copy_file(bin / file, dir_.File(file));
}

ProgramResult CliInstall::Run(const std::vector<std::string>& args) const {
    return RunProgram(program_, args);
}

ProgramResult CliInstall::Harvest(const SamplePortal& portal,
                                  const std::vector<std::string>& selection,
                                  const std::string& output,
                                  const std::vector<std::string>& extra) const {
    std::vector<std::string> args = selection;
    for (const std::string& arg :
         {std::string("-o"), File(output), std::string("--main-site"), portal.Base(),
          std::string("--clinic-site"), portal.Base(), std::string("--ca-file"), portal.CaFile()})
        args.push_back(arg);
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
}

ProgramResult CliInstall::RunWithInput(const std::vector<std::string>& args,
                                       const std::string& input) const {
    WriteFile(dir_.File("stdin.txt"), input);
    BackgroundProgram program(program_, args, dir_.File("stdin.txt"), dir_.File("stdout.txt"),
                              dir_.File("stderr.txt"));
    ProgramResult result;
    result.ExitCode = program.Wait();
    result.Output = ReadFile(dir_.File("stdout.txt")).value_or("");
    result.Errors = ReadFile(dir_.File("stderr.txt")).value_or("");
    return result;
}

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& inputPath, const std::string& outputPath,
                                     const std::string& errorPath) {
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 0, inputPath.empty() ? "/dev/null" : inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + program);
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
        if (waited < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > end) {
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ > 0) ::kill(pid_, SIGKILL);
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
