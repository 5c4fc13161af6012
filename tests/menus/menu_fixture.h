#pragma once
// A headless world with the real splash and "UI_Screen" scenes, an in-memory profile, and
// stand-in mission scenes at the catalogue's build indexes, so a requested mission load
// can be seen arriving. Buttons are pressed as a finger would: a button that is hidden,
// locked or covered by something drawn over it fails the test with the reason.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <typeinfo>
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

    /// A missing object fails the test that asked for it, with its name (thrown, so a test
    /// that goes on to use it stops there instead of crashing the whole run).
    engine::GameObject* obj(const std::string& name) {
        for (auto& o : world.objects())
            if (!o->destroy_pending() && o->name() == name) return o.get();
        throw std::runtime_error("no object " + name);
    }
    /// The object's component, or the test fails naming both.
    template <class T>
    T* part(const std::string& name) {
        if (T* c = obj(name)->template get_component<T>()) return c;
        throw std::runtime_error(name + " has no " + typeid(T).name());
    }
    template <class T>
    T* child(const std::string& name) {
        if (T* c = obj(name)->template get_component_in_children<T>(true)) return c;
        throw std::runtime_error(name + " has no " + typeid(T).name() + " below it");
    }
    bool active(const std::string& name) { return obj(name)->active_in_hierarchy(); }
    /// A finger press at the button's centre. A refused press fails the test, naming why.
    bool tap(const std::string& name, int frames_after = 1) {
        const std::string why = press(name, frames_after);
        if (!why.empty()) ADD_FAILURE() << "tap refused: " << why;
        return why.empty();
    }
    /// A finger press that may be refused: returns why (empty when it clicked), for tests
    /// that expect a button out of reach.
    std::string press(const std::string& name, int frames_after = 1) {
        auto* b = part<engine::Button>(name);
        std::string why = world.system<engine::UiSystem>().finger_click(*b);
        world.run_frames(frames_after);
        return why;
    }
    std::string text_of(const std::string& name) {
        return part<engine::Text>(name)->text;
    }
    const std::string& scene() { return world.scenes().active_scene().name; }
    int pref(std::string_view key, int fallback = 0) { return game::profile::get_int(key, fallback); }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::World world;
    engine::log::Capture log;
};
