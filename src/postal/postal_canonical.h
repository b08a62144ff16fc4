// The forms under which the postal fallbacks compare an address with the data.
// Each routine is applied the same way to the data (by the database builder) and
// to an address (by the lookup), so that two writings of one town meet. All text
// is CP932 after ToHalfWidth.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kel {

// Without ASCII spaces, tabs and full-width spaces.
std::string RemoveSpaces(std::string_view text);

// ヶ, ケ, ヵ, カ and が all written as ケ.
std::string FoldKanaVariants(std::string_view text);

// Runs of kanji numerals (〇 一 … 九 十 百) written as ASCII digits: "四十四" -> "44",
// "二〇" -> "20".
std::string KanjiNumeralsToDigits(std::string_view text);

// Without the notes in brackets that the data adds to some towns ("（次のビルを除く）").
std::string StripNotes(std::string_view text);

// Without the "字" (one or more) that begins a town part.
std::string_view SkipLeadingAza(std::string_view town);

// A town as the fallbacks compare it: kana variants folded, numerals as digits.
// `town` has been through the lookup's normalisation.
std::string CanonicalTown(std::string_view town);

// The ways an address may name a city: the prefecture and city as the data writes
// them, and the shorter forms without the prefecture, without the district ("郡")
// of a town or village, and the bare ward of a designated city. Kana variants
// folded.
struct CityName {
    std::string Name;
    bool Written;  // the prefecture and city exactly as the data writes them
};
std::vector<CityName> CityNameForms(std::string_view prefecture, std::string_view city);

// Where the town name begins in the part of a Kyoto city address after its ward:
// after the last street direction (上る, 下ル, 東入, 西入る, ...), or failing one,
// after the last "通". 0 when the text holds neither.
std::size_t KyotoTownStart(std::string_view rest);

// True for a city key (the prefecture and city, folded) of a ward of Kyoto city.
bool IsKyotoCity(std::string_view cityKey);

}  // namespace kel
