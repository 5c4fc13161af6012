// A multi-key change of the profile is all or nothing even when the process dies at any
// file write or sync inside it. A child process runs the change through a SQLite VFS
// that counts xWrite/xSync/xTruncate calls and kills itself (SIGKILL) just before the
// k-th; the parent reopens the profile and finds the whole change or none of it. k runs
// from 1 until the change completes without reaching k.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/platform/prefs.h"
#include "game/common/profile_keys.h"
#include "game/common/shop_grants.h"

namespace {

namespace profile = game::profile;

// ---- the counting VFS (used in the child only)
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_counting{};
// One wrapped table per kind of real file (database, journal, WAL, ...).
struct Wrapped {
    // Null marks a free slot. Slots are filled from the front and never given back, which lets
    // c_open stop at the first free one.
    const sqlite3_io_methods* real = nullptr;
    sqlite3_io_methods ours{};
};
Wrapped g_tables[8];
// Off while the child opens the profile, so writes made by the open itself are not counted and k =
// 1 is the first write of the change.
bool g_counting_on = false;
int g_calls = 0;
int g_kill_at = 0;

// SQLite hands c_open one block of szOsFile bytes. This header lies at its start and the real file
// follows directly, at this + 1. The base must stay the first member, because SQLite sees the
// block as a sqlite3_file.
struct CountingFile {
    sqlite3_file base;
    const sqlite3_io_methods* methods;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<CountingFile*>(f)->real(); }
const sqlite3_io_methods* m(sqlite3_file* f) { return reinterpret_cast<CountingFile*>(f)->methods; }

// Called before the real operation, so the k-th call leaves no trace on disk: with k = 3, two
// calls go through and the third never happens. SIGKILL cannot be caught, so no destructor or
// rollback runs in the child.
void tick() {
    if (!g_counting_on) return;
    if (++g_calls == g_kill_at) raise(SIGKILL);
}

// The wrappers pass the call to the real table with the real file. Only write, truncate and sync
// are counted; reads, locks and shared memory calls go straight through.
int c_close(sqlite3_file* f) { return m(f)->xClose(real_of(f)); }
int c_read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return m(f)->xRead(real_of(f), p, n, o); }
int c_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    tick();
    return m(f)->xWrite(real_of(f), p, n, o);
}
int c_truncate(sqlite3_file* f, sqlite3_int64 n) {
    tick();
    return m(f)->xTruncate(real_of(f), n);
}
int c_sync(sqlite3_file* f, int flags) {
    tick();
    return m(f)->xSync(real_of(f), flags);
}
int c_size(sqlite3_file* f, sqlite3_int64* n) { return m(f)->xFileSize(real_of(f), n); }
int c_lock(sqlite3_file* f, int l) { return m(f)->xLock(real_of(f), l); }
int c_unlock(sqlite3_file* f, int l) { return m(f)->xUnlock(real_of(f), l); }
int c_check(sqlite3_file* f, int* r) { return m(f)->xCheckReservedLock(real_of(f), r); }
int c_control(sqlite3_file* f, int op, void* a) { return m(f)->xFileControl(real_of(f), op, a); }
int c_sector(sqlite3_file* f) { return m(f)->xSectorSize(real_of(f)); }
int c_device(sqlite3_file* f) { return m(f)->xDeviceCharacteristics(real_of(f)); }
int c_shm_map(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
    return m(f)->xShmMap(real_of(f), i, sz, ext, p);
}
int c_shm_lock(sqlite3_file* f, int o, int n, int fl) { return m(f)->xShmLock(real_of(f), o, n, fl); }
void c_shm_barrier(sqlite3_file* f) { m(f)->xShmBarrier(real_of(f)); }
int c_shm_unmap(sqlite3_file* f, int d) { return m(f)->xShmUnmap(real_of(f), d); }
int c_fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return m(f)->xFetch(real_of(f), o, n, p); }
int c_unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return m(f)->xUnfetch(real_of(f), o, p); }

int c_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    auto* cf = reinterpret_cast<CountingFile*>(f);
    // Null until the real open has succeeded, so that after a failure SQLite finds no methods here
    // and does not call xClose on a half-built file.
    cf->base.pMethods = nullptr;
    int rc = g_real->xOpen(g_real, name, cf->real(), flags, out);
    if (rc != SQLITE_OK || !cf->real()->pMethods) return rc;
    const sqlite3_io_methods* real = cf->real()->pMethods;
    Wrapped* w = nullptr;
    for (Wrapped& t : g_tables) {
        // Finds the slot already made for this method table, or else the first free one. One slot
        // per table is needed because kinds of file may differ in version and so in which methods
        // they have.
        if (t.real == real || !t.real) {
            w = &t;
            break;
        }
    }
    if (!w) std::abort();
    if (!w->real) {
        w->real = real;
        // The values must stand in the order of sqlite3_io_methods. The version is the real one,
        // capped at 3, the version that ends with xFetch and xUnfetch. A lower version also keeps
        // SQLite from calling methods the real table lacks: for a version 1 file it never asks for
        // xShmMap, so that wrapper is not reached.
        w->ours = {std::min(real->iVersion, 3), c_close, c_read, c_write, c_truncate, c_sync, c_size, c_lock,
                   c_unlock, c_check, c_control, c_sector, c_device, c_shm_map, c_shm_lock, c_shm_barrier,
                   c_shm_unmap, c_fetch, c_unfetch};
    }
    cf->methods = real;
    cf->base.pMethods = &w->ours;
    return rc;
}
void install_counting_vfs() {
    // Must be looked up before the counting VFS is registered as the default. A second call to
    // this function would find the wrapper itself, and c_open would then call itself without end.
    g_real = sqlite3_vfs_find(nullptr);
    g_counting = *g_real;
    g_counting.zName = "counting";
    // Room for the header and the real file behind it; with only the real size, the real file
    // would run past the end of the block.
    g_counting.szOsFile = static_cast<int>(sizeof(CountingFile)) + g_real->szOsFile;
    g_counting.xOpen = c_open;
    // The 1 makes it the default VFS, so a database opened without naming a VFS goes through the
    // wrappers.
    sqlite3_vfs_register(&g_counting, 1);
}

// ---- the experiment
struct Probe {
    std::string name;
    std::function<void()> seed;    // the profile before the change
    std::function<void()> change;  // the change, as the game makes it
    // A profile for which neither this nor the next one holds is torn, so the two must between
    // them check all values the change touches.
    std::function<bool()> none;    // the profile holds none of it
    std::function<bool()> all;     // the profile holds all of it
};

class KillAtEveryWrite : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("overrun-kill-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        std::filesystem::remove_all(dir_);
    }

    // May return null after recording a failure, so a caller has to test the result before
    // installing it.
    std::unique_ptr<engine::PreferenceStore> open_profile() {
        std::string error;
        auto s = engine::PreferenceStore::open(dir_ / "prefs.sqlite", &error);
        EXPECT_TRUE(s) << error;
        return s;
    }

    // Kills are tried at every k; returns how many were tried.
    int run(const Probe& p) {
        int kills = 0, torn = 0;
        // The bound only stops an endless run: a change that still gets killed at k = 199 ends in
        // the failure after the loop.
        for (int k = 1; k < 200; ++k) {
            // Each k starts from an empty folder and a fresh seed, or a change that landed in an
            // earlier round would be mistaken for this one's.
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            {
                // The seeding store lives only in this block and is closed before the fork, since
                // an open SQLite connection must not be carried into a child process.
                auto s = open_profile();
                engine::Prefs::install(s.get());
                p.seed();
                engine::Prefs::install(nullptr);
            }
            pid_t pid = fork();
            if (pid == 0) {
                // Must come before the open, which picks up the default VFS at that moment. It
                // happens in the child alone, so the parent goes on using the real one.
                install_counting_vfs();
                std::string error;
                auto s = engine::PreferenceStore::open(dir_ / "prefs.sqlite", &error);
                if (!s) {
                    std::fprintf(stderr, "child: %s\n", error.c_str());
                    _exit(3);
                }
                engine::Prefs::install(s.get());
                g_kill_at = k;
                g_counting_on = true;
                p.change();
                g_counting_on = false;
                // Leaves at once, without destructors or the test framework's own ending, so the
                // child does not run on as a second copy of the tests. Status 0 tells the parent
                // the change finished in fewer than k counted calls.
                _exit(0);
            }
            int status = 0;
            // The child must be gone before the parent opens the same files; otherwise the parent
            // could see a change still under way.
            waitpid(pid, &status, 0);
            auto s = open_profile();  // refuses a damaged file
            if (!s) return kills;
            engine::Prefs::install(s.get());
            if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
                ++kills;
                const bool whole = p.none() || p.all();
                torn += whole ? 0 : 1;
                EXPECT_TRUE(whole) << p.name << ": torn by a kill before write/sync " << k;
            } else {
                // The first round without a kill is the last one. A change of 6 counted calls is
                // killed for k = 1 to 6 and completes at k = 7, giving 6 kills. The check for more
                // than one kill guards against a run in which the wrappers saw next to nothing.
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << p.name << ": child failed, status " << status;
                EXPECT_TRUE(p.all()) << p.name << ": the change did not land";
                EXPECT_GT(kills, 1) << p.name << ": the change wrote less than expected";
                std::printf("%s: %d kills tried, %d torn\n", p.name.c_str(), kills, torn);
                return kills;
            }
            engine::Prefs::install(nullptr);
        }
        ADD_FAILURE() << p.name << ": the change never completed";
        return kills;
    }

    std::filesystem::path dir_;
};

using namespace profile;
bool has_key(std::string_view k) { return engine::Prefs::has_key(k); }

TEST_F(KillAtEveryWrite, RewardsAndPurchasesAreAllOrNothing) {
    // Compares both balances at once. After the reward 1000 and 5 become 5000 and 45, so a profile
    // with 5000 and 5 matches neither state and counts as torn.
    auto cash_gold = [](int c, int g) { return get_int(kPlayerCash) == c && get_int(kPlayerGold) == g; };
    const Probe probes[] = {
        {"mission reward",
         [] {
             set_int(kPlayerCash, 1000);
             set_int(kPlayerGold, 5);
         },
         [] { pay_reward(4000, 40); }, [&] { return cash_gold(1000, 5); }, [&] { return cash_gold(5000, 45); }},
        {"gun purchase",
         [] { set_int(kPlayerCash, 1500); },
         [] { buy_gun(5, 1000, false); }, [] { return get_int(kPlayerCash) == 1500 && !is_gun_unlocked(5); },
         [] { return get_int(kPlayerCash) == 500 && is_gun_unlocked(5); }},
        {"paint purchase",
         [] { set_int(kPlayerGold, 300); },
         [] { buy_paint("AK47", 2, 120); },
         [] { return get_int(kPlayerGold) == 300 && !has_key(gun_paint_unlocked_key("AK47", 2)) &&
                     !has_key(gun_paint_key("AK47")); },
         [] { return get_int(kPlayerGold) == 180 && get_int(gun_paint_unlocked_key("AK47", 2)) == 1 &&
                     get_int(gun_paint_key("AK47")) == 2; }},
        {"offer with every gun",
         [] {},
         [] {
             std::string why;
             // Its result is not looked at: the verdict rests on what the reopened profile holds.
             game::grant_store_purchase("test-7", "OfferBTN4", &why);
         },
         // The grant and the record of its purchase id land together or not at all.
         [] {
             // One unlocked gun is enough to rule out "none", and below one locked gun is enough
             // to rule out "all", so any partly granted set fails both.
             for (int g = 3; g <= 13; ++g)
                 if (is_gun_unlocked(g)) return false;
             return get_int(kPlayerIAPRemoveAds) == 0 && !has_key(kStoreGrants);
         },
         [] {
             for (int g = 3; g <= 13; ++g)
                 if (!is_gun_unlocked(g)) return false;
             // The record is a JSON object from purchase id to offer, compared as exact text.
             return get_int(kPlayerIAPRemoveAds) == 1 && get_string(kStoreGrants) == R"({"test-7":"OfferBTN4"})";
         }},
    };
    for (const Probe& p : probes) run(p);
}

}  // namespace
