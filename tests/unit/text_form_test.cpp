// The two text forms of a run: the UTF-8 routines under them (character
// references, broken bytes, half-width forms) and a differential check that on
// pages the code page can hold whole, with no character reference, both forms
// give the same records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/html_entities.h"
#include "common/text.h"
#include "common/text_form.h"
#include "extract/extractors.h"
#include "support/extract_fakes.h"

namespace kel {
namespace {

TEST(DecodeEntities, ShowsEachReferenceOnceAsABrowserDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"K&amp;S", "K&S"},
        {"&amp;lt;b&amp;gt;", "&lt;b&gt;"},  // decoded once
        {"3-1&nbsp;ビル", "3-1 ビル"},       // an ordinary space
        {"&quot;Élan&quot;", "\"Élan\""},
        {"&#12539;&#x30FB;&#X30fb;", "・・・"},
        {"&#x1F338;", "🌸"},
        {"&#150;&#0;&#xD800;&#x110000;", "–\uFFFD\uFFFD\uFFFD"},
        {"a&#10;b&#9;c", "a b c"},                     // no line break or tab from a reference
        {"&copy2024 &notit; &ampx", "©2024 ¬it; &x"},  // legacy names without ";"
        {"&unknown; & &; &#; &#x;", "&unknown; & &; &#; &#x;"},
        {"&NotEqualTilde;&fjlig;", "≂̸fj"},  // two code points
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(DecodeEntities(in), out) << in;
}

TEST(ValidUtf8, ReplacesEachBrokenPartWithOneReplacementCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"表参道💇", "表参道💇"},
        {"a\xE3\x81z", "a\uFFFDz"},              // a sequence cut short: one mark
        {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong: each byte
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xFF", "\uFFFD"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ValidUtf8(in), out);
}

TEST(TextForm, Utf8HalfWidthConvertsWhatTheCodePageConverts) {
    // Every character of the Basic Multilingual Plane: in UTF-8 it becomes
    // ASCII exactly when its code-page form does.
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string utf8;
        if (cp < 0x800) {
            utf8 = {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            utf8 = {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                    static_cast<char>(0x80 | (cp & 0x3F))};
        }
        const std::string codePage = Utf8ToShiftJis(utf8);
        const std::string viaCodePage = ToHalfWidth(codePage);
        const std::string direct = ToHalfWidth(utf8, TextEncoding::Utf8);
        if (codePage.size() == 2 && viaCodePage.size() == 1) {
            EXPECT_EQ(direct, viaCodePage) << std::hex << static_cast<unsigned>(cp);
        } else {
            EXPECT_EQ(direct, utf8) << std::hex << static_cast<unsigned>(cp);
        }
    }
}

// A page as the code page holds it whole: every character reference's "&"
// written full-width, and each character the code page lacks (or would write
// as another) replaced by one it holds.
std::string WithinCodePage(const std::string& page) {
    const std::string valid = ValidUtf8(page);
    std::string out;
    for (std::size_t i = 0; i < valid.size();) {
        const auto b = static_cast<unsigned char>(valid[i]);
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        const std::string character = valid.substr(i, length);
        i += length;
        if (character == "&")
            out += "＆";
        else if (ShiftJisToUtf8(Utf8ToShiftJis(character)) != character)
            out += "■";
        else
            out += character;
    }
    return out;
}

// The pages to compare: the detail-page fixtures, those with characters the
// code page lacks, and the fuzz corpus when there is one.
std::vector<std::string> DifferentialPages() {
    std::vector<std::string> pages;
    for (const char* folder : {KELMORA_FIXTURE_DIR "/pages", KELMORA_FIXTURE_DIR "/unicode_pages",
                               KELMORA_SOURCE_DIR "/build-fuzz/corpus/extract_fuzz"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            pages.push_back(text.str());
        }
    }
    return pages;
}

TEST(TextForm, BothFormsGiveTheSameRecordsOnPagesTheCodePageHolds) {
    const std::vector<std::string> pages = DifferentialPages();
    ASSERT_GE(pages.size(), 8u);
    const std::string url = std::string(test::FixtureBase) + "/kr/slnH000234567/";
    for (const std::string& original : pages) {
        const std::string page = WithinCodePage(original);
        for (const Extractor extract : {ExtractHairSalon, ExtractSalon, ExtractClinic}) {
            std::vector<std::string> values[2];
            for (const TextEncoding encoding : {TextEncoding::ShiftJis, TextEncoding::Utf8}) {
                test::ExtractBench bench(1);
                bench.Context.Text = TextForm(encoding);
                bench.Pages.Bodies = {{url, page}, {url + "tel/", page}};
                const Extraction& result = bench.Run(extract, url);
                for (std::string value : result.Record.Values) {
                    if (encoding == TextEncoding::ShiftJis) value = Trim(ShiftJisToUtf8(value));
                    // A hair salon table value's "?" is a space in the code page
                    // form only: the one rule that differs on such a page.
                    values[encoding == TextEncoding::Utf8].push_back(
                        Trim(ReplaceAll(value, "?", " ")));
                }
            }
            EXPECT_EQ(values[0], values[1]) << page.substr(0, 200);
        }
    }
}

}  // namespace
}  // namespace kel
