/*
 * Two ways to turn a URL into a page of lines: download to one reused page file and load it, or
 * look up a saved file in a map.
 */
#include "extract/page_source.h"

#include <utility>

#include "platform/line_list.h"

namespace kel {

NetworkPageSource::NetworkPageSource(std::string pageFilePath, DownloadOptions options)
    : pageFilePath_(std::move(pageFilePath)), options_(std::move(options)) {}

Page NetworkPageSource::Fetch(const std::string& url, PageKind kind) {
    Page page;
    page.Responded = DownloadToFile(url, pageFilePath_, options_);
    // The pause follows a failed download too, as `Responded` is not looked at first.
    PauseAfterDownload(kind, url);
    // No page file means no page: the download removes it when it fails.
    LoadLines(pageFilePath_, page.Lines);
    return page;
}

void LocalPageSource::Add(const std::string& url, const std::string& filePath) {
    files_[url] = filePath;
}

Page LocalPageSource::Fetch(const std::string& url, PageKind /*kind*/) {
    Page page;
    const auto file = files_.find(url);
    if (file == files_.end()) return page;
    page.Responded = LoadLines(file->second, page.Lines);
    // Only a registered file that fails to load is noted; an unknown URL has already returned an
    // empty page.
    if (!page.Responded) failures_.push_back(file->second);
    return page;
}

}  // namespace kel
