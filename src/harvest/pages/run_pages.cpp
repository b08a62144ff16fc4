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

}  // namespace

RunPageSource::RunPageSource(PageSource& inner, RunState& state, AreaMode areaMode,
                             FailureReport& report, const Timer& timer, RunPageHooks hooks)
    : inner_(inner),
      state_(state),
      areaMode_(areaMode),
      report_(report),
      coolDown_(inner, state, timer, std::move(hooks)),
      fetchedAgain_(report) {}

int RunPageSource::FailureOf(const std::string& url, PageKind kind) const {
    const auto failure = failureOf_.find({kind, url});
    return failure == failureOf_.end() ? NoFailure : failure->second;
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

void RunPageSource::AcceptListing() {
    if (!lastRead_ || lastRead_->Kind != PageKind::Listing || lastRead_->Accepted) return;
    lastRead_->Accepted = true;
    coolDown_.Note(PageVerdict::Read, NoFailure, PageKind::Listing);
    coolDown_.GoodPage(PageKind::Listing, lastRead_->Url);
}

Page RunPageSource::Fetch(const std::string& url, PageKind kind) {
    if (kind == PageKind::Telephone)
        lastTelephone_.reset();
    else
        lastRead_.reset();

    Page page;
    if (coolDown_.BeforeRequest(url)) {
        page = inner_.Fetch(url, kind);
    } else {
        page.Download.Failure = DownloadFailure::Stopped;
        page.Download.Problem = FailureText(page.Download.Failure, 0);
    }
    if (kind == PageKind::Listing && (page.Read() || !page.Download.Responded))
        listingUnanswered_ = !page.Read();
    lastFailure_ = NoFailure;
    // A transfer ended by the user's stop is no failure of the portal, and no fetch.
    const bool stopped = page.Download.Failure == DownloadFailure::Stopped;
    if (!stopped && fetchedAgain_.Pending())
        fetchedAgain_.Fetched(Described(url, kind, page.Download.Problem, page.Attempts),
                              kind != PageKind::Listing);
    if (page.Read()) {
        ++state_.PagesRead;
        // A page is judged once its reader knows what it is: a listing when it is
        // accepted or rejected, a salon's pages when the salon ends.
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

    Report(url, kind, page.Download.Problem, page.Attempts, VerdictOf(page),
           {CauseOf(page), page.Download.RetryAfterSeconds});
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
        coolDown_.Note(PageVerdict::Read, NoFailure, PageKind::Detail);
        for (PageKind kind : {PageKind::Detail, PageKind::Telephone})
            if (!salonPages_[KindIndex(kind)].empty())
                coolDown_.GoodPage(kind, salonPages_[KindIndex(kind)]);
    } else if (const auto verdict = salonVerdicts_.find(failure); verdict != salonVerdicts_.end()) {
        coolDown_.Note(verdict->second.Verdict, failure, verdict->second.Kind,
                       verdict->second.Answer);
    }
    // Written, or failed anew with a line of its own: the earlier lines go.
    fetchedAgain_.EndSalon(written || failure != NoFailure);
    salonVerdicts_.clear();
    salonPages_ = {};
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

int RunPageSource::Report(const std::string& url, PageKind kind, const std::string& problem,
                          int attempts, PageVerdict verdict, const PortalAnswer& answer) {
    const int id = report_.Add(Described(url, kind, problem, attempts));
    lastFailure_ = id;
    failureOf_[{kind, url}] = id;
    fetchedAgain_.Failed();
    if (kind == PageKind::Listing) {
        coolDown_.Note(verdict, id, kind, answer);
    } else {
        salonVerdicts_[id] = {verdict, answer, kind};
    }
    return id;
}

}  // namespace kel
