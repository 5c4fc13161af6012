#include "engine/platform/prefs.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

const char* pref_kind_name(PrefKind k) {
    switch (k) {
        case PrefKind::Int: return "int";
        case PrefKind::Float: return "float";
        case PrefKind::String: return "string";
    }
    return "?";
}

std::string PrefEntry::value_text() const {
    switch (kind) {
        case PrefKind::Int: return std::to_string(int_value);
        case PrefKind::Float: {
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, float_value);
            return std::string(buf, r.ptr);
        }
        case PrefKind::String: return string_value;
    }
    return {};
}

namespace {

// Marks our files ("OVRN"); a file with another id belongs to another program.
constexpr int kApplicationId = 0x4f56524e;

// Kinds as stored in the `kind` column; fixed, they are on disk.
constexpr int kStoredInt = 0;
constexpr int kStoredFloat = 1;
constexpr int kStoredString = 2;

int stored_kind(PrefKind k) {
    switch (k) {
        case PrefKind::Int: return kStoredInt;
        case PrefKind::Float: return kStoredFloat;
        case PrefKind::String: return kStoredString;
    }
    return -1;
}

std::optional<PrefKind> kind_from_stored(int v) {
    switch (v) {
        case kStoredInt: return PrefKind::Int;
        case kStoredFloat: return PrefKind::Float;
        case kStoredString: return PrefKind::String;
        default: return std::nullopt;
    }
}

// Resets a statement when the scope ends so the next call finds it ready.
struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

class SqliteStore final : public PreferenceStore {
public:
    SqliteStore(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}
    ~SqliteStore() override {
        for (sqlite3_stmt* s : {set_, list_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    // Prepares the statements once; they are reused by every call.
    bool prepare(std::string* why) {
        const char* set_sql =
            "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
        if (sqlite3_prepare_v3(db_, set_sql, -1, SQLITE_PREPARE_PERSISTENT, &set_, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db_, "SELECT key, kind, value FROM prefs ORDER BY key", -1,
                               SQLITE_PREPARE_PERSISTENT, &list_, nullptr) != SQLITE_OK) {
            *why = sqlite3_errmsg(db_);
            return false;
        }
        // Reads come from memory: the game asks for some keys every frame. This process is
        // the file's only writer, so the copy stays true; writes go to the file first.
        for (PrefEntry& e : entries()) {
            std::string key = e.key;
            cache_.insert_or_assign(std::move(key), std::move(e));
        }
        return true;
    }

    int get_int(std::string_view key, int fallback) override {
        const PrefEntry* e = cached(key, PrefKind::Int);
        return e ? e->int_value : fallback;
    }
    float get_float(std::string_view key, float fallback) override {
        const PrefEntry* e = cached(key, PrefKind::Float);
        return e ? e->float_value : fallback;
    }
    std::string get_string(std::string_view key, std::string_view fallback) override {
        const PrefEntry* e = cached(key, PrefKind::String);
        return e ? e->string_value : std::string(fallback);
    }

    void set_int(std::string_view key, int value) override {
        PrefEntry e;
        e.kind = PrefKind::Int;
        e.int_value = value;
        put(key, std::move(e));
    }
    void set_float(std::string_view key, float value) override {
        PrefEntry e;
        e.kind = PrefKind::Float;
        e.float_value = value;
        put(key, std::move(e));
    }
    void set_string(std::string_view key, std::string_view value) override {
        PrefEntry e;
        e.kind = PrefKind::String;
        e.string_value.assign(value);
        put(key, std::move(e));
    }

    void begin_transaction() override { ++depth_; }

    bool commit_transaction() override {
        if (depth_ == 0) return false;
        if (--depth_ > 0) return !doomed_;
        std::map<std::string, PrefEntry, std::less<>> pending;
        pending.swap(pending_);
        const bool doomed = doomed_;
        doomed_ = false;
        if (doomed) return false;
        if (pending.empty()) return true;
        // IMMEDIATE takes the write lock now, so nothing can fail half-way for another writer.
        int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            report("could not start a transaction", rc, true);
            return false;
        }
        for (auto& [key, e] : pending) {
            if (!write_row(e)) {
                abandon();
                return false;
            }
        }
        rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            report("could not commit a transaction", rc, true);
            abandon();
            return false;
        }
        // Only now, with all of it in the file, does the copy change.
        for (auto& [key, e] : pending) cache_.insert_or_assign(key, std::move(e));
        return true;
    }

    void rollback_transaction() override {
        if (depth_ == 0) return;
        if (--depth_ > 0) {
            doomed_ = true;  // the outer scope can no longer keep all of it
            return;
        }
        pending_.clear();
        doomed_ = false;
    }

    bool has_key(std::string_view key) override { return kind_of(key).has_value(); }

    std::optional<PrefKind> kind_of(std::string_view key) override {
        const PrefEntry* e = lookup(key);
        if (!e) return std::nullopt;
        return e->kind;
    }

    std::vector<PrefEntry> entries() override {
        std::vector<PrefEntry> out;
        Reset reset{list_};
        int rc;
        while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
            auto kind = kind_from_stored(sqlite3_column_int(list_, 1));
            if (!kind) continue;
            PrefEntry e;
            auto k = reinterpret_cast<const char*>(sqlite3_column_text(list_, 0));
            e.key.assign(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(list_, 0)));
            e.kind = *kind;
            if (*kind == PrefKind::Int) e.int_value = sqlite3_column_int(list_, 2);
            if (*kind == PrefKind::Float) e.float_value = static_cast<float>(sqlite3_column_double(list_, 2));
            if (*kind == PrefKind::String) {
                auto p = reinterpret_cast<const char*>(sqlite3_column_text(list_, 2));
                e.string_value.assign(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(list_, 2)));
            }
            out.push_back(std::move(e));
        }
        if (rc != SQLITE_DONE) report("could not list the keys", rc);
        return out;
    }

    std::filesystem::path file() const override { return file_; }

    bool flush() override {
        if (file_.empty()) return true;
        // Writes are already committed; this folds the write-ahead log into the main file
        // so a phone that kills the app in the background leaves one self-contained file.
        int log_pages = 0, moved = 0;
        int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log_pages, &moved);
        if (rc != SQLITE_OK) {
            report("could not flush the write-ahead log", rc);
            return false;
        }
        return true;
    }

private:
    // The key's entry; inside a transaction its own writes come first.
    const PrefEntry* lookup(std::string_view key) const {
        if (depth_ > 0) {
            auto p = pending_.find(key);
            if (p != pending_.end()) return &p->second;
        }
        auto it = cache_.find(key);
        return it != cache_.end() ? &it->second : nullptr;
    }
    // The key's entry when it was last written as `want`.
    const PrefEntry* cached(std::string_view key, PrefKind want) const {
        const PrefEntry* e = lookup(key);
        return e && e->kind == want ? e : nullptr;
    }
    void put(std::string_view key, PrefEntry e) {
        e.key.assign(key);
        if (depth_ > 0) {
            pending_.insert_or_assign(std::string(key), std::move(e));
            return;
        }
        if (write_row(e)) cache_.insert_or_assign(std::string(key), std::move(e));
    }

    // True once the row is written (committed, outside a transaction).
    bool write_row(const PrefEntry& e) {
        Reset reset{set_};
        int rc = sqlite3_bind_text64(set_, 1, e.key.data(), e.key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(set_, 2, stored_kind(e.kind));
        if (rc == SQLITE_OK) {
            switch (e.kind) {
                case PrefKind::Int: rc = sqlite3_bind_int(set_, 3, e.int_value); break;
                case PrefKind::Float: rc = sqlite3_bind_double(set_, 3, e.float_value); break;
                case PrefKind::String:
                    rc = sqlite3_bind_text64(set_, 3, e.string_value.data(), e.string_value.size(), SQLITE_STATIC,
                                             SQLITE_UTF8);
                    break;
            }
        }
        // Autocommit: the statement is its own transaction, committed (and synced) when
        // step returns DONE. On failure SQLite rolls it back, leaving the old row.
        if (rc == SQLITE_OK) rc = sqlite3_step(set_);
        if (rc != SQLITE_DONE) {
            report(str("could not write \"", e.key, "\""), rc, true);
            return false;
        }
        return true;
    }

    // Ends a failed transaction; SQLite may already have rolled it back itself.
    void abandon() {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    void report(const std::string& what, int rc, bool is_write = false) {
        std::string where = file_.empty() ? std::string("the in-memory store") : str('"', file_.string(), '"');
        std::string detail = sqlite3_errmsg(db_);
        std::string reason = sqlite3_errstr(rc);
        if (detail != reason && detail != "not an error") reason += " (" + detail + ")";
        log::error(str("prefs: ", what, " in ", where, ": ", reason));
        if (is_write) note_write_failure(reason);
    }

    sqlite3* db_;
    std::filesystem::path file_;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    std::map<std::string, PrefEntry, std::less<>> cache_;
    std::map<std::string, PrefEntry, std::less<>> pending_;  // writes of the open transaction
    int depth_ = 0;
    bool doomed_ = false;  // an inner scope rolled back
};

// Runs one statement; `out` gets the first column of its rows, joined by "; ".
bool exec_text(sqlite3* db, const char* sql, std::string* out, std::string* why) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        *why = sqlite3_errmsg(db);
        return false;
    }
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (out) *out = p ? p : "";
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            p = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (out && p) *out += std::string("; ") + p;
        }
    }
    bool ok = rc == SQLITE_DONE;
    if (!ok) *why = sqlite3_errmsg(db);
    sqlite3_finalize(s);
    return ok;
}

std::unique_ptr<PreferenceStore> open_sqlite(const std::filesystem::path& file, bool on_disk, std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<PreferenceStore> {
        if (error) *error = str("preference store \"", file.string(), "\": ", what);
        return nullptr;
    };
    if (on_disk) {
        std::error_code ec;
        auto st = std::filesystem::status(file, ec);
        if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) return fail("is not a regular file");
        // Refused rather than played on: each would lose the player's progress unseen.
        if (std::filesystem::is_regular_file(st)) {
            if (std::filesystem::file_size(file, ec) == 0 && !ec)
                return fail("is empty (0 bytes) where a profile was expected: restore it from a backup, "
                            "or delete it to start a new profile");
            if (::access(file.c_str(), W_OK) != 0)
                return fail(str("cannot be written (", std::strerror(errno), "), so no progress could be saved: "
                                "make it writable (chmod u+w) or move it away to start a new profile"));
        }
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(on_disk ? file.c_str() : ":memory:", &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return fail(str("cannot be opened: ", msg));
    }
    sqlite3_extended_result_codes(db, 1);
    auto store = std::make_unique<SqliteStore>(db, on_disk ? file : std::filesystem::path());

    std::string why, result;
    // Check before anything writes: a damaged or foreign file is reported and left as is.
    if (!exec_text(db, "PRAGMA quick_check(3)", &result, &why)) return fail(str("is not a readable preference store: ", why));
    if (result != "ok") return fail(str("is damaged: ", result));
    if (on_disk && sqlite3_db_readonly(db, "main") == 1)
        return fail("can only be read, so no progress could be saved: make it writable or move it away "
                    "to start a new profile");
    // Another program's SQLite file of this name is left exactly as it is.
    std::string app_id, others, ours;
    if (!exec_text(db, "PRAGMA application_id", &app_id, &why) ||
        !exec_text(db, "SELECT group_concat(name, ', ') FROM sqlite_master WHERE name <> 'prefs' AND name NOT LIKE 'sqlite_%'",
                   &others, &why) ||
        !exec_text(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &ours, &why))
        return fail(str("is not a readable preference store: ", why));
    const bool foreign_id = app_id != "0" && app_id != std::to_string(kApplicationId);
    if (foreign_id || (ours == "0" && !others.empty()))
        return fail(str("is another program's database (", others.empty() ? "application id " + app_id : others,
                        "), not a profile: move it away or start with another --data-dir; it was left untouched"));
    if (on_disk) {
        // Short: a write waiting on another process's lock stalls the frame; one game per
        // profile is enforced by the folder lock, so a wait here means a foreign tool.
        sqlite3_busy_timeout(db, 50);
        if (!exec_text(db, "PRAGMA journal_mode=WAL", &result, &why)) return fail(str("cannot be set up: ", why));
        if (result != "wal") log::warning(str("prefs: \"", file.string(), "\" runs in journal mode ", result, ", not WAL"));
        // FULL: the WAL is synced at every commit, so a returned write survives a power
        // cut too (phones run out of battery), not only a killed process.
        if (!exec_text(db, "PRAGMA synchronous=FULL", nullptr, &why)) return fail(str("cannot be set up: ", why));
    }
    if (ours == "0") {
        const std::string create =
            str("BEGIN; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value); ",
                "PRAGMA application_id = ", kApplicationId, "; COMMIT");
        if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(str("cannot be set up: ", sqlite3_errmsg(db)));
    }
    if (!store->prepare(&why)) return fail(str("has an unexpected layout: ", why));
    return store;
}

PreferenceStore* g_installed = nullptr;

}  // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::open(const std::filesystem::path& file, std::string* error) {
    return open_sqlite(file, true, error);
}

std::unique_ptr<PreferenceStore> PreferenceStore::in_memory() {
    std::string error;
    auto s = open_sqlite({}, false, &error);
    if (!s) log::error(error);  // only if SQLite itself cannot allocate
    return s;
}

namespace Prefs {
void install(PreferenceStore* store) { g_installed = store; }
PreferenceStore& store() {
    if (g_installed) return *g_installed;
    static std::unique_ptr<PreferenceStore> fallback = PreferenceStore::in_memory();
    return *fallback;
}
}  // namespace Prefs

}  // namespace engine
