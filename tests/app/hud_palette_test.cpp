// The colour-blind-safe set reaches the health, rage and hit cues of the shipped street level
// (a damage marker made later too) and the standard set puts back the colours they were built
// with; other graphics keep theirs.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/hud_palette.h"
#include "content/scenes.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/graphic.h"
#include "game/common/profile_keys.h"

namespace {

using Cue = app::HudPalette::Cue;

// Copies the colour of each Image in the world. The key joins the object's name and instance id,
// since objects may share a name and a later one would otherwise overwrite an earlier one. Objects
// without an Image get no entry.
std::map<std::string, engine::Vec4> colours(engine::World& w) {
    std::map<std::string, engine::Vec4> out;
    for (auto& o : w.objects())
        if (auto* i = o->get_component<engine::Image>())
            out[o->name() + "#" + std::to_string(o->instance_id())] = i->color;
    return out;
}

// Takes the first object in world order that has both the name and an Image, so a namesake without
// an Image is passed over. Null when there is none.
engine::Image* image(engine::World& w, const std::string& name) {
    for (auto& o : w.objects())
        if (o->name() == name)
            if (auto* i = o->get_component<engine::Image>()) return i;
    return nullptr;
}

}  // namespace

TEST(HudPalette, SafeColoursOnTheStreetLevelsCuesAndBack) {
    auto store = engine::PreferenceStore::in_memory();
    // The store goes in before the first profile call and comes out after the inner block has
    // destroyed the world, so the world lives wholly within the store's time.
    engine::Prefs::install(store.get());
    {
        engine::World world;
        content::register_scenes(world);
        game::profile::set_int(game::profile::kMissionId, 5);
        ASSERT_TRUE(world.scenes().load_scene_now("Street_RunIn"));
        world.run_frames(2);
        // Taken before the setting is changed, this is the reference for the alpha checks, the
        // untouched graphics and the way back.
        const auto built = colours(world);
        auto& palette = world.system<app::HudPalette>();

        game::profile::set_int(game::profile::kHudPalette, 1);
        palette.tick();  // the first look reads the setting
        struct Case {
            const char* name;
            Cue cue;
        } cases[] = {{"HealthBar", Cue::Health}, {"RageFlareR", Cue::Rage}, {"RageReadyL", Cue::Rage},
                     {"EnemyCrossHair", Cue::Hit}};
        for (const Case& c : cases) {
            engine::Image* i = image(world, c.name);
            ASSERT_NE(i, nullptr) << c.name;
            const engine::Vec4 want = app::HudPalette::safe_colour(c.cue);
            EXPECT_NEAR(i->color.r, want.r, 1e-6f) << c.name;
            EXPECT_NEAR(i->color.g, want.g, 1e-6f) << c.name;
            EXPECT_NEAR(i->color.b, want.b, 1e-6f) << c.name;
            // Alpha is compared exactly: the switch may replace red, green and blue but must carry
            // the graphic's own alpha over.
            EXPECT_EQ(i->color.a, built.at(c.name + std::string("#") +
                                           std::to_string(i->game_object()->instance_id())).a)
                << c.name << ": its own alpha";
        }
        // A damage marker made after the switch is coloured in the next look.
        engine::GameObject* marker = engine::GameObject::create("DamageIndicator");
        // The arrow hangs under the marker because cue_of is given the parent's name as well as
        // the object's own.
        engine::GameObject* arrow = engine::GameObject::create("Arrow", marker->transform());
        auto* arrow_image = arrow->add_component<engine::Image>();
        // An alpha of 0.9 rather than 1 shows up a switch that writes a whole opaque colour.
        arrow_image->color = engine::Vec4(0.9f, 0.1f, 0.1f, 0.9f);
        palette.tick();
        EXPECT_NEAR(arrow_image->color.g, app::HudPalette::safe_colour(Cue::Hit).g, 1e-6f);
        EXPECT_NEAR(arrow_image->color.a, 0.9f, 1e-6f);

        // Every graphic but the cues keeps its colour.
        int cues = 0;
        for (auto& o : world.objects()) {
            auto* i = o->get_component<engine::Image>();
            const std::string key = o->name() + "#" + std::to_string(o->instance_id());
            // The arrow made above is not in the snapshot, so it is skipped here; built.at would
            // throw for it.
            if (!i || !built.count(key)) continue;
            const engine::GameObject* parent = o->parent_object();
            const Cue cue = app::HudPalette::cue_of(o->name(), parent ? parent->name() : std::string());
            if (cue == Cue::None) {
                EXPECT_TRUE(i->color == built.at(key)) << key;
            } else {
                ++cues;
                EXPECT_NEAR(i->color.b, app::HudPalette::safe_colour(cue).b, 1e-6f) << key;
            }
        }
        // One health graphic, four kinds of rage graphic on two sides and two hit marks make 1 + 8
        // + 2 = 11. The lower bound guards the loop itself: if cue_of stopped knowing the names,
        // the branch above would pass without checking a cue.
        EXPECT_GE(cues, 11) << "health, both sides' rage flare, label, ring and meter, two hit marks";
        game::profile::set_int(game::profile::kHudPalette, 0);
        // Applied directly instead of waiting for a look at the setting. The comparison below is
        // exact, so the built colours must come back unchanged, not merely close.
        palette.apply(false);
        for (auto& [key, c] : colours(world)) {
            if (built.count(key)) {
                EXPECT_TRUE(built.at(key) == c) << key;
            }
        }
    }
    engine::Prefs::install(nullptr);
}
