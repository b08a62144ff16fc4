// What a run did, for the end-of-run messages and the command line's summary.
#pragma once

#include <string>

namespace kel {

// Kept by the worker during the run; handed to the front end in its RunResult.
struct RunCounts {
    int RecordsBefore = 0;   // records kept from the file the run carried on from
    int RecordsWritten = 0;  // records this run added
    int DetailsSkipped = 0;  // detail pages not fetched: their salon was in the file
    int FailedPages = 0;     // pages that could not be read
    int ForeignLinks = 0;    // salon links off the portal, reported but never requested
    int CoolDowns = 0;       // times the run gave the portal time (a maintenance, an outage)
    std::string ReportPath;  // the failure report, when this run wrote one
    // Plain Japanese (UTF-8), said once: the report could not be made, or lost
    // lines, with its path and the reason. Empty when every line was written.
    std::string ReportProblem;

    int RecordsInFile() const { return RecordsBefore + RecordsWritten; }
};

}  // namespace kel
