// The values of a run shared by the front end, the worker and the harvesters.
#pragma once

#include <chrono>
#include <string>

#include "harvest/output/output_file.h"
#include "harvest/run_progress.h"

namespace kel {

// The run's progress: one writer at a time for each field; see the worker and
// the front end. How the front end asked the run to end is the front end's own.
struct RunState {
    CsvFile OutputFile;  // worker only
    int CategoryIndex = 0;
    int AreaIndex = 0;
    int ProgressTotal = 0;
    int ResultCount = 0;
    int DoneCount = 0;
    int PageNumber = 0;    // result page being read (1, 2, ...) when every page is followed; else 0
    std::string AreaName;  // CP932
    // Detail pages the pair's result pages have shown so far; NotYetRead until
    // its first result page has been read. What the time left is counted from.
    static constexpr int NotYetRead = -1;
    int DetailsFound = NotYetRead;
    // With every page followed: the page being read is the pair's last (it
    // links no next page), so the pair holds no more than DetailsFound.
    bool LastPage = false;
    int PagesRead = 0;       // pages of the run read whole
    WholeRunProgress Whole;  // the whole run, as of the worker's last call to the front end
    // While the run cools down: why (plain Japanese, UTF-8; empty when it does
    // not) and when it carries on.
    std::string CoolDownCause;
    std::chrono::system_clock::time_point CoolDownUntil;
    // During the second try at the end of a run: the page being tried again
    // (1, 2, ...) of RetryTotal; both 0 otherwise.
    int RetryNumber = 0;
    int RetryTotal = 0;
};

}  // namespace kel
