// The failure report of a run: every page that could not be read, written as it
// happens to the output's ".failed.tsv" file beside it, so that the user learns
// which salons or listings are missing. UTF-8, tab-separated, CR LF, one header line.
#pragma once

#include <cstdio>
#include <string>

namespace kel {

enum class FailedPageKind { Listing, Search, Detail, Telephone };

// One page that could not be read. Texts are UTF-8.
struct FailedPage {
    std::string Category;  // "ネイルサロン"
    std::string Area;      // "東京都", "関東エリア"
    FailedPageKind Kind = FailedPageKind::Detail;
    std::string Url;
    std::string Problem;  // plain Japanese: "HTTP 503", "応答がありません（タイムアウト）", ...
    int Attempts = 1;
};

// `outputPath` + ".failed.tsv".
std::string FailureReportPath(const std::string& outputPath);

class FailureReport {
public:
    explicit FailureReport(std::string path) : path_(std::move(path)) {}
    ~FailureReport();
    FailureReport(const FailureReport&) = delete;
    FailureReport& operator=(const FailureReport&) = delete;

    // Removes the report an earlier run of the same output left, so that the
    // report only ever speaks of the run that made it. False when one is left.
    bool RemoveStale();

    // Writes one line at once (the file is unbuffered), creating the file with
    // its header line on the first failure. False when the line could not be
    // written; the page still counts.
    bool Add(const FailedPage& page);

    const std::string& Path() const { return path_; }
    int Count() const { return count_; }
    // Whether the file was created by this run (at least one failure was written).
    bool Exists() const { return file_ != nullptr; }
    // False when a failure could not be written to the file; Error() is then
    // the errno of the first such failure.
    bool AllWritten() const { return !writeFailed_; }
    int Error() const { return error_; }

private:
    void Failed(int error);

    std::string path_;
    std::FILE* file_ = nullptr;
    bool cannotCreate_ = false;
    bool writeFailed_ = false;
    int count_ = 0;
    int error_ = 0;
};

}  // namespace kel
