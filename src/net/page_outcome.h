// How the fetch of one page ended, settled once from what its source returned,
// and what each reader of it makes of that: the extractors (does the record
// keep the page?), the portal watch (does it speak of the portal?) and the
// status line (what a cool-down names as its cause).
#pragma once

#include <string>

#include "net/download_failure.h"

namespace kel {

struct Page;

// How the fetch of one page ended, after all its attempts.
enum class PageEnding {
    Read,            // the whole page arrived
    LastingError,    // an answer that a later try would give again (404, 403, too large...)
    TransientError,  // a momentary error status after every attempt (503, 429...)
    NoResponse,      // no answer at all (connection dropped or refused, timeout)
    NotThePage,  // read whole, but not the page it should be (a telephone page without its table)
    Stopped,     // the stop request ended it, or it was never asked for
};

// How one page (or a salon, by the page that cost its record) speaks of the portal.
enum class PageVerdict {
    Read,           // a listing page read, or a salon's record written: the portal works
    OwnFailure,     // the page's own failure (404, 410, another lasting status)
    Forbidden,      // 403: the page's own failure, unless it is one of a run of 403s (a block)
    PortalFailure,  // no response, a momentary status (408, 429, 5xx), or not the page it should be
    Stopped,        // the stop request ended it: says nothing of the portal
};

// The ending of `page` as a page source returned it.
PageEnding EndingOf(const Page& page);

// What a page that ended as `ending` (with `httpStatus`, its last answer's) says of the portal.
PageVerdict VerdictOf(PageEnding ending, long httpStatus);
PageVerdict VerdictOf(const Page& page);

// The cause a cool-down names on the status line, from a page's last answer
// (plain Japanese, UTF-8): "HTTP 503", "タイムアウト", ...
std::string CauseOf(const Page& page);

}  // namespace kel
