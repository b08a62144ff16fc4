#include "common/cp932.h"

#include <memory>

namespace kel::cp932 {
namespace {

// Both directions as the build machine's converter gives them, generated at build
// time, packed as `from << 16 | to`.
#include "cp932_tables.inc"

// Code points that the converter rejects and Windows maps by best fit.
struct BestFit {
    // Used as an index into Tables::toCp932, so it must be below 0x10000; `bytes` has the form of
    // that table's values.
    char32_t codePoint;
    std::uint16_t bytes;
};
constexpr BestFit kBestFit[] = {
#include "cp932_bestfit.inc"
};

void FillEncoder(Tables& t) {
    t.toCp932.fill('?');
    std::array<bool, 0x10000> mapped{};
    for (const std::uint32_t row : kEncodeRows) {
        t.toCp932[row >> 16] = static_cast<std::uint16_t>(row & 0xFFFF);
        mapped[row >> 16] = true;
    }
    for (const BestFit& fit : kBestFit) {
        if (!mapped[fit.codePoint]) t.toCp932[fit.codePoint] = fit.bytes;
    }
}

void FillDecoder(Tables& t) {
    t.toUnicode.fill(kNoChar);
    for (const std::uint32_t row : kDecodeRows)
        t.toUnicode[row >> 16] = static_cast<char16_t>(row & 0xFFFF);
}

}  // namespace

const Tables& GetTables() {
    // Built on first use; a function-local static is initialised exactly once even
    // when several threads get here together.
    static const std::unique_ptr<const Tables> tables = [] {
        // Two arrays of 65536 two-byte entries make 256 KiB, so they go on the heap, not the
        // stack. If a fill throws, the static stays unset and the next call tries again.
        auto t = std::make_unique<Tables>();
        FillEncoder(*t);
        FillDecoder(*t);
        return t;
    }();
    return *tables;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Three bytes reach up to U+FFFF: U+3042 gives E3 81 82. A larger code point must not be
        // passed.
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace kel::cp932
