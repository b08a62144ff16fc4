// Page download from the sample portal: throughput, and the memory a large page
// costs (the body goes to the file chunk by chunk, so it should cost none).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "net/download.h"
#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace {

long MaxResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_DownloadToFile(benchmark::State& state) {
    const long megabytes = state.range(0);
    kel::TempDir pages, work;
    kel::WriteFile(pages.File("page.html"), "<html></html>");
    kel::WriteFile(pages.File("small.html"), "<html></html>");
    kel::SamplePortal portal(pages.Path());
    portal.SetFault("/page.html", "huge:" + std::to_string(megabytes));
    const kel::DownloadOptions options{.CaFile = portal.CaFile()};
    const std::string url = portal.Url("/page.html"), file = work.File("tmp.dat");

    // Warm up on a tiny page, so that only the large body could raise the peak.
    kel::DownloadToFile(portal.Url("/small.html"), file, options);
    const long before = MaxResidentKilobytes();
    for (auto _ : state) {
        if (!kel::DownloadToFile(url, file, options)) state.SkipWithError("no response");
    }
    state.SetBytesProcessed(state.iterations() * megabytes * 1024 * 1024);
    state.counters["peak_rss_growth_kb"] = double(MaxResidentKilobytes() - before);
}
BENCHMARK(BM_DownloadToFile)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
