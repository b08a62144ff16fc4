#include "harvest/output/output_file.h"

#include <array>
#include <filesystem>

#include "common/text.h"
#include "platform/file_system.h"
#include "platform/native_path.h"

namespace kel {

const std::array<const char*, 23>& CsvFieldLabels() {
    static constexpr std::array<const char*, 23> labels = {
        "店舗コード",   "店舗名",
        "店舗名カナ",   "紹介文",
        "条件等",       "分類",
        "電話番号",     "郵便番号",
        "住所",         "アクセス・道案内",
        "営業時間",     "定休日",
        "支払い方法",   "お店のホームページ",
        "カット価格",   "設備／席数",
        "スタッフ数",   "駐車場",
        "こだわり条件", "備考",
        "サロン平均点", "口コミ数",
        "ページURL",
    };
    return labels;
}

const std::string& CsvHeaderLine(TextEncoding encoding) {
    static const std::array<std::string, 2> headers = [] {
        const std::array<const char*, 23>& labels = CsvFieldLabels();
        const std::vector<std::string> utf8(labels.begin(), labels.end());
        std::vector<std::string> cp932;
        for (const char* label : labels) cp932.push_back(Utf8ToShiftJis(label));
        return std::to_array({BuildCsvLine(cp932), BuildCsvLine(utf8)});
    }();
    return headers[encoding == TextEncoding::Utf8 ? 1 : 0];
}

std::string CsvFileStart(TextEncoding encoding) {
    const std::string_view bom = encoding == TextEncoding::Utf8 ? "\xEF\xBB\xBF" : "";
    return std::string(bom) + CsvHeaderLine(encoding) + "\r\n";
}

std::string BuildCsvLine(const std::vector<std::string>& values) {
    std::string line;
    for (const std::string& value : values) {
        if (!line.empty()) line += ',';
        line += '"';
        // A double quote is never the trail byte of a CP932 character, so a
        // byte-wise scan is safe.
        for (char c : value) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

bool CsvFile::Open(const std::string& path) {
    Close();
    // Binary mode: the CR LF is written as bytes, the same on every platform.
    file_ = CreateRegularFile(path);
    linesWritten_ = 0;
    // Unbuffered: each line goes out in one write, and a failed write leaves no
    // bytes in a buffer that a later flush or close could add to the file.
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
    return file_ != nullptr;
}

bool CsvFile::OpenForAppend(const std::string& path, std::uintmax_t keepBytes) {
    Close();
    linesWritten_ = 0;
    std::error_code error;
    std::filesystem::resize_file(NativePath(path), keepBytes, error);
    if (error) return false;
    file_ = OpenFile(path, "r+b");
    if (file_ == nullptr) return false;
    std::setvbuf(file_, nullptr, _IONBF, 0);
    if (std::fseek(file_, 0, SEEK_END) != 0) Close();
    return file_ != nullptr;
}

bool CsvFile::WriteLine(const std::string& line) {
    if (file_ == nullptr) return false;
    const long start = std::ftell(file_);
    const std::string whole = line + "\r\n";
    if (std::fwrite(whole.data(), 1, whole.size(), file_) == whole.size()) {
        ++linesWritten_;
        return true;
    }
    // A line cut short (disk full, file size limit) is taken back, so that the
    // file always ends with a whole line.
    if (start >= 0) {
        std::clearerr(file_);
        if (TruncateOpenFile(file_, start)) std::fseek(file_, start, SEEK_SET);
    }
    return false;
}

bool CsvFile::Close() {
    if (file_ == nullptr) return true;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

}  // namespace kel
