#include "net/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <utility>

#include "common/loopback_setting.h"
#include "common/url.h"
#include "net/download_retry.h"
#include "net/pacing.h"
#include "platform/native_path.h"
#include "platform/write_file.h"

namespace kel {

namespace {

// One of these is sent with each download, chosen at random with equal chances.
constexpr std::array<const char*, 5> UserAgents = {
    "Mozilla/5.0 (Windows NT 6.2; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/52.0.2743.116 Safari/537.36 Edge/15.15063",
    "Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/52.0.2743.116 Safari/537.36 Edge/15.15063",
    "Mozilla/5.0 (Windows NT 6.3; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/51.0.2704.79 Safari/537.36 Edge/14.14393",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/64.0.3282.140 Safari/537.36 Edge/17.17134",
    "Mozilla/5.0 (Windows NT 5.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/58.0.3029.110 Safari/537.36 Edge/16.16299",
};

// The system's trusted certificates stay trusted when an extra CA file is given.
constexpr const char* SystemCaPath = "/etc/ssl/certs";

// The process-wide generator, never seeded: every start of the program makes the
// same sequence of choices. The mutex lets any thread download, although in a run
// only the worker does.
const char* PickUserAgent() {
    static std::mutex mutex;
    static std::mt19937 generator;
    std::uniform_int_distribution<size_t> pick(0, UserAgents.size() - 1);
    const std::lock_guard lock(mutex);
    return UserAgents[pick(generator)];
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The page file while a body arrives: created at the first byte (or at the end for
// an empty body) and written through unchanged, chunk by chunk.
class PageWriter {
public:
    explicit PageWriter(const std::string& path) : path_(path) {}
    ~PageWriter() { Close(); }
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    bool Open() { return file_.Open(path_); }

    bool Write(const char* data, size_t size) {
        written_ += static_cast<curl_off_t>(size);
        if (written_ > MaxPageBytes) {
            tooLarge_ = true;
            return false;
        }
        return Open() && file_.Write(data, size);
    }

    // Whether a write was refused for the page's size (else for the file's sake).
    bool TooLarge() const { return tooLarge_; }

    bool Close() { return file_.Close(); }

    // The errno of a failed open, write or close of the page file; 0 if none.
    int LocalError() const { return file_.Error(); }

private:
    const std::string& path_;
    WriteFile file_;
    curl_off_t written_ = 0;
    bool tooLarge_ = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* writer) {
    const size_t bytes = size * count;
    // A short return makes libcurl abort the transfer with a write error.
    return static_cast<PageWriter*>(writer)->Write(data, bytes) ? bytes : 0;
}

// Watches a transfer while it runs: it is abandoned once the stop request has
// been set for longer than the grace period, or when fewer bytes than the low
// speed allows arrived over a whole window of the low-speed time (waiting for
// the answer included). The windows start afresh, so an early burst of bytes
// never hides a stall that follows it.
class TransferWatch {
public:
    using Clock = std::chrono::steady_clock;

    TransferWatch(const DownloadOptions& options, long lowSpeedSeconds)
        : stop_(options.Stop),
          grace_(std::chrono::seconds(std::max(0L, options.StopGraceSeconds))),
          window_(std::chrono::seconds(std::max(1L, lowSpeedSeconds))),
          windowBytes_(std::max(1L, options.LowSpeedBytesPerSecond) *
                       std::max(1L, lowSpeedSeconds)),
          windowStart_(Clock::now()) {}

    // Whether to abandon the transfer, given the body bytes received so far.
    bool Abandon(curl_off_t received) {
        const auto now = Clock::now();
        if (stop_ != nullptr && stop_->load()) {
            if (!stopSince_) stopSince_ = now;
            if (now - *stopSince_ >= grace_) return stopped_ = true;
        }
        if (received < windowStartBytes_) windowStartBytes_ = received;  // a redirect began anew
        if (now - windowStart_ < window_) return false;
        if (received - windowStartBytes_ < windowBytes_) return tooSlow_ = true;
        windowStart_ = now;
        windowStartBytes_ = received;
        return false;
    }

    bool Stopped() const { return stopped_; }
    bool TooSlow() const { return tooSlow_; }

private:
    const std::atomic<bool>* stop_;
    Clock::duration grace_;
    std::optional<Clock::time_point> stopSince_;
    Clock::duration window_;
    curl_off_t windowBytes_;
    Clock::time_point windowStart_;
    curl_off_t windowStartBytes_ = 0;
    bool stopped_ = false;
    bool tooSlow_ = false;
};

int OnProgress(void* watch, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    // Non-zero aborts the transfer; libcurl calls this about once a second even
    // when no data moves.
    return static_cast<TransferWatch*>(watch)->Abandon(received) ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The host of `url`, for messages.
std::string HostOf(const std::string& url) {
    const std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
    char* host = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return url;
    std::string text(host);
    curl_free(host);
    return text;
}

// The scheme, host and port of `url` ("https://host:443"), for telling hosts apart.
std::string OriginOf(const std::string& url) {
    const std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return url;
    std::string origin;
    for (const CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
        const unsigned int flags = part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0;
        char* text = nullptr;
        if (curl_url_get(parsed.get(), part, &text, flags) == CURLUE_OK) {
            origin += text;
            curl_free(text);
        }
        origin += part == CURLUPART_SCHEME ? "://" : ":";
    }
    for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

// How libcurl's results map onto the failures a caller tells apart; anything
// not listed is a connection that broke without an answer.
struct CurlFailure {
    CURLcode Code;
    DownloadFailure Failure;
};
constexpr CurlFailure CurlFailures[] = {
    {CURLE_COULDNT_CONNECT, DownloadFailure::Refused},
    {CURLE_OPERATION_TIMEDOUT, DownloadFailure::Timeout},
    {CURLE_PEER_FAILED_VERIFICATION, DownloadFailure::Certificate},
    {CURLE_SSL_CACERT_BADFILE, DownloadFailure::Certificate},
    {CURLE_UNSUPPORTED_PROTOCOL, DownloadFailure::RefusedRedirect},
    {CURLE_FILESIZE_EXCEEDED, DownloadFailure::TooLarge},
};

DownloadFailure FailureOf(CURLcode code, const PageWriter& writer, const TransferWatch& watch) {
    if (code == CURLE_WRITE_ERROR)
        return writer.TooLarge() ? DownloadFailure::TooLarge : DownloadFailure::PageFile;
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return watch.TooSlow() ? DownloadFailure::Timeout : DownloadFailure::Stopped;
    for (const CurlFailure& entry : CurlFailures)
        if (entry.Code == code) return entry.Failure;
    return DownloadFailure::NoResponse;
}

std::optional<long> RetryAfterOf(CURL* curl) {
    curl_header* header = nullptr;
    if (curl_easy_header(curl, "Retry-After", 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return std::nullopt;
    return ParseRetryAfter(header->value, std::time(nullptr));
}

// The low-speed time of a download of `url`: the test waits' shortened stall
// limit applies to loopback URLs only.
long LowSpeedSecondsFor(const DownloadOptions& options, const std::string& url) {
    const auto shortened = options.Time.Waits.StallSeconds;
    if (shortened && IsLoopbackUrl(url)) return std::min(options.LowSpeedSeconds, *shortened);
    return options.LowSpeedSeconds;
}

// What every request of a download shares, set on a handle just reset.
void SetRequestOptions(CURL* curl, const DownloadOptions& options, char* errorText) {
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, PickUserAgent());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Direct access: proxies named in the environment are ignored.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    // Redirects are followed one by one, each target checked before it is asked.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.CaFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, options.CaFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, SystemCaPath);
    }
    // Zero would mean "no limit" to libcurl, so every limit is at least one second.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::max(1L, options.ConnectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, std::max(1L, options.TotalSeconds));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxPageBytes));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
}

// Hands every transfer of the handle to `watch`, which may abandon it.
void WatchTransfers(CURL* curl, TransferWatch& watch) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

// One request for `url`, its body written through `writer`.
CURLcode Request(CURL* curl, const std::string& url, PageWriter& writer, char* errorText) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &writer);
    errorText[0] = '\0';
    return curl_easy_perform(curl);
}

// The status of the last answer; 0 without one.
long StatusOf(CURL* curl) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// Where the last answer redirects to, when it is a redirect that names a target.
std::optional<std::string> RedirectTarget(CURL* curl, CURLcode code, long status) {
    const char* location = nullptr;
    if (code == CURLE_OK && status >= 300 && status < 400 &&
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
        location != nullptr)
        return std::string(location);
    return std::nullopt;
}

// Closes and removes the page file; throws PageFileError when it could not be written.
void DiscardPage(PageWriter& writer, const std::string& path) {
    writer.Close();
    RemoveFile(path);
    if (writer.LocalError() != 0) throw PageFileError(path, writer.LocalError());
}

// Keeps the final answer's body as the page file, or discards it when the
// transfer failed; returns how the download failed (None when the page is read).
DownloadFailure SettlePage(CURLcode code, long status, PageWriter& writer,
                           const TransferWatch& watch, const std::string& path) {
    // An empty body still makes an (empty) page file.
    const bool saved = code == CURLE_OK && writer.Open() && writer.Close();
    writer.Close();
    if (saved) return status >= 400 ? DownloadFailure::HttpStatus : DownloadFailure::None;
    DiscardPage(writer, path);
    return code == CURLE_OK ? DownloadFailure::PageFile : FailureOf(code, writer, watch);
}

// libcurl's own words on a failed request, which complete the problem's text.
std::string ReasonOf(CURLcode code, const char* errorText) {
    return errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
}

}  // namespace

PageFileError::PageFileError(const std::string& path, int error)
    : std::runtime_error("the page file " + path + " could not be written"),
      path_(path),
      error_(error) {}

// The libcurl handle whose connection cache, TLS session cache and name cache
// live from one download to the next. Requests are made one at a time, so no
// host ever has more than one connection.
struct Downloader::Connections {
    std::unique_ptr<CURL, CurlDeleter> Handle{curl_easy_init()};
};

// What the requests of one download share: the handle set up for it, its error
// text, the watch and the page file.
struct Downloader::Transfer {
    CURL* Curl;
    char* ErrorText;
    TransferWatch& Watch;
    const std::string& Path;
};

Downloader::Downloader(DownloadOptions options) : options_(std::move(options)) {
    InitCurlOnce();
    connections_ = std::make_unique<Connections>();
}

Downloader::~Downloader() = default;

DownloadResult Downloader::Fetch(const std::string& url, const std::string& path) {
    // Whatever happens below, the caller must never read an earlier page as this one.
    RemoveFile(path);

    CURL* curl = connections_->Handle.get();
    if (curl == nullptr) {
        DownloadResult result;
        result.Failure = DownloadFailure::NoResponse;
        result.Problem = FailureText(result.Failure, 0);
        return result;
    }
    // Every option back to its default; the open connections and the TLS sessions stay.
    curl_easy_reset(curl);
    char errorText[CURL_ERROR_SIZE] = "";
    SetRequestOptions(curl, options_, errorText);
    TransferWatch watch(options_, LowSpeedSecondsFor(options_, url));
    WatchTransfers(curl, watch);
    Transfer transfer{curl, errorText, watch, path};
    return FollowRedirects(transfer, url);
}

DownloadResult Downloader::FollowRedirects(Transfer& transfer, const std::string& url) {
    DownloadResult result;
    std::string current = url;
    std::string reason;  // completes the problem's text
    for (long redirects = 0;; ++redirects) {
        PageWriter writer(transfer.Path);
        const CURLcode code = Request(transfer.Curl, current, writer, transfer.ErrorText);
        NoteAnswer(current, StatusOf(transfer.Curl), result);
        const std::optional<std::string> target =
            RedirectTarget(transfer.Curl, code, result.HttpStatus);
        if (!target) {
            result.Failure =
                SettlePage(code, result.HttpStatus, writer, transfer.Watch, transfer.Path);
            if (result.Failure == DownloadFailure::Certificate)
                result.HostVerifiedBefore = verified_.contains(OriginOf(current));
            if (result.Failure == DownloadFailure::HttpStatus)
                result.RetryAfterSeconds = RetryAfterOf(transfer.Curl);
            if (result.Failure != DownloadFailure::None)
                reason = ReasonOf(code, transfer.ErrorText);
            break;
        }
        // A redirect's own body is no page.
        DiscardPage(writer, transfer.Path);
        result.Failure = RedirectRefusal(current, *target, redirects);
        if (result.Failure != DownloadFailure::None) {
            reason = *target;
            break;
        }
        current = *target;
    }
    result.Problem = FailureText(result.Failure, result.HttpStatus, HostOf(current), reason);
    return result;
}

void Downloader::NoteAnswer(const std::string& url, long status, DownloadResult& result) {
    result.HttpStatus = status;
    result.Responded = result.Responded || status != 0;
    result.FinalUrl = url;
    if (status != 0 && url.starts_with("https://")) verified_.insert(OriginOf(url));
}

DownloadFailure Downloader::RedirectRefusal(const std::string& from, const std::string& target,
                                            long redirects) const {
    if (redirects >= options_.MaxRedirects) return DownloadFailure::TooManyRedirects;
    // Plain http is followed only from a plain http request (a base configured so).
    const bool https = target.starts_with("https://");
    if (!https && (from.starts_with("https://") || !target.starts_with("http://")))
        return DownloadFailure::RefusedRedirect;
    if (options_.RedirectSites.empty()) return DownloadFailure::None;
    for (const std::string& site : options_.RedirectSites)
        if (OnSiteAsHttps(target, site)) return DownloadFailure::None;
    return DownloadFailure::ForeignRedirect;
}

bool DownloadToFile(const std::string& url, const std::string& path,
                    const DownloadOptions& options) {
    return Downloader(options).Fetch(url, path).Responded;
}

}  // namespace kel
