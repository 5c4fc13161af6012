// The bot's decisions on hand-made views of the screen: target choice, limited turning,
// when it fires, reloads, heals, throws, backs away and looks around.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/bot/BotBrain.h"

using game::bot::BotBrain;
using game::bot::BotCommand;
using game::bot::BotView;
using game::bot::SeenPart;
using engine::Vec3;

namespace {

BotView playing_view() {
    BotView v;
    v.playing = true;
    v.dt = 1.0f / 60.0f;
    v.time = 10.0f;
    v.eye = Vec3(0, 1.75f, 0);
    v.health = 100;
    v.magazine = 15;
    v.reserve = 120;
    v.grenades = 3;
    v.heals = 2;
    v.heal = {true, true};
    return v;
}

// A zombie standing at (x, z): head and body, or only the body when its head is hidden.
void add_zombie(BotView& v, std::uint64_t id, float x, float z, bool head_seen = true) {
    auto part = [&](float y, bool head) {
        SeenPart p;
        p.position = Vec3(x, y, z);
        p.distance = engine::math::distance(v.eye, p.position);
        p.radius = head ? 0.12f : 0.3f;
        p.head = head;
        p.body = id;
        v.parts.push_back(p);
    };
    part(1.1f, false);
    if (head_seen) part(1.6f, true);
}

}  // namespace

TEST(BotBrain, ChoosesTheNearestZombieAndItsHead) {
    struct Case {
        const char* what;
        std::vector<std::tuple<std::uint64_t, float, float, bool>> zombies;  // id, x, z, head seen
        std::uint64_t current;
        std::uint64_t expect_body;
        bool expect_head;
    };
    const Case cases[] = {
        {"nearest of two", {{1, 0, 12, true}, {2, 3, 6, true}}, 0, 2, true},
        {"a hidden head counts as farther", {{1, 0, 7, false}, {2, 1, 9, true}}, 0, 2, true},
        {"only a body in view: aim at its top", {{1, 0, 7, false}}, 0, 1, false},
        {"keeps its target when the other is barely nearer", {{1, 0, 8, true}, {2, 0, 7.5f, true}}, 1, 1, true},
        {"switches when the other is clearly nearer", {{1, 0, 12, true}, {2, 0, 5, true}}, 1, 2, true},
    };
    for (const Case& c : cases) {
        BotView v = playing_view();
        for (auto& [id, x, z, head] : c.zombies) add_zombie(v, id, x, z, head);
        BotBrain brain;
        const SeenPart* t = brain.choose_target(v, c.current);
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_EQ(t->body, c.expect_body) << c.what;
        EXPECT_EQ(t->head, c.expect_head) << c.what;
    }
    BotView empty = playing_view();
    EXPECT_EQ(BotBrain().choose_target(empty, 0), nullptr);
}

TEST(BotBrain, TurnsTowardsTheTargetAtALimitedSpeedAndFiresOnlyWhenOnIt) {
    BotView v = playing_view();
    v.look_sensitivity = 0.3f;
    add_zombie(v, 1, 10, 0);  // 90 degrees to the right
    BotBrain brain;
    BotCommand c = brain.think(v);
    EXPECT_TRUE(c.has_target);
    EXPECT_FALSE(c.fire);
    // Right is positive look input; the turn is capped at max speed * frame time.
    EXPECT_NEAR(c.look_x * v.look_sensitivity, brain.tuning().max_turn_speed * v.dt, 1e-3f);

    // Sight on the head: fire, and barely turn.
    float yaw = 0, pitch = 0;
    BotBrain::direction_angles(v.eye, Vec3(10, 1.6f, 0), yaw, pitch);
    v.yaw = yaw;
    v.pitch = pitch;
    c = brain.think(v);
    EXPECT_TRUE(c.fire);
    EXPECT_NEAR(c.look_x, 0.0f, 1e-3f);
    EXPECT_LT(pitch, 0.0f);  // the head is below the eye

    // Off by more than the head's size at 10 m: hold fire.
    v.yaw = yaw + 3.0f;
    c = brain.think(v);
    EXPECT_FALSE(c.fire);
    EXPECT_LT(c.look_x, 0.0f);  // turning back left
}

// A lesson's panel: the bot does what it says and nothing else; a hidden or locked touch
// button is never used, however good the shot.
TEST(BotBrain, FollowsALessonsHintAndLeavesLockedTouchButtonsAlone) {
    struct Row {
        const char* hint;
        bool look_pad;
        const char* tap;
    };
    const Row rows[] = {
        {"SWIPE HERE TO LOOK AROUND", true, ""},
        {"TAP FIRE TO SHOOT", false, "FIRE"},
        {"YOUR RAGE IS READY: TAP RAGE", false, "RAGE"},
        {"Tap heal to use a heal kit", false, "HEAL"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.hint);
        BotView v = playing_view();
        add_zombie(v, 1, 0, 8);  // straight ahead: it would fire
        v.hint = r.hint;
        BotBrain brain;
        const BotCommand c = brain.think(v);
        EXPECT_EQ(c.look_pad, r.look_pad);
        EXPECT_EQ(c.tap, r.tap);
        EXPECT_FALSE(c.fire);
        EXPECT_EQ(c.look_x != 0.0f, r.look_pad) << "a swipe on the pad, no aiming";
    }

    BotView v = playing_view();
    v.hint = "Use a heal kit";  // a hint that asks for no lesson: play on
    float yaw = 0, pitch = 0;
    add_zombie(v, 1, 0, 8);
    BotBrain::direction_angles(v.eye, Vec3(0, 1.6f, 8), yaw, pitch);
    v.yaw = yaw;
    v.pitch = pitch;
    v.magazine = 0;
    BotBrain brain;
    EXPECT_TRUE(brain.think(v).reload);
    v.magazine = 15;
    EXPECT_TRUE(brain.think(v).fire);
    v.fire = {false, true};  // hidden
    EXPECT_FALSE(brain.think(v).fire);
    v.fire = {true, false};  // locked
    v.reload = {true, false};
    v.magazine = 0;
    const BotCommand c = brain.think(v);
    EXPECT_FALSE(c.fire);
    EXPECT_FALSE(c.reload);
}

TEST(BotBrain, ReloadsOnAnEmptyMagazineAndHealsWhenLow) {
    struct Case {
        const char* what;
        int magazine, reserve, health, heals;
        bool heal_interactable;
        bool reload, heal;
    };
    const Case cases[] = {
        {"full and healthy", 15, 120, 100, 2, true, false, false},
        {"empty magazine", 0, 120, 100, 2, true, true, false},
        {"empty and no reserve", 0, 0, 100, 2, true, false, false},
        {"low health", 15, 120, 30, 2, true, false, true},
        {"low health, no kits", 15, 120, 30, 0, true, false, false},
        {"low health, button locked", 15, 120, 30, 2, false, false, false},
    };
    for (const Case& c : cases) {
        BotView v = playing_view();
        add_zombie(v, 1, 0, 10);
        v.magazine = c.magazine;
        v.reserve = c.reserve;
        v.health = c.health;
        v.heals = c.heals;
        v.heal.interactable = c.heal_interactable;
        BotBrain brain;
        const BotCommand cmd = brain.think(v);
        EXPECT_EQ(cmd.reload, c.reload) << c.what;
        EXPECT_EQ(cmd.heal, c.heal) << c.what;
    }
}

TEST(BotBrain, ThrowsAtGroupsOnlyAtAThrowableRangeAndBacksAwayWhenSurrounded) {
    BotBrain brain;
    BotView v = playing_view();
    for (int i = 0; i < 3; ++i) add_zombie(v, 10 + i, -1.0f + i, 10.0f);
    // Look straight at the middle one's head first.
    float yaw = 0, pitch = 0;
    BotBrain::direction_angles(v.eye, Vec3(0, 1.6f, 10), yaw, pitch);
    v.yaw = yaw;
    v.pitch = pitch;
    EXPECT_TRUE(brain.think(v).grenade);
    v.time += 0.5f;
    EXPECT_FALSE(brain.think(v).grenade) << "spacing between throws";
    v.grenades = 0;
    v.time += 10.0f;
    EXPECT_FALSE(brain.think(v).grenade) << "none left";

    BotView lone = playing_view();
    add_zombie(lone, 1, 0, 10);
    EXPECT_FALSE(BotBrain().think(lone).grenade) << "one zombie is no group";

    // Two zombies within arm's reach in front: walk backwards (the view faces +z).
    BotView close = playing_view();
    add_zombie(close, 1, -0.5f, 1.5f);
    add_zombie(close, 2, 0.8f, 1.8f);
    const BotCommand c = BotBrain().think(close);
    EXPECT_LT(c.move_z, -0.5f);
    EXPECT_FALSE(c.grenade) << "never at its own feet";
}

TEST(BotBrain, LooksAroundWhenNothingIsInViewAndTurnsBackAtTheTurnLimit) {
    BotBrain brain;
    BotView v = playing_view();
    BotCommand c = brain.think(v);
    EXPECT_FALSE(c.has_target);
    EXPECT_FALSE(c.fire);
    EXPECT_GT(c.look_x, 0.0f);
    // The view stops following (a turn limit): after a moment the scan reverses.
    for (int i = 0; i < 40; ++i) {
        v.time += v.dt;
        c = brain.think(v);
    }
    EXPECT_LT(c.look_x, 0.0f);
}

TEST(BotBrain, OffTheFirstPersonViewItOnlyPressesAllowedButtons) {
    BotView v;
    v.playing = false;
    v.skip = {true, true};
    add_zombie(v, 1, 0, 5);
    BotCommand c = BotBrain().think(v);
    EXPECT_FALSE(c.fire);
    EXPECT_EQ(c.look_x, 0.0f);
    EXPECT_FALSE(c.skip) << "skipping run-ins is the driver's choice";
    game::bot::BotTuning t;
    t.skip_run_ins = true;
    EXPECT_TRUE(BotBrain(t).think(v).skip);
}

TEST(BotBrain, ANewPlayerBodyStartsItsMemoryAfresh) {
    // The first mission is played round the origin; the next one loads a new scene whose
    // player stands 80 m away. A lone zombie far ahead of the new post is walked towards
    // there: the old post would hold the bot back (any walk farther out from it is cut).
    auto lone_zombie_ahead = [](std::uint64_t rig) {
        BotView v = playing_view();
        v.rig = rig;
        v.eye = Vec3(80, 1.75f, 0);
        v.yaw = 90.0f;  // facing +x
        add_zombie(v, 7, 105, 0);
        return v;
    };
    {
        BotBrain brain;
        BotView first = playing_view();
        first.rig = 1;
        brain.think(first);
        const BotCommand c = brain.think(lone_zombie_ahead(2));
        EXPECT_TRUE(c.has_target);
        EXPECT_GT(c.move_z, 0.5f) << "walks at the zombie from the new mission's post";
    }
    {
        // The same body (one mission, the player having walked out): the leash holds.
        BotBrain brain;
        BotView first = playing_view();
        first.rig = 2;
        brain.think(first);
        const BotCommand c = brain.think(lone_zombie_ahead(2));
        EXPECT_LT(c.move_z, 0.1f) << "keeps to its post within one mission";
    }
}

// Turn limits are learnt where a real turn stops, never from the small corrections made
// while on target (the view barely moves then): a limit learnt at the aim point would send
// the bot walking after every zombie it could simply turn to.
TEST(BotBrain, LearnsTurnLimitsOnlyWhereARealTurnStops) {
    BotBrain brain;
    BotView v = playing_view();
    add_zombie(v, 1, 0.05f, 10);  // a fraction of a degree to the right: tiny corrections
    for (int i = 0; i < 120; ++i) {
        v.time += v.dt;
        brain.think(v);  // the view stays at yaw 0
    }
    BotView w = v;
    w.parts.clear();
    add_zombie(w, 2, 4, 10);  // 22 degrees to the right, in reach of a turn
    BotCommand c = brain.think(w);
    EXPECT_TRUE(c.has_target);
    EXPECT_EQ(c.move_x, 0.0f) << "no walk for a zombie the view can turn to";
    EXPECT_EQ(c.move_z, 0.0f);

    // A turn right that stops at 60 degrees: that is a limit. Of a nearer zombie beyond it
    // and a farther one inside, the one inside is aimed at.
    BotBrain limited;
    BotView u = playing_view();
    add_zombie(u, 3, 10, 0.5f);  // 87 degrees right
    for (int i = 0; i < 60; ++i) {
        u.time += u.dt;
        u.yaw = std::min(60.0f, u.yaw + 5.0f);  // the view follows to 60, then stays
        limited.think(u);
    }
    add_zombie(u, 4, 6, 10);  // 31 degrees right, farther
    u.time += u.dt;
    c = limited.think(u);
    EXPECT_EQ(c.target_body, 4u);
}

// Bitten with nothing in view, the scan looks down, where a dog at the feet is; unhurt it
// keeps to its usual sweeps, at or above the horizon's lowest.
TEST(BotBrain, LooksDownWhenHurtByNothingInView) {
    for (bool hurt : {false, true}) {
        BotBrain brain;
        BotView v = playing_view();
        v.time = 20.0f;
        brain.think(v);
        if (hurt) v.health -= 5;
        float pitch = 0.0f;
        for (int i = 0; i < 90; ++i) {
            v.time += v.dt;
            const BotCommand c = brain.think(v);
            pitch += c.look_y * v.look_sensitivity;  // the view follows the pad
            v.pitch = pitch;
        }
        if (hurt)
            EXPECT_LT(v.pitch, -20.0f);
        else
            EXPECT_GT(v.pitch, brain.tuning().scan_pitch - 1.0f);
    }
}

// A zombie beyond the view's turn limit: the bot walks to bring it in front; stopped there by
// a wall (the eye does not move), it tries another way within a couple of seconds instead of
// pressing into the wall while the zombie bites.
TEST(BotBrain, AWalkIntoTheTurnRangeThatAWallStopsTriesAnotherWay) {
    BotBrain brain;
    BotView v = playing_view();
    add_zombie(v, 1, 10, 0.5f);  // 87 degrees right
    for (int i = 0; i < 60; ++i) {  // a turn right that stops at 60 degrees: the limit
        v.time += v.dt;
        v.yaw = std::min(60.0f, v.yaw + 5.0f);
        brain.think(v);
    }
    v.time += v.dt;
    const BotCommand first = brain.think(v);
    ASSERT_TRUE(first.move_x != 0.0f || first.move_z != 0.0f) << "no walk towards the turn range";
    bool other_way = false;
    for (int i = 0; i < 150 && !other_way; ++i) {  // the eye stays put: a wall
        v.time += v.dt;
        const BotCommand c = brain.think(v);
        other_way = std::fabs(c.move_x - first.move_x) + std::fabs(c.move_z - first.move_z) > 0.5f;
    }
    EXPECT_TRUE(other_way) << "still walking into the wall after 2.5 s";
}
