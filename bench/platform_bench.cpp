// Preferences: our store against bare SQLite with the same settings. Writes: each one a
// committed transaction on both sides. Reads: a key the game reads every frame (the look
// sensitivity); ours answers from memory, bare SQLite runs its prepared query.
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
        // mkdtemp overwrites the six trailing X characters with a unique suffix, so the template
        // has to be a writable string and not a literal.
        std::string t = (std::filesystem::temp_directory_path() / "overrun-bench-XXXXXX").string();
        path = mkdtemp(t.data()) ? std::filesystem::path(t) : std::filesystem::temp_directory_path();
    }
    ~BenchDir() {
        // The error_code overload reports a failed delete through ec. The throwing overload could
        // end the program here, because destructors are noexcept by default.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_Ours_PrefsWrite(benchmark::State& state) {
    // Declared before the store so that it is destroyed after it: the folder goes only once the
    // store handle has been released.
    BenchDir dir;
    std::string error;
    auto store = engine::PreferenceStore::open(dir.path / "prefs.sqlite", &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    int i = 0;
    // The key stays the same while the value runs 1, 2, 3 and so on, so no write repeats the value
    // before it.
    for (auto _ : state) store->set_int("Player_Cash", ++i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ours_PrefsWrite);

void BM_Bare_PrefsWrite(benchmark::State& state) {
    BenchDir dir;
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir.path / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_busy_timeout(db, 2000);
    // In WAL mode a commit appends to the log file, and synchronous=FULL below syncs that log at
    // each commit, so the timed loop includes the cost of durability.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // No BEGIN is issued, so SQLite commits each step as its own transaction. REPLACE on the
    // primary key keeps the table at one row however long the loop runs.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, 0, ?2)", -1, &st, nullptr);
    int i = 0;
    for (auto _ : state) {
        // SQLITE_STATIC lets SQLite use the literal without copying it, which is valid because a
        // literal outlives the statement.
        sqlite3_bind_text(st, 1, "Player_Cash", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 2, ++i);
        if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        // A stepped statement must be reset before it can be bound again; otherwise the next bind
        // fails with SQLITE_MISUSE.
        sqlite3_reset(st);
    }
    // Finalize comes before close, since sqlite3_close refuses with SQLITE_BUSY while a statement
    // is still open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Bare_PrefsWrite);

void BM_Ours_PrefsRead(benchmark::State& state) {
    BenchDir dir;
    std::string error;
    auto store = engine::PreferenceStore::open(dir.path / "prefs.sqlite", &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 40; ++i) store->set_int("Key_" + std::to_string(i), i);  // a profile's worth
    // The stored 0.3 differs from the 0.5 fallback passed in the loop, so a hit and a miss give
    // different sums.
    store->set_float("MouseSensitivity", 0.3f);
    float sum = 0.0f;
    for (auto _ : state) sum += store->get_float("MouseSensitivity", 0.5f);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ours_PrefsRead);

void BM_Bare_PrefsRead(benchmark::State& state) {
    BenchDir dir;
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir.path / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                 nullptr, nullptr, nullptr);
    for (int i = 0; i < 40; ++i)
        sqlite3_exec(db, ("INSERT INTO prefs VALUES('Key_" + std::to_string(i) + "', 0, " + std::to_string(i) + ")").c_str(),
                     nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO prefs VALUES('MouseSensitivity', 1, 0.3)", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // Prepared once, outside the timed loop, so an iteration pays for bind, step and reset but not
    // for parsing SQL.
    sqlite3_prepare_v2(db, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &st, nullptr);
    float sum = 0.0f;
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, "MouseSensitivity", -1, SQLITE_STATIC);
        // Result columns count from 0 while bind parameters count from 1. Kind 1 marks a float
        // here; a missing row or another kind adds the same 0.5 fallback that the store's read is
        // given.
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1)
            sum += static_cast<float>(sqlite3_column_double(st, 1));
        else
            sum += 0.5f;
        sqlite3_reset(st);
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Bare_PrefsRead);

}  // namespace
