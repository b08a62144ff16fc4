#include "postal/postal_lookup.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "common/cp932.h"
#include "common/text.h"
#include "common/timer.h"
#include "platform/ascii_case.h"
#include "platform/native_path.h"
#include "postal/cipher_database.h"
#include "postal/postal_fallbacks.h"
#include "postal/postal_schema.h"

namespace kel {

namespace {

// Addresses of this many CP932 bytes or fewer (five full-width characters) are
// too short to name an area: they get no code and cost no query.
constexpr std::size_t kGuardBytes = 10;

// The normalisation, applied in this order. "丁目" numbers turn into digits so
// that the cut removes them; "条" numbers turn into kanji so that they stay in
// the key. Between the two halves, TwoDigitJoToKanji writes "条" numbers 11 to 99
// in kanji, which this table cannot: left to it, "西野11条" would become "西野1一条",
// be cut to "西野" and get the code of another town of that name.
using Replacement = std::pair<std::string, std::string>;
// clang-format off
constexpr std::pair<const char*, const char*> kChomeAndAza[] = {
    {"一丁目", "1丁目"},
    {"二丁目", "2丁目"},
    {"三丁目", "3丁目"},
    {"四丁目", "4丁目"},
    {"五丁目", "5丁目"},
    {"六丁目", "6丁目"},
    {"七丁目", "7丁目"},
    {"八丁目", "8丁目"},
    {"九丁目", "9丁目"},
    {"大字", ""},
    {"小字", ""},
};
constexpr std::pair<const char*, const char*> kJo[] = {
    {"1条", "一条"},
    {"2条", "二条"},
    {"3条", "三条"},
    {"4条", "四条"},
    {"5条", "五条"},
    {"6条", "六条"},
    {"7条", "七条"},
    {"8条", "八条"},
    {"9条", "九条"},
    {"10条", "十条"},
};
// clang-format on

template <std::size_t N>
std::vector<Replacement> ToShiftJis(const std::pair<const char*, const char*> (&table)[N]) {
    std::vector<Replacement> converted;
    for (const auto& [find, with] : table) {
        converted.emplace_back(Utf8ToShiftJis(find), Utf8ToShiftJis(with));
    }
    return converted;
}

std::string ApplyInOrder(std::string text, const std::vector<Replacement>& table) {
    for (const auto& [find, with] : table) text = ReplaceAll(text, find, with);
    return text;
}

// "11条" .. "99条" (two ASCII digits not part of a longer number) -> "十一条" ..
// "九十九条". Shorter numbers are the table's; longer ones are left to the cut.
std::string TwoDigitJoToKanji(const std::string& text) {
    static const std::string jo = Utf8ToShiftJis("条"), ten = Utf8ToShiftJis("十");
    static const std::vector<std::string> digits = [] {
        std::vector<std::string> kanji{""};
        for (const char* d : {"一", "二", "三", "四", "五", "六", "七", "八", "九"}) {
            kanji.push_back(Utf8ToShiftJis(d));
        }
        return kanji;
    }();
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t at = 0;
    while (at < text.size()) {
        if (IsAsciiDigit(text[at])) {
            std::size_t end = at;
            while (end < text.size() && IsAsciiDigit(text[end])) ++end;
            const int number = end - at == 2 ? (text[at] - '0') * 10 + (text[at + 1] - '0') : 0;
            if (number > 10 && text.compare(end, jo.size(), jo) == 0) {
                out += (number >= 20 ? digits[number / 10] : "") + ten + digits[number % 10];
            } else {
                out.append(text, at, end - at);
            }
            at = end;
        } else {
            const std::size_t length =
                cp932::IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2
                                                                                                : 1;
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

// What a lookup failure tells the user, by the engine's result code.
std::string Describe(int rc, const std::string& path, const std::string& detail) {
    const std::string name = "郵便番号データベース「" + path + "」";
    switch (rc & 0xFF) {
        case SQLITE_NOTADB:
            return name +
                   "を開けません。パスワードが違うか、データベースのファイルではありません。";
        case SQLITE_CORRUPT:
            return name + "が壊れています。";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return name + "は他のプログラムが使用中のため読めません。";
        default:
            return name + "を読めません（" + detail + "）。";
    }
}

struct OpenedDatabase {
    SqliteConnection Db;
    SqliteStatement Query;
};

// Opens the database read-only (never creating it), checks the key and the table,
// and prepares the lookup query. Throws PostalDatabaseError saying what is wrong.
OpenedDatabase OpenPostalDatabase(const std::string& path, const std::string& password,
                                  std::chrono::milliseconds busyTimeout) {
    const std::string name = "郵便番号データベース「" + path + "」";
    std::error_code ec;
    const auto status = std::filesystem::status(NativePath(path), ec);
    if (!std::filesystem::exists(status)) throw PostalDatabaseError(name + "が見つかりません。");
    if (!std::filesystem::is_regular_file(status)) {
        throw PostalDatabaseError(name + "はファイルではありません。");
    }

    OpenedDatabase opened;
    std::string error;
    opened.Db = OpenKeyedDatabase(path, password, SQLITE_OPEN_READONLY, error);
    if (!opened.Db) throw PostalDatabaseError(name + "を開けません（" + error + "）。");
    sqlite3* db = opened.Db.get();
    sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));

    // The first read shows whether the key fits; it also tells whether the table is there.
    SqliteStatement probe = PrepareStatement(
        db,
        std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") +
            kPostalAreaTable + "'",
        error);
    if (!probe) throw PostalDatabaseError(Describe(sqlite3_errcode(db), path, error));
    const int rc = sqlite3_step(probe.get());
    if (rc != SQLITE_ROW) throw PostalDatabaseError(Describe(rc, path, sqlite3_errmsg(db)));
    if (sqlite3_column_int(probe.get(), 0) == 0) {
        throw PostalDatabaseError(name + "に表 " + kPostalAreaTable + " がありません。");
    }

    opened.Query =
        PrepareStatement(db,
                         std::string("SELECT ") + kPostalCodeColumn + " FROM " + kPostalAreaTable +
                             " WHERE " + kPostalAddressColumn + " = ?1",
                         error);
    if (!opened.Query) {
        throw PostalDatabaseError(name + "の表 " + kPostalAreaTable +
                                  " の形式が正しくありません（" + error + "）。");
    }
    return opened;
}

}  // namespace

std::string NormalisePostalAddress(std::string_view address) {
    static const std::vector<Replacement> chomeAndAza = ToShiftJis(kChomeAndAza),
                                          jo = ToShiftJis(kJo);
    const std::string text = ApplyInOrder(std::string(address), chomeAndAza);
    return ApplyInOrder(TwoDigitJoToKanji(text), jo);
}

std::string PostalKey(std::string_view address) {
    std::string text = NormalisePostalAddress(address);
    // A trail byte of CP932 is never an ASCII digit, so this cannot stop inside a character.
    const std::size_t digit = text.find_first_of("0123456789");
    if (digit != std::string::npos) text.resize(digit);
    return text;
}

std::string FormatPostalCode(std::string_view code) {
    if (code.empty()) return {};
    // The hyphen follows the third character (or ends a shorter code).
    std::size_t cut = 0;
    for (int chars = 0; chars < 3 && cut < code.size(); ++chars) {
        cut += cp932::IsLeadByte(static_cast<unsigned char>(code[cut])) && cut + 1 < code.size()
                   ? 2
                   : 1;
    }
    std::string formatted = KEL_SHIFT_JIS("〒");
    formatted.append(code.substr(0, cut)).append("-").append(code.substr(cut));
    return formatted;
}

const char* DescribePostalStep(PostalStep step) {
    switch (step) {
        case PostalStep::None:
            return "該当する町域が見つかりません";
        case PostalStep::Literal:
            return "住所どおりの照合";
        case PostalStep::Spaces:
            return "空白を除いた照合";
        case PostalStep::Notation:
            return "ヶ・ケ・が などの表記と漢数字・数字をそろえた照合";
        case PostalStep::Aza:
            return "町域の前の「字」を除いた照合";
        case PostalStep::Prefecture:
            return "市区町村から都道府県（または郡）を補った照合";
        case PostalStep::KyotoStreet:
            return "京都の通り名（…通、上る、下る、東入、西入）を飛ばした照合";
        case PostalStep::LongestTown:
            return "市区町村に続く最も長い町域名での照合";
    }
    return "";
}

PostalMatching PostalMatchingFor(const Config& config) {
    return config.PostalFallbacks ? PostalMatching::WithFallbacks : PostalMatching::Literal;
}

struct PostalDatabase::Impl {
    std::string Path;
    std::string Password;
    std::chrono::milliseconds BusyTimeout;
    PostalMatching Matching = PostalMatching::WithFallbacks;
    OpenedDatabase Opened;  // empty until the first lookup
    // Opened at the first address the literal key misses; null when the database
    // has no fallback tables.
    std::unique_ptr<PostalFallbacks> Fallbacks;
    bool FallbacksOpened = false;

    // Opens the database unless it is open (PostalDatabaseError when it cannot be).
    void OpenOnce();
};

PostalDatabase::PostalDatabase(std::string path, std::string password,
                               std::chrono::milliseconds busyTimeout)
    : impl_(std::make_unique<Impl>()) {
    impl_->Path = std::move(path);
    impl_->Password = std::move(password);
    impl_->BusyTimeout = busyTimeout;
}

PostalDatabase::~PostalDatabase() = default;

void PostalDatabase::SetMatching(PostalMatching matching) { impl_->Matching = matching; }

std::string PostalDatabase::LookupPostalCode(std::string_view address) {
    return Explain(address).Code;
}

void PostalDatabase::Impl::OpenOnce() {
    if (Opened.Query) return;
    Opened = OpenPostalDatabase(Path, Password, BusyTimeout);
    Fallbacks.reset();
    FallbacksOpened = false;
}

std::string PostalDatabase::Open() {
    try {
        impl_->OpenOnce();
    } catch (const PostalDatabaseError& e) {
        return e.what();
    }
    return {};
}

PostalAnswer PostalDatabase::Explain(std::string_view address) {
    if (address.size() <= kGuardBytes) return {};
    const std::string key = PostalKey(address);

    impl_->OpenOnce();
    sqlite3* db = impl_->Opened.Db.get();
    sqlite3_stmt* query = impl_->Opened.Query.get();

    // The key is bound as a parameter, so any character in an address is just text.
    sqlite3_bind_text(query, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(query);
    std::string code;
    std::string error;
    if (rc == SQLITE_ROW) {
        if (const auto* text = sqlite3_column_text(query, 0)) {
            code.assign(reinterpret_cast<const char*>(text),
                        static_cast<std::size_t>(sqlite3_column_bytes(query, 0)));
        }
    } else if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
    }
    sqlite3_reset(query);
    sqlite3_clear_bindings(query);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        throw PostalDatabaseError(Describe(rc, impl_->Path, error));
    }
    if (!code.empty()) return {FormatPostalCode(code), PostalStep::Literal, false};
    if (impl_->Matching == PostalMatching::Literal) return {};

    try {
        if (!impl_->FallbacksOpened) {
            impl_->Fallbacks = PostalFallbacks::Open(db, query);
            impl_->FallbacksOpened = true;
        }
        return impl_->Fallbacks ? impl_->Fallbacks->Find(address) : PostalAnswer{};
    } catch (const PostalQueryFailure& failure) {
        throw PostalDatabaseError(Describe(failure.Code, impl_->Path, failure.Detail));
    }
}

std::chrono::milliseconds PostalBusyTimeout(const std::string& siteBase, const TestWaits& waits) {
    return Shortened(std::chrono::seconds(5), waits.BusyWaitMs, siteBase);
}

}  // namespace kel
