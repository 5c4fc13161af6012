/*
 * Checks how the game's data folder is chosen, created and used, working on real temporary
 * folders. Resolving is tested by swapping environment variables for the length of one case, and
 * opening by pointing at places where no folder can exist. The remaining tests go through an
 * opened folder: names that would leave it are refused by each operation, and contents survive
 * writing, replacing and deleting. The last test installs a folder globally and writes through
 * that global access.
 */
#include "engine/platform/data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "temp_dir.h"

namespace engine {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Sets or clears an environment variable for one scope.
class EnvVar {
public:
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer getenv returned. A null value clears the variable.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // An empty optional means the variable was not set before, so it is cleared again; a variable
    // that was set but empty is restored as empty.
    ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Not copied, so the name has to outlive this object; the tests pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataFolder, ResolvesOptionThenXdgThenHomeAndCreatesTheFolder) {
    TempDir t;
    struct Case {
        const char* option;
        const char* xdg;
        const char* home;
        std::filesystem::path expected;
    };
    // The cases keep c_str() pointers into these strings, so the strings must live as long as the
    // table.
    std::string opt = (t / "opt").string(), xdg = (t / "xdg").string(), home = (t / "home").string();
    const Case cases[] = {
        {opt.c_str(), xdg.c_str(), home.c_str(), t / "opt"},
        {"", xdg.c_str(), home.c_str(), t / "xdg" / "overrun"},
        {"", nullptr, home.c_str(), t / "home" / ".local" / "share" / "overrun"},
        {"", "relative/xdg", home.c_str(), t / "home" / ".local" / "share" / "overrun"},  // XDG must be absolute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.string());
        // Both are destroyed at the end of each pass, so every case starts from the original
        // environment.
        EnvVar x("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
        std::string error;
        auto f = DataFolder::resolve(c.option, &error);
        ASSERT_TRUE(f) << error;
        // canonical() needs an existing path, so it can only run after resolve() has created the
        // folder. It also removes symlinks from the expected path, in case the temporary folder
        // lies behind one.
        EXPECT_EQ(f->path(), std::filesystem::canonical(c.expected));
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
    // With no option and neither variable set there is nothing to build a path from, and the error
    // has to mention HOME.
    EnvVar x("XDG_DATA_HOME", nullptr), h("HOME", nullptr);
    std::string error;
    EXPECT_FALSE(DataFolder::resolve("", &error));
    EXPECT_NE(error.find("HOME"), std::string::npos);
}

TEST(DataFolder, UnusableFolderGivesAnErrorNamingIt) {
    TempDir t;
    // A regular file stands where the folder should be: opening it fails, and so does creating a
    // folder beneath it.
    write_file(t / "plain", "x");
    std::string error;
    EXPECT_FALSE(DataFolder::open(t / "plain", &error));
    EXPECT_NE(error.find((t / "plain").string()), std::string::npos) << error;
    EXPECT_FALSE(DataFolder::open(t / "plain" / "below", &error));
    EXPECT_NE(error.find("cannot be created"), std::string::npos) << error;
    // A read-only file system: mkdir fails even for root.
    EXPECT_FALSE(DataFolder::open("/proc/overrun-data", &error));
}

TEST(DataFolder, NamesThatEscapeTheFolderAreRefused) {
    TempDir t;
    auto f = DataFolder::open(t / "data", nullptr);
    ASSERT_TRUE(f);
    TempDir outside;
    write_file(outside / "secret", "s");
    // "link/secret" looks harmless as text, so refusing it takes a look at the file system and not
    // just at the name.
    std::filesystem::create_directory_symlink(outside.path(), t / "data" / "link");

    for (const char* bad : {"", "/etc/passwd", "..", ".", "../x", "a/../../x", "a/./b", "a//b", "a/", "a\\..\\b",
                            "link/secret", "link"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(f->file(bad).empty());
        EXPECT_FALSE(f->exists(bad));
        EXPECT_FALSE(f->read_bytes(bad));
        EXPECT_FALSE(f->write_text(bad, "x"));
        EXPECT_FALSE(f->remove(bad));
    }
    // The explicit length keeps the zero byte and the 'b' after it; without it the string would
    // end at "a".
    EXPECT_FALSE(DataFolder::valid_name(std::string("a\0b", 3)));
    // The write and remove tried through the link left the outside file as it was.
    EXPECT_EQ(read_file(outside / "secret"), "s");
    // "..hidden" shows that only a whole ".." component is refused, not a name that begins with
    // two dots.
    for (const char* good : {"GeneralCrossPromotion.json", "CPVideo_0", "..hidden", "shots/1.png"})
        EXPECT_FALSE(f->file(good).empty()) << good;
}

TEST(DataFolder, WriteReadReplaceAndDelete) {
    TempDir t;
    auto f = DataFolder::open(t.path(), nullptr);
    ASSERT_TRUE(f);
    // Zero bytes, 0xff and a newline would expose code that stops at a terminator or treats the
    // content as text.
    const std::vector<std::uint8_t> media = {0x89, 'P', 'N', 'G', 0, 0, 0xff, '\n'};
    std::string error;
    EXPECT_FALSE(f->exists("CPIcon_0"));
    EXPECT_FALSE(f->read_bytes("CPIcon_0", &error));
    EXPECT_NE(error.find("CPIcon_0"), std::string::npos);

    ASSERT_TRUE(f->write_bytes("CPIcon_0", media, &error)) << error;
    EXPECT_TRUE(f->exists("CPIcon_0"));
    EXPECT_EQ(*f->read_bytes("CPIcon_0"), media);

    ASSERT_TRUE(f->write_text("GeneralCrossPromotion.json", "{\"a\":1}"));
    ASSERT_TRUE(f->write_text("GeneralCrossPromotion.json", "{}"));  // replaced whole, not appended
    EXPECT_EQ(*f->read_text("GeneralCrossPromotion.json"), "{}");
    // Neither "shots" nor "day1" exists yet; the write has to create both.
    ASSERT_TRUE(f->write_text("shots/day1/1.png", "img"));
    EXPECT_EQ(read_file(t / "shots" / "day1" / "1.png"), "img");

    EXPECT_TRUE(f->remove("CPIcon_0"));
    EXPECT_FALSE(f->exists("CPIcon_0"));
    EXPECT_TRUE(f->remove("CPIcon_0"));  // already gone is fine
    EXPECT_FALSE(f->remove("shots"));    // folders are not files
    EXPECT_FALSE(f->write_text("shots", "x", &error));
    EXPECT_TRUE(std::filesystem::is_directory(t / "shots"));

    // No temp files are left behind by the atomic writes.
    int entries = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(t.path()))
        if (e.is_regular_file()) ++entries;
    // The two files are GeneralCrossPromotion.json and shots/day1/1.png; CPIcon_0 was removed, and
    // folders are not counted.
    EXPECT_EQ(entries, 2);
}

TEST(DataFolder, InstalledFolderIsTheGamesFolder) {
    TempDir t;
    auto f = DataFolder::open(t.path(), nullptr);
    ASSERT_TRUE(f);
    DataFiles::install(*f);
    EXPECT_EQ(DataFiles::folder().path(), f->path());
    ASSERT_TRUE(DataFiles::folder().write_text("a.txt", "a"));
    EXPECT_EQ(read_file(t / "a.txt"), "a");
}

}  // namespace
}  // namespace engine
