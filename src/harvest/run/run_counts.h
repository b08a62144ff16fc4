// What a run did, for the end-of-run messages and the command line's summary.
#pragma once

#include <string>

namespace kel {

// What an update run found against the earlier list it brought up to date.
struct UpdateCounts {
    bool Ran = false;            // the run was an update run
    int New = 0;                 // salons of the file not in the earlier list
    int Gone = 0;                // salons of the earlier list the walk no longer listed
    bool GoneJudged = false;     // every pair was read whole, so Gone was judged
    std::string NotJudged;       // plain Japanese (UTF-8): why Gone was not judged
    int CarriedOver = 0;         // records of the file that are the earlier list's
    std::string ChangesPath;     // the changes file, when it was written
    std::string ChangesProblem;  // plain Japanese (UTF-8): why it could not be written
};

// Kept by the worker during the run; handed to the front end in its RunResult.
struct RunCounts {
    int RecordsBefore = 0;       // records kept from the file the run carried on from
    int RecordsWritten = 0;      // records this run added
    int DetailsSkipped = 0;      // detail pages not fetched: their salon was in the file
    int CopiedFromPrevious = 0;  // records this run copied from the earlier list, unfetched
    int FailedPages = 0;         // pages that could not be read
    int ForeignLinks = 0;        // salon links off the portal, reported but never requested
    int CoolDowns = 0;           // times the run gave the portal time (a maintenance, an outage)
    std::string ReportPath;      // the failure report, when this run wrote one
    // Plain Japanese (UTF-8), said once: the report could not be made, or lost
    // lines, with its path and the reason. Empty when every line was written.
    std::string ReportProblem;
    UpdateCounts Update;

    int RecordsInFile() const { return RecordsBefore + RecordsWritten; }
};

}  // namespace kel
