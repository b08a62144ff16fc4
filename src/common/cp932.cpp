/*
 * Fills the two lookup tables between CP932 and Unicode by putting every candidate character
 * through iconv once. FillEncoder goes over the code points and then adds the best-fit entries;
 * FillDecoder goes over the single bytes and the lead and trail pairs. GetTables runs both on its
 * first call and afterwards hands out the same tables. AppendUtf8 needs no table.
 */
#include "common/cp932.h"

#include <iconv.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace kel::cp932 {
namespace {

// Code points that iconv's CP932 encoder rejects and Windows maps by best fit.
struct BestFit {
    // Used as an index into Tables::toCp932, so it must be below 0x10000; `bytes` has the form of
    // that table's values.
    char32_t codePoint;
    std::uint16_t bytes;
};
constexpr BestFit kBestFit[] = {
#include "cp932_bestfit.inc"
};

struct IconvCloser {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using Iconv = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

Iconv OpenIconv(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports failure as -1, not null, so it must be caught before the handle is owned,
    // or iconv_close would be called on it.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    return Iconv(cd);
}

// Converts one whole input; returns the number of output bytes, or -1 when iconv
// rejects the input.
int Convert(iconv_t cd, const char* in, std::size_t inSize, char* out, std::size_t outSize) {
    // Null buffers reset the descriptor, so that a rejected input leaves no state behind for the
    // next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    std::size_t inLeft = inSize;
    std::size_t outLeft = outSize;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0) {
        return -1;
    }
    return static_cast<int>(outSize - outLeft);
}

void FillEncoder(Tables& t) {
    Iconv cd = OpenIconv("CP932", "UTF-32LE");
    std::array<bool, 0x10000> mapped{};
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        t.toCp932[cp] = '?';
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // surrogates are no characters
        // UTF-32LE, lowest byte first: U+3042 is 42 30 00 00. It comes back as the bytes 82 A0,
        // stored as 0x82A0.
        const unsigned char in[4] = {static_cast<unsigned char>(cp),
                                     static_cast<unsigned char>(cp >> 8), 0, 0};
        char out[8];
        const int n = Convert(cd.get(), reinterpret_cast<const char*>(in), 4, out, sizeof out);
        if (n == 1) {
            t.toCp932[cp] = static_cast<unsigned char>(out[0]);
        } else if (n == 2) {
            t.toCp932[cp] = static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                                       static_cast<unsigned char>(out[1]));
        } else {
            continue;
        }
        // A separate flag is needed because '?' in the table may also be the real mapping of
        // U+003F.
        mapped[cp] = true;
    }
    for (const BestFit& fit : kBestFit) {
        // Where iconv has a mapping of its own, it wins over the best fit.
        if (!mapped[fit.codePoint]) t.toCp932[fit.codePoint] = fit.bytes;
    }
}

void FillDecoder(Tables& t) {
    Iconv cd = OpenIconv("UTF-32LE", "CP932");
    t.toUnicode.fill(kNoChar);
    auto decode = [&](std::size_t index, const char* in, std::size_t inSize) {
        unsigned char out[8];
        // Four bytes are exactly one code point; an input that gives more stays kNoChar.
        if (Convert(cd.get(), in, inSize, reinterpret_cast<char*>(out), sizeof out) == 4) {
            const char32_t cp = char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 |
                                char32_t{out[3]} << 24;
            if (cp < kNoChar) t.toUnicode[index] = static_cast<char16_t>(cp);
        }
    };
    for (unsigned b = 0; b < 0x100; ++b) {
        // A lead byte alone is no character, so its entry stays kNoChar.
        if (IsLeadByte(static_cast<unsigned char>(b))) continue;
        const char in[1] = {static_cast<char>(b)};
        decode(b, in, 1);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
            const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            decode(lead << 8 | trail, in, 2);
        }
    }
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
