#pragma once
// The persistent key/value preference store: 32-bit integers, 32-bit floats and strings
// under case-sensitive string keys. Every write is its own committed transaction, so a
// value is kept once the call returns; writes inside a Prefs::Transaction scope are kept
// together or not at all, once its commit() returns true. Reads name their default (0 / 0.0 / ""); a key
// read as another kind than it was written as also gives the default.
// Reads come from a copy in memory loaded at open; each write reaches the file before it
// reaches the copy. One process writes a file at a time.
// Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PrefKind { Int, Float, String };
const char* pref_kind_name(PrefKind k);  // "int", "float", "string"

/// One stored key, for listings (dump_prefs, debugging).
struct PrefEntry {
    std::string key;
    PrefKind kind = PrefKind::Int;
    int int_value = 0;
    float float_value = 0.0f;
    std::string string_value;
    /// The value as text: "12", "0.3", "Yes".
    std::string value_text() const;
};

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    /// Opens (creating if needed) the SQLite store at `file`. On failure returns null and
    /// puts a message naming the file into `error`; an existing file is never replaced.
    static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file, std::string* error);
    /// A store that lives in memory only; for tests.
    static std::unique_ptr<PreferenceStore> in_memory();

    virtual int get_int(std::string_view key, int fallback = 0) = 0;
    virtual float get_float(std::string_view key, float fallback = 0.0f) = 0;
    virtual std::string get_string(std::string_view key, std::string_view fallback = "") = 0;
    /// A failed write is logged; the earlier value stays readable.
    virtual void set_int(std::string_view key, int value) = 0;
    virtual void set_float(std::string_view key, float value) = 0;
    virtual void set_string(std::string_view key, std::string_view value) = 0;
    virtual bool has_key(std::string_view key) = 0;
    /// The kind the key was last written as; empty when absent.
    virtual std::optional<PrefKind> kind_of(std::string_view key) = 0;
    /// Every stored key in key order.
    virtual std::vector<PrefEntry> entries() = 0;
    /// The file behind the store ("" in memory).
    virtual std::filesystem::path file() const = 0;
    /// Makes the file complete on its own (the app is going to the background; writes
    /// were committed already). False, logged, when it cannot.
    virtual bool flush() { return true; }

    /// Groups writes: until the outermost commit they are seen by this store's reads but
    /// reach neither the file nor the copy; commit writes them in one SQLite transaction,
    /// synced before it returns. Scopes nest: an inner commit joins the outer one, an inner
    /// rollback dooms it. Use Prefs::Transaction rather than these.
    virtual void begin_transaction() = 0;
    /// True when everything since the outermost begin is in the file (and in the copy).
    virtual bool commit_transaction() = 0;
    virtual void rollback_transaction() = 0;

    /// Called once, at the first write that fails (disk full, file limit, locked, I/O).
    void on_first_write_failure(std::function<void(const std::string& why)> f) { on_failure_ = std::move(f); }
    bool write_failed() const { return write_failed_; }

protected:
    void note_write_failure(const std::string& why) {
        if (write_failed_) return;
        write_failed_ = true;
        if (on_failure_) on_failure_(why);
    }

private:
    std::function<void(const std::string&)> on_failure_;
    bool write_failed_ = false;
};

/// The game's store. Until one is installed, an in-memory store is used.
namespace Prefs {
void install(PreferenceStore* store);  // not owned; null goes back to the in-memory store
PreferenceStore& store();
inline int get_int(std::string_view k, int d = 0) { return store().get_int(k, d); }
inline float get_float(std::string_view k, float d = 0.0f) { return store().get_float(k, d); }
inline std::string get_string(std::string_view k, std::string_view d = "") { return store().get_string(k, d); }
inline void set_int(std::string_view k, int v) { store().set_int(k, v); }
inline void set_float(std::string_view k, float v) { store().set_float(k, v); }
inline void set_string(std::string_view k, std::string_view v) { store().set_string(k, v); }
inline bool has_key(std::string_view k) { return store().has_key(k); }

/// All the writes of its scope or none: a scope left without commit() rolls back.
///   Prefs::Transaction t; ...writes...; if (!t.commit()) ...nothing was kept...
class Transaction {
public:
    Transaction() : store_(&store()) { store_->begin_transaction(); }
    ~Transaction() {
        if (open_) store_->rollback_transaction();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool commit() {
        if (!open_) return false;
        open_ = false;
        return store_->commit_transaction();
    }

private:
    PreferenceStore* store_;
    bool open_ = true;
};
}  // namespace Prefs

}  // namespace engine
