// Costs of the text routines on page-sized input.
#include <benchmark/benchmark.h>

#include <string>

#include "common/pattern.h"
#include "common/text.h"
#include "platform/line_list.h"

namespace {

// About `bytes` of UTF-8 page markup with Japanese text in it.
std::string Utf8Page(std::size_t bytes) {
    // Adjacent literals are joined, and the three bytes of one character run across the first
    // break, so edit those two pieces together. The row holds one newline, at its end, and one
    // salon link.
    const std::string row =
        "<tr><th class=\"label\">\xE4\xBD\x8F\xE6\x89\x80</th><td>\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83"
        "\xBD\xE6\xB8\xAF\xE5\x8C\xBA\xEF\xBC\x91\xEF\xBC\x8D\xEF\xBC\x92&nbsp;</td></tr>"
        "<a href=\"/slnH000123456/\">\xE3\x82\xB5\xE3\x83\xAD\xE3\x83\xB3</a>\n";
    // Only whole rows are added, so the page reaches `bytes` and passes it by less than one row; 0
    // gives an empty page.
    std::string page;
    while (page.size() < bytes) page += row;
    return page;
}

void BM_Utf8ToShiftJis(benchmark::State& state) {
    const std::string page = Utf8Page(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(kel::Utf8ToShiftJis(page));
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_Utf8ToShiftJis)->Arg(200 << 10);

void BM_ShiftJisToUtf8(benchmark::State& state) {
    // The conversion to Shift-JIS happens once, outside the loop. The rate below counts the
    // converted bytes, which are fewer than the requested 204800 because the Japanese characters
    // shrink from three bytes to two.
    const std::string page = kel::Utf8ToShiftJis(Utf8Page(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kel::ShiftJisToUtf8(page));
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_ShiftJisToUtf8)->Arg(200 << 10);

void BM_CleanText(benchmark::State& state) {
    const std::string page = kel::Utf8ToShiftJis(Utf8Page(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kel::CleanText(page));
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_CleanText)->Arg(200 << 10);

// A whole page joined into one line and cut at every ">".
void BM_SplitDelimitedText(benchmark::State& state) {
    std::string line = kel::Utf8ToShiftJis(Utf8Page(state.range(0)));
    // Must come before the loop, as line.size() below then counts the text really split, without
    // its newlines.
    std::erase(line, '\n');
    for (auto _ : state) benchmark::DoNotOptimize(kel::SplitDelimitedText(line, '>', '"'));
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_SplitDelimitedText)->Arg(200 << 10)->Arg(5 << 20);

void BM_PatternFindAll(benchmark::State& state) {
    const std::string page = kel::Utf8ToShiftJis(Utf8Page(state.range(0)));
    // Built once, so only the search is timed. The lazy part stops at the closing quote, giving
    // one match per row.
    const kel::Pattern link("<a href=\"/sln[^\"]*?\"");
    for (auto _ : state) benchmark::DoNotOptimize(link.FindAll(page));
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_PatternFindAll)->Arg(200 << 10);

}  // namespace

BENCHMARK_MAIN();
