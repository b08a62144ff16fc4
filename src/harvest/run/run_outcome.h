// The typed codes of a run: how it ends, the error that ended it, what its
// harvest has found, and the command line's exit codes.
#pragma once

namespace kel {

// How a run ends, as both front ends tell it.
enum class RunOutcome {
    Normal,
    NothingFound,
    Cancelled,
    SiteUnreachable,
    PagesMissing,     // the run went through, but pages stay in the failure report
    OutputFileError,  // the output file could not be opened (nothing harvested) or written
    RunFailed,        // an error stopped the run; the file keeps what was written
};

// The error that ended a run, as its worker reports it.
enum class RunError {
    None,
    OutputFile,  // the output file could not be opened (nothing harvested) or written
    RunFailed,   // an error stopped the run; the file keeps what was written
};

// What the harvest has found so far.
enum class HarvestState { NothingYet, RecordWritten, SiteUnreachable };

// The command line's exit codes.
enum class ExitCode {
    RecordsWritten = 0,
    NothingFound = 1,
    Usage = 2,  // usage or configuration error
    Cancelled = 3,
    Unreachable = 4,
    OutputFile = 5,
    RunFailed = 6,     // an error stopped the run part-way; the file keeps what was written
    PagesMissing = 7,  // finished, but some pages could not be read (see the failure report)
};

}  // namespace kel
