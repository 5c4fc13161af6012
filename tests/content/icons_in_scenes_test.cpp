// Every icon the shipped scenes name is a file of the build's icon folder, at every size:
// a misspelt name (or a gun without its rendered icon) would show the placeholder on screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "content/menu/menu_scenes.h"
#include "content/player/gun_table.h"
#include "content/scenes.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/render/icons.h"
#include "engine/ui/graphic.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "game/mission/mission_tables.h"
#include "game/player/weaponselector.h"

namespace {

namespace fs = std::filesystem;

struct SceneCase {
    const char* what;
    int build_index;
    int mission;
};

class IconsInScenes : public ::testing::TestWithParam<SceneCase> {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
};

// The icon sprites of every object, shown or not (a screen not yet open counts too).
std::set<std::string> icons_named(engine::World& w) {
    std::set<std::string> out;
    for (auto& o : w.objects()) {
        if (auto* img = o->get_component<engine::Image>(); img && engine::icons::is_icon(img->sprite))
            out.insert(img->sprite);
        if (auto* sel = o->get_component<weaponselector>())
            for (const std::string& s : sel->WeaponsImage) out.insert(s);
    }
    // Names a screen sets later: the mission marker takes its type's icon from the catalogue.
    for (const MissionData_variables& m : game::load_mission_tables().catalogue) out.insert(m.MissionTypeSripte);
    return out;
}

TEST_P(IconsInScenes, EveryIconNamedHasItsFiles) {
    const SceneCase& c = GetParam();
    store->set_int("Mission_ID_", c.mission);
    engine::World w;
    engine::GameObject::create("MissionCatalogue")->add_component<MissionData_Loader_Script>()->AllMissions =
        game::load_mission_tables().catalogue;
    content::register_scenes(w);
    ASSERT_TRUE(w.scenes().load_scene(c.build_index));
    w.scenes().apply_pending();
    w.run_frames(5);
    const std::set<std::string> named = icons_named(w);
    EXPECT_GT(named.size(), 5u) << c.what;
    for (const std::string& name : named) {
        EXPECT_TRUE(engine::icons::is_icon(name)) << c.what << ": " << name;
        for (int h : engine::icons::kHeights)
            EXPECT_TRUE(fs::is_regular_file(engine::icons::file(name, static_cast<float>(h))))
                << c.what << ": " << engine::icons::file(name, static_cast<float>(h));
    }
    if (c.build_index != content::kMenuBuildIndex) {
        // The weapon icon of every gun the player can carry, and the pad's controls.
        for (const content::GunStats& g : content::gun_table().guns)
            EXPECT_TRUE(named.count("icon/gun_" + std::to_string(g.slot))) << c.what << ": gun " << g.name;
        for (const char* pad : {"icon/pad_fire", "icon/pad_aim", "icon/pad_reload", "icon/pad_grenade", "icon/pad_knife",
                                "icon/pad_jump", "icon/pad_crouch", "icon/pad_run", "icon/pad_turn", "icon/pad_rage",
                                "icon/heal_kit", "icon/pad_pause"})
            EXPECT_TRUE(named.count(pad)) << c.what << ": " << pad;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, IconsInScenes,
                         ::testing::Values(SceneCase{"menus", content::kMenuBuildIndex, 3},
                                           SceneCase{"story level", content::kStoryLevelBuildIndex, 1},
                                           SceneCase{"street level", content::kStreetLevelBuildIndex, 6}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(IconFiles, TheCityMapIsDrawn) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(engine::icons::dir()) / "city_map.png")) << engine::icons::dir();
}

}  // namespace
