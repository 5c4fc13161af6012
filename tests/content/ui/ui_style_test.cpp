// The style table as a designer edits it: the shipped one loads; each kind of mistake stops
// the read with the file, the entry and the field named; and an image file that is missing
// draws its panels and buttons as plain rectangles in their colours, logged once by name.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "content/ui/ui_kit.h"
#include "content/ui/ui_style.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "game/common/data_path.h"
#include "game/common/table_reader.h"

namespace {

namespace fs = std::filesystem;
using content::ui::Colour;
using content::ui::Slice;
using nlohmann::json;

// Parses the shipped file anew on each call and without load_style's checks, so a caller gets its
// own editable copy and an edit made for one case cannot reach the next.
json shipped() {
    std::ifstream in(game::data_path("ui_style.json"));
    return json::parse(in);
}

// The temp folder carries the process id, so test processes running side by side do not overwrite
// each other's table. The file keeps the name ui_style.json because some expected messages start
// with it. A second call replaces the file, so load it before writing the next.
fs::path write_table(const json& j) {
    const fs::path dir = fs::temp_directory_path() / ("ui_style_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "ui_style.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(file) << j.dump(1);
    return file;
}

// Checks bounds and relations more than exact values, so a designer can retune the table as long
// as the look it describes holds.
TEST(UiStyle, TheShippedTableLoadsWithTheLookItDescribes) {
    const content::ui::Style s = content::ui::load_style(game::data_path("ui_style.json"));
    EXPECT_GE(s.min_touch, content::ui::kMinTouchTarget);
    EXPECT_GE(s.primary_height, s.min_touch);
    EXPECT_EQ(s.text(content::ui::Type::Title).face, content::ui::Face::Display);
    EXPECT_EQ(s.text(content::ui::Type::Body).face, content::ui::Face::Body);
    // The panel is the dark translucent one.
    const engine::Vec4 panel = s.colour(Colour::Panel);
    // Under 0.3 over three channels means an average below 0.1, which is dark; the two alpha
    // checks then keep it partly see-through.
    EXPECT_LT(panel.r + panel.g + panel.b, 0.3f);
    EXPECT_GT(panel.a, 0.7f);
    EXPECT_LT(panel.a, 1.0f);
    EXPECT_EQ(s.image(Slice::Button).fill, s.colour(Colour::Button));
}

// A row makes one edit to a correct table, so the error reported comes from that edit alone.
// Borders run left, bottom, right, top: {60, 10, 60, 10} asks for 60 + 60 = 120 across, which the
// button image has no room for.
TEST(UiStyle, EveryMistakeIsNamedWithFileEntryAndField) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        // Searched for inside the full message, so a row may leave out what comes before or after.
        // The rows ending in "is outside" stop short of the limits, which can then change without
        // touching the row.
        const char* message;
    } cases[] = {
        {"a colour that is not hex", [](json& j) { j["palette"]["accent"] = "#FF8A1"; },
         "ui_style.json: palette: field \"accent\": \"#FF8A1\" is not a colour"},
        {"a colour with letters past f", [](json& j) { j["palette"]["gold"] = "#FFC8ZZ"; },
         "palette: field \"gold\": \"#FFC8ZZ\" is not a colour"},
        {"a palette colour missing", [](json& j) { j["palette"].erase("cash"); }, "palette: field \"cash\": missing"},
        {"a misspelt palette colour", [](json& j) { j["palette"]["accnet"] = "#FFFFFF"; },
         "palette: field \"accnet\": unknown field"},
        {"a face neither font has", [](json& j) { j["type"]["title"]["face"] = "bold"; },
         "type.title: field \"face\": \"bold\" is neither display nor body"},
        {"a text size of zero", [](json& j) { j["type"]["body"]["size"] = 0; }, "type.body: field \"size\": 0 is outside"},
        {"a type missing", [](json& j) { j["type"].erase("small"); }, "type: field \"small\": missing"},
        {"touch targets below a finger", [](json& j) { j["metrics"]["min_touch"] = 30; },
         "metrics: field \"min_touch\": 30 is outside"},
        {"borders wider than the image", [](json& j) { j["images"]["button"]["border"] = {60, 10, 60, 10}; },
         "images.button: field \"border\": left + right must be below the width"},
        {"a border list too short", [](json& j) { j["images"]["panel"]["border"] = {10, 10}; },
         "images.panel: field \"border\": expected [left, bottom, right, top]"},
        {"a corner wider than its border", [](json& j) { j["images"]["button"]["radius"] = 40; },
         "images.button: field \"radius\": a corner wider than its border would stretch"},
        {"a file outside the asset folder", [](json& j) { j["images"]["card"]["file"] = "../secret.png"; },
         "images.card: field \"file\": \"../secret.png\" must be a .png path inside the asset folder"},
        {"a fill that names no colour", [](json& j) { j["images"]["button"]["fill"] = "orange"; },
         "images.button: field \"fill\": \"orange\" is not a palette colour"},
        {"an image the game does not know", [](json& j) { j["images"]["buton"] = j["images"]["button"]; },
         "images: field \"buton\": unknown entry"},
        {"a selected look that is no image", [](json& j) { j["states"]["selected"] = "glow"; },
         "states: field \"selected\": \"glow\" is not one of the images"},
        {"a transition of two seconds", [](json& j) { j["transitions"]["fade"] = 2.0; },
         "transitions: field \"fade\": 2.0 is outside"},
        {"a section the game does not know", [](json& j) { j["colours"] = json::object(); },
         "ui_style.json: section \"colours\": unknown section"},
        {"a section that is not an object", [](json& j) { j["metrics"] = 5; },
         "ui_style.json: section \"metrics\": expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json j = shipped();
        c.edit(j);
        const fs::path file = write_table(j);
        try {
            content::ui::load_style(file);
            // Reached when the loader let the mistake through. It records a failure without
            // leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const game::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    const fs::path broken = write_table(json::object());
    // Reopening truncates the valid table just written and leaves an object cut off after a key,
    // so the parser itself fails. That must still surface as a DataError: the JSON library's own
    // exception would fail the check below.
    std::ofstream(broken) << "{ \"palette\": ";
    EXPECT_THROW(content::ui::load_style(broken), game::DataError) << "not JSON";
}

// Runs alone in its process: the images load once, and here from a folder that has only
// the panel's.
TEST(UiStyle, AMissingImageDrawsPlainAndIsNamedOnce) {
    const fs::path dir = fs::temp_directory_path() / ("ui_assets_" + std::to_string(::getpid()));
    fs::create_directories(dir / "ui");
    const char* built = std::getenv("OVERRUN_TEST_BUILD_DIR");
    const fs::path source = fs::path(built ? built : ".") / "ui" / "panel.png";
    ASSERT_TRUE(fs::exists(source)) << source;
    // A folder left by an earlier process with the same id may already hold the file, and
    // copy_file would report that as an error without this option.
    fs::copy_file(source, dir / "ui" / "panel.png", fs::copy_options::overwrite_existing);
    ::setenv("OVERRUN_ASSET_DIR", dir.c_str(), 1);

    // Has to be in place before the first widget is made, since that is when the missing image is
    // looked up and logged.
    engine::log::Capture log;
    engine::World w;
    engine::GameObject* root = content::ui::canvas("Root", 0);
    // Two buttons share the missing image, so logging per button would give a count of 2 below,
    // where 1 is expected.
    engine::Button* a = content::ui::button(root->transform(), "A", engine::Anchor::Center, engine::Vec2(0.0f),
                                            engine::Vec2(200.0f, 64.0f), "A");
    engine::Button* b = content::ui::button(root->transform(), "B", engine::Anchor::Center, engine::Vec2(0.0f, 100.0f),
                                            engine::Vec2(200.0f, 64.0f), "B");
    engine::Image* p = content::ui::panel(root->transform(), "P", engine::Anchor::Center, engine::Vec2(0.0f),
                                          engine::Vec2(400.0f, 300.0f), Colour::Panel);
    ::unsetenv("OVERRUN_ASSET_DIR");

    for (engine::Button* btn : {a, b}) {
        auto* img = btn->game_object()->get_component<engine::Image>();
        EXPECT_EQ(img->sprite, "") << "drawn plain";
        EXPECT_EQ(img->color, content::ui::colour(Colour::Button)) << "in the button's colour";
    }
    EXPECT_EQ(log.count("ui/button.png is missing"), 1) << "named once";
    EXPECT_EQ(p->sprite, "ui.panel");
    // The panel's file was there, so its texture is registered under the sprite's name and carries
    // the border from the style table.
    const engine::TextureRef panel = engine::textures::named("ui.panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->slice_border, content::ui::style().image(Slice::Panel).border) << "drawn sliced";
}

}  // namespace
