// The failure report of a run: every page that could not be read, written as it
// happens to the output's ".failed.tsv" file beside it, so that the user learns
// which salons or listings are missing. UTF-8, tab-separated, CR LF, one header line.
//
// The report lists what is missing from the output now: a run that carries on
// from an earlier file keeps the earlier report's lines until their pages are
// fetched again, and a page read on a later try leaves the report. Each line
// is in the file whole or not at all.
#pragma once

#include <cerrno>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/output/output_file.h"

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

// The problem a salon link that is never requested is listed with (off the
// portal, or longer than a URL can be); such a line is no page missing.
inline constexpr std::string_view ForeignLinkProblem = "対象外のリンク";

// `outputPath` + ".failed.tsv".
std::string FailureReportPath(const std::string& outputPath);

class FailureReport {
public:
    explicit FailureReport(std::string path) : path_(std::move(path)) {}
    FailureReport(const FailureReport&) = delete;
    FailureReport& operator=(const FailureReport&) = delete;

    // For a run that writes its output afresh, once the output is open: the
    // report an earlier run of the same output left goes. False when it is left.
    bool StartAfresh();
    // For a run that carries on from its output, once the output is open: the
    // earlier report's lines stay until their page is fetched again (a report
    // that is not one of ours is replaced as by StartAfresh).
    void CarryOn();

    // Lists one page, creating the file with its header line at the first page.
    // Returns the page's id in this report. The page counts even when the file
    // cannot take its line (AllWritten then turns false).
    int Add(const FailedPage& page);
    // Takes the page `id` out of the report: it has been fetched again.
    void Drop(int id);
    // Takes one line an earlier run left for `page` (its category, area, kind
    // and URL) out of the report: the page has been fetched again.
    void DropEarlier(const FailedPage& page);
    // The id of a line an earlier run left for `page` that is still listed, or -1.
    int EarlierLineOf(const FailedPage& page) const;
    // Takes the lines an earlier run left for detail pages whose record is in
    // the output now (`inFile`, given the URL) out of the report: a report that
    // could not be brought up to date then (a crash, a disk full for good) never
    // names a salon the file holds.
    void DropEarlierRecords(const std::function<bool(const std::string& url)>& inFile);
    // Whether lines an earlier run left are still listed.
    bool HasEarlier() const { return earlierListed_ > 0; }
    // The URL (UTF-8) of the page `id`.
    const std::string& UrlOf(int id) const { return lines_.at(id).Url; }

    // Brings the file up to date when a change could not be written before
    // (a disk that was full for a while).
    void Finish();

    const std::string& Path() const { return path_; }
    // Lines the report lists now, an earlier run's included.
    int Count() const { return listed_; }
    // Of them, the pages missing from the output: all but the links never requested.
    int MissingPages() const { return listed_ - listedForeign_; }
    // Whether the file is there and lists at least one page.
    bool Exists() const { return inFile_ && listed_ > 0; }
    // False when the file does not list exactly the pages counted.
    bool AllWritten() const { return fileMatches_; }
    // The errno of the first write that failed; 0 while all went well.
    int Error() const { return error_; }

private:
    // Forgets every line and closes the file; `inFile`: the file exists with its header.
    void ClearLines(bool inFile);
    struct Line {
        std::string Key;  // category, area, kind and URL as the file holds them
        std::string Url;
        std::string Text;  // the whole line, without its CR LF
        bool Earlier = false;
        bool Listed = true;
        bool Foreign = false;  // a link never requested, no page missing
    };
    void Unlist(Line& line);
    void Append(const Line& line);
    void Rewrite();
    // Writes the listed lines over the file itself; false when that failed too.
    bool RewriteInPlace();
    // The file no longer lists exactly the Listed lines; `error` is why.
    void Lost(int error = errno);

    std::string path_;
    std::vector<Line> lines_;
    int listed_ = 0;
    int listedForeign_ = 0;
    int earlierListed_ = 0;
    CsvFile file_;             // open for appending while it matches lines_
    bool inFile_ = false;      // the file exists with its header line
    bool fileMatches_ = true;  // it lists exactly the Listed lines
    int error_ = 0;
};

}  // namespace kel
