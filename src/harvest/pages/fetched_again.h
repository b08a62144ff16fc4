// The report lines of pages fetched again (by the second try, or by a run that
// carries on from an earlier one): what an earlier try said of a page leaves the
// failure report once the page has been answered for, a listing page at once, a
// salon's page only once its salon has ended (written, or failed anew), so that
// no line goes before its record is in the file.
#pragma once

#include <vector>

#include "harvest/output/failure_report.h"

namespace kel {

class FetchedAgain {
public:
    static constexpr int NoLine = -1;

    explicit FetchedAgain(FailureReport& report) : report_(report) {}

    // The page of report line `id` is about to be tried again.
    void Expect(int id) {
        again_ = id;
        failedSinceAgain_ = false;
    }
    // Whether a fetch may answer for an earlier line.
    bool Pending() const { return report_.HasEarlier() || again_ != NoLine; }
    // A page was fetched (read, or failed with a line of its own): the lines it answers for.
    void Fetched(const FailedPage& fetched, bool salonPage);
    // A page failed and has a line of its own.
    void Failed() { failedSinceAgain_ = true; }
    // Ends the try of Expect: when its page was not fetched, its line still
    // goes if its salon has now been `written`, or if another of the salon's
    // pages failed with a line of its own.
    void Settle(bool written);

    void BeginSalon() { salonLines_.clear(); }
    // The salon ended; `answered` when written or failed anew with a line of its own.
    void EndSalon(bool answered);

private:
    FailureReport& report_;
    int again_ = NoLine;
    bool failedSinceAgain_ = false;
    std::vector<int> salonLines_;  // lines of the salon's pages fetched again, until it ends
};

}  // namespace kel
