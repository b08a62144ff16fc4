// Page download into the page file.
#pragma once

#include <atomic>
#include <stdexcept>
#include <string>

namespace kel {

struct DownloadOptions {
    std::string CaFile;  // extra CA certificate to trust (PEM); empty for none
    long ConnectTimeoutSeconds = 30;
    long StallSeconds = 60;  // a transfer below 1 byte/s for this long is abandoned
    long MaxRedirects = 10;
    long TotalSeconds = 600;  // a transfer still running after this long is abandoned
    // The run's stop request. Once it is set, a transfer still under way gets
    // StopGraceSeconds more to finish (a page that arrives is read as usual), so
    // that a cancel never waits out the stall limit of a silent server.
    const std::atomic<bool>* Stop = nullptr;
    long StopGraceSeconds = 5;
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

// Fetches `url` into the file at `path` (always the page file). The file is removed
// first and removed again when the transfer fails part-way, so afterwards it holds
// either this URL's whole body or does not exist. Returns whether the server
// answered at all (any status); the HTTP status is not examined. The body is
// written unchanged as it arrives (never held whole); a body over 64 MB is
// abandoned like a failed transfer. Throws PageFileError when the page file
// cannot be written. Only http and https URLs are fetched, and TLS
// peers are verified against the system's CAs plus options.CaFile.
bool DownloadToFile(const std::string& url, const std::string& path,
                    const DownloadOptions& options = {});

}  // namespace kel
