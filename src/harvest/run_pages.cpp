#include "harvest/run_pages.h"

#include <algorithm>
#include <utility>

#include "common/text.h"
#include "harvest/selection_lists.h"
#include "net/pacing.h"

namespace kel {

namespace {

FailedPageKind ReportKind(PageKind kind, AreaMode areaMode) {
    switch (kind) {
        case PageKind::Listing:
            return areaMode == AreaMode::NewListings ? FailedPageKind::Search
                                                     : FailedPageKind::Listing;
        case PageKind::Detail:
            return FailedPageKind::Detail;
        case PageKind::Telephone:
            break;
    }
    return FailedPageKind::Telephone;
}

// What a page that is not what it should be is reported as, by the kind of page.
std::string RejectionText(FailedPageKind kind) {
    switch (kind) {
        case FailedPageKind::Listing:
            return "一覧ページとして読めませんでした（件数の表示がありません）";
        case FailedPageKind::Search:
            return "検索結果ページとして読めませんでした（件数の表示がありません）";
        case FailedPageKind::Detail:
        case FailedPageKind::Telephone:
            break;
    }
    return "店舗ページとして読めませんでした";
}

// The cause a cool-down names on the status line, from a page's last answer.
std::string CauseOf(const Page& page) {
    switch (page.Failure) {
        case DownloadFailure::HttpStatus:
            return "HTTP " + std::to_string(page.HttpStatus);
        case DownloadFailure::Timeout:
            return "タイムアウト";
        case DownloadFailure::Refused:
            return "接続を拒否されました";
        default:
            return "応答なし";
    }
}

}  // namespace

RunPageSource::RunPageSource(PageSource& inner, RunState& state, AreaMode areaMode,
                             FailureReport& report, RunPageHooks hooks)
    : inner_(inner),
      state_(state),
      areaMode_(areaMode),
      report_(report),
      hooks_(std::move(hooks)) {}

int RunPageSource::FailureOf(const std::string& url, PageKind kind) const {
    const auto failure = failureOf_.find({kind, url});
    return failure == failureOf_.end() ? NoFailure : failure->second;
}

bool RunPageSource::IsPortalFailure(int id) const {
    return id >= 0 && id < static_cast<int>(portal_.size()) && portal_[id];
}

void RunPageSource::Settle(bool written) {
    if (again_ != NoFailure && (written || failedSinceAgain_)) report_.Drop(again_);
    again_ = NoFailure;
}

void RunPageSource::ReportForeignLink(const std::string& link) {
    ++foreignLinks_;
    report_.Add(Described(link, PageKind::Detail, "対象外のリンク", 0));
}

Page RunPageSource::Fetch(const std::string& url, PageKind kind) {
    // The page read before was not rejected: it was what it should be.
    if (lastRead_ && !lastRead_->Judged) {
        Note(PageVerdict::Read, NoFailure);
        lastRead_->Judged = true;
    }
    if (kind != PageKind::Telephone) lastRead_.reset();

    Page page;
    if (WaitForPortal(url)) {
        page = inner_.Fetch(url, kind);
    } else {
        page.Failure = DownloadFailure::Stopped;
        page.Problem = FailureText(page.Failure, 0);
    }
    lastFailure_ = NoFailure;
    // A transfer ended by the user's stop is no failure of the portal, and no fetch.
    const bool stopped = page.Failure == DownloadFailure::Stopped;
    if (!stopped && (report_.HasEarlier() || again_ != NoFailure)) {
        // The page has been fetched again: what an earlier try said of it goes.
        const FailedPage fetched = Described(url, kind, page.Problem, page.Attempts);
        report_.DropEarlier(fetched);
        if (again_ != NoFailure && report_.UrlOf(again_) == fetched.Url) {
            report_.Drop(again_);
            again_ = NoFailure;
        }
    }
    if (page.Read) {
        ++state_.PagesRead;
        // A listing, search or detail page is judged once it is known not to be
        // rejected; a telephone sub-page is not looked at that way.
        if (kind == PageKind::Telephone)
            Note(PageVerdict::Read, NoFailure);
        else
            lastRead_ = ReadPage{url, kind, page.Attempts, false};
        return page;
    }
    // What could not be read is never parsed: an error page's body is not the
    // page, so a listing ends its pair and a telephone stays empty.
    page.Lines = {};
    if (stopped) return page;

    Report(url, kind, page.Problem, page.Attempts, VerdictOf(page.Failure, page.HttpStatus),
           {CauseOf(page), page.RetryAfterSeconds});
    return page;
}

int RunPageSource::RejectPage() {
    if (!lastRead_) return NoFailure;
    const ReadPage page = *std::exchange(lastRead_, std::nullopt);
    return Report(page.Url, page.Kind, RejectionText(ReportKind(page.Kind, areaMode_)),
                  page.Attempts, PageVerdict::PortalFailure,
                  {"正しいページが返されません", std::nullopt});
}

bool RunPageSource::WaitForPortal(const std::string& url) {
    switch (watch_.BeforeRequest()) {
        case PortalWatch::Next::Request:
            return true;
        case PortalWatch::Next::CoolDown:
            if (!CoolDown(url)) return false;
            watch_.CooledDown();
            return true;
        case PortalWatch::Next::GiveUp:
            break;
    }
    if (!gaveUp_ && hooks_.GiveUp) hooks_.GiveUp();
    gaveUp_ = true;
    return false;
}

// Requests nothing for the cool-down's length, with the status line saying so and
// counting the minutes down. False when the stop request ended it.
bool RunPageSource::CoolDown(const std::string& url) {
    using namespace std::chrono;
    milliseconds left = watch_.CoolDownLength();
    // Tests against the sample portal may shorten it, never lengthen it.
    if (const auto shortened = LoopbackTestSetting("KELMORA_TEST_COOLDOWN_MS", url))
        left = std::min(left, milliseconds(*shortened));

    state_.CoolDownCause = watch_.Cause();
    state_.CoolDownUntil = time_point_cast<system_clock::duration>(system_clock::now() + left);
    bool waited = true;
    while (left > milliseconds::zero()) {
        if (hooks_.ShowStatus) hooks_.ShowStatus();
        // On to the next whole minute left, where the status line changes.
        milliseconds step = left % minutes(1);
        if (step == milliseconds::zero()) step = minutes(1);
        if (hooks_.Wait && !hooks_.Wait(step)) {
            waited = false;
            break;
        }
        left -= step;
    }
    state_.CoolDownCause.clear();
    // The status line names the page being read again.
    if (waited && hooks_.ShowStatus) hooks_.ShowStatus();
    return waited;
}

FailedPage RunPageSource::Described(const std::string& url, PageKind kind,
                                    const std::string& problem, int attempts) const {
    const int category = state_.CategoryIndex;
    return {std::string(category >= 0 && category < static_cast<int>(CategoryNames.size())
                            ? CategoryNames[category]
                            : ""),
            ShiftJisToUtf8(state_.AreaName),
            ReportKind(kind, areaMode_),
            ShiftJisToUtf8(url),
            problem,
            attempts};
}

void RunPageSource::Note(PageVerdict verdict, int id, const PortalAnswer& answer) {
    if (verdict == PageVerdict::Forbidden)
        forbiddenInARow_.push_back(id);
    else
        forbiddenInARow_.clear();
    const int became = watch_.Note(verdict, answer);
    if (id == NoFailure) return;
    if (static_cast<int>(portal_.size()) <= id) portal_.resize(id + 1, false);
    if (verdict != PageVerdict::Forbidden) {
        portal_[id] = became > 0;
        return;
    }
    // The 403 that makes a block makes the answers before it in the row the
    // portal's too.
    const int row = static_cast<int>(forbiddenInARow_.size());
    for (int k = std::max(0, row - became); k < row; ++k) portal_[forbiddenInARow_[k]] = true;
}

int RunPageSource::Report(const std::string& url, PageKind kind, const std::string& problem,
                          int attempts, PageVerdict verdict, const PortalAnswer& answer) {
    const int id = report_.Add(Described(url, kind, problem, attempts));
    lastFailure_ = id;
    failureOf_[{kind, url}] = id;
    failedSinceAgain_ = true;
    Note(verdict, id, answer);
    return id;
}

}  // namespace kel
