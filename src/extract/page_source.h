// Where harvesters and extractors get their pages from: in a run, the network
// through the page file; when re-reading saved pages, local files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/download.h"
#include "common/pacing.h"
#include "platform/line_list.h"

namespace kel {

struct Page {
    bool Responded = false;  // the server answered (for a local page: the file exists)
    LineList Lines;          // the page's lines as stored (UTF-8 bytes); none when no page
};

class PageSource {
public:
    virtual ~PageSource() = default;
    // Fetches `url`, waits the pause of `kind`, and reads the page as lines.
    virtual Page Fetch(const std::string& url, PageKind kind) = 0;
};

// Downloads into the page file, pauses, and loads the page file.
class NetworkPageSource : public PageSource {
public:
    NetworkPageSource(std::string pageFilePath, DownloadOptions options);
    Page Fetch(const std::string& url, PageKind kind) override;
    const std::string& PageFilePath() const { return pageFilePath_; }

private:
    std::string pageFilePath_;
    DownloadOptions options_;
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
