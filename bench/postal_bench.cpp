// Postal lookups per second against the full database beside the executable,
// next to a bare prepared, indexed SELECT of the same keys on a connection
// opened the same way: the difference is what the lookup adds (guard,
// normalisation, cut, formatting). And the slowest miss: an address that goes
// through every fallback (spaces, kana, 字, Kyoto directions, longest town) and
// still finds no town.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/config.h"
#include "common/paths.h"
#include "common/text.h"
#include "postal/cipher_database.h"
#include "postal/postal_lookup.h"

namespace kel {
namespace {

struct Fixture {
    ProgramPaths Files = PortablePaths(ExecutableDir());
    std::string Path = Files.DatabaseFile;
    std::string Password;
    SqliteConnection Db;
    std::vector<std::string> Addresses;  // shop-style addresses (CP932)
    std::vector<std::string> Keys;       // their keys
    std::vector<std::string> Misses;     // Kyoto addresses no fallback can place (CP932)
    std::string Error;

    Fixture() {
        const ConfigResult config = LoadConfig(Files.ConfigFiles);
        if (!config.Value) {
            Error = config.Error;
            return;
        }
        Password = config.Value->DatabasePassword;
        Db = OpenKeyedDatabase(Path, Password, SQLITE_OPEN_READONLY, Error);
        if (!Db) return;
        // Every 50th area of the table, as an address with block and building.
        auto rows = PrepareStatement(
            Db.get(), "SELECT Address FROM T04_POST WHERE rowid % 50 = 0 ORDER BY rowid", Error);
        if (!rows) return;
        while (sqlite3_step(rows.get()) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
            const std::string key(text,
                                  static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 0)));
            Addresses.push_back(key + "1-2-3 Bldg 2F");
            Keys.push_back(PostalKey(Addresses.back()));
        }
        if (Addresses.empty()) Error = "no rows in " + Path;
        for (const char* ward : {"北区", "上京区", "左京区", "中京区", "東山区", "下京区", "南区",
                                 "右京区", "伏見区", "山科区", "西京区"}) {
            Misses.push_back(Utf8ToShiftJis(std::string("京都府京都市") + ward +
                                            " 字河原町通三条上る無名の町 1-2"));
        }
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_LookupPostalCode(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Error.empty()) return state.SkipWithError(f.Error.c_str());
    PostalDatabase lookup(f.Path, f.Password);
    lookup.LookupPostalCode(f.Addresses.front());  // opens the database
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        found += !lookup.LookupPostalCode(f.Addresses[i]).empty();
        i = (i + 1) % f.Addresses.size();
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupPostalCode);

void BM_MissThroughEveryFallback(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Error.empty()) return state.SkipWithError(f.Error.c_str());
    PostalDatabase lookup(f.Path, f.Password);
    lookup.LookupPostalCode(f.Misses.front());  // opens the database and its fallback tables
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        found += !lookup.LookupPostalCode(f.Misses[i]).empty();
        i = (i + 1) % f.Misses.size();
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MissThroughEveryFallback);

void BM_BareIndexedSelect(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Error.empty()) return state.SkipWithError(f.Error.c_str());
    std::string error;
    auto query =
        PrepareStatement(f.Db.get(), "SELECT Code FROM T04_POST WHERE Address = ?1", error);
    if (!query) return state.SkipWithError(error.c_str());
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const std::string& key = f.Keys[i];
        sqlite3_bind_text(query.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(query.get()) == SQLITE_ROW) {
            found += sqlite3_column_bytes(query.get(), 0) > 0;
            benchmark::DoNotOptimize(sqlite3_column_text(query.get(), 0));
        }
        sqlite3_reset(query.get());
        i = (i + 1) % f.Keys.size();
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareIndexedSelect);

void BM_PostalKey(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Error.empty()) return state.SkipWithError(f.Error.c_str());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PostalKey(f.Addresses[i]));
        i = (i + 1) % f.Addresses.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostalKey);

}  // namespace
}  // namespace kel

BENCHMARK_MAIN();
