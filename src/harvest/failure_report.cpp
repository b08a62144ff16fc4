#include "harvest/failure_report.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include "platform/local_time.h"

namespace kel {

namespace {

const char* const kHeader = "日時\t分類\tエリア\tページの種類\tURL\t問題\t試行回数";

// The texts stand in the order of FailedPageKind. They are part of the key, so a changed text no
// longer matches lines already in a file.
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

}  // namespace

std::string FailureReportPath(const std::string& outputPath) { return outputPath + ".failed.tsv"; }

FailureReport::~FailureReport() {
    if (file_ != nullptr) std::fclose(file_);
}

bool FailureReport::RemoveStale() {
    std::error_code error;
    std::filesystem::remove(path_, error);
    return !error;
}

bool FailureReport::Add(const FailedPage& page) {
    ++count_;
    if (file_ == nullptr && !cannotCreate_) {
        errno = 0;
        file_ = std::fopen(path_.c_str(), "wb");
        if (file_ != nullptr) {
            std::setvbuf(file_, nullptr, _IONBF, 0);
            const std::string header = std::string(kHeader) + "\r\n";
            if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
                const int error = errno;
                std::fclose(file_);
                file_ = nullptr;
                errno = error;
            }
        }
        cannotCreate_ = file_ == nullptr;
    }
    if (file_ == nullptr) {
        Failed(errno);
        return false;
    }
    const std::string line = Field(LocalTimeText()) + '\t' + Field(page.Category) + '\t' +
                             Field(page.Area) + '\t' + std::string(KindText(page.Kind)) + '\t' +
                             Field(page.Url) + '\t' + Field(page.Problem) + '\t' +
                             std::to_string(page.Attempts) + "\r\n";
    if (std::fwrite(line.data(), 1, line.size(), file_) == line.size()) return true;
    Failed(errno);
    return false;
}

void FailureReport::Failed(int error) {
    if (!writeFailed_) error_ = error;
    writeFailed_ = true;
}

}  // namespace kel
