// The values of a run shared by the front end, the worker, the harvesters and
// the extractors, and the codes of how a run ends.
#pragma once

#include <string>

#include "harvest/output_file.h"

namespace kel {

// How a run ends (the window's Outcome).
enum RunOutcome : int {
    roNormal = 0,
    roNothingFound = 1,
    roCancelled = 2,
    roCloseRequested = 5,
    roClosePending = 6,
    roSiteUnreachable = 9,
    roOutputFileError = 10,  // the output file could not be opened (nothing harvested) or written
    roRunFailed = 11,        // an error stopped the run; the file keeps what was written
};

// One writer at a time for each field; see the worker and the front end.
struct RunState {
    int Outcome = roNormal;  // main thread only
    CsvFile OutputFile;      // worker only
    int CategoryIndex = 0;
    int AreaIndex = 0;
    int ProgressTotal = 0;
    int ResultCount = 0;
    int DoneCount = 0;
    int PageNumber = 0;    // result page being read (1, 2, ...) when every page is followed; else 0
    std::string AreaName;  // CP932
};

}  // namespace kel
