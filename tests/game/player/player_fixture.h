/*
 * Gives each test its own world and preference store, so that nothing saved or spawned by one test
 * reaches the next. Tests derive from the fixture, call its SetUp first, fill the profile, build
 * the floor and the rig, then set inputs and run frames to see the effect. Inputs go through the
 * shared engine input, and an axis or held button stays as set until the test changes it. Time
 * passes only when frames are run, at 60 to the second.
 */
#pragma once
// A small world for the player tests: fresh in-memory profile, physics, a floor, and
// helpers that drive the virtual inputs the way the touch controls do.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/player/player_prefabs.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs.h"
#include "game/common/profile_keys.h"

namespace player_test {

inline engine::ClipRef test_clip(const std::string& name, float seconds = 1.0f) {
    const int rate = 8000;
    // The clip is mono with one constant sample value; only its length matters, as in 5 s x 8000 =
    // 40000 samples.
    return std::make_shared<engine::AudioClip>(name, rate, 1,
                                               std::vector<std::int16_t>(static_cast<std::size_t>(rate * seconds), 100));
}

class PlayerWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        store_ = engine::PreferenceStore::in_memory();
        // Prefs gets a bare pointer while the fixture keeps ownership, so it must be uninstalled
        // before the store is freed.
        engine::Prefs::install(store_.get());
        world_ = std::make_unique<engine::World>();
        world_->system<engine::PhysicsSystem>();
        engine::input();
    }
    void TearDown() override {
        // The world goes first, while the store is still installed, so objects that use
        // preferences as they are destroyed still find one.
        world_.reset();
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    engine::World& w() { return *world_; }

    engine::GameObject* box(const std::string& name, engine::Vec3 pos, engine::Vec3 size, int layer = 0,
                            const std::string& tag = "Untagged") {
        engine::GameObject* g = engine::GameObject::create(name);
        g->transform()->set_position(pos);
        g->set_layer(layer);
        g->set_tag(tag);
        g->add_component<engine::BoxCollider>()->set_size(size);
        return g;
    }
    // One unit thick and centred at -0.5, so the top is at y = 0, just under the rig's default
    // start at 0.05.
    engine::GameObject* floor() { return box("Floor", engine::Vec3(0, -0.5f, 0), engine::Vec3(200, 1, 200)); }

    /// Owns every gun of the table and equips `equipped`.
    void own_all_guns(int equipped) {
        for (int i = 0; i < static_cast<int>(content::gun_table().guns.size()); ++i) game::profile::unlock_gun(i);
        game::profile::set_int(game::profile::kEquippedWeaponID, equipped);
    }

    content::PlayerRig rig(engine::Vec3 at = engine::Vec3(0, 0.05f, 0)) {
        content::PlayerRigOptions o;
        o.position = at;
        return content::build_player_rig(o);
    }

    engine::VirtualInput& touch() { return engine::input().touch_controls(); }
    engine::VirtualInput& buttons() { return engine::input().screen_buttons(); }
    void hold(const char* b) { engine::input().press(b); }
    void let_go(const char* b) { engine::input().release(b); }
    /// Press and release between two frames: reads "pressed" next frame, "released" after.
    void tap(const char* b) {
        engine::input().press(b);
        engine::input().release(b);
    }
    void axis(const char* a, float v) { touch().set_axis(a, v); }
    void frames(int n) { w().run_frames(n); }
    // Adding 0.5 rounds to the nearest frame; a product that lands slightly under a whole number
    // would otherwise lose one.
    void seconds(float s) { w().run_frames(static_cast<int>(s * 60.0f + 0.5f)); }

private:
    std::unique_ptr<engine::PreferenceStore> store_;
    std::unique_ptr<engine::World> world_;
};

}  // namespace player_test
