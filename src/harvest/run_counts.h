// What a run did, for the end-of-run messages and the command line's summary.
#pragma once

#include <string>

namespace kel {

// Written by the worker only; read by the front end once the run has ended.
struct RunCounts {
    int RecordsBefore = 0;      // records kept from the file the run carried on from
    int RecordsWritten = 0;     // records this run added
    int DetailsSkipped = 0;     // detail pages not fetched: their salon was in the file
    int FailedPages = 0;        // pages that could not be read
    std::string ReportPath;     // the failure report, when this run wrote one
    bool ReportWritten = true;  // false when a failure could not be written to it

    int RecordsInFile() const { return RecordsBefore + RecordsWritten; }
};

}  // namespace kel
