// The fakes of a page source and a postal lookup that every engine test uses, and
// a bench for running one detail extractor on pages held in memory that keeps
// what the extractor returns.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "extract/extractors.h"

namespace kel::test {

// The site base filled in for "@@BASE@@" in fixture pages.
inline constexpr const char* FixtureBase = "https://127.0.0.1:8443";

// A fixture page under tests/fixtures/, "@@BASE@@" filled in, as UTF-8 bytes.
std::string FixtureText(const std::string& relativePath);

// Serves UTF-8 bodies by URL; a URL without a body gets no response at all,
// one with a status answers that error status.
class MemoryPageSource : public PageSource {
public:
    std::map<std::string, std::string> Bodies;
    std::map<std::string, long> Statuses;  // checked before Bodies
    std::set<std::string> Stopped;  // answered as transfers the stop request ended; checked first
    // Called before each fetch is answered (for instance to cancel the run).
    std::function<void(const std::string& url, PageKind kind)> OnFetch;
    // Where the page would be stored; touched on each answered fetch so that
    // the run's removal of the page file can be seen.
    std::string PageFilePath;

    Page Fetch(const std::string& url, PageKind kind) override;
    std::vector<std::pair<std::string, PageKind>> Fetched() const;
    std::vector<std::string> FetchedUrls(PageKind kind) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, PageKind>> fetched_;
};

// Answers `Code` (UTF-8, converted) for every address and notes the addresses.
class FakePostalLookup : public PostalLookup {
public:
    std::string Code = "〒150-0042";
    bool Fail = false;                   // throws PostalDatabaseError when set
    std::vector<std::string> Addresses;  // CP932, as asked

    std::string LookupPostalCode(std::string_view address) override;
};

struct ExtractBench {
    std::atomic<bool> StopRequested{false};
    PageStop Stop{StopRequested};  // at once, with no grace
    int CategoryIndex;
    MemoryPageSource Pages;
    FakePostalLookup Postal;
    ExtractContext Context{Stop, Pages, Postal};
    std::vector<Extraction> Results;  // every extraction run so far

    explicit ExtractBench(int categoryIndex = 0) : CategoryIndex(categoryIndex) {}
    // Runs `extract` for `url` in the bench's category and keeps its result.
    const Extraction& Run(Extractor extract, const std::string& url);
    // The record lines of the results, as a run writes them (CP932, CR LF).
    std::string Output() const;
    // The records of the results, converted to UTF-8 and cut into fields from
    // their lines (CSV quoting undone).
    std::vector<std::vector<std::string>> Records() const;
};

// The record line that `fields` (UTF-8) make, in CP932 with its CR LF.
std::string ExpectedLine(const std::vector<std::string>& fields);

}  // namespace kel::test
