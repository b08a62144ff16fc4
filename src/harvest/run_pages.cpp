#include "harvest/run_pages.h"

#include <utility>

#include "common/pacing.h"
#include "common/text.h"
#include "harvest/selection_lists.h"

namespace kel {

namespace {

FailedPageKind ReportKind(PageKind kind, int areaMode) {
    switch (kind) {
        case PageKind::Listing:
            return areaMode > 0 ? FailedPageKind::Search : FailedPageKind::Listing;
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

RunPageSource::RunPageSource(PageSource& inner, RunState& state, int areaMode,
                             FailureReport& report, RunPageHooks hooks)
    : inner_(inner),
      state_(state),
      areaMode_(areaMode),
      report_(report),
      hooks_(std::move(hooks)) {}

Page RunPageSource::Fetch(const std::string& url, PageKind kind) {
    // The page read before was not rejected: it was what it should be.
    if (lastRead_ && !lastRead_->Judged) {
        watch_.Note(PageVerdict::Read);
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
    if (page.Read) {
        if (kind == PageKind::Telephone)
            watch_.Note(PageVerdict::Read);
        else
            lastRead_ = ReadPage{url, kind, page.Attempts, false};
        return page;
    }
    // What could not be read is never parsed: an error page's body is not the
    // page, so a listing ends its pair and a telephone stays empty.
    page.Lines = {};

    // A salon loses its record when its detail page is missing, or when its
    // telephone sub-page may still come on a later try; a telephone sub-page that
    // answered with a lasting error leaves the record with an empty telephone.
    const bool stopped = page.Failure == DownloadFailure::Stopped;
    if (kind == PageKind::Detail ||
        (kind == PageKind::Telephone && (stopped || IsTransient(page.Failure, page.HttpStatus))))
        recordLost_ = true;
    // A transfer ended by the user's stop is no failure of the portal.
    if (stopped) return page;

    Report(url, kind, page.Problem, page.Attempts);
    watch_.Note(VerdictOf(page.Failure, page.HttpStatus), {CauseOf(page), page.RetryAfterSeconds});
    return page;
}

void RunPageSource::RejectPage() {
    if (!lastRead_) return;
    const FailedPageKind kind = ReportKind(lastRead_->Kind, areaMode_);
    Report(lastRead_->Url, lastRead_->Kind, RejectionText(kind), lastRead_->Attempts);
    watch_.Note(PageVerdict::PortalFailure, {"正しいページが返されません", std::nullopt});
    lastRead_.reset();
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

void RunPageSource::Report(const std::string& url, PageKind kind, const std::string& problem,
                           int attempts) {
    const int category = state_.CategoryIndex;
    report_.Add({std::string(category >= 0 && category < 6 ? CategoryNames[category] : ""),
                 ShiftJisToUtf8(state_.AreaName), ReportKind(kind, areaMode_), ShiftJisToUtf8(url),
                 problem, attempts});
}

}  // namespace kel
