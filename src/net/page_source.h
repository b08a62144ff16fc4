// Where harvesters and extractors get their pages from: in a run, the network
// through the page file; when re-reading saved pages, local files.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/download.h"
#include "net/pacing.h"
#include "net/page_stop.h"
#include "platform/line_list.h"

namespace kel {

struct Page {
    // How fetching the page ended, after all its attempts (for a local page:
    // Responded when the file exists). A page that was not read may still have
    // lines: the body of an error status is kept as today.
    DownloadResult Download;
    LineList Lines;  // the page's lines as stored (UTF-8 bytes); none when no page
    int Attempts = 0;

    // The whole page arrived with a status below 400.
    bool Read() const { return Download.Read(); }
};

// The site's certificate could not be verified: no page of that host can be
// trusted, so the run stops with this message (plain Japanese, UTF-8).
class CertificateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PageSource {
public:
    virtual ~PageSource() = default;
    // Fetches `url`, waits the pause of `kind`, and reads the page as lines.
    virtual Page Fetch(const std::string& url, PageKind kind) = 0;
};

// Downloads into the page file over the connections of one downloader, tries a
// page that failed for a moment again (after 2, 6 and 18 s, or the server's
// Retry-After up to 120 s; a stop request ends the wait), pauses, and loads the
// page file. A certificate failure of a host not verified before throws CertificateError. With
// `stop`, loading a page gives way to the stop request as its reading does (the page then counts as
// stopped, not read).
class NetworkPageSource : public PageSource {
public:
    // Told of each wait before a page is tried again: its length, then zero once it is over.
    using RetryWaitObserver = std::function<void(std::chrono::milliseconds)>;

    NetworkPageSource(std::string pageFilePath, DownloadOptions options, PageStop* stop = nullptr,
                      RetryWaitObserver onRetryWait = {});
    Page Fetch(const std::string& url, PageKind kind) override;
    const std::string& PageFilePath() const { return pageFilePath_; }

private:
    std::string pageFilePath_;
    Downloader downloader_;
    PageStop* stop_;
    RetryWaitObserver onRetryWait_;
};

// Serves saved pages by URL, without network and without pauses. A URL that
// has no file, or whose file cannot be read, gives no page.
class LocalPageSource : public PageSource {
public:
    void Add(const std::string& url, const std::string& filePath);
    Page Fetch(const std::string& url, PageKind kind) override;
    // Files that were asked for and could not be read, in order.
    const std::vector<std::string>& Failures() const { return failures_; }

private:
    std::map<std::string, std::string> files_;
    std::vector<std::string> failures_;
};

}  // namespace kel
