/*
 * Turns a folder of JSONP files into one flat list of areas, and derives from an area the CP932
 * keys that lookups compare. ReadPostalAreas takes the sorted paths from DataFiles, parses one
 * file at a time and keeps the rows that Classify calls areas. A file that cannot be read or
 * parsed, or a malformed row, ends the read with an exception, so the caller gets the full list or
 * none. The key functions convert to CP932 before they normalise.
 */
#include "postal_data.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/text.h"
#include "jsonp_rows.h"
#include "postal/postal_canonical.h"
#include "postal/postal_lookup.h"

namespace kel {

namespace {

namespace fs = std::filesystem;

// Column positions in a data row.
constexpr std::size_t kCode = 0, kPrefecture = 1, kCity = 2, kTown = 3, kOffice = 5;

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An empty text passes here, unlike in AllDigits, so a header code of just "_" and three digits is
// accepted.
bool AllLowerLetters(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

enum class RowKind { Area, Header, Office };

// Areas carry "_" and seven digits. Each file starts with header rows whose code is
// "_" and the file's three digits (with letters after them in the first file);
// rows naming an office are single large offices, not areas.
RowKind Classify(const JsonpRow& row, const std::string& where) {
    if (row.size() <= kOffice) throw PostalBuildError(where + ": 列が足りません。");
    const std::string_view code = row[kCode];
    // "_010abc" is a header. "_0600000" passes the digit test with "060" but fails on the rest,
    // "0000", so it goes on to the area check below.
    if (code.size() >= 4 && code[0] == '_' && AllDigits(code.substr(1, 3)) &&
        AllLowerLetters(code.substr(4))) {
        return RowKind::Header;
    }
    if (code.size() != 8 || code[0] != '_' || !AllDigits(code.substr(1))) {
        throw PostalBuildError(where + ": 郵便番号「" + std::string(code) +
                               "」が正しくありません。");
    }
    return row[kOffice].empty() ? RowKind::Area : RowKind::Office;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // A file that could not be opened shows up here as a failed stream; an empty one passes and is
    // left to the parser.
    if (!in) throw PostalBuildError(path.string() + " を読めません。");
    return content.str();
}

std::vector<fs::path> DataFiles(const std::string& dataDir) {
    const fs::path folder = fs::path(dataDir) / "json";
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json" && it->is_regular_file()) files.push_back(it->path());
    }
    // The loop also ends on an error, so a listing cut short must throw here rather than pass as
    // complete.
    if (ec) throw PostalBuildError(folder.string() + " を読めません（" + ec.message() + "）。");
    if (files.empty()) throw PostalBuildError(folder.string() + " に郵便番号データがありません。");
    // Directory order is unspecified. Sorting fixes the order of the areas, on which city ids and
    // the choice of first rows depend.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<PostalArea> ReadPostalAreas(const std::string& dataDir) {
    std::vector<PostalArea> areas;
    for (const auto& file : DataFiles(dataDir)) {
        std::vector<JsonpRow> rows;
        try {
            rows = ParseJsonpRows(ReadFile(file));
        } catch (const JsonpError& e) {
            throw PostalBuildError(file.string() + ": " + e.what());
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            JsonpRow& row = rows[i];
            const std::string where = file.string() + " " + std::to_string(i + 1) + " 行目";
            if (Classify(row, where) != RowKind::Area) continue;
            // Classify has made sure that seven digits follow the "_" dropped here.
            areas.push_back({row[kCode].substr(1), std::move(row[kPrefecture]),
                             std::move(row[kCity]), std::move(row[kTown])});
        }
    }
    if (areas.empty()) throw PostalBuildError("郵便番号データに地域の行がありません。");
    return areas;
}

std::string PostalAreaKey(const PostalArea& area) {
    return PostalKey(ToHalfWidth(Utf8ToShiftJis(area.Prefecture + area.City + area.Town)));
}

std::string PostalAreaCityKey(const PostalArea& area) {
    return FoldKanaVariants(RemoveSpaces(ToHalfWidth(Utf8ToShiftJis(area.Prefecture + area.City))));
}

std::string PostalAreaTownKey(const PostalArea& area) {
    const std::string town =
        NormalisePostalAddress(RemoveSpaces(StripNotes(ToHalfWidth(Utf8ToShiftJis(area.Town)))));
    return CanonicalTown(SkipLeadingAza(town));
}

}  // namespace kel
