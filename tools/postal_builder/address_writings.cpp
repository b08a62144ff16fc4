/*
 * Holds a fixed table that pairs a test on a postal area with a function that writes its address
 * in another common form. A caller asks Applies first and calls Write only for areas that pass,
 * since the tests guarantee what the writers rely on, such as a town that is not empty. The
 * helpers walk the UTF-8 text one character at a time, so that multi-byte digits and kana are
 * compared whole.
 */
#include "address_writings.h"

#include <array>
#include <string_view>

namespace kel {

namespace {

// Takes the length from the lead byte alone, so the text must be valid UTF-8: 0xE3, which starts
// the kana, gives 3.
std::size_t Utf8Length(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Each UTF-8 character of `text` through `map` (which returns "" to keep it).
template <typename Map>
std::string MapChars(const std::string& text, Map map) {
    // Characters are mapped from left to right, once each, and SwapKanaVariant depends on that
    // order. As an empty result means keep, a map cannot delete a character.
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8Length(static_cast<unsigned char>(text[at]));
        const std::string character = text.substr(at, length);
        const std::string mapped = map(character);
        out += mapped.empty() ? character : mapped;
        at += length;
    }
    return out;
}

// The prefix match takes in the wards, as in 京都市中京区.
bool InKyotoCity(const PostalArea& area) {
    return area.Prefecture == "京都府" && area.City.starts_with("京都市") && !area.Town.empty();
}

bool HasKanaVariant(const PostalArea& area) {
    // These are the same five characters that SwapKanaVariant replaces, so a town that passes here
    // does come out changed.
    for (const char* kana : {"ヶ", "ケ", "ヵ", "カ", "が"}) {
        if (area.Town.find(kana) != std::string::npos) return true;
    }
    return false;
}

// Accepts full-width and ASCII digits alike and gives -1 for other characters.
int DigitValue(const std::string& character) {
    static const std::array<std::string, 10> fullWidth = {"０", "１", "２", "３", "４",
                                                          "５", "６", "７", "８", "９"};
    for (int d = 0; d < 10; ++d) {
        if (character == fullWidth[d] || character == std::string(1, static_cast<char>('0' + d))) {
            return d;
        }
    }
    return -1;
}

// A town whose name holds a number ("南７線西", "第２地割"), other than 丁目 and
// 条 numbers, which the literal key already writes one way.
bool IsNumberedTown(const PostalArea& area) {
    const std::string& town = area.Town;
    // Towns with a bracketed part are left out as well.
    if (town.find("丁目") != std::string::npos || town.find("条") != std::string::npos ||
        town.find("（") != std::string::npos) {
        return false;
    }
    bool digit = false;
    // MapChars serves only as a character loop here; its result is dropped.
    MapChars(town, [&](const std::string& c) {
        digit = digit || DigitValue(c) >= 0;
        return std::string();
    });
    return digit;
}

// "４４" -> "四十四", "１０" -> "十", "７" -> "七".
std::string NumbersInKanji(const std::string& town) {
    static const std::array<std::string, 10> kanji = {"〇", "一", "二", "三", "四",
                                                      "五", "六", "七", "八", "九"};
    std::string out, run;
    auto flush = [&] {
        if (run.empty()) return;
        const int value = std::stoi(run);
        // Values from 10 to 99 are written with 十, leaving out a leading 一 and a final zero: 20
        // becomes 二十. Other runs go digit by digit, so 120 becomes 一二〇.
        if (value >= 10 && value < 100) {
            if (value / 10 > 1) out += kanji[value / 10];
            out += "十";
            if (value % 10) out += kanji[value % 10];
        } else {
            for (char d : run) out += kanji[d - '0'];
        }
        run.clear();
    };
    for (std::size_t at = 0; at < town.size();) {
        const std::size_t length = Utf8Length(static_cast<unsigned char>(town[at]));
        const std::string character = town.substr(at, length);
        if (const int d = DigitValue(character); d >= 0) {
            run += static_cast<char>('0' + d);
        } else {
            flush();
            out += character;
        }
        at += length;
    }
    // Writes out a number that ends the town, which no following character has flushed.
    flush();
    return out;
}

// The other common writing of the first ヶ/ケ/ヵ/カ/が of the town.
std::string SwapKanaVariant(const std::string& town) {
    bool swapped = false;
    return MapChars(town, [&](const std::string& c) -> std::string {
        // Once one character is swapped, the empty result makes MapChars keep the rest: 島ヶ原
        // becomes 島ケ原.
        if (swapped) return {};
        static const std::array<std::pair<const char*, const char*>, 5> swaps = {
            {{"ケ", "ヶ"}, {"ヶ", "ケ"}, {"ヵ", "カ"}, {"カ", "ヵ"}, {"が", "ヶ"}}};
        for (const auto& [from, to] : swaps) {
            if (c == from) {
                swapped = true;
                return to;
            }
        }
        return {};
    });
}

const char* const kStreets[] = {"河原町", "烏丸", "堀川", "寺町", "室町", "新町", "西洞院", "大宮"};
const char* const kCrossings[] = {"三条", "四条", "御池", "丸太町", "松原", "五条", "今出川"};
const char* const kDirections[] = {"上る", "下ル", "東入", "西入る", "上ル東入", "下る西入ル"};

template <std::size_t N>
const char* Pick(const char* const (&list)[N], std::size_t n) {
    // The remainder lets n be any number, whatever the length of the list.
    return list[n % N];
}

bool Always(const PostalArea& area) { return !area.Town.empty(); }

}  // namespace

const std::vector<AddressWriting>& AddressWritings() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<AddressWriting> writings = {
        {"京都の通り名（河原町通三条上る下丸屋町）", InKyotoCity,
         [](const PostalArea& a, std::size_t n) {
             // The divisors make the three lists advance at different rates, which varies the
             // combinations. For n = 10 the picks are 2, 3 and 1: 堀川通丸太町下ル.
             return a.Prefecture + a.City + Pick(kStreets, n) + "通" + Pick(kCrossings, n / 3) +
                    Pick(kDirections, n / 7) + a.Town + "123";
         },
         false},
        {"町域と番地の間の空白（東開町 4-34）", Always,
         [](const PostalArea& a, std::size_t n) {
             // Takes turns between a half-width space, a full-width space, and spaces between all
             // the parts.
             switch (n % 3) {
                 case 0:
                     return a.Prefecture + a.City + a.Town + " 4-34";
                 case 1:
                     return a.Prefecture + a.City + a.Town + "　4-34";
                 default:
                     return a.Prefecture + " " + a.City + "　" + a.Town + " 4-34";
             }
         },
         false},
        {"都道府県なし（滝川市二の坂町西12-5）", Always,
         [](const PostalArea& a, std::size_t) { return a.City + a.Town + "12-5"; }, false},
        {"町域の前の字（津別町字本町字中島1986）", Always,
         [](const PostalArea& a, std::size_t n) {
             // An odd n puts a second 字 name between the town and the number.
             return a.Prefecture + a.City + "字" + a.Town + (n % 2 ? "字中島1986" : "1986");
         },
         false},
        {"ヶ・ケ・ヵ・カ・が の書き換え（島ヶ原）", HasKanaVariant,
         [](const PostalArea& a, std::size_t) {
             return a.Prefecture + a.City + SwapKanaVariant(a.Town) + "1-2-3";
         },
         false},
        {"数字の町域名を漢数字で（南七線西、第二地割）", IsNumberedTown,
         [](const PostalArea& a, std::size_t) {
             return a.Prefecture + a.City + NumbersInKanji(a.Town) + "12";
         },
         true},
    };
    return writings;
}

}  // namespace kel
