#include "support/extract_fakes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/line_list.h"
#include "common/text.h"

namespace kel::test {

std::string FixtureText(const std::string& relativePath) {
    std::ifstream in(std::string(KELMORA_FIXTURE_DIR) + "/" + relativePath, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + relativePath);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (std::size_t at; (at = text.find("@@BASE@@")) != std::string::npos;) {
        text.replace(at, 8, FixtureBase);
    }
    return text;
}

void FakePageSource::Add(const std::string& url, const std::string& text) {
    pages_[url] = LineList(text);
}

Page FakePageSource::Fetch(const std::string& url, PageKind kind) {
    Fetched.emplace_back(url, kind);
    if (OnFetch) OnFetch(url, kind);
    Page page;
    if (auto found = pages_.find(url); found != pages_.end()) {
        page.Responded = true;
        page.Lines = found->second;
    }
    return page;
}

std::string FakePostalLookup::LookupPostalCode(std::string_view address) {
    Addresses.emplace_back(address);
    if (Fail) throw PostalDatabaseError("database damaged");
    return Utf8ToShiftJis(Code);
}

ExtractBench::ExtractBench(int categoryIndex) {
    State.CategoryIndex = categoryIndex;
    if (!State.OutputFile.Open(OutputPath())) throw std::runtime_error("cannot open output");
}

std::string ExtractBench::Output() const {
    std::ifstream in(OutputPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::vector<std::string>> ExtractBench::Records() const {
    std::vector<std::vector<std::string>> records;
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
        if (!line.empty()) line += ',';
        line += '"';
        for (char c : field) line += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += '"';
    }
    return Utf8ToShiftJis(line) + "\r\n";
}

}  // namespace kel::test
