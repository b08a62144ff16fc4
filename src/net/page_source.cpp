#include "net/page_source.h"

#include <algorithm>
#include <utility>

#include "common/loopback_setting.h"
#include "common/text.h"
#include "common/url.h"
#include "net/download_retry.h"
#include "platform/line_list.h"

namespace kel {

namespace {

// The URL whose host decides whether the shortened test waits apply: the one
// that answered, so that a loopback URL redirected elsewhere waits in full.
const std::string& UrlForTestWaits(const std::string& requested, const DownloadResult& result) {
    if (!IsLoopbackUrl(requested) || result.FinalUrl.empty()) return requested;
    return result.FinalUrl;
}

// A URL the harvest took from a page in the code page (a next-page link) is
// requested with its characters percent-encoded as the page's UTF-8, as a
// browser sends them.
std::string RequestUrl(const std::string& url) {
    if (std::all_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return url;
    return PercentEncodeNonAscii(ShiftJisToUtf8(url));
}

}  // namespace

NetworkPageSource::NetworkPageSource(std::string pageFilePath, DownloadOptions options,
                                     PageStop* stop, RetryWaitObserver onRetryWait)
    : pageFilePath_(std::move(pageFilePath)),
      downloader_(std::move(options)),
      stop_(stop),
      onRetryWait_(std::move(onRetryWait)) {}

Page NetworkPageSource::Fetch(const std::string& url, PageKind kind) {
    Page page;
    DownloadResult result;
    const std::string request = RequestUrl(url);
    for (int attempt = 1;; ++attempt) {
        result = downloader_.Fetch(request, pageFilePath_);
        page.Attempts = attempt;
        if (result.Read() || !IsTransient(result.Failure, result.HttpStatus) ||
            attempt > MaxRetries)
            break;
        std::optional<std::chrono::milliseconds> wait =
            RetryWait(attempt, result.RetryAfterSeconds);
        if (!wait) break;  // the server asked for longer than a run waits
        const Timer& timer = downloader_.Options().Time;
        wait = Shortened(*wait, timer.Waits.RetryWaitMs, UrlForTestWaits(url, result));
        if (onRetryWait_) onRetryWait_(*wait);
        const bool waited = timer.Sleep(*wait, downloader_.Options().Stop);
        if (onRetryWait_) onRetryWait_(std::chrono::milliseconds::zero());
        if (!waited) break;
    }
    // A site whose certificate cannot be verified is never read; a host verified
    // before that fails on one page (a redirect target, a handshake gone wrong)
    // fails that page.
    if (result.Failure == DownloadFailure::Certificate && !result.HostVerifiedBefore)
        throw CertificateError(result.Problem);

    page.Download = std::move(result);
    PauseAfterDownload(kind, UrlForTestWaits(url, page.Download), downloader_.Options().Time);
    // No page file means no page: the download removes it when it fails. A page
    // whose loading the stop request cut short is no page either.
    if (stop_ != nullptr) stop_->BeginPage();
    const auto stopped = [this] { return stop_ != nullptr && static_cast<bool>(*stop_); };
    if (!LoadLines(pageFilePath_, page.Lines, stopped) && page.Read() && stopped()) {
        page.Download.Failure = DownloadFailure::Stopped;
        page.Download.Problem = FailureText(page.Download.Failure, 0);
    }
    return page;
}

void LocalPageSource::Add(const std::string& url, const std::string& filePath) {
    files_[url] = filePath;
}

Page LocalPageSource::Fetch(const std::string& url, PageKind /*kind*/) {
    Page page;
    page.Attempts = 1;
    const auto file = files_.find(url);
    if (file != files_.end()) page.Download.Responded = LoadLines(file->second, page.Lines);
    if (!page.Download.Responded) {
        page.Download.Failure = DownloadFailure::NoResponse;
        page.Download.Problem = "保存したページを読み込めませんでした";
        if (file != files_.end()) failures_.push_back(file->second);
    }
    return page;
}

}  // namespace kel
