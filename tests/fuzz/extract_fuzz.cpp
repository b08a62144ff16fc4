// Each detail-page extractor reading an arbitrary page body.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extract/extractors.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    kel::fuzz::InputPages pages(body);
    kel::fuzz::NoPostal postal;
    std::atomic<bool> terminated{false};
    std::atomic<int> harvestResult{0};
    kel::RunState state;
    state.OutputFile.Open("/dev/null");
    state.CategoryIndex = 1;
    kel::ExtractContext context{terminated, state, pages, postal, harvestResult};
    kel::ExtractHairSalon(context, "https://127.0.0.1/slnH000000001/");
    kel::ExtractSalon(context, "https://127.0.0.1/kr/slnH000000002/");
    kel::ExtractClinic(context, "https://127.0.0.1/clinic/c0000003/");
    return 0;
}
