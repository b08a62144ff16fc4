// kelmora-cli copied with its db/ folder (configuration and postal database)
// into a temporary folder, so that every test has its own page file, and a way
// to run it in the background (to stop it with a signal) or with given input.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

#ifndef SIGKILL
#define SIGKILL 9  // Windows has none: BackgroundProgram ends the program at once for it
#endif

namespace kel {

class SamplePortal;

class CliInstall {
public:
    CliInstall();
    const std::string& Program() const { return program_; }
    std::string File(const std::string& name) const { return dir_.File(name); }
    std::string PageFile() const { return dir_.File("db/tmp.dat"); }

    ProgramResult Run(const std::vector<std::string>& args) const;
    // Runs a harvest of `selection` into the file `output` (in this folder)
    // against `portal` (its base for both sites, its CA), `extra` after them.
    ProgramResult Harvest(const SamplePortal& portal, const std::vector<std::string>& selection,
                          const std::string& output,
                          const std::vector<std::string>& extra = {}) const;
    // Runs with `input` as standard input.
    ProgramResult RunWithInput(const std::vector<std::string>& args,
                               const std::string& input) const;

private:
    TempDir dir_;
    std::string program_;
};

// A program started without a shell, its output going to files.
class BackgroundProgram {
public:
    BackgroundProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& inputPath, const std::string& outputPath,
                      const std::string& errorPath);
    ~BackgroundProgram();  // kills and reaps the program if it still runs
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Sends `signal` (on Windows only SIGKILL, which ends the program at once:
    // there are no signals to send another process).
    void Signal(int signal) const;
    std::intptr_t Pid() const { return pid_; }  // the process id, on Windows its handle
    // Waits for the end; the exit code, or -1 when it did not exit normally.
    int Wait();
    // The same, killing the program when it has not ended within `limit`
    // (then -1 and `timedOut`).
    int WaitAtMost(std::chrono::milliseconds limit, bool& timedOut);

private:
    std::intptr_t pid_ = -1;
};

}  // namespace kel
