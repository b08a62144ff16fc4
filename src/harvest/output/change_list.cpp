#include "harvest/output/change_list.h"

#include <cerrno>
#include <unordered_map>

#include "common/html_entities.h"
#include "extract/salon_record.h"
#include "harvest/output/output_file.h"
#include "platform/file_system.h"
#include "platform/native_path.h"
#include "platform/write_file.h"

namespace kel {

namespace {

// A value of a list in `from`, in the form of a list in `to`.
std::string InEncoding(std::string_view value, TextEncoding from, TextEncoding to) {
    if (from == to) return std::string(value);
    return to == TextEncoding::Utf8 ? ShiftJisToUtf8(value) : Utf8ToShiftJis(value);
}

// A value as it is compared with the other list's. Lists of one encoding
// compare their values as they stand. Across the two, the text is compared in
// Shift-JIS, which holds less, and set alike where the two forms write the
// same page differently: character references decoded (the Shift-JIS form
// keeps "&amp;" and "&#x1F338;", and decodes some twice), the double prime
// that the Shift-JIS form makes of a quote reference read as the quote, and
// neither spaces nor "?", which stand in a Shift-JIS list for what the code
// page lacks and which the two forms keep in different places.
std::string Comparable(std::string_view value, TextEncoding from, TextEncoding other) {
    if (from == other) return std::string(value);
    const std::string text = Utf8ToShiftJis(
        DecodeEntities(from == TextEncoding::ShiftJis ? ShiftJisToUtf8(value) : value));
    return RemoveAll(RemoveAll(ReplaceAll(text, "\x81\x8D", "\""), " "), "?");
}

std::string_view PageUrlOf(const ListRecord& record) { return record[sfPageUrl]; }

}  // namespace

std::vector<Change> CompareLists(const ListRecords& earlier, const ListRecords& newer,
                                 const ChangeRules& rules) {
    const auto& before = *earlier.Records;
    const auto& after = *newer.Records;
    // The earlier records of each URL, in file order.
    std::unordered_map<std::string, std::vector<std::size_t>> earlierByUrl;
    for (std::size_t i = 0; i < before.size(); ++i)
        earlierByUrl[Comparable(PageUrlOf(before[i]), earlier.Encoding, newer.Encoding)].push_back(
            i);

    std::vector<Change> changes;
    std::vector<bool> matched(before.size(), false);
    std::unordered_map<std::string, std::size_t> used;  // earlier records of a URL matched so far
    for (std::size_t i = 0; i < after.size(); ++i) {
        const std::string url = Comparable(PageUrlOf(after[i]), newer.Encoding, earlier.Encoding);
        const auto found = earlierByUrl.find(url);
        std::size_t& nth = used[url];
        if (found == earlierByUrl.end() || nth >= found->second.size()) {
            changes.push_back({ChangeKind::New, i, {}});
            continue;
        }
        const std::size_t match = found->second[nth++];
        matched[match] = true;
        if (!rules.Changed) continue;
        Change change{ChangeKind::Changed, i, {}};
        for (int field = 0; field < SalonFieldCount; ++field) {
            if (Comparable(after[i][field], newer.Encoding, earlier.Encoding) !=
                Comparable(before[match][field], earlier.Encoding, newer.Encoding))
                change.ChangedFields.push_back(field);
        }
        if (!change.ChangedFields.empty()) changes.push_back(std::move(change));
    }
    if (rules.Gone)
        for (std::size_t i = 0; i < before.size(); ++i)
            if (!matched[i]) changes.push_back({ChangeKind::Gone, i, {}});
    return changes;
}

std::string ChangesFilePath(const std::string& listPath) { return listPath + ".changes.csv"; }

int CountOf(const std::vector<Change>& changes, ChangeKind kind) {
    int count = 0;
    for (const Change& change : changes) count += change.Kind == kind ? 1 : 0;
    return count;
}

bool WriteChangesFile(const std::string& path, const ListRecords& earlier, const ListRecords& newer,
                      const std::vector<Change>& changes, std::string& problem) {
    const TextEncoding encoding = newer.Encoding;
    const auto text = [encoding](const char* utf8) {
        return InEncoding(utf8, TextEncoding::Utf8, encoding);
    };
    std::vector<std::string> header = {text("変化")};
    for (const char* label : CsvFieldLabels()) header.push_back(text(label));
    header.push_back(text("変更項目"));
    std::string content = encoding == TextEncoding::Utf8 ? "\xEF\xBB\xBF" : "";
    content += BuildCsvLine(header) + "\r\n";

    for (const Change& change : changes) {
        static constexpr const char* kinds[] = {"新規", "変更", "掲載終了"};
        std::vector<std::string> row = {text(kinds[static_cast<int>(change.Kind)])};
        const bool gone = change.Kind == ChangeKind::Gone;
        const ListRecord& record = (gone ? *earlier.Records : *newer.Records)[change.Record];
        for (std::size_t field = 0; field < record.size(); ++field)
            row.push_back(InEncoding(record[field], gone ? earlier.Encoding : encoding, encoding));
        std::string labels;
        for (int field : change.ChangedFields) {
            if (!labels.empty()) labels += text("・");
            labels += text(CsvFieldLabels()[field]);
        }
        row.push_back(labels);
        content += BuildCsvLine(row) + "\r\n";
    }

    // Written beside it and put in its place whole: a run stopped while it is
    // written never leaves half a file of changes.
    const std::string temporary = path + ".tmp";
    WriteFile file;
    bool written = file.Open(temporary) && file.Write(content.data(), content.size());
    written = file.Close() && written;
    const bool renamed = written && RenameReplacing(temporary, path);
    if (renamed) return true;
    const int cause = file.Error() != 0 ? file.Error() : errno;
    RemoveFile(temporary);
    problem = "変化の一覧「" + path + "」を書き出せませんでした。\n" + FileErrorText(cause);
    return false;
}

}  // namespace kel
