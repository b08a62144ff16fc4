// Surroundings for running one detail extractor on pages held in memory: a page
// source that serves UTF-8 lines by URL and notes each fetch, a postal lookup
// that answers one fixed code, and a bench with the output file in a temporary
// folder.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "extract/extract_context.h"
#include "support/temp_dir.h"

namespace kel::test {

// The site base filled in for "@@BASE@@" in fixture pages.
inline constexpr const char* FixtureBase = "https://127.0.0.1:8443";

// A fixture page under tests/fixtures/, "@@BASE@@" filled in, as UTF-8 bytes.
std::string FixtureText(const std::string& relativePath);

class FakePageSource : public PageSource {
public:
    // Serves `text` (UTF-8, cut into lines as the page file would be) for `url`.
    void Add(const std::string& url, const std::string& text);
    // Called when a fetch is asked for, before it is answered.
    std::function<void(const std::string& url, PageKind kind)> OnFetch;
    std::vector<std::pair<std::string, PageKind>> Fetched;

    Page Fetch(const std::string& url, PageKind kind) override;

private:
    std::map<std::string, LineList> pages_;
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
    TempDir Folder;
    std::atomic<bool> Terminated{false};
    RunState State;
    FakePageSource Pages;
    FakePostalLookup Postal;
    std::atomic<int> HarvestResult{0};
    ExtractContext Context{Terminated, State, Pages, Postal, HarvestResult};

    explicit ExtractBench(int categoryIndex = 0);
    std::string OutputPath() const { return Folder.File("out.csv"); }
    // The whole output file as written so far.
    std::string Output() const;
    // The record lines written so far, converted to UTF-8 and cut into fields
    // (CSV quoting undone).
    std::vector<std::vector<std::string>> Records() const;
};

// The record line that `fields` (UTF-8) make, in CP932 with its CR LF.
std::string ExpectedLine(const std::vector<std::string>& fields);

}  // namespace kel::test
