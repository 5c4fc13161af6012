#include "engine/platform/prefs.h"

#include <sqlite3.h>

#include <charconv>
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
        if (write(key, PrefKind::Int, [&](sqlite3_stmt* s) { return sqlite3_bind_int(s, 3, value); }))
            remember(key, PrefKind::Int).int_value = value;
    }
    void set_float(std::string_view key, float value) override {
        if (write(key, PrefKind::Float, [&](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, value); }))
            remember(key, PrefKind::Float).float_value = value;
    }
    void set_string(std::string_view key, std::string_view value) override {
        if (write(key, PrefKind::String, [&](sqlite3_stmt* s) {
                return sqlite3_bind_text64(s, 3, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
            }))
            remember(key, PrefKind::String).string_value.assign(value);
    }

    bool has_key(std::string_view key) override { return kind_of(key).has_value(); }

    std::optional<PrefKind> kind_of(std::string_view key) override {
        auto it = cache_.find(key);
        if (it == cache_.end()) return std::nullopt;
        return it->second.kind;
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

private:
    // The key's entry when it was last written as `want`.
    const PrefEntry* cached(std::string_view key, PrefKind want) const {
        auto it = cache_.find(key);
        return it != cache_.end() && it->second.kind == want ? &it->second : nullptr;
    }
    // The key's entry, reset to `kind`, for a write that has been committed.
    PrefEntry& remember(std::string_view key, PrefKind kind) {
        auto it = cache_.find(key);
        if (it == cache_.end()) it = cache_.emplace(std::string(key), PrefEntry{}).first;
        it->second = PrefEntry{};
        it->second.key = it->first;
        it->second.kind = kind;
        return it->second;
    }

    // True once the row is committed.
    template <class Bind>
    bool write(std::string_view key, PrefKind kind, Bind&& bind_value) {
        Reset reset{set_};
        int rc = sqlite3_bind_text64(set_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(set_, 2, stored_kind(kind));
        if (rc == SQLITE_OK) rc = bind_value(set_);
        // Autocommit: the statement is its own transaction, committed (and synced) when
        // step returns DONE. On failure SQLite rolls it back, leaving the old row.
        if (rc == SQLITE_OK) rc = sqlite3_step(set_);
        if (rc != SQLITE_DONE) {
            report(str("could not write \"", key, "\""), rc);
            return false;
        }
        return true;
    }

    void report(const std::string& what, int rc) {
        std::string where = file_.empty() ? std::string("the in-memory store") : str('"', file_.string(), '"');
        std::string detail = sqlite3_errmsg(db_);
        std::string reason = sqlite3_errstr(rc);
        if (detail != reason && detail != "not an error") reason += " (" + detail + ")";
        log::error(str("prefs: ", what, " in ", where, ": ", reason));
    }

    sqlite3* db_;
    std::filesystem::path file_;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    std::map<std::string, PrefEntry, std::less<>> cache_;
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
    if (on_disk) {
        sqlite3_busy_timeout(db, 2000);
        if (!exec_text(db, "PRAGMA journal_mode=WAL", &result, &why)) return fail(str("cannot be set up: ", why));
        if (result != "wal") log::warning(str("prefs: \"", file.string(), "\" runs in journal mode ", result, ", not WAL"));
        // FULL: the WAL is synced at every commit, so a returned write survives a power
        // cut too (phones run out of battery), not only a killed process.
        if (!exec_text(db, "PRAGMA synchronous=FULL", nullptr, &why)) return fail(str("cannot be set up: ", why));
    }
    if (!exec_text(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                   nullptr, &why))
        return fail(str("cannot be set up: ", why));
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
