// Icons by size from the icon folder, and what a missing or damaged icon file gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <stb/stb_image_write.h>

#include "engine/core/log.h"
#include "engine/render/icons.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Checks how icons are looked up in a folder: which file is chosen for a drawn size, and when the
// placeholder and a warning take over. Every test starts with an empty folder that
// icons::set_dir() points to, writes the files it needs, and captures the log to count or search
// the messages.
struct IconFolder : ::testing::Test {
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("overrun_icons_" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        icons::set_dir(dir.string());
    }
    void TearDown() override {
        icons::set_dir("");
        fs::remove_all(dir);
    }
    // A square PNG `h` pixels tall, all one colour.
    void png(const std::string& file, int h) {
        // The 200 fills alpha as well as colour, 4 bytes per pixel, so rows are h * 4 bytes long.
        std::vector<std::uint8_t> px(static_cast<std::size_t>(h * h * 4), 200);
        ASSERT_TRUE(stbi_write_png((dir / file).string().c_str(), h, h, 4, px.data(), h * 4));
    }
};

TEST_F(IconFolder, TheFileThatCoversTheDrawnSizeIsRead) {
    png("cash_64.png", 64);
    png("cash_128.png", 128);
    png("cash_256.png", 256);
    struct Case {
        // The smallest file at least as tall as the request wins: 64 still takes 64, 65 moves to
        // 128. Past the largest, 900 settles for 256.
        float pixels;
        int height;
    } cases[] = {{10, 64}, {64, 64}, {65, 128}, {128, 128}, {200, 256}, {900, 256}};
    log::Capture log;
    for (const Case& c : cases) {
        TextureRef t = icons::get("icon/cash", c.pixels);
        ASSERT_TRUE(t) << c.pixels;
        EXPECT_EQ(t->height(), c.height) << c.pixels;
    }
    EXPECT_EQ(log.count(log::Level::Warning), 0);
}

TEST_F(IconFolder, AMissingSizeFallsBackToAnotherWithoutAWord) {
    png("gold_256.png", 256);
    log::Capture log;
    TextureRef t = icons::get("icon/gold", 40);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->height(), 256);
    EXPECT_NE(t, icons::placeholder());
    EXPECT_EQ(log.count(log::Level::Warning), 0);
}

TEST_F(IconFolder, AMissingIconIsNamedOnceAndDrawnAsThePlaceholder) {
    log::Capture log;
    TextureRef t = icons::get("icon/heal_kit", 40);
    EXPECT_EQ(t, icons::placeholder());
    ASSERT_EQ(log.count(log::Level::Warning), 1);
    // A request for 40 pixels would be served by the 64 file, so that is the path the warning
    // names.
    EXPECT_TRUE(log.contains((dir / "heal_kit_64.png").string())) << log.lines().back().text;
    // Every later draw, at any size, the same placeholder and no more words.
    for (float px : {40.0f, 100.0f, 300.0f}) EXPECT_EQ(icons::get("icon/heal_kit", px), icons::placeholder());
    EXPECT_EQ(log.count(log::Level::Warning), 1);
    // The placeholder is there to be seen: not clear, not one flat colour.
    TextureRef p = icons::placeholder();
    EXPECT_EQ(p->pixel(4, 4).a, 1.0f);
    // Two points 8 pixels apart differ, which shows a pattern.
    EXPECT_NE(p->pixel(4, 4), p->pixel(12, 4));
}

TEST_F(IconFolder, ADamagedFileAndAMissingPictureFallBackToo) {
    // The file exists but cannot be decoded, a different failure from a missing one.
    std::ofstream(dir / "pad_fire_64.png") << "not a png";
    log::Capture log;
    EXPECT_EQ(icons::get("icon/pad_fire", 40), icons::placeholder());
    EXPECT_TRUE(log.contains("pad_fire_64.png"));
    EXPECT_EQ(icons::picture("city_map"), icons::placeholder());
    EXPECT_TRUE(log.contains((dir / "city_map.png").string()));
}

}  // namespace
