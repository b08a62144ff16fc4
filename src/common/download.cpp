#include "common/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

#include "common/pacing.h"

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

// A page larger than this is abandoned, so that no server can fill the disk.
constexpr curl_off_t MaxBodyBytes = 64 * 1024 * 1024;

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

    bool Open() {
        if (fd_ < 0) fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) localError_ = errno;
        return fd_ >= 0;
    }

    bool Write(const char* data, size_t size) {
        written_ += static_cast<curl_off_t>(size);
        if (written_ > MaxBodyBytes || !Open()) return false;
        while (size > 0) {
            const ssize_t n = write(fd_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                localError_ = n < 0 ? errno : ENOSPC;
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    bool Close() {
        const bool ok = fd_ < 0 || close(fd_) == 0;
        if (!ok) localError_ = errno;
        fd_ = -1;
        return ok;
    }

    // The errno of a failed open, write or close of the page file; 0 if none.
    int LocalError() const { return localError_; }

private:
    const std::string& path_;
    int fd_ = -1;
    int localError_ = 0;
    curl_off_t written_ = 0;
};

size_t OnBody(char* data, size_t size, size_t count, void* writer) {
    const size_t bytes = size * count;
    // A short return makes libcurl abort the transfer with a write error.
    return static_cast<PageWriter*>(writer)->Write(data, bytes) ? bytes : 0;
}

// Abandons the transfer once the stop request has been set for longer than the
// grace period.
class StopWatch {
public:
    explicit StopWatch(const DownloadOptions& options)
        : stop_(options.Stop),
          grace_(std::chrono::seconds(std::max(0L, options.StopGraceSeconds))) {}

    bool Expired() {
        if (stop_ == nullptr || !stop_->load()) return false;
        const auto now = std::chrono::steady_clock::now();
        if (!since_) since_ = now;
        return now - *since_ >= grace_;
    }

private:
    const std::atomic<bool>* stop_;
    std::chrono::steady_clock::duration grace_;
    std::optional<std::chrono::steady_clock::time_point> since_;
};

int OnProgress(void* watch, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Non-zero aborts the transfer; libcurl calls this about once a second even
    // when no data moves.
    return static_cast<StopWatch*>(watch)->Expired() ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

PageFileError::PageFileError(const std::string& path, int error)
    : std::runtime_error("the page file " + path + " could not be written"),
      path_(path),
      error_(error) {}

bool DownloadToFile(const std::string& url, const std::string& path,
                    const DownloadOptions& options) {
    // Whatever happens below, the caller must never read an earlier page as this one.
    unlink(path.c_str());

    InitCurlOnce();
    // A new handle for every download: nothing survives from one call to the next.
    const std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) return false;
    CURL* curl = handle.get();

    long stallSeconds = options.StallSeconds;
    if (const auto shortened = LoopbackTestSetting("KELMORA_TEST_STALL_SECONDS", url))
        stallSeconds = std::min(stallSeconds, *shortened);

    PageWriter writer(path);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, PickUserAgent());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Direct access: proxies named in the environment are ignored.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options.MaxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.CaFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, options.CaFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, SystemCaPath);
    }
    // Zero would mean "no limit" to libcurl, so every limit is at least one second.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::max(1L, options.ConnectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, stallSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, std::max(1L, options.TotalSeconds));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, MaxBodyBytes);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &writer);
    StopWatch stopWatch(options);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stopWatch);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);

    // An empty body still makes an (empty) page file.
    const bool complete = result == CURLE_OK && writer.Open() && writer.Close();
    writer.Close();
    if (!complete) unlink(path.c_str());
    if (writer.LocalError() != 0) throw PageFileError(path, writer.LocalError());
    return status != 0;
}

}  // namespace kel
