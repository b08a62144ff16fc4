// The second try at the end of a run: every page that ended as a portal failure
// is tried once more when the selection has been walked, in the order the pages
// failed. A salon's record is then appended, as a resume appends it; a listing
// or search page carries its pair on from where it stood.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "extract/extractors.h"
#include "harvest/run_progress.h"

namespace kel {

class RunPageSource;
struct PairContext;

// Where a pair's walk over its result pages stood at the page that could not
// be read: enough to carry the pair on from that page.
struct ResultPagesPoint {
    std::string Url;     // the page that could not be read
    int PageNumber = 0;  // its number when every page is followed, else 0
    int ResultCount = 0;
    int DoneCount = 0;
    std::set<std::string> Fetched;     // result pages of the pair asked for so far
    std::set<std::string> HandedOver;  // salons of the pair handed over so far
};

// A page to try once more, noted when it could not be read.
struct RetryPoint {
    int FailureId = -1;  // its line in the failure report
    int CategoryIndex = 0;
    int AreaIndex = 0;
    // A salon that lost its record: its extractor and detail page URL.
    Extractor Extract = nullptr;
    std::string Url;
    // A listing or search page: where its pair stood.
    std::optional<ResultPagesPoint> Pages;
    // The salon's URL as the file writes it, when it is not Url (see HandOverSalon).
    std::string Shown = {};
};

// What the time left counts of `point`: a salon's page, or a listing or search
// page with the salons its pair still had to read.
RetryDue DueOf(const RetryPoint& point);

// The points noted during the walk whose pages ended as portal failures: what
// the second try reads, in order.
std::vector<RetryPoint> SecondTryPoints(const RunPageSource& pages, std::vector<RetryPoint> points);

// Tries again `points` (SecondTryPoints), each once, in order, until the stop
// request. The status line says "失敗したページを再取得しています (n/m)" meanwhile.
void RunSecondTry(PairContext& pair, const std::vector<RetryPoint>& points);

}  // namespace kel
