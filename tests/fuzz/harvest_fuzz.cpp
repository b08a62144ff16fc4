// Each listing and search harvester reading an arbitrary page body as its
// listing page (and as every detail page it then hands over); for odd sizes
// with every result page followed, each next page the same body again.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz_support.h"
#include "harvest/listings/harvesters.h"
#include "harvest/run/harvest_worker.h"
#include "harvest/run/run_preparation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    kel::fuzz::DirectFrontEnd frontEnd;
    kel::fuzz::NoPostal postal;
    kel::RunState state;
    // The output must be a regular file; each input starts it afresh.
    static const std::string output = (std::filesystem::temp_directory_path() /
                                       ("harvest_fuzz_" + std::to_string(getpid()) + ".csv"))
                                          .string();
    // The locks as a front end takes them; the page file is never written here.
    kel::RunPreparation preparation(output + ".dat", "");
    if (preparation.TakeDataFolder() || preparation.TakeOutput(output, false, std::nullopt))
        return 0;
    if (!state.OutputFile.Open(output)) return 0;
    kel::Selection selection;
    selection.CategoryChecked.assign(6, true);
    selection.AreaChecked.assign(9, true);
    selection.AreaItems.assign(47, "area");
    selection.AllPages = size % 2 == 1;
    selection.MaxPages = 3;
    kel::RunSetup setup = preparation.TakeSetup();  // the report goes beside the output
    setup.Sites.MainSiteBase = "https://127.0.0.1";
    setup.Sites.ClinicSiteBase = "https://127.0.0.1";
    setup.Postal = &postal;
    setup.Pages = std::make_shared<kel::fuzz::InputPages>(body);
    // Bodies that are no pages make the run cool down: not on the clock here.
    setup.Time.Sleep = [](std::chrono::milliseconds, const std::atomic<bool>*) { return true; };
    kel::HarvestWorker worker(frontEnd, state, selection, std::move(setup));
    kel::PairContext& pair = worker.Pair();
    state.AreaIndex = size % 9;
    for (int category : {0, 1, 5}) {
        state.CategoryIndex = category;
        kel::HarvestHairList(pair);
        kel::HarvestSalonList(pair);
        kel::HarvestClinicList(pair);
        kel::HarvestNewListings(pair);
    }
    return 0;
}
