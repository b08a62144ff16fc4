// Each listing and search harvester reading an arbitrary page body as its
// listing page (and as every detail page it then hands over); for odd sizes
// with every result page followed, each next page the same body again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz_support.h"
#include "harvest/harvesters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    kel::fuzz::DirectFrontEnd frontEnd;
    kel::fuzz::NoPostal postal;
    kel::RunState state;
    state.OutputFile.Open("/dev/null");
    kel::Selection selection;
    selection.CategoryChecked.assign(6, true);
    selection.AreaChecked.assign(9, true);
    selection.AreaItems.assign(47, "area");
    selection.AllPages = size % 2 == 1;
    selection.MaxPages = 3;
    kel::RunSetup setup;
    setup.Sites.MainSiteBase = "https://127.0.0.1";
    setup.Sites.ClinicSiteBase = "https://127.0.0.1";
    setup.Postal = &postal;
    setup.Pages = std::make_shared<kel::fuzz::InputPages>(body);
    kel::HarvestWorker thread(frontEnd, state, selection, setup);
    state.AreaIndex = size % 9;
    for (int category : {0, 1, 5}) {
        state.CategoryIndex = category;
        kel::HarvestHairList(thread);
        kel::HarvestSalonList(thread);
        kel::HarvestClinicList(thread);
        kel::HarvestNewListings(thread);
    }
    return 0;
}
