// Page download into the page file.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/timer.h"
#include "net/download_failure.h"

namespace kel {

struct DownloadOptions {
    std::string CaFile;  // extra CA certificate to trust (PEM); empty for none
    long ConnectTimeoutSeconds = 30;
    // A transfer that stays below LowSpeedBytesPerSecond for LowSpeedSeconds is
    // abandoned: a real page is never that slow, and a drip must not hold a run.
    long LowSpeedBytesPerSecond = 100;
    long LowSpeedSeconds = 30;
    long MaxRedirects = 10;
    // The sites (scheme and host, with the port) a redirect may lead to: a
    // target on any other host or port is never requested. Empty: any site.
    std::vector<std::string> RedirectSites = {};
    long TotalSeconds = 600;  // a transfer still running after this long is abandoned
    // The run's stop request. Once it is set, a transfer still under way gets
    // StopGraceSeconds more to finish (a page that arrives is read as usual), so
    // that a cancel never waits out the stall limit of a silent server.
    const std::atomic<bool>* Stop = nullptr;
    long StopGraceSeconds = 5;
    // The clock and the waits of the pages fetched (the stall limit, the retries, the pauses).
    Timer Time = {};
};

// The page file could not be written whole (disk full, no permission): a fault
// of this computer, not of the portal, so the run stops on it.
class PageFileError : public std::runtime_error {
public:
    PageFileError(const std::string& path, int error);
    const std::string& Path() const { return path_; }
    int Error() const { return error_; }

private:
    std::string path_;
    int error_;
};

// A page larger than this is abandoned, so that no server can fill the disk or
// the memory of the reader.
constexpr long long MaxPageBytes = 16 * 1024 * 1024;

// How one download ended.
struct DownloadResult {
    bool Responded = false;  // the server answered at all (any status)
    long HttpStatus = 0;     // the final response's status; 0 without one
    DownloadFailure Failure = DownloadFailure::None;
    std::string Problem;   // plain Japanese (UTF-8) for Failure; empty when read
    std::string FinalUrl;  // the URL that answered last, after redirects
    // What the server's Retry-After asked for, in seconds from now.
    std::optional<long> RetryAfterSeconds;
    // For a certificate failure: an earlier download verified the same host and
    // port, so that one page failed rather than the site.
    bool HostVerifiedBefore = false;

    bool Read() const { return Failure == DownloadFailure::None; }
};

// Downloads pages one at a time over connections it keeps open between calls
// (one per host, with TLS sessions resumed), so that the pages of a run cost one
// handshake instead of one each. A connection the server closed in between is
// reopened without a failure.
//
// Fetch writes `url`'s body to the file at `path` (always the page file). The file
// is removed first and removed again when the transfer fails part-way, so
// afterwards it holds either this URL's whole body or does not exist. The body of
// an error status is saved like any other (Failure says HttpStatus). The body is
// written unchanged as it arrives (never held whole); one over MaxPageBytes is
// abandoned. Only http and https URLs are fetched. Redirects are followed one
// by one: a target off options.RedirectSites is never requested (the download
// fails as ForeignRedirect), and one from https to plain http is refused. TLS
// peers are verified against the system's CAs plus options.CaFile. Throws
// PageFileError when the page file cannot be written.
class Downloader {
public:
    explicit Downloader(DownloadOptions options = {});
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    DownloadResult Fetch(const std::string& url, const std::string& path);
    const DownloadOptions& Options() const { return options_; }

private:
    struct Connections;
    struct Transfer;
    // Asks for `url`, then for the target of each redirect followed, until an
    // answer ends the download.
    DownloadResult FollowRedirects(Transfer& transfer, const std::string& url);
    // Records that `url` answered with `status` (0: no answer), and the origin of
    // an https answer as verified.
    void NoteAnswer(const std::string& url, long status, DownloadResult& result);
    // Why the redirect from `from` to `target` (after `redirects` others) is not
    // followed, or None when it is.
    DownloadFailure RedirectRefusal(const std::string& from, const std::string& target,
                                    long redirects) const;
    DownloadOptions options_;
    std::unique_ptr<Connections> connections_;
    std::set<std::string> verified_;  // origins whose certificate was verified
};

// One download on connections of its own; returns whether the server answered.
bool DownloadToFile(const std::string& url, const std::string& path,
                    const DownloadOptions& options = {});

}  // namespace kel
