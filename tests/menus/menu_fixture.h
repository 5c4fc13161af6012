#pragma once
// A headless world with the real splash and "UI_Screen" scenes, an in-memory profile, and
// stand-in mission scenes at the catalogue's build indexes, so a requested mission load
// can be seen arriving. Buttons are pressed as a finger would: a button that is hidden,
// locked or covered by something drawn over it fails the test with the reason.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/menu/menu_scenes.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/common/profile_keys.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "menus/menu_common.h"
#include "server/PublisherConfig.h"

using ::testing::HasSubstr;

class MenuFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
        // The menus bring up the server client: point it at a closed loopback port, so it
        // fails at once instead of waiting on a name lookup.
        PublisherConfig::reset();
        PublisherConfig::set_base_url("http://127.0.0.1:9");
        content::register_menu_scenes(world);
        for (int index : {2, 3}) {
            const std::string name = "MissionScene" + std::to_string(index);
            world.scenes().register_scene({name, index, [](const engine::Scene&) {}, {}});
        }
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        PublisherConfig::reset();
        engine::log::set_terminal(true);
    }

    void open_menu(int frames = 3) {
        ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));
        world.run_frames(frames);
    }

    engine::GameObject* obj(const std::string& name) {
        for (auto& o : world.objects())
            if (!o->destroy_pending() && o->name() == name) return o.get();
        ADD_FAILURE() << "no object " << name;
        return nullptr;
    }
    bool active(const std::string& name) {
        engine::GameObject* g = obj(name);
        return g && g->active_in_hierarchy();
    }
    /// A finger press at the button's centre. A refused press fails the test, naming why.
    bool tap(const std::string& name, int frames_after = 1) {
        const std::string why = press(name, frames_after);
        if (!why.empty()) ADD_FAILURE() << "tap refused: " << why;
        return why.empty();
    }
    /// A finger press that may be refused: returns why (empty when it clicked), for tests
    /// that expect a button out of reach.
    std::string press(const std::string& name, int frames_after = 1) {
        engine::GameObject* g = obj(name);
        if (!g) return "no object " + name;
        auto* b = g->get_component<engine::Button>();
        if (!b) {
            ADD_FAILURE() << name << " is no button";
            return name + " is no button";
        }
        std::string why = world.system<engine::UiSystem>().finger_click(*b);
        world.run_frames(frames_after);
        return why;
    }
    std::string text_of(const std::string& name) {
        engine::GameObject* g = obj(name);
        auto* t = g ? g->get_component<engine::Text>() : nullptr;
        return t ? t->text : "<no text>";
    }
    const std::string& scene() { return world.scenes().active_scene().name; }
    int pref(std::string_view key, int fallback = 0) { return game::profile::get_int(key, fallback); }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::World world;
    engine::log::Capture log;
};
