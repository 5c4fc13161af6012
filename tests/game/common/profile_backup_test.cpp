// Profile backups: every kind of value comes back bit for bit, every kind of bad file is
// refused whole with its own message, and a restore replaces the profile exactly while
// keeping the one it replaced.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/platform/prefs.h"
#include "game/common/profile_backup.h"
#include "game/common/profile_keys.h"

namespace {

namespace backup = game::backup;
using engine::PrefEntry;
using engine::PrefKind;

PrefEntry int_entry(std::string k, int v) {
    PrefEntry e;
    e.key = std::move(k);
    e.kind = PrefKind::Int;
    e.int_value = v;
    return e;
}
PrefEntry float_entry(std::string k, float v) {
    PrefEntry e;
    e.key = std::move(k);
    e.kind = PrefKind::Float;
    e.float_value = v;
    return e;
}
PrefEntry string_entry(std::string k, std::string v) {
    PrefEntry e;
    e.key = std::move(k);
    e.kind = PrefKind::String;
    e.string_value = std::move(v);
    return e;
}

bool same(const PrefEntry& a, const PrefEntry& b) {
    if (a.key != b.key || a.kind != b.kind) return false;
    switch (a.kind) {
        case PrefKind::Int: return a.int_value == b.int_value;
        case PrefKind::Float: return std::memcmp(&a.float_value, &b.float_value, sizeof(float)) == 0;
        case PrefKind::String: return a.string_value == b.string_value;
    }
    return false;
}

// Keys and values that a careless format would split, merge or round.
std::vector<PrefEntry> awkward_profile() {
    return {int_entry("Mission_ID_", 7),
            int_entry("Player_Cash", INT_MAX),
            int_entry("debt", INT_MIN),
            float_entry("Music_", 0.1f),
            float_entry("tiny", std::numeric_limits<float>::denorm_min()),
            float_entry("big", -3.4e38f),
            float_entry("negzero", -0.0f),
            string_entry("IsFreeCash", "Yes"),
            string_entry("empty", ""),
            string_entry("key with spaces", "two  spaces\nand a line\r\n"),
            string_entry("percent%25", "100% %41 \x7f\x01"),
            string_entry("caf\xc3\xa9", "na\xc3\xafve \xe2\x9c\x93"),
            string_entry("crc32 00000000", "entries 3")};
}

TEST(ProfileBackup, EveryKindOfValueRoundTripsExactly) {
    const auto entries = awkward_profile();
    const std::string text = backup::encode(entries);
    const backup::Decoded d = backup::decode(text);
    ASSERT_TRUE(d.ok()) << d.error;
    ASSERT_EQ(d.entries.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_TRUE(same(d.entries[i], entries[i])) << entries[i].key;
    // One entry per line, whatever the values hold: a line break in a value is escaped.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(entries.size()) + 4);
    EXPECT_TRUE(backup::decode(backup::encode({})).ok());
}

TEST(ProfileBackup, Crc32IsTheStandardOne) {
    EXPECT_EQ(backup::crc32("123456789"), 0xCBF43926u);  // the check value of CRC-32/IEEE
    EXPECT_EQ(backup::crc32(""), 0u);
}

TEST(ProfileBackup, BadFilesAreRefusedWithTheirOwnMessage) {
    const std::string good = backup::encode(awkward_profile());
    // Same payload, sealed by a later writer.
    std::string newer = good;
    newer.replace(newer.find("version 1"), 9, "version 2");
    std::string flipped = good;
    flipped[flipped.find("Player_Cash") + 14] ^= 0x01;  // one bit of a value
    std::string bad_sum = good;
    bad_sum[bad_sum.size() - 2] = bad_sum[bad_sum.size() - 2] == '0' ? '1' : '0';
    // The checksum line removed with its entry count intact: cut after the last entry.
    const std::string no_sum = good.substr(0, good.rfind("crc32 "));

    struct Case {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty file", "", "not an Overrun profile backup"},
        {"another program's file", "{\"Player_Cash\": 100}\n", "not an Overrun profile backup"},
        {"a picture", std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR", "not an Overrun profile backup"},
        {"cut in its first line", good.substr(0, 10), "cut short"},
        {"cut after the version", good.substr(0, good.find("entries")), "cut short"},
        {"cut in the middle", good.substr(0, good.size() / 2), "cut short"},
        {"cut before the checksum", no_sum, "cut short"},
        {"cut inside the checksum", good.substr(0, good.size() - 4), "cut short"},
        {"last newline lost", good.substr(0, good.size() - 1), "cut short"},
        {"one bit of a value flipped", flipped, "damaged"},
        {"checksum changed", bad_sum, "damaged"},
        {"newer format", newer, "newer version of the game (format 2)"},
        {"version unreadable", "overrun-profile-backup\nversion x\n", "damaged"},
        {"too large", std::string(backup::kMaxBytes + 1, 'a'), "too large"},
    };
    for (const Case& c : cases) {
        const backup::Decoded d = backup::decode(c.text);
        EXPECT_FALSE(d.ok()) << c.what;
        EXPECT_TRUE(d.entries.empty()) << c.what;
        EXPECT_NE(d.error.find(c.says), std::string::npos) << c.what << ": " << d.error;
    }
}

// A file with a good checksum over contents no writer of ours makes: refused whole.
TEST(ProfileBackup, SealedNonsenseIsRefused) {
    auto sealed = [](std::string body) {
        char sum[32];
        std::snprintf(sum, sizeof sum, "crc32 %08x\n", static_cast<unsigned>(backup::crc32(body)));
        return body + sum;
    };
    const std::string head = "overrun-profile-backup\nversion 1\n";
    for (const std::string& body : {head + "entries 2\nint a 1\n",                 // count says 2, holds 1
                                    head + "entries 1\nbool a 1\n",                // unknown kind
                                    head + "entries 1\nint a 1.5\n",               // not an int
                                    head + "entries 1\nint a 99999999999\n",       // past 32 bits
                                    head + "entries 2\nint a 1\nint a 2\n",        // same key twice
                                    head + "entries 1\nstring a b c\n",            // raw space in a value
                                    head + "entries 1\nstring a %4\n"}) {          // cut escape
        const backup::Decoded d = backup::decode(sealed(body));
        EXPECT_FALSE(d.ok()) << body;
        EXPECT_TRUE(d.entries.empty()) << body;
    }
}

class Restore : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("overrun-backup-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::string error;
        store_ = engine::PreferenceStore::open(dir_ / "prefs.sqlite", &error);
        ASSERT_TRUE(store_) << error;
        engine::Prefs::install(store_.get());
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    void reopen() {
        engine::Prefs::install(nullptr);
        store_.reset();
        std::string error;
        store_ = engine::PreferenceStore::open(dir_ / "prefs.sqlite", &error);
        EXPECT_TRUE(store_) << error;
        engine::Prefs::install(store_.get());
    }
    std::filesystem::path dir_;
    std::unique_ptr<engine::PreferenceStore> store_;
};

TEST_F(Restore, ReplacesTheWholeProfileAndKeepsTheOldOne) {
    using namespace game::profile;
    set_int(kMissionId, 2);
    set_int(kPlayerCash, 300);
    set_float(kMusic, 0.25f);
    unlock_gun(0);
    ASSERT_TRUE(backup::write_backup(dir_ / "mine.backup", nullptr));
    const std::string saved = backup::encode(store_->entries());

    // Play on: progress, a purchase, a key the backup never had, a key of another kind.
    set_int(kMissionId, 6);
    set_int(kPlayerCash, 9000);
    unlock_gun(4);
    set_string(kMusic, "loud");
    const std::string before = backup::encode(store_->entries());

    const backup::Decoded d = backup::read_backup(dir_ / "mine.backup");
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(backup::describe_replacement(backup::summarize(store_->entries()), backup::summarize(d.entries)),
              "Mission 6 -> 2, Cash 9000 -> 300,\nGold 0 -> 0, Guns owned 2 -> 1");
    std::string error;
    ASSERT_TRUE(backup::restore(d, dir_ / "replaced.backup", &error)) << error;
    EXPECT_EQ(backup::encode(store_->entries()), saved);
    EXPECT_FALSE(is_gun_unlocked(4));
    EXPECT_EQ(get_float(kMusic), 0.25f);
    reopen();  // in the file too, not only in memory
    EXPECT_EQ(backup::encode(store_->entries()), saved);
    EXPECT_EQ(get_int(kMissionId), 2);
    // The replaced profile is a backup of its own, and restores as one.
    const backup::Decoded old = backup::read_backup(dir_ / "replaced.backup");
    ASSERT_TRUE(old.ok()) << old.error;
    EXPECT_EQ(backup::encode(old.entries), before);
}

TEST_F(Restore, ARefusalChangesNothing) {
    using namespace game::profile;
    set_int(kPlayerCash, 1234);
    const std::string before = backup::encode(store_->entries());
    std::string error;
    // A bad file never gets as far as the store.
    { std::ofstream(dir_ / "bad.backup") << "overrun-profile-backup\nversion 1\nentries 1\nint Player_Cash 9\n"; }
    const backup::Decoded bad = backup::read_backup(dir_ / "bad.backup");
    EXPECT_FALSE(backup::restore(bad, dir_ / "replaced.backup", &error));
    EXPECT_NE(error.find("cut short"), std::string::npos) << error;
    EXPECT_FALSE(backup::read_backup(dir_ / "absent.backup").ok());
    // Where the replaced profile cannot be kept, the restore does not happen.
    backup::Decoded good = backup::decode(backup::encode({int_entry("Player_Cash", 5)}));
    ASSERT_TRUE(good.ok());
    EXPECT_FALSE(backup::restore(good, dir_ / "no-such-folder" / "replaced.backup", &error));
    EXPECT_NE(error.find("could not be kept"), std::string::npos) << error;
    EXPECT_EQ(backup::encode(store_->entries()), before);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "replaced.backup"));
}

TEST_F(Restore, BackupsAreWrittenWhole) {
    // A backup over an older one replaces it as a whole, and leaves no temp file behind.
    { std::ofstream(dir_ / "b.backup") << std::string(100000, 'x'); }
    game::profile::set_int("Player_Cash", 1);
    ASSERT_TRUE(backup::write_backup(dir_ / "b.backup", nullptr));
    EXPECT_TRUE(backup::read_backup(dir_ / "b.backup").ok());
    for (auto& f : std::filesystem::directory_iterator(dir_))
        EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << f.path();
    std::string error;
    EXPECT_FALSE(backup::write_backup(dir_ / "missing" / "b.backup", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
