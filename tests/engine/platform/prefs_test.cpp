/*
 * Exercises the preference store from the outside: typed reads and writes, reopening, process
 * death, damaged files, lock and disk failures, and transactions. Most tests open a store on a
 * file in a fresh temporary folder, change it, then check both the store's own answers and what a
 * second SQLite connection or a reopened store finds in the file. The static Prefs calls go to
 * whichever store was installed last, so tests that install one put null back before that store is
 * destroyed. Crash tests run the writer in a forked child and use a pipe to learn which writes had
 * returned.
 */
#include "engine/platform/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <chrono>
#include <functional>

#include "engine/core/log.h"
#include "temp_dir.h"

namespace engine {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Reads through its own read-only connection, so it sees what is committed in the file and not
// what the store under test holds in memory. Gives the first column of the first row as text, or
// "<error>" when the statement does not compile or yields no row. The query must not select a
// NULL, since the text pointer goes straight into a std::string.
std::string sql_text(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string out = "<error>";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed open
// therefore records the store's message and still hands the null pointer to the caller.
std::unique_ptr<PreferenceStore> must_open(const std::filesystem::path& file) {
    std::string error;
    auto s = PreferenceStore::open(file, &error);
    EXPECT_TRUE(s) << error;
    return s;
}

// The same rules hold for the file store and the in-memory one.
class PrefsKinds : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { store = GetParam() ? must_open(dir / "prefs.sqlite") : PreferenceStore::in_memory(); }
    // Declared before the store, so it is destroyed after it: the database is closed before its
    // folder is removed.
    TempDir dir;
    std::unique_ptr<PreferenceStore> store;
};

TEST_P(PrefsKinds, ValuesDefaultsAndKinds) {
    PreferenceStore& s = *store;
    EXPECT_EQ(s.get_int("Mission_ID_"), 0);
    EXPECT_EQ(s.get_int("Mission_ID_", -1), -1);
    EXPECT_EQ(s.get_float("Music_", 0.5f), 0.5f);
    EXPECT_EQ(s.get_string("IsFreeCash", "none"), "none");
    EXPECT_FALSE(s.has_key("Mission_ID_"));

    s.set_int("Player_Cash", INT_MAX);
    s.set_int("Player_Gold", INT_MIN);
    s.set_float("Player_MoveSpeed", 0.3f);
    s.set_string("IsFreeCash", "Yes");
    s.set_string("Empty", "");
    // The explicit length 5 counts a, NUL, b and the two bytes of one UTF-8 character. Without it
    // the string would end at the NUL and the test would store just "a".
    s.set_string("Odd", std::string("a\0b\xC3\xA9", 5));
    EXPECT_EQ(s.get_int("Player_Cash"), INT_MAX);
    EXPECT_EQ(s.get_int("Player_Gold"), INT_MIN);
    EXPECT_EQ(s.get_float("Player_MoveSpeed"), 0.3f);  // exactly the float written
    EXPECT_EQ(s.get_string("IsFreeCash"), "Yes");
    EXPECT_EQ(s.get_string("Empty", "default"), "");  // stored empty is not absent
    EXPECT_EQ(s.get_string("Odd"), std::string("a\0b\xC3\xA9", 5));

    // Read as another kind: the default, never a conversion.
    EXPECT_EQ(s.get_float("Player_Cash", -2.0f), -2.0f);
    // Player_Cash holds INT_MAX at this point, so a store that converted would return its digits
    // instead of "d".
    EXPECT_EQ(s.get_string("Player_Cash", "d"), "d");
    EXPECT_EQ(s.get_int("Player_MoveSpeed", 7), 7);
    EXPECT_EQ(s.get_int("IsFreeCash", 7), 7);

    // Keys are case-sensitive; a rewrite may change the kind.
    EXPECT_FALSE(s.has_key("player_cash"));
    s.set_float("Player_Cash", 1.5f);
    EXPECT_EQ(s.kind_of("Player_Cash"), PrefKind::Float);
    EXPECT_EQ(s.get_int("Player_Cash", 9), 9);

    // Entries come sorted by key: Empty, IsFreeCash, Odd, Player_Cash, Player_Gold,
    // Player_MoveSpeed. Six and not seven, because rewriting Player_Cash as a float replaced the
    // int entry.
    auto all = s.entries();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].key, "Empty");
    EXPECT_EQ(all[1].key, "IsFreeCash");
    EXPECT_EQ(all[3].key, "Player_Cash");
    EXPECT_EQ(all[3].value_text(), "1.5");
    EXPECT_EQ(all[4].value_text(), std::to_string(INT_MIN));
    // The text is the short form of the float; widening 0.3f to double and printing it in full
    // would show 0.300000012 instead.
    EXPECT_EQ(all[5].value_text(), "0.3");
}

INSTANTIATE_TEST_SUITE_P(Stores, PrefsKinds, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(Prefs, FileStoreKeepsValuesAcrossReopenInWalMode) {
    TempDir dir;
    auto file = dir / "prefs.sqlite";
    {
        auto s = must_open(file);
        s->set_int("Mission_ID_", 4);
        s->set_float("Sounds_", 0.25f);
        s->set_string("IsFreeCash", "Yes");
        s->set_int("Odd", 3);
        s->set_string("Odd", std::string("a\0b", 3));  // the later kind is the one kept
    }
    // The journal mode is recorded in the database file itself, so a fresh connection can read it
    // after the store has closed.
    EXPECT_EQ(sql_text(file, "PRAGMA journal_mode"), "wal");
    auto s = must_open(file);
    EXPECT_EQ(s->get_int("Mission_ID_"), 4);
    EXPECT_EQ(s->get_float("Sounds_"), 0.25f);
    EXPECT_EQ(s->get_string("IsFreeCash"), "Yes");
    EXPECT_EQ(s->kind_of("Odd"), PrefKind::String);
    EXPECT_EQ(s->get_string("Odd"), std::string("a\0b", 3));
    EXPECT_EQ(s->get_int("Odd", -1), -1);
    EXPECT_EQ(s->file(), file);
}

// install() is given a raw pointer, and the test keeps ownership. Values set before the install
// live in a separate fallback store, so neither store sees the other's keys.
TEST(Prefs, InstalledStoreServesTheGameAndNullRestoresTheFallback) {
    TempDir dir;
    Prefs::set_int("Fallback", 1);
    auto file_store = must_open(dir / "prefs.sqlite");
    Prefs::install(file_store.get());
    EXPECT_FALSE(Prefs::has_key("Fallback"));
    Prefs::set_int("Player_Heals", 5);
    EXPECT_EQ(file_store->get_int("Player_Heals"), 5);
    // Must come before file_store goes out of scope, or Prefs would be left pointing at a
    // destroyed store.
    Prefs::install(nullptr);
    EXPECT_EQ(Prefs::get_int("Fallback"), 1);
    EXPECT_FALSE(Prefs::has_key("Player_Heals"));
}

// ---- durability against a killed process

// Runs `child` in a forked process that reports over a pipe; returns the read end.
pid_t fork_child(int* read_fd, const std::function<void(int write_fd)>& child) {
    // The child gets the write end and the parent keeps the read end. A failed pipe() or fork()
    // both come back as -1, which callers catch by asserting that the pid is positive.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        log::set_terminal(false);
        child(fds[1]);
        // Ends the child without running destructors or exit handlers inherited from the test
        // process, so it can't go on to run the remaining tests or flush the parent's buffered
        // output a second time.
        _exit(0);
    }
    // The parent has to drop its copy of the write end. While it stayed open, reads would never
    // report end of file after the child died, and the loops that drain the pipe would hang.
    close(fds[1]);
    *read_fd = fds[0];
    return pid;
}

// Waiting for the child also guarantees that its file locks are gone and its pipe end is closed
// before the caller reopens the database. The check on the status tells a real kill from a child
// that had already exited by itself, for example with code 2 after a failed open.
void kill_and_reap(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(PrefsDurability, WriteSurvivesSigkillRightAfterItReturns) {
    TempDir dir;
    auto file = dir / "prefs.sqlite";
    int rd = -1;
    pid_t pid = fork_child(&rd, [&](int wr) {
        std::string error;
        // The store is opened inside the child because a SQLite connection must not be carried
        // across fork().
        auto s = PreferenceStore::open(file, &error);
        if (!s) _exit(2);
        s->set_int("Mission_ID_", 7);
        s->set_float("Music_", 0.75f);
        s->set_string("IsFreeCash", "Yes");
        // Sent only after all three setters have returned, so once the parent has this byte the
        // values must already survive a kill. If the open failed, the pipe closes without a byte
        // and the parent's read returns 0.
        char c = 'w';
        (void)!write(wr, &c, 1);
        for (;;) pause();  // killed here, store still open
    });
    ASSERT_GT(pid, 0);
    char c = 0;
    ASSERT_EQ(read(rd, &c, 1), 1) << "child did not write";
    kill_and_reap(pid);
    close(rd);

    auto s = must_open(file);
    EXPECT_EQ(s->get_int("Mission_ID_"), 7);
    EXPECT_EQ(s->get_float("Music_"), 0.75f);
    EXPECT_EQ(s->get_string("IsFreeCash"), "Yes");
}

// The child sends i down the pipe only after both writes for i have returned, so each number
// received is a promise that the file must keep. The parent kills it at an arbitrary point in the
// loop and checks those promises.
TEST(PrefsDurability, KillMidBurstKeepsEveryAcknowledgedWriteIntact) {
    TempDir dir;
    auto file = dir / "prefs.sqlite";
    int rd = -1;
    pid_t pid = fork_child(&rd, [&](int wr) {
        std::string error;
        auto s = PreferenceStore::open(file, &error);
        if (!s) _exit(2);
        std::string pad(300, 'x');  // some writes span more than one page
        for (int i = 0;; ++i) {
            s->set_int("Player_Cash", i);
            s->set_string(str("k", i), str(pad, i));
            if (write(wr, &i, sizeof i) != sizeof i) _exit(3);
        }
    });
    ASSERT_GT(pid, 0);
    int last = -1;
    // Stops reading once 60 is acknowledged, so the kill lands while the child is still writing.
    // The numbers arrive whole because pipe writes this small are atomic.
    for (int i; last < 60 && read(rd, &i, sizeof i) == sizeof i;) last = i;
    kill_and_reap(pid);
    // Acknowledgements already in the pipe came from writes that had returned.
    for (int i; read(rd, &i, sizeof i) == sizeof i;) last = i;
    close(rd);
    ASSERT_GE(last, 60);

    EXPECT_EQ(sql_text(file, "PRAGMA integrity_check"), "ok");
    auto s = must_open(file);
    // At least, not equal: the child may have stored the next number and died before acknowledging
    // it. With last = 75 the file can hold 75 or 76.
    EXPECT_GE(s->get_int("Player_Cash", -1), last);
    for (int i = 0; i <= last; ++i)
        ASSERT_EQ(s->get_string(str("k", i)), str(std::string(300, 'x'), i)) << i;
}

// ---- bad files are reported and left alone

TEST(PrefsOpen, DamagedOrForeignFilesAreRefusedAndLeftUnchanged) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* says = "";  // what the message tells the player to do
    };
    // Builds a maker for a valid SQLite database with someone else's content. The maker captures
    // only the pointer, so sql must be a string literal or otherwise outlive it.
    auto foreign = [](const char* sql) {
        return [sql](const std::filesystem::path& f) {
            sqlite3* db = nullptr;
            sqlite3_open(f.c_str(), &db);
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        };
    };
    std::string garbage;
    // A fixed pattern, so each run sees the same bytes: 13 for i = 0, then (7919 + 13) & 0xff =
    // 252 for i = 1.
    for (int i = 0; i < 8192; ++i) garbage += static_cast<char>((i * 7919 + 13) & 0xff);
    const Case cases[] = {
        {"garbage", [&](auto& f) { write_file(f, garbage); }},
        {"header then garbage", [&](auto& f) { write_file(f, std::string("SQLite format 3\0", 16) + garbage); }},
        {"damaged page",
         [&](auto& f) {
             {
                 // The inner scope closes the store before the file is read, so the rows have been
                 // moved from the write-ahead log into the main file. 400 values of 100 bytes make
                 // at least 40,000 bytes, well past the block damaged below.
                 auto s = must_open(f);
                 for (int i = 0; i < 400; ++i) s->set_string("key" + std::to_string(i), std::string(100, 'v'));
             }
             std::string bytes = read_file(f);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Overwrites bytes 8192 to 12287 and leaves the header at the start intact, so
             // looking at the header alone would not reveal the damage.
             bytes.replace(2 * 4096, 4096, garbage.substr(0, 4096));
             write_file(f, bytes);
         }},
        {"empty file", [](auto& f) { write_file(f, ""); }, "delete it to start a new profile"},
        {"another program's tables", foreign("CREATE TABLE contacts(name TEXT); INSERT INTO contacts VALUES('a')"),
         "another program's database (contacts)"},
        {"another program's id", foreign("PRAGMA application_id = 1234; CREATE TABLE prefs(key, kind, value)"),
         "another program's database (application id 1234)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto file = dir / "prefs.sqlite";
        c.make(file);
        std::string before = read_file(file);
        std::string error;
        EXPECT_EQ(PreferenceStore::open(file, &error), nullptr);
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Refusing must not repair, convert or truncate: the bytes have to match the snapshot
        // taken before the open, and no write-ahead log may stay beside the file.
        EXPECT_EQ(read_file(file), before);
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite-wal"));
    }
}

// A profile this user may not write is refused at start (it would play a whole session and
// keep nothing). Root writes anything, so the check runs as an unprivileged user then.
TEST(PrefsOpen, ReadOnlyProfileIsRefusedWithWhatToDo) {
    TempDir dir;
    auto file = dir / "prefs.sqlite";
    // The temporary store is destroyed at the end of this statement, so the database is closed
    // before its permissions are taken away.
    must_open(file)->set_int("Player_Cash", 700);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    int rd = -1;
    pid_t pid = fork_child(&rd, [&](int wr) {
        if (getuid() == 0) {
            // The folder changes owner first, while the process is still root, because mkdtemp
            // makes it accessible to its owner alone. The group is dropped before the user, since
            // after setuid the process would no longer be allowed to change it. Exit code 5 makes
            // the status check in the parent fail.
            if (chown(dir.path().c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(5);
        }
        std::string error;
        auto s = PreferenceStore::open(file, &error);
        std::string out = s ? "opened" : error;
        (void)!write(wr, out.data(), out.size());
        _exit(0);
    });
    std::string said;
    char buf[512];
    // Reads until the child exits and closes the pipe, because a message may arrive in several
    // pieces.
    for (ssize_t n; (n = read(rd, buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
    close(rd);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(said.find(file.string()), std::string::npos) << said;
    EXPECT_NE(said.find("no progress could be saved: make it writable"), std::string::npos) << said;
}

// Another process holding the profile's lock costs a write a short wait, not seconds.
TEST(PrefsWrite, ProfileLockedElsewhereFailsFastAndKeepsTheValue) {
    TempDir dir;
    auto file = dir / "prefs.sqlite";
    auto s = must_open(file);
    s->set_int("Player_Cash", 100);
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    // Takes the write lock at once without changing anything, so the store's next write finds the
    // database busy.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    log::set_terminal(false);
    auto t0 = std::chrono::steady_clock::now();
    s->set_int("Player_Cash", 200);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    log::set_terminal(true);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_LT(waited, 0.25);
    // The value in memory must not run ahead of the file: a write that failed is not visible to
    // later reads either.
    EXPECT_EQ(s->get_int("Player_Cash"), 100);
    EXPECT_TRUE(s->write_failed());
}

TEST(PrefsOpen, UnopenablePathNamesTheFile) {
    TempDir dir;
    std::filesystem::create_directory(dir / "prefs.sqlite");  // a folder where the file should be
    std::string error;
    EXPECT_EQ(PreferenceStore::open(dir / "prefs.sqlite", &error), nullptr);
    EXPECT_NE(error.find((dir / "prefs.sqlite").string()), std::string::npos) << error;
    // The parent folder does not exist here, and opening the store is expected to report that
    // rather than create it.
    EXPECT_EQ(PreferenceStore::open(dir / "missing" / "prefs.sqlite", &error), nullptr);
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

// A write that hits a full disk is logged, returns, and leaves the old value readable.
TEST(PrefsWrite, IoFailureIsLoggedAndKeepsTheEarlierValue) {
    TempDir dir;
    auto file = dir / "prefs.sqlite";
    auto s = must_open(file);
    s->set_string("Profile", "old");
    s->set_int("Player_Cash", 500);

    log::Capture capture;
    log::set_terminal(false);
    // Growing a file past the limit raises SIGXFSZ, which kills the process by default. With the
    // signal ignored, the write fails with an error instead, as it would on a full disk.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // No file may grow past its present size: like a disk that just filled up.
    std::uintmax_t biggest = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) biggest = std::max(biggest, e.file_size());
    rlimit tight = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process
    // can raise the soft one again afterwards.
    tight.rlim_cur = biggest;
    setrlimit(RLIMIT_FSIZE, &tight);
    // One MiB cannot fit in files capped at their present small size, so this write has to fail.
    s->set_string("Profile", std::string(1 << 20, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    log::set_terminal(true);

    EXPECT_EQ(capture.count(log::Level::Error), 1);
    EXPECT_TRUE(capture.contains(file.string()));
    EXPECT_TRUE(capture.contains("Profile"));
    EXPECT_EQ(s->get_string("Profile"), "old");
    EXPECT_EQ(s->get_int("Player_Cash"), 500);
    s->set_int("Player_Cash", 600);  // the store keeps working once there is room
    EXPECT_EQ(s->get_int("Player_Cash"), 600);
    // Closes the store first, so the last check reads what really reached the file.
    s.reset();
    EXPECT_EQ(must_open(file)->get_string("Profile"), "old");
}

// The writes of a transaction are seen by its own reads, reach file and copy together at
// the outermost commit, and vanish when the scope is left without one (or an inner scope
// rolled back).
TEST(PrefsTransaction, AllOrNothingAndTheCopyChangesOnlyAfterCommit) {
    TempDir dir;
    auto file = dir / "prefs.sqlite";
    auto s = must_open(file);
    Prefs::install(s.get());
    s->set_int("Player_Cash", 100);
    {
        Prefs::Transaction t;
        Prefs::set_int("Player_Cash", 150);
        Prefs::set_int("Player_Gold", 7);
        EXPECT_EQ(Prefs::get_int("Player_Cash"), 150);  // its own writes
        // Seen from another connection the row still reads 100, since the transaction has not been
        // committed.
        EXPECT_EQ(sql_text(file, "SELECT value FROM prefs WHERE key='Player_Cash'"), "100");
        {
            Prefs::Transaction inner;
            Prefs::set_string("Name", "x");
            EXPECT_TRUE(inner.commit());  // joins the outer one
        }
        // The inner commit returned true but published nothing: the file still holds only the
        // Player_Cash row until the outer commit.
        EXPECT_EQ(sql_text(file, "SELECT count(*) FROM prefs"), "1");
        EXPECT_TRUE(t.commit());
    }
    EXPECT_EQ(sql_text(file, "SELECT value FROM prefs WHERE key='Player_Gold'"), "7");
    EXPECT_EQ(s->get_string("Name"), "x");

    {
        Prefs::Transaction t;
        Prefs::set_int("Player_Cash", 1);
    }  // left without commit
    EXPECT_EQ(s->get_int("Player_Cash"), 150);
    {
        Prefs::Transaction t;
        Prefs::set_int("Player_Cash", 2);
        { Prefs::Transaction inner; }  // rolled back: the whole change is doomed
        // The inner scope ended without a commit, so the outer commit must report failure and even
        // the outer scope's own write of 2 is dropped.
        EXPECT_FALSE(t.commit());
    }
    EXPECT_EQ(s->get_int("Player_Cash"), 150);
    Prefs::install(nullptr);
    s.reset();
    EXPECT_EQ(must_open(file)->get_int("Player_Cash"), 150);
}

// A commit that cannot reach the file keeps neither file nor copy changed, and the first
// failed write (only the first) is announced to whoever shows it to the player.
TEST(PrefsTransaction, FailedCommitChangesNothingAndIsAnnouncedOnce) {
    TempDir dir;
    auto file = dir / "prefs.sqlite";
    auto s = must_open(file);
    s->set_int("Player_Cash", 500);
    int announced = 0;
    s->on_first_write_failure([&](const std::string&) { ++announced; });
    Prefs::install(s.get());

    log::Capture capture;
    log::set_terminal(false);
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    std::uintmax_t biggest = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) biggest = std::max(biggest, e.file_size());
    rlimit tight = saved;
    tight.rlim_cur = biggest;
    setrlimit(RLIMIT_FSIZE, &tight);
    // Starts as true so that the later check passes only if commit() really returned false.
    bool committed = true;
    {
        Prefs::Transaction t;
        Prefs::set_int("Player_Cash", 900);
        Prefs::set_string("Big", std::string(1 << 20, 'n'));
        committed = t.commit();
    }
    // A second failing write, this time outside any transaction. The announcement count must still
    // be 1 after it.
    Prefs::set_string("Big", std::string(1 << 20, 'm'));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    log::set_terminal(true);
    Prefs::install(nullptr);

    EXPECT_FALSE(committed);
    EXPECT_EQ(s->get_int("Player_Cash"), 500);
    EXPECT_FALSE(s->has_key("Big"));
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(s->write_failed());
    EXPECT_TRUE(capture.contains(file.string()));
    s.reset();
    auto again = must_open(file);
    EXPECT_EQ(again->get_int("Player_Cash"), 500);
    EXPECT_FALSE(again->has_key("Big"));
}

}  // namespace
}  // namespace engine
