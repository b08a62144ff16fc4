// Each detail-page extractor reading an arbitrary page body (also served as the
// telephone sub-page). Whatever the page holds, each call must give a record that
// makes exactly one line of 23 quoted fields ending in CR LF, in both text
// forms; in UTF-8 the lines are valid UTF-8.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "extract/extractors.h"
#include "fuzz_support.h"
#include "harvest/output/output_file.h"

namespace {

// The number of whole record lines in `csv`, or -1 when it is not a run of
// lines of 23 quoted fields (inner quotes doubled) each ending in CR LF.
int RecordLines(const std::string& csv) {
    int lines = 0;
    std::size_t at = 0;
    while (at < csv.size()) {
        for (int field = 1;; ++field) {
            if (at >= csv.size() || csv[at] != '"') return -1;
            for (++at;; ++at) {
                if (at >= csv.size()) return -1;
                if (csv[at] != '"') continue;
                if (at + 1 < csv.size() && csv[at + 1] == '"') {
                    ++at;
                    continue;
                }
                break;
            }
            ++at;
            if (field < 23) {
                if (at >= csv.size() || csv[at] != ',') return -1;
                ++at;
                continue;
            }
            if (csv.compare(at, 2, "\r\n") != 0) return -1;
            at += 2;
            break;
        }
        ++lines;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    kel::fuzz::InputPages pages(body);
    kel::fuzz::NoPostal postal;
    const kel::PageStop neverStops;
    // The default form first, then UTF-8, whose lines must also be valid UTF-8.
    for (const kel::TextEncoding encoding :
         {kel::TextEncoding::ShiftJis, kel::TextEncoding::Utf8}) {
        kel::ExtractContext context{neverStops, pages, postal, kel::TextForm(encoding)};
        std::string csv;
        for (const kel::Extraction& result :
             {kel::ExtractHairSalon(context, "https://127.0.0.1/slnH000000001/", 1),
              kel::ExtractSalon(context, "https://127.0.0.1/kr/slnH000000002/", 1),
              kel::ExtractClinic(context, "https://127.0.0.1/clinic/c0000003/", 1)}) {
            csv += kel::BuildCsvLine(result.Record.Values) + "\r\n";
        }
        if (RecordLines(csv) != 3) __builtin_trap();
        if (encoding == kel::TextEncoding::Utf8 && kel::ValidUtf8(csv) != csv) __builtin_trap();
    }
    return 0;
}
