/*
 * Brings Shift_JIS address text into forms that can be compared byte for byte. The text is walked
 * character by character, with cp932::CharLengthAt giving the step, because the bytes of two
 * neighbours can look like a different character. FoldKanaVariants is the shared step: town names,
 * city forms and the Kyoto markers pass through it, so text matched against them has to be folded
 * too. CanonicalTown adds the numeral step, while removing spaces, notes and a leading 字 is left
 * to its caller.
 */
#include "postal/postal_canonical.h"

#include <algorithm>
#include <array>

#include "common/cp932.h"
#include "common/text.h"

namespace kel {

namespace {

// `at` must be a character boundary no greater than text.size(): compare throws beyond the end. A
// tail shorter than the character simply does not match.
bool CharIs(std::string_view text, std::size_t at, std::string_view character) {
    return text.compare(at, character.size(), character) == 0;
}

bool EndsWithChar(std::string_view text, std::string_view character) {
    // A two-byte ending could be the trail of one character and the lead of the
    // next; compare only at a character boundary.
    std::size_t at = 0, last = std::string_view::npos;
    while (at < text.size()) {
        last = at;
        at += cp932::CharLengthAt(text, at);
    }
    return last != std::string_view::npos && text.substr(last) == character;
}

// Value of one kanji numeral: 0..9, 10 for 十, 100 for 百, -1 for any other character.
int NumeralValue(std::string_view text, std::size_t at) {
    // The order matters: for the first ten entries the index is the value, and indexes 10 and 11
    // stand for 10 and 100. The table is converted to Shift_JIS once, at the first call.
    static const std::array<std::string, 12> numerals = [] {
        std::array<std::string, 12> all;
        const char* utf8[] = {"〇", "一", "二", "三", "四", "五",
                              "六", "七", "八", "九", "十", "百"};
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = Utf8ToShiftJis(utf8[i]);
        return all;
    }();
    for (std::size_t i = 0; i < numerals.size(); ++i) {
        if (CharIs(text, at, numerals[i])) return i < 10 ? static_cast<int>(i) : i == 10 ? 10 : 100;
    }
    return -1;
}

std::string RunToDigits(const std::vector<int>& run) {
    const bool positional =
        std::none_of(run.begin(), run.end(), [](int value) { return value >= 10; });
    // Without 十 or 百 the numerals are read as written digits, so 一二 gives "12" and 〇五 keeps its
    // zero as "05".
    if (positional) {
        std::string digits;
        for (int value : run) digits += static_cast<char>('0' + value);
        return digits;
    }
    int total = 0, pending = 0;
    for (int value : run) {
        if (value >= 10) {
            // A unit multiplies the digit before it, or counts once when there is none. 二十三 goes
            // 2, then total 20, then pending 3, which gives 23; 百二十 gives 100 + 20 = 120.
            total += (pending ? pending : 1) * value;
            pending = 0;
        } else {
            pending = value;
        }
    }
    return std::to_string(total + pending);
}

}  // namespace

std::string RemoveSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = cp932::CharLengthAt(text, at);
        const std::string_view character = text.substr(at, length);
        // Whole characters are compared because the two bytes of the wide space can also occur as
        // the trail of one character followed by "@".
        if (character != " " && character != "\t" && character != KEL_SHIFT_JIS("　")) {
            out.append(character);
        }
        at += length;
    }
    return out;
}

// Maps several spellings to one, so the result is for matching and not for display. The variants
// and ケ are two bytes each, so the length and the byte offsets stay the same.
std::string FoldKanaVariants(std::string_view text) {
    static const std::array<std::string, 4> variants = {KEL_SHIFT_JIS("ヶ"), KEL_SHIFT_JIS("ヵ"),
                                                        KEL_SHIFT_JIS("カ"), KEL_SHIFT_JIS("が")};
    const std::string& folded = KEL_SHIFT_JIS("ケ");
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = cp932::CharLengthAt(text, at);
        const std::string_view character = text.substr(at, length);
        const bool variant =
            std::find(variants.begin(), variants.end(), character) != variants.end();
        out.append(variant ? std::string_view(folded) : character);
        at += length;
    }
    return out;
}

std::string KanjiNumeralsToDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::vector<int> run;
    // The loop takes one extra turn at at == text.size(), where value is -1, so that a run of
    // numerals ending the text is still written out.
    for (std::size_t at = 0; at <= text.size();) {
        const int value = at < text.size() ? NumeralValue(text, at) : -1;
        if (value >= 0) {
            run.push_back(value);
            // The numerals in the table are two bytes each in Shift_JIS.
            at += 2;
            continue;
        }
        if (!run.empty()) {
            out += RunToDigits(run);
            run.clear();
        }
        if (at == text.size()) break;
        const std::size_t length = cp932::CharLengthAt(text, at);
        out.append(text, at, length);
        at += length;
    }
    return out;
}

std::string StripNotes(std::string_view text) {
    static const std::string open = KEL_SHIFT_JIS("（"), close = KEL_SHIFT_JIS("）");
    std::string out;
    out.reserve(text.size());
    int depth = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = cp932::CharLengthAt(text, at);
        const std::string_view character = text.substr(at, length);
        // Wide and ASCII brackets share one depth, so either kind closes the other, and nested
        // notes go as a whole: 甲（乙(丙)丁）戊 becomes 甲戊. A closing bracket at depth 0 is kept as text,
        // and an opening one that is never closed drops the rest.
        if (character == open || character == "(") {
            ++depth;
        } else if (depth > 0 && (character == close || character == ")")) {
            --depth;
        } else if (depth == 0) {
            out.append(character);
        }
        at += length;
    }
    return out;
}

// The result is a view into the caller's text, which must outlive it. 大字 stays, because the text
// then starts with 大.
std::string_view SkipLeadingAza(std::string_view town) {
    const std::string& aza = KEL_SHIFT_JIS("字");
    while (town.starts_with(aza)) town.remove_prefix(aza.size());
    return town;
}

// 三ヶ島 becomes 3ケ島; both sides of a comparison need this same treatment.
std::string CanonicalTown(std::string_view town) {
    return KanjiNumeralsToDigits(FoldKanaVariants(town));
}

std::vector<CityName> CityNameForms(std::string_view prefecture, std::string_view city) {
    const std::string pref(prefecture);
    std::vector<std::string> shortForms{std::string(city)};
    // "網走郡津別町": a town or village of a district, also written without it. A city
    // whose own name holds 郡 (郡山市, 大和郡山市) ends in 市 and is left whole.
    const std::string& gun = KEL_SHIFT_JIS("郡");
    if (EndsWithChar(city, KEL_SHIFT_JIS("町")) || EndsWithChar(city, KEL_SHIFT_JIS("村"))) {
        for (std::size_t at = 0; at < city.size(); at += cp932::CharLengthAt(city, at)) {
            // at > 0 keeps a name that begins with 郡 from losing its first character.
            if (at > 0 && CharIs(city, at, gun) && at + gun.size() < city.size()) {
                shortForms.emplace_back(city.substr(at + gun.size()));
                break;
            }
        }
    }
    // 北海道 with 網走郡津別町 gives the full name first, the one form marked true, then 網走郡津別町, 津別町 and
    // 北海道津別町. The test against city below keeps the full name from being added twice.
    std::vector<CityName> forms{{FoldKanaVariants(pref + std::string(city)), true}};
    for (const std::string& form : shortForms) {
        forms.push_back({FoldKanaVariants(form), false});
        if (form != city) forms.push_back({FoldKanaVariants(pref + form), false});
    }
    // "札幌市北区": the bare ward "北区" is one of many, which keeps an address that
    // starts with it from being taken for the one city called so.
    if (EndsWithChar(city, KEL_SHIFT_JIS("区"))) {
        const std::string& shi = KEL_SHIFT_JIS("市");
        std::size_t ward = std::string_view::npos;
        for (std::size_t at = 0; at < city.size(); at += cp932::CharLengthAt(city, at)) {
            // No break here: the last 市 counts, so one inside the city's own name does not cut the
            // ward too early. A ward without 市 before it, such as 千代田区, gets no extra form.
            if (CharIs(city, at, shi)) ward = at + shi.size();
        }
        if (ward != std::string_view::npos && ward < city.size()) {
            forms.push_back({FoldKanaVariants(city.substr(ward)), false});
        }
    }
    return forms;
}

// Returns the byte offset where the town begins after Kyoto street directions, or 0 when there are
// none. `rest` must already be folded: the marker 上がる is stored as 上ケる and would not match
// otherwise.
std::size_t KyotoTownStart(std::string_view rest) {
    static const std::vector<std::string> directions = [] {
        std::vector<std::string> folded;
        // Longer forms first, so that 東入る is not read as 東入 followed by る.
        for (const char* marker :
             {"東入る", "東入ル", "西入る", "西入ル", "上がる", "下がる", "東入", "西入", "上る",
              "上ル", "下る", "下ル", "入る", "入ル"}) {
            folded.push_back(FoldKanaVariants(Utf8ToShiftJis(marker)));
        }
        return folded;
    }();
    std::size_t afterDirection = 0, afterStreet = 0;
    for (std::size_t at = 0; at < rest.size();) {
        const auto marker = std::find_if(directions.begin(), directions.end(),
                                         [&](const std::string& m) { return CharIs(rest, at, m); });
        if (marker != directions.end()) {
            at += marker->size();
            afterDirection = at;
            continue;
        }
        const std::size_t length = cp932::CharLengthAt(rest, at);
        at += length;
        if (rest.substr(at - length, length) == KEL_SHIFT_JIS("通")) afterStreet = at;
    }
    // The last direction wins even over a later 通, which may belong to the town's name. For
    // 烏丸通四条上る甲町, afterStreet is 6 and afterDirection 14, so the town is 甲町.
    return afterDirection ? afterDirection : afterStreet;
}

// Expects a folded key that starts with the prefecture; the prefix test accepts the city's wards
// too, such as 京都府京都市北区.
bool IsKyotoCity(std::string_view cityKey) {
    static const std::string kyoto = FoldKanaVariants(Utf8ToShiftJis("京都府京都市"));
    return cityKey.starts_with(kyoto);
}

}  // namespace kel
