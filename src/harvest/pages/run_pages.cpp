#include "harvest/pages/run_pages.h"

#include <algorithm>
#include <utility>

#include "common/text.h"
#include "harvest/run/selection_lists.h"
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

// What a page that is not what it should be is reported as, by the kind of
// page; a result page says what it lacks (`why`, by default its count line).
std::string RejectionText(FailedPageKind kind, std::string_view why) {
    const std::string lacking =
        "（" + std::string(why.empty() ? "件数の表示がありません" : why) + "）";
    switch (kind) {
        case FailedPageKind::Listing:
            return "一覧ページとして読めませんでした" + lacking;
        case FailedPageKind::Search:
            return "検索結果ページとして読めませんでした" + lacking;
        case FailedPageKind::Telephone:
            return "電話番号ページとして読めませんでした";
        case FailedPageKind::Detail:
            break;
    }
    return "店舗ページとして読めませんでした";
}

std::size_t KindIndex(PageKind kind) { return static_cast<std::size_t>(kind); }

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

void RunPageSource::ReportForeignLink(const std::string& link, std::string_view problem) {
    ++foreignLinks_;
    const FailedPage page = Described(link, PageKind::Detail, std::string(problem), 0);
    // A link an earlier run reported is the same link: it is listed once.
    report_.DropEarlier(page);
    report_.Add(page);
}

void RunPageSource::ReportNoSalonLinks(const std::string& url) {
    Report(url, PageKind::Listing, "店舗へのリンクが見つかりませんでした", 1,
           PageVerdict::OwnFailure, {});
}

Page RunPageSource::Fetch(const std::string& url, PageKind kind) {
    // The listing page read before was not rejected: it was what it should be.
    if (lastRead_ && lastRead_->Kind == PageKind::Listing && !lastRead_->Judged) {
        Note(PageVerdict::Read, NoFailure);
        lastRead_->Judged = true;
        goodPage_[KindIndex(PageKind::Listing)] = lastRead_->Url;
        if (firstListing_.empty()) firstListing_ = lastRead_->Url;
    }
    if (kind == PageKind::Telephone)
        lastTelephone_.reset();
    else
        lastRead_.reset();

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
        // The page has been fetched again: what an earlier try said of it goes,
        // a salon's page once its salon has ended (written, or failed anew).
        const FailedPage fetched = Described(url, kind, page.Problem, page.Attempts);
        const bool salonPage = kind != PageKind::Listing;
        if (salonPage) {
            if (const int earlier = report_.EarlierLineOf(fetched); earlier >= 0)
                pendingDrops_.push_back(earlier);
        } else {
            report_.DropEarlier(fetched);
        }
        if (again_ != NoFailure && report_.UrlOf(again_) == fetched.Url) {
            if (salonPage)
                pendingDrops_.push_back(again_);
            else
                report_.Drop(again_);
            again_ = NoFailure;
        }
    }
    if (page.Read) {
        ++state_.PagesRead;
        // A page is judged once it is known not to be rejected: a listing at the
        // next fetch, a salon's pages when the salon ends.
        const ReadPage read{url, kind, page.Attempts, false};
        if (kind == PageKind::Telephone)
            lastTelephone_ = read;
        else
            lastRead_ = read;
        if (kind != PageKind::Listing) salonPages_[KindIndex(kind)] = url;
        return page;
    }
    // What could not be read is never parsed: an error page's body is not the
    // page, so a listing ends its pair and a telephone stays empty.
    page.Lines = {};
    if (stopped) return page;

    Report(url, kind, page.Problem, page.Attempts, VerdictOf(page),
           {CauseOf(page), page.RetryAfterSeconds});
    return page;
}

int RunPageSource::RejectPage(PageKind kind, std::string_view why) {
    std::optional<ReadPage>& slot = kind == PageKind::Telephone ? lastTelephone_ : lastRead_;
    if (!slot) return NoFailure;
    const ReadPage page = *std::exchange(slot, std::nullopt);
    return Report(page.Url, page.Kind, RejectionText(ReportKind(page.Kind, areaMode_), why),
                  page.Attempts, VerdictOf(PageEnding::NotThePage, 0),
                  {"正しいページが返されません", std::nullopt});
}

void RunPageSource::EndSalon(bool written, int failure) {
    if (written) {
        Note(PageVerdict::Read, NoFailure);
        for (PageKind kind : {PageKind::Detail, PageKind::Telephone})
            if (!salonPages_[KindIndex(kind)].empty())
                goodPage_[KindIndex(kind)] = salonPages_[KindIndex(kind)];
    } else if (const auto verdict = salonVerdicts_.find(failure); verdict != salonVerdicts_.end()) {
        streakKind_ = verdict->second.Kind;
        Note(verdict->second.Verdict, failure, verdict->second.Answer);
    }
    // Written, or failed anew with a line of its own: the earlier lines go.
    if (written || failure != NoFailure)
        for (int id : pendingDrops_) report_.Drop(id);
    pendingDrops_.clear();
    salonVerdicts_.clear();
    salonPages_ = {};
}

bool RunPageSource::WaitForPortal(const std::string& url) {
    using std::chrono::milliseconds;
    // The patience is the ladder's time, as shortened as its steps are for tests.
    const auto shortened = LoopbackTestSetting("KELMORA_TEST_COOLDOWN_MS", url);
    PortalWatch::Clock::duration patience{};
    for (const auto step : CoolDownLadder)
        patience +=
            shortened ? std::min<milliseconds>(step, milliseconds(*shortened)) : milliseconds(step);
    switch (watch_.BeforeRequest(patience)) {
        case PortalWatch::Next::Request:
            return true;
        case PortalWatch::Next::CoolDown:
            if (tellPagesFromPortal_ && !outageSeen_ && PortalAnswers()) {
                // The portal is there: the pages of the streak failed on their own.
                for (int id : streak_) portal_[id] = false;
                streak_.clear();
                watch_.StreakWasThePages();
                return true;
            }
            return CoolDown(url);
        case PortalWatch::Next::GiveUp:
            break;
    }
    if (!gaveUp_ && hooks_.GiveUp) hooks_.GiveUp();
    gaveUp_ = true;
    return false;
}

bool RunPageSource::PortalAnswers() {
    // A good page of the kind that failed; for a salon's page, else a listing page.
    PageKind kind = streakKind_;
    std::string url = goodPage_[KindIndex(kind)];
    if (url.empty() && kind != PageKind::Telephone) {
        kind = PageKind::Listing;
        url = firstListing_;
    }
    if (!url.empty()) {
        const Page page = inner_.Fetch(url, kind);
        if (page.Read && !page.Lines.empty()) return true;
    }
    outageSeen_ = true;
    return false;
}

// Requests nothing for the cool-down's length, with the status line saying so and
// counting the minutes down, and tells the watch. False when the stop request ended it.
bool RunPageSource::CoolDown(const std::string& url) {
    using namespace std::chrono;
    milliseconds left = watch_.CoolDownLength();
    // Tests against the sample portal may shorten it, never lengthen it.
    if (const auto shortened = LoopbackTestSetting("KELMORA_TEST_COOLDOWN_MS", url))
        left = std::min(left, milliseconds(*shortened));
    const milliseconds length = left;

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
    if (!waited) return false;
    watch_.CooledDown(length);
    // The status line names the page being read again.
    if (hooks_.ShowStatus) hooks_.ShowStatus();
    return true;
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
    watch_.Note(verdict, answer, id);
    if (verdict == PageVerdict::Read) {
        streak_.clear();
        outageSeen_ = false;
    }
    if (id == NoFailure) return;
    if (static_cast<int>(portal_.size()) <= id) portal_.resize(id + 1, false);
    for (const int became : watch_.BecamePortalFailures()) {
        portal_[became] = true;
        streak_.push_back(became);
    }
}

int RunPageSource::Report(const std::string& url, PageKind kind, const std::string& problem,
                          int attempts, PageVerdict verdict, const PortalAnswer& answer) {
    const int id = report_.Add(Described(url, kind, problem, attempts));
    lastFailure_ = id;
    failureOf_[{kind, url}] = id;
    failedSinceAgain_ = true;
    if (kind == PageKind::Listing) {
        streakKind_ = kind;
        Note(verdict, id, answer);
    } else {
        salonVerdicts_[id] = {verdict, answer, kind};
    }
    return id;
}

}  // namespace kel
