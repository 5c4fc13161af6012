// What the bot's eyes see in a small world: parts in the camera's view and not behind a
// wall, the heads-up numbers, the buttons; and the view angles the brain steers by, checked
// against the real look behaviours so the bot turns the way the look pad does.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/bot/BotBrain.h"
#include "game/bot/BotEyes.h"
#include "game/common/layers_and_tags.h"
#include "game/player/camerarotate.h"
#include "game/player/playerrotate.h"

using namespace engine;
using game::bot::BotBrain;
using game::bot::BotEyes;
using game::bot::BotView;

namespace {

struct EyesFixture : ::testing::Test {
    World world;
    Camera* cam = nullptr;

    void SetUp() override {
        log::set_terminal(false);
        GameObject* c = GameObject::create("Eye");
        c->set_tag("MainCamera");
        c->transform()->set_position(Vec3(0, 1.75f, 0));
        cam = c->add_component<Camera>();
        cam->field_of_view = 60.0f;
    }

    // A zombie: a body capsule and a head sphere under a root on the enemy layer.
    GameObject* zombie(Vec3 at) {
        GameObject* root = GameObject::create("Zombie");
        root->set_layer(game::layers::kEnemy);
        root->transform()->set_position(at);
        auto part = [&](const char* name, Vec3 local, bool head) {
            GameObject* g = GameObject::create(name, root->transform());
            g->set_layer(game::layers::kEnemy);
            g->set_tag(std::string(head ? game::tags::kZombieHead : game::tags::kZombie));
            g->transform()->set_local_position(local);
            if (head)
                g->add_component<SphereCollider>()->set_radius(0.12f);
            else
                g->add_component<CapsuleCollider>()->set_radius(0.25f);
            return g;
        };
        part("Body", Vec3(0, 1.0f, 0), false);
        part("Head", Vec3(0, 1.6f, 0), true);
        return root;
    }

    GameObject* wall(Vec3 at, Vec3 size) {
        GameObject* w = GameObject::create("Wall");
        w->transform()->set_position(at);
        w->add_component<BoxCollider>()->set_size(size);
        return w;
    }

    BotView look(BotEyes& eyes) {
        world.run_frames(1);
        BotView v;
        eyes.see_every = 1;
        eyes.look(world, v);
        return v;
    }
};

int seen_parts_of(const BotView& v, const GameObject* root) {
    return static_cast<int>(std::count_if(v.parts.begin(), v.parts.end(),
                                          [&](const auto& p) { return p.body == root->instance_id(); }));
}

}  // namespace

TEST_F(EyesFixture, SeesOnlyZombiesInsideTheViewAndNotBehindWalls) {
    GameObject* ahead = zombie(Vec3(1, 0, 10));
    GameObject* hidden = zombie(Vec3(-4, 0, 12));
    wall(Vec3(-4, 1.5f, 8), Vec3(3, 3, 0.3f));
    GameObject* behind = zombie(Vec3(0, 0, -8));
    GameObject* aside = zombie(Vec3(30, 0, 5));  // far outside a 60-degree view
    GameObject* half = zombie(Vec3(4, 0, 12));   // only its head shows above a low wall
    wall(Vec3(4, 0.7f, 9), Vec3(3, 1.4f, 0.3f));

    BotEyes eyes;
    BotView v = look(eyes);
    EXPECT_EQ(seen_parts_of(v, ahead), 2);
    EXPECT_EQ(seen_parts_of(v, hidden), 0);
    EXPECT_EQ(seen_parts_of(v, behind), 0);
    EXPECT_EQ(seen_parts_of(v, aside), 0);
    ASSERT_EQ(seen_parts_of(v, half), 1);
    for (const auto& p : v.parts) {
        if (p.body == half->instance_id()) {
            EXPECT_TRUE(p.head);
        }
    }

    // The nearest visible head is the one the brain aims at.
    const auto* t = BotBrain().choose_target(v, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->body, ahead->instance_id());
    EXPECT_TRUE(t->head);

    // The dead drop their tags: no longer a target.
    for (Transform* ch : ahead->transform()->children()) ch->game_object()->set_tag("Untagged");
    v = look(eyes);
    EXPECT_EQ(seen_parts_of(v, ahead), 0);
}

// Sight rays are cast again a few frames apart, not at every look: a zombie stepping out
// from behind a wall is seen within that time (a player's reaction takes longer), and where a
// seen part is comes from every look.
TEST_F(EyesFixture, AZombieOutOfCoverIsSeenWithinTheSightInterval) {
    GameObject* z = zombie(Vec3(-4, 0, 12));
    GameObject* cover = wall(Vec3(-4, 1.5f, 8), Vec3(3, 3, 0.3f));
    BotEyes eyes;
    ASSERT_EQ(seen_parts_of(look(eyes), z), 0);
    world.destroy(cover);
    int looks = 0;
    BotView v;
    while (looks < 20 && seen_parts_of(v, z) == 0) {
        v = look(eyes);
        ++looks;
    }
    EXPECT_EQ(seen_parts_of(v, z), 2);
    EXPECT_LE(looks, eyes.sight_every);
    z->transform()->set_position(Vec3(-3, 0, 12));
    v = look(eyes);
    ASSERT_EQ(seen_parts_of(v, z), 2);
    for (const auto& p : v.parts) EXPECT_NEAR(p.position.x, -3.0f, 0.01f);
}

TEST_F(EyesFixture, ReadsTheHeadsUpTextsAndButtons) {
    auto text = [&](const char* name, const char* value) {
        GameObject* g = GameObject::create(name);
        g->add_component<Text>()->text = value;
        return g;
    };
    text("HealthText", "34");
    text("AmmoText", "0");
    text("ClipSizeText", "120");
    text("GrenadeCountL", "2");
    text("ScoreLabel", "Kills : 17");
    GameObject* wave = text("WaveLabel", "Wave : 3");
    GameObject* heal = GameObject::create("HealButtonL");
    auto* hb = heal->add_component<Button>();
    GameObject* skip = GameObject::create("SkipBTN");
    skip->add_component<Button>()->set_interactable(false);

    BotEyes eyes;
    BotView v = look(eyes);
    EXPECT_EQ(v.health, 34);
    EXPECT_EQ(v.magazine, 0);
    EXPECT_EQ(v.reserve, 120);
    EXPECT_EQ(v.grenades, 2);
    EXPECT_EQ(v.heals, -1) << "not on screen";
    EXPECT_EQ(v.kills, 17);
    EXPECT_EQ(v.wave, 3);
    EXPECT_TRUE(v.heal.pressable());
    EXPECT_TRUE(v.skip.shown);
    EXPECT_FALSE(v.skip.pressable());
    EXPECT_EQ(eyes.pressable_button(BotEyes::ButtonKind::Heal), hb);
    EXPECT_EQ(eyes.pressable_button(BotEyes::ButtonKind::Skip), nullptr);

    wave->set_active(false);
    heal->set_active(false);
    v = look(eyes);
    EXPECT_EQ(v.wave, -1) << "a hidden text shows nothing";
    EXPECT_FALSE(v.heal.shown);
}

TEST(BotEyesNumbers, ParsesWhatTheTextsShow) {
    struct Case {
        const char* s;
        int leading, trailing;
    };
    const Case cases[] = {{"100", 100, 100}, {"Kills : 12", -1, 12}, {"12/120", 12, 120}, {"", -1, -1},
                          {"Wave : ", -1, -1}, {" 7 ", 7, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(BotEyes::leading_number(c.s), c.leading) << c.s;
        EXPECT_EQ(BotEyes::trailing_number(c.s), c.trailing) << c.s;
    }
}

// The real look behaviours, fed by the brain through the input: the view settles on a head
// to the right and above within a second, and the bot fires only once it is on it.
TEST(BotSteering, TheRealLookControlsFollowTheBrain) {
    log::set_terminal(false);
    World world;
    GameObject* player = GameObject::create("Player");
    player->transform()->set_position(Vec3(0, 0, 0));
    player->add_component<playerrotate>();
    GameObject* camobj = GameObject::create("RecoilCamera", player->transform());
    camobj->transform()->set_local_position(Vec3(0, 1.75f, 0));
    camobj->set_tag("MainCamera");
    camobj->add_component<camerarotate>();
    camobj->add_component<Camera>();

    GameObject* head = GameObject::create("Head");
    head->set_layer(game::layers::kEnemy);
    head->set_tag(std::string(game::tags::kZombieHead));
    head->transform()->set_position(Vec3(8, 3.5f, -3));  // behind-right, above the eye
    head->add_component<SphereCollider>()->set_radius(0.12f);

    BotEyes eyes;
    eyes.see_every = 1;
    BotBrain brain;
    BotView v;
    int first_fire = -1;
    bool fired_off_target = false;
    for (int f = 0; f < 120; ++f) {
        world.run_frames(1);
        eyes.look(world, v);
        v.playing = true;  // no player controller in this fixture
        const auto c = brain.think(v);
        float yaw = 0, pitch = 0;
        BotBrain::direction_angles(v.eye, head->transform()->position(), yaw, pitch);
        const float err = std::abs(math::delta_angle(v.yaw, yaw)) + std::abs(pitch - v.pitch);
        if (c.fire && first_fire < 0) first_fire = f;
        if (c.fire && err > 3.0f) fired_off_target = true;
        input().set_axis("Mouse X", c.look_x);
        input().set_axis("Mouse Y", c.look_y);
    }
    float yaw = 0, pitch = 0;
    BotBrain::direction_angles(v.eye, head->transform()->position(), yaw, pitch);
    EXPECT_NEAR(math::delta_angle(v.yaw, yaw), 0.0f, 1.0f);
    EXPECT_NEAR(v.pitch, pitch, 1.0f);
    EXPECT_GT(pitch, 5.0f);
    EXPECT_GE(first_fire, 10) << "turned 110 degrees before the first shot";
    EXPECT_LT(first_fire, 70);
    EXPECT_FALSE(fired_off_target);
}
