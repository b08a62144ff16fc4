// What both front ends do before a run starts, in this order: read the
// configuration, take the data folder's run lock, and once the output file is
// chosen, take its own lock and read the file an earlier run left to carry on
// from it. Nothing looks at the output before the data folder is this run's,
// nor reads it before the file is this run's alone. The window asks for the
// file between the second step and the third.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/text.h"
#include "harvest/run/harvest_worker.h"

namespace kel {

// Why a run cannot start; each front end makes its own message of it.
struct RunRefusal {
    enum class Kind {
        Config,          // the configuration files are wrong
        DataFolder,      // another run holds the data folder, or it cannot be written
        OutputBusy,      // another run writes the output file
        OutputNotAFile,  // the output path is a named pipe, a folder or a device
        OutputUnusable,  // the output file cannot be opened for writing
        Resume,          // the output file is not one the run can carry on from
        Previous,        // the earlier list cannot be brought up to date into the output
        PreviousBusy,    // another run writes the earlier list
    };
    Kind Reason;
    std::string Text;  // plain Japanese (UTF-8): what is wrong
};

class RunPreparation {
public:
    // The data folder: its page file and its run lock (empty: beside the page file).
    RunPreparation(std::string pageFilePath, std::string runLockPath);

    // Reads the sites from `files` (later files win key by key).
    std::optional<RunRefusal> ReadConfig(const std::vector<ConfigSource>& files);
    // The sites read, for what a front end changes in them before the run.
    Config& Sites() { return setup_.Sites; }

    // Takes the data folder's run lock.
    std::optional<RunRefusal> TakeDataFolder();

    // Why `outputPath` cannot be a run's file, or none when it can: only a
    // regular file is replaced (or a missing one made). Opening a named pipe
    // would wait for a reader, and a folder or a device is no CSV file. A path
    // that cannot even be looked up says why. TakeOutput checks it first; the
    // window asks it while the user still chooses the file.
    static std::optional<RunRefusal> CheckOutputPath(const std::string& outputPath);

    // For an update run, after TakeDataFolder and before TakeOutput: takes a
    // reading lock on the earlier list `previousPath` and reads it. It must be
    // one of ours, another file than `outputPath`, and in the encoding `asked`
    // when one is; the run then writes in its encoding. Touches no file.
    std::optional<RunRefusal> TakePrevious(const std::string& previousPath,
                                           const std::string& outputPath,
                                           std::optional<TextEncoding> asked);

    // Takes the lock of `outputPath` (after TakeDataFolder), creating the file
    // empty when it does not exist and never truncating it. With `resume`, reads
    // the file to carry on from it. The run writes in `asked`, by default
    // Shift-JIS; a resume writes in the file's own encoding and is refused when
    // `asked` is the other one. An update run writes in the earlier list's.
    std::optional<RunRefusal> TakeOutput(const std::string& outputPath, bool resume,
                                         std::optional<TextEncoding> asked);

    // What has been prepared, for the front end to complete with what is its
    // own (the postal database, test seams).
    RunSetup TakeSetup() { return std::move(setup_); }

private:
    std::string runLockPath_;  // ProgramPaths::RunLockFile; empty: the page file's + ".lock"
    RunSetup setup_;
};

}  // namespace kel
