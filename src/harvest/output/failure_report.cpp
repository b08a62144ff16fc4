#include "harvest/output/failure_report.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/native_path.h"

namespace kel {

namespace {

const std::string kHeader = "日時\t分類\tエリア\tページの種類\tURL\t問題\t試行回数";

std::string_view KindText(FailedPageKind kind) {
    static constexpr std::array<std::string_view, 4> texts = {"一覧", "検索", "詳細", "電話番号"};
    return texts[static_cast<std::size_t>(kind)];
}

// A field never breaks the line or the columns: tabs and line ends become spaces.
std::string Field(std::string_view text) {
    std::string field(text);
    for (char& c : field)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return field;
}

// Which page a line is about: its category, area, kind and URL columns.
std::string KeyOf(const FailedPage& page) {
    return Field(page.Category) + '\t' + Field(page.Area) + '\t' +
           std::string(KindText(page.Kind)) + '\t' + Field(page.Url);
}

// The page kind column of a line's key (category, area, kind, URL).
std::string_view KindColumn(std::string_view key) {
    const std::size_t area = key.find('\t');
    const std::size_t kind = area == std::string_view::npos ? area : key.find('\t', area + 1);
    if (kind == std::string_view::npos) return {};
    const std::size_t url = key.find('\t', kind + 1);
    return key.substr(kind + 1, url == std::string_view::npos ? url : url - kind - 1);
}

}  // namespace

std::string FailureReportPath(const std::string& outputPath) { return outputPath + ".failed.tsv"; }

void FailureReport::ClearLines(bool inFile) {
    file_.Close();
    lines_.clear();
    listed_ = 0;
    listedForeign_ = 0;
    earlierListed_ = 0;
    inFile_ = inFile;
}

bool FailureReport::StartAfresh() {
    ClearLines(false);
    fileMatches_ = true;
    std::error_code error;
    std::filesystem::remove(NativePath(path_), error);
    return !error;
}

void FailureReport::CarryOn() {
    std::ifstream in(NativePath(path_), std::ios::binary);
    if (!in) {
        StartAfresh();
        return;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    in.close();  // Windows removes no file that is still open
    if (!text.starts_with(kHeader + "\r\n")) {
        StartAfresh();
        return;
    }
    ClearLines(true);
    std::size_t at = kHeader.size() + 2;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        Line line;
        line.Text = text.substr(at, end - at);
        line.Earlier = true;
        // Time, category, area, kind, URL, problem, attempts: the key is the middle four.
        const std::size_t keyStart = line.Text.find('\t');
        std::size_t keyEnd = keyStart;
        for (int tab = 0; tab < 4 && keyEnd != std::string::npos; ++tab)
            keyEnd = line.Text.find('\t', keyEnd + 1);
        if (keyEnd != std::string::npos) {
            line.Key = line.Text.substr(keyStart + 1, keyEnd - keyStart - 1);
            line.Url = line.Key.substr(line.Key.rfind('\t') + 1);
            line.Foreign =
                std::string_view(line.Text).substr(keyEnd + 1).starts_with(ForeignLinkProblem);
        }
        listedForeign_ += line.Foreign ? 1 : 0;
        lines_.push_back(std::move(line));
        ++listed_;
        ++earlierListed_;
    }
    // A line cut short by an older version goes at the next change.
    fileMatches_ = at == text.size();
}

int FailureReport::Add(const FailedPage& page) {
    Line line;
    line.Key = KeyOf(page);
    line.Url = Field(page.Url);
    line.Text = Field(LocalTimeText()) + '\t' + line.Key + '\t' + Field(page.Problem) + '\t' +
                std::to_string(page.Attempts);
    line.Foreign = std::string_view(page.Problem).starts_with(ForeignLinkProblem);
    listedForeign_ += line.Foreign ? 1 : 0;
    lines_.push_back(std::move(line));
    ++listed_;
    Append(lines_.back());
    return static_cast<int>(lines_.size()) - 1;
}

void FailureReport::Unlist(Line& line) {
    line.Listed = false;
    --listed_;
    if (line.Earlier) --earlierListed_;
    if (line.Foreign) --listedForeign_;
}

void FailureReport::Drop(int id) {
    Line& line = lines_.at(id);
    if (!line.Listed) return;
    Unlist(line);
    Rewrite();
}

void FailureReport::DropEarlierRecords(const std::function<bool(const std::string&)>& inFile) {
    bool dropped = false;
    for (Line& line : lines_) {
        if (!line.Earlier || !line.Listed || line.Foreign ||
            KindColumn(line.Key) != KindText(FailedPageKind::Detail) || !inFile(line.Url))
            continue;
        Unlist(line);
        dropped = true;
    }
    if (dropped) Rewrite();
}

int FailureReport::EarlierLineOf(const FailedPage& page) const {
    if (earlierListed_ == 0) return -1;
    const std::string key = KeyOf(page);
    for (std::size_t id = 0; id < lines_.size(); ++id)
        if (lines_[id].Earlier && lines_[id].Listed && lines_[id].Key == key)
            return static_cast<int>(id);
    return -1;
}

void FailureReport::DropEarlier(const FailedPage& page) {
    if (const int id = EarlierLineOf(page); id >= 0) Drop(id);
}

void FailureReport::Finish() {
    if (!fileMatches_) Rewrite();
    file_.Close();
}

void FailureReport::Append(const Line& line) {
    if (!fileMatches_) {
        Rewrite();
        return;
    }
    if (!file_.IsOpen()) {
        std::error_code error;
        const std::uintmax_t size =
            inFile_ ? std::filesystem::file_size(NativePath(path_), error) : 0;
        if (inFile_ ? error || !file_.OpenForAppend(path_, size) : !file_.Open(path_)) {
            Lost();
            return;
        }
        if (!inFile_) {
            // No header without room for it: the file is there whole or not at all.
            if (!file_.WriteLine(kHeader)) {
                file_.Close();
                RemoveFile(path_);
                Lost();
                return;
            }
            inFile_ = true;
        }
    }
    if (!file_.WriteLine(line.Text)) Lost();
}

// Writes the listed lines to a file beside the report and puts it in the
// report's place, so that a crash leaves the report whole; where the copy
// cannot be made (a full disk), over the report itself.
void FailureReport::Rewrite() {
    file_.Close();
    std::error_code error;
    if (listed_ == 0) {
        std::filesystem::remove(NativePath(path_), error);
        inFile_ = false;
        if (error)
            Lost(error.value());
        else
            fileMatches_ = true;
        return;
    }
    const std::string temporary = path_ + ".tmp";
    bool written = false;
    {
        CsvFile out;
        written = out.Open(temporary) && out.WriteLine(kHeader);
        for (const Line& line : lines_)
            if (written && line.Listed) written = out.WriteLine(line.Text);
        written = out.Close() && written;
    }
    if (!written || !RenameReplacing(temporary, path_)) {
        RemoveFile(temporary);
        // A disk with no room for a copy still takes the report written over in
        // place: it never grows by a rewrite, since a rewrite only drops lines.
        if (!RewriteInPlace()) {
            Lost();
            return;
        }
    }
    inFile_ = true;
    fileMatches_ = true;
}

bool FailureReport::RewriteInPlace() {
    if (!inFile_) return false;
    CsvFile out;
    bool written = out.Open(path_) && out.WriteLine(kHeader);
    for (const Line& line : lines_)
        if (written && line.Listed) written = out.WriteLine(line.Text);
    return out.Close() && written;
}

void FailureReport::Lost(int error) {
    fileMatches_ = false;
    if (error_ == 0) error_ = error != 0 ? error : EIO;
}

}  // namespace kel
