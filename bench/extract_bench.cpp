// CPU time of each detail extractor on one realistically large page (about
// 200 KB: a fixture page padded with coupon and stylist markup), without the
// pause after the download, the network or the postal database.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "extract/extractors.h"
#include "platform/line_list.h"

namespace {

// Binary mode hands over the file's bytes unchanged, line ends included. A missing fixture throws
// instead of returning an empty page, so no benchmark can time an empty input.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(KELMORA_FIXTURE_DIR) + "/pages/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Markup a salon page repeats many times: coupons and stylists.
std::string SalonPadding(int copies) {
    std::string block;
    for (int n = 0; n < copies; ++n) {
        // Counting from 100000 keeps each id at six digits: 330 copies run from CP100000 to
        // CP100329, so the blocks differ in their ids but are all the same length.
        const std::string id = std::to_string(100000 + n);
        block += "  <div class=\"couponItem cFix\" data-coupon-id=\"CP" + id +
                 "\">\n"
                 "    <p class=\"couponTitle\"><a href=\"/coupon/CP" +
                 id +
                 "/\">【平日限定】カット+透明感カラー+髪質改善トリートメント</a></p>\n"
                 "    <p class=\"couponText\">ダメージを抑えながら、透明感のある色味に仕上げます。"
                 "初めての方もお気軽にご相談ください。</p>\n"
                 "    <ul class=\"couponTag\"><li>新規</li><li>平日限定</li><li>カラー</li></ul>\n"
                 "    <span class=\"couponPrice\">￥8,800</span>\n"
                 "    <div class=\"stylist\"><img src=\"/img/stylist/ST" +
                 id +
                 ".jpg\" alt=\"スタイリスト\" width=\"60\" height=\"60\">"
                 "<span class=\"stylistName\">佐藤 美咲</span><span class=\"stylistYears\">歴8年"
                 "</span></div>\n"
                 "  </div>\n";
    }
    return block;
}

// Clinic pages repeat treatment menus, one long line per menu.
std::string ClinicPadding(int copies) {
    std::string block;
    for (int n = 0; n < copies; ++n) {
        // Each copy adds three lines: the whole menu card on one, then a note whose opening tag
        // breaks after its class attribute and closes on the next line. The page therefore holds
        // tags that span a line end as well as very long lines.
        block +=
            "<section class=\"menu-card\"><h3 class=\"menu-card__title\">ヒアルロン酸注入"
            "（ほうれい線）</h3><p class=\"menu-card__text\">自然な仕上がりを重視し、"
            "医師がカウンセリングのうえ注入量をご提案します。</p><p class=\"menu-card__price\">"
            "￥49,800（税込）</p><ul class=\"menu-card__tags\"><li>初回限定</li><li>ダウンタイム少"
            "</li></ul></section>\n"
            "<div class=\"menu-card__note\"\n"
            "data-v-4f2a9c1e><p class=\"c-paragraph\">※効果には個人差があります。</p></div>\n";
    }
    return block;
}

// Puts the padding in front of the first occurrence of `before`. A marker that is no longer in the
// fixture throws, since the benchmark would otherwise go on to time the small unpadded page.
std::string Insert(std::string page, const std::string& before, const std::string& padding) {
    const std::size_t at = page.find(before);
    if (at == std::string::npos) throw std::runtime_error("no place for the padding");
    page.insert(at, padding);
    return page;
}

// Serves pages from a map by exact URL. An unknown URL gets a default page that is not marked as
// responded and has no lines set, rather than an exception.
class MemoryPages : public kel::PageSource {
public:
    std::map<std::string, kel::LineList> Pages;
    kel::Page Fetch(const std::string& url, kel::PageKind) override {
        kel::Page page;
        if (auto found = Pages.find(url); found != Pages.end()) {
            page.Download.Responded = true;
            // A copy, because the same entry must serve the next iteration too. When an extractor
            // fetches inside the timed loop, the cost of this copy is part of the result.
            page.Lines = found->second;
        }
        return page;
    }
};

// Gives the same code for whatever address it gets, even an empty one, so the result does not
// depend on what the extractor read as the address.
class FixedPostal : public kel::PostalLookup {
public:
    std::string LookupPostalCode(std::string_view) override { return "150-0042"; }
};

// The benchmark's argument is the text form: 0 Shift-JIS (the default), 1 UTF-8.
void RunExtractor(benchmark::State& state, kel::Extractor extract, int category,
                  const std::string& url, const std::string& page,
                  const std::map<std::string, std::string>& extraPages = {}) {
    const kel::TextForm form(state.range(0) == 1 ? kel::TextEncoding::Utf8
                                                 : kel::TextEncoding::ShiftJis);
    MemoryPages pages;
    // The line lists are built before the loop, so their construction is not timed. The same
    // pages, postal stub and context then serve all iterations.
    pages.Pages[url] = kel::LineList(page);
    for (const auto& [extraUrl, text] : extraPages) pages.Pages[extraUrl] = kel::LineList(text);
    FixedPostal postal;
    const kel::PageStop neverStops;
    kel::ExtractContext context{neverStops, pages, postal, form};
    // DoNotOptimize keeps the compiler from dropping a result nobody reads. The result is also
    // destroyed inside the loop, so freeing it is timed as well.
    for (auto _ : state) benchmark::DoNotOptimize(extract(context, url, category));
    // The size of the padded main page only; pages passed in extraPages are not counted.
    state.counters["page_bytes"] = static_cast<double>(page.size());
}

// Reading and padding the fixture happen before RunExtractor starts its loop, so they are not
// timed. The 330 blocks stand ahead of the slnDataWrap part, so a scan from the top has to pass
// them first.
void BM_ExtractHairSalon(benchmark::State& state) {
    const std::string page =
        Insert(ReadFixture("hair_salon.html"), "  <div class=\"slnDataWrap\">", SalonPadding(330));
    RunExtractor(state, kel::ExtractHairSalon, 0, "https://127.0.0.1/slnH000123456/", page);
}

// Also supplies a second page under the page's own URL plus "tel/", here /kr/slnH000234567/tel/.
// The key has to equal the requested URL to the last slash, or MemoryPages answers as if there
// were no response.
void BM_ExtractSalon(benchmark::State& state) {
    const std::string url = "https://127.0.0.1/kr/slnH000234567/";
    const std::string page =
        Insert(ReadFixture("salon_nail.html"), "  <div class=\"slnDataWrap\">", SalonPadding(330));
    RunExtractor(state, kel::ExtractSalon, 1, url, page,
                 {{url + "tel/", ReadFixture("salon_nail_tel.html")}});
}

// Here the padding goes in just before the first closing main tag, behind the content that
// precedes it: 330 copies of three lines, 990 lines in all.
void BM_ExtractClinic(benchmark::State& state) {
    const std::string page = Insert(ReadFixture("clinic.html"), "</main>", ClinicPadding(330));
    RunExtractor(state, kel::ExtractClinic, 5, "https://127.0.0.1/clinic/c0001234/", page);
}

}  // namespace

// Each in both text forms: "/0" Shift-JIS, "/1" UTF-8.
BENCHMARK(BM_ExtractHairSalon)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtractSalon)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtractClinic)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
