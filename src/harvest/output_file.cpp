#include "harvest/output_file.h"

#include <array>

#include "common/text.h"

namespace kel {

const std::string& CsvHeaderLine() {
    static const std::string header = [] {
        // The labels of the 23 record fields, in field order (UTF-8 here).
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
        std::vector<std::string> values;
        values.reserve(labels.size());
        for (const char* label : labels) values.push_back(Utf8ToShiftJis(label));
        return BuildCsvLine(values);
    }();
    return header;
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
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

bool CsvFile::WriteLine(const std::string& line) {
    if (file_ == nullptr) return false;
    bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size();
    ok = ok && std::fwrite("\r\n", 1, 2, file_) == 2;
    ok = std::fflush(file_) == 0 && ok;
    return ok;
}

bool CsvFile::Close() {
    if (file_ == nullptr) return true;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

}  // namespace kel
