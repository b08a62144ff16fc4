/*
 * Sorts a fetched page into one ending, then turns that ending into what it says of the portal.
 * EndingOf reads the download's failure and status, and VerdictOf builds on its result; CauseOf
 * works from the failure alone and words it for the status line.
 */
#include "net/page_outcome.h"

#include "net/page_source.h"

namespace kel {

// Never gives NotThePage: a caller that finds the content wrong passes that ending to VerdictOf
// itself.
PageEnding EndingOf(const Page& page) {
    if (page.Read()) return PageEnding::Read;
    if (page.Download.Failure == DownloadFailure::Stopped) return PageEnding::Stopped;
    if (IsNoResponse(page.Download.Failure)) return PageEnding::NoResponse;
    if (IsTransient(page.Download.Failure, page.Download.HttpStatus))
        return PageEnding::TransientError;
    return PageEnding::LastingError;
}

PageVerdict VerdictOf(PageEnding ending, long httpStatus) {
    switch (ending) {
        case PageEnding::Read:
            return PageVerdict::Read;
        case PageEnding::Stopped:
            return PageVerdict::Stopped;
        case PageEnding::TransientError:
        case PageEnding::NoResponse:
        case PageEnding::NotThePage:
            return PageVerdict::PortalFailure;
        case PageEnding::LastingError:
            break;
    }
    // Only LastingError gets this far: 403 gives Forbidden, 404 gives OwnFailure.
    return httpStatus == 403 ? PageVerdict::Forbidden : PageVerdict::OwnFailure;
}

PageVerdict VerdictOf(const Page& page) {
    return VerdictOf(EndingOf(page), page.Download.HttpStatus);
}

std::string CauseOf(const Page& page) {
    switch (page.Download.Failure) {
        case DownloadFailure::HttpStatus:
            return "HTTP " + std::to_string(page.Download.HttpStatus);
        case DownloadFailure::Timeout:
            return "タイムアウト";
        case DownloadFailure::Refused:
            return "接続を拒否されました";
        default:
            // Every other failure lands here too, NoResponse among them.
            return "応答なし";
    }
}

}  // namespace kel
