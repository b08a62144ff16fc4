/*
 * Answers page fetches and postal lookups from memory, and runs extractors against those answers.
 * A test fills the tables of MemoryPageSource, ExtractBench::Run passes the fakes to an extractor
 * through Context, and each extraction is added to Results. Output turns the results into CP932
 * record lines, and Records parses those same lines back into fields, so a test can compare either
 * form. ExpectedLine builds the line to compare with by its own quoting code.
 */
#include "support/extract_fakes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/text.h"
#include "harvest/output/output_file.h"
#include "platform/line_list.h"

namespace kel::test {

std::string FixtureText(const std::string& relativePath) {
    std::ifstream in(std::string(KELMORA_FIXTURE_DIR) + "/" + relativePath, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + relativePath);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The placeholder is 8 characters long. Each search starts from the beginning again, which
    // ends because FixtureBase does not contain the placeholder itself.
    for (std::size_t at; (at = text.find("@@BASE@@")) != std::string::npos;) {
        text.replace(at, 8, FixtureBase);
    }
    return text;
}

Page MemoryPageSource::Fetch(const std::string& url, PageKind kind) {
    {
        // The lock is released before OnFetch is called, so the callback can ask for Fetched
        // without a deadlock.
        std::lock_guard lock(mutex_);
        fetched_.emplace_back(url, kind);
    }
    if (OnFetch) OnFetch(url, kind);
    Page page;
    page.Attempts = 1;
    if (Stopped.contains(url)) {
        page.Download.Failure = DownloadFailure::Stopped;
        page.Download.Problem = FailureText(page.Download.Failure, 0);
        return page;
    }
    if (const auto status = Statuses.find(url); status != Statuses.end()) {
        page.Download.Responded = true;
        page.Download.HttpStatus = status->second;
        page.Download.Failure = DownloadFailure::HttpStatus;
        page.Download.Problem = FailureText(page.Download.Failure, page.Download.HttpStatus);
        return page;
    }
    const auto found = Bodies.find(url);
    if (found == Bodies.end()) {
        page.Download.Failure = DownloadFailure::NoResponse;
        page.Download.Problem = FailureText(page.Download.Failure, 0);
        return page;
    }
    // The temporary stream closes at the end of this statement, so the file is written before the
    // page is returned. Stopped, error and unanswered URLs have returned earlier and leave the
    // file alone.
    if (!PageFilePath.empty()) std::ofstream(PageFilePath, std::ios::binary) << found->second;
    page.Download.Responded = true;
    page.Download.HttpStatus = 200;
    page.Lines = LineList(found->second);
    return page;
}

std::vector<std::pair<std::string, PageKind>> MemoryPageSource::Fetched() const {
    std::lock_guard lock(mutex_);
    return fetched_;
}

std::vector<std::string> MemoryPageSource::FetchedUrls(PageKind kind) const {
    std::vector<std::string> urls;
    // This walks a copy taken under the lock, so fetches may go on meanwhile.
    for (const auto& [url, fetchedKind] : Fetched())
        if (fetchedKind == kind) urls.push_back(url);
    return urls;
}

std::string FakePostalLookup::LookupPostalCode(std::string_view address) {
    // Noted before the possible throw, so a failed lookup also shows which address was asked.
    Addresses.emplace_back(address);
    if (Fail) throw PostalDatabaseError("database damaged");
    return Utf8ToShiftJis(Code);
}

const Extraction& ExtractBench::Run(Extractor extract, const std::string& url) {
    // The reference points into Results, and a later Run may move the elements, so use it before
    // running the next extraction.
    return Results.emplace_back(extract(Context, url, CategoryIndex));
}

std::string ExtractBench::Output() const {
    std::string output;
    for (const Extraction& result : Results) output += BuildCsvLine(result.Record.Values) + "\r\n";
    return output;
}

std::vector<std::vector<std::string>> ExtractBench::Records() const {
    std::vector<std::vector<std::string>> records;
    // In UTF-8 no byte of a multi-byte character equals an ASCII one, so the loop can look for
    // quotes, commas and line ends byte by byte.
    const std::string text = ShiftJisToUtf8(Output());
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                // Two quotes inside a quoted field stand for one: "a""b" gives a"b. The index
                // skips the second, which would otherwise end the field.
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // The last field has no comma after it, so the CR LF closes both field and record.
            // Text after the final CR LF gives no record, and a CR LF inside quotes stays in its
            // field.
            fields.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(fields));
            fields.clear();
            ++i;
        } else {
            field += c;  // outside quotes: a malformed line shows up as a mismatch
        }
    }
    return records;
}

std::string ExpectedLine(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields) {
        // An empty first field has already added its two quotes, so a non-empty line reliably
        // means that a field came before.
        if (!line.empty()) line += ',';
        line += '"';
        for (char c : field) line += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += '"';
    }
    return Utf8ToShiftJis(line) + "\r\n";
}

}  // namespace kel::test
