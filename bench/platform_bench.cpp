// Preference writes: our store against a bare SQLite loop with the same settings.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/platform/prefs.h"

namespace {

// A temp folder for one benchmark run.
struct BenchDir {
    std::filesystem::path path;
    BenchDir() {
        std::string t = (std::filesystem::temp_directory_path() / "overrun-bench-XXXXXX").string();
        path = mkdtemp(t.data()) ? std::filesystem::path(t) : std::filesystem::temp_directory_path();
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_Ours_PrefsWrite(benchmark::State& state) {
    BenchDir dir;
    std::string error;
    auto store = engine::PreferenceStore::open(dir.path / "prefs.sqlite", &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    int i = 0;
    for (auto _ : state) store->set_int("Player_Cash", ++i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ours_PrefsWrite);

void BM_Bare_PrefsWrite(benchmark::State& state) {
    BenchDir dir;
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir.path / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_busy_timeout(db, 2000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, 0, ?2)", -1, &st, nullptr);
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, "Player_Cash", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 2, ++i);
        if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Bare_PrefsWrite);

}  // namespace
