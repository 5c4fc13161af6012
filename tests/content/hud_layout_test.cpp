// The street level's screens as a finger meets them: the heads-up display with the touch
// controls, for each control side (chosen before the mission or in the pause menu), and
// the end screens, end header, in-mission shop and pause menu over them; on landscape
// phones, a tablet and an upright phone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/controller/controller_scene.h"
#include "content/ui/ui_kit.h"
#include "tests/content/layout_check.h"
#include "content/levels/street_level.h"
#include "content/scenes.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/on_screen_controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "game/mission/Score_Script.h"
#include "game/player/playercontroller.h"
#include "game/zombies/DismemberOnShot.h"

using engine::GameObject;
using engine::Rect;
using engine::Vec2;

namespace {

using layout::kScreens;

using layout::overlaps;

// The root object a part sits under.
std::string root_of(const GameObject* go) {
    const engine::Transform* t = go->transform();
    while (t->parent()) t = t->parent();
    return t->game_object()->name();
}

bool under(const GameObject* go, const char* name) {
    for (const engine::Transform* t = go->transform(); t; t = t->parent())
        if (t->game_object()->name() == name) return true;
    return false;
}

// The screen a part belongs to: the player's "HUD", the mission's "MissionHUD" or the
// touch controls; null for anything else (end screens, pause menu, intro).
const char* play_screen_of(const GameObject* go) {
    for (const engine::Transform* t = go->transform(); t; t = t->parent()) {
        const std::string& n = t->game_object()->name();
        if (n == "HUD" || n == "MissionHUD" || n == "TouchControls") return n.c_str();
    }
    return nullptr;
}

struct Part {
    std::string name;
    bool touch;
    const GameObject* go;
};

// A finger gets there (a locked button, such as rage before it is earned, still counts).
bool reachable(const std::string& refusal) { return refusal.empty() || refusal.ends_with("is not interactable"); }

bool is_touchable(const GameObject* go) { return go->get_component<engine::Selectable>() != nullptr; }

// What is drawn and meant to be read or touched on the given screens: widgets, shown texts
// (button labels go with their button), the weapon icon and the minimap.
template <class OnScreen>
std::vector<Part> shown_parts(engine::World& w, OnScreen on_screen) {
    std::vector<Part> out;
    for (auto& o : w.objects()) {
        GameObject* go = o.get();
        if (!go->active_in_hierarchy() || go->destroy_pending() || !on_screen(go)) continue;
        const bool touch = is_touchable(go) && !go->get_component<engine::LookPad>();
        auto* t = go->get_component<engine::Text>();
        const bool label = go->name().size() > 5 && go->name().ends_with("Label");
        const bool readable = t && !t->text.empty() && !label;
        const bool picture = go->name() == "WeaponIcon" || go->name() == "MinimapFrame";
        if (touch || readable || picture) out.push_back({go->name(), touch, go});
    }
    return out;
}

std::vector<Part> play_parts(engine::World& w) {
    return shown_parts(w, [](const GameObject* go) { return play_screen_of(go) != nullptr; });
}
std::vector<Part> parts_under(engine::World& w, const std::string& root) {
    return shown_parts(w, [&root](const GameObject* go) { return root_of(go) == root; });
}

// On every phone: each part on the screen, each touch target big enough, no two overlapping.
void expect_apart(const std::vector<Part>& parts, const char* what) {
    for (Vec2 screen : kScreens) {
        SCOPED_TRACE(testing::Message() << what << " on " << screen.x << "x" << screen.y);
        const Vec2 canvas = engine::canvas_size(screen);
        std::vector<Rect> rects;
        for (const Part& p : parts) {
            const Rect r = engine::canvas_rect_of(p.go, screen);
            rects.push_back(r);
            EXPECT_GE(r.min.x, 0.0f) << p.name;
            EXPECT_GE(r.min.y, 0.0f) << p.name;
            EXPECT_LE(r.max().x, canvas.x + 1e-3f) << p.name;
            EXPECT_LE(r.max().y, canvas.y + 1e-3f) << p.name;
            if (p.touch) {
                EXPECT_GE(r.width(), content::ui::kMinTouchTarget) << p.name;
                EXPECT_GE(r.height(), content::ui::kMinTouchTarget) << p.name;
                // Controls keep the style's safe margin from the edges.
                const float m = content::ui::safe_margin();
                EXPECT_TRUE(r.min.x >= m - 1e-3f && r.min.y >= m - 1e-3f && r.max().x <= canvas.x - m + 1e-3f &&
                            r.max().y <= canvas.y - m + 1e-3f)
                    << p.name << " lies inside the safe margin: " << r.min.x << "," << r.min.y << " " << r.width() << "x"
                    << r.height();
            }
        }
        for (std::size_t a = 0; a < parts.size(); ++a)
            for (std::size_t b = a + 1; b < parts.size(); ++b)
                EXPECT_FALSE(overlaps(rects[a], rects[b])) << parts[a].name << " overlaps " << parts[b].name;
    }
}

bool has(const std::vector<Part>& parts, const std::string& name) {
    for (const Part& p : parts)
        if (p.name == name) return true;
    return false;
}

class HudLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    engine::UiSystem& ui() { return w.system<engine::UiSystem>(); }

    /// Presses the shown button of that name as a finger would; returns the refusal.
    std::string finger(const std::string& name) {
        for (auto& o : w.objects())
            if (o->name() == name && o->active_in_hierarchy() && !o->destroy_pending())
                if (auto* b = o->get_component<engine::Button>()) {
                    std::string why = ui().finger_click(*b);
                    w.run_frames(2);
                    return why;
                }
        return "no shown button named '" + name + "'";
    }
    void press(const std::string& name) { ASSERT_EQ(finger(name), "") << name; }

    // Mission 6 with its run-in skipped, played until the player is in the street.
    void play(int control_set) {
        store->set_int("Mission_ID_", 6);
        store->set_int("Player_controlSet", control_set);
        content::register_scenes(w);
        ASSERT_TRUE(w.scenes().load_scene_now(content::kStreetLevelScene));
        w.run_frames(30);
        press("SkipButton");
        for (int i = 0; i < 600 && !w.find_with_tag("Player"); ++i) w.run_frames(1);
        ASSERT_NE(w.find_with_tag("Player"), nullptr);
        w.run_frames(60);
    }
    playercontroller* player() { return w.find_object_of_type<playercontroller>(); }
    GameObject* controls() { return w.find_object_of_type<content::ControlsFollowPlayer>(true)->controls.get(); }

    /// Nothing of the play screens takes a finger: every widget there is hidden or covered.
    void expect_play_screens_unreachable(const char* what) {
        EXPECT_FALSE(controls()->active_in_hierarchy()) << what << ": the touch controls show";
        for (auto& o : w.objects()) {
            auto* s = o->get_component<engine::Selectable>();
            if (!s || !play_screen_of(o.get()) || !o->active_in_hierarchy()) continue;
            EXPECT_NE(ui().finger_refusal(*s), "") << what << ": a finger reaches " << o->name();
        }
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::World w;
};

struct Sides {
    int stored;   // "Player_controlSet" when the mission starts
    int chosen;   // then chosen in the pause menu (-1: not opened)
};

std::string sides_name(const ::testing::TestParamInfo<Sides>& i) {
    auto side = [](int s) { return s == 1 ? std::string("Right") : std::string("Left"); };
    return "Stored" + side(i.param.stored) + (i.param.chosen >= 0 ? "ThenPaused" + side(i.param.chosen) : "");
}

class ControlSideLayout : public HudLayoutTest, public ::testing::WithParamInterface<Sides> {};

TEST_P(ControlSideLayout, NothingOverlapsAndEveryTargetFitsAFinger) {
    const Sides c = GetParam();
    play(c.stored);
    ASSERT_FALSE(HasFailure());
    if (c.chosen >= 0) {
        press("PauseBTN");
        press(c.chosen == 1 ? "PauseRightSideBTN" : "PauseLeftSideBTN");
        press("PauseResumeBTN");
    }
    const bool right = (c.chosen >= 0 ? c.chosen : c.stored) == 1;

    // One control set shows, whole: the player's HUD part, the mission's and the pad's.
    for (const char* name : {"ControlSetL", "RageSetL", "PadSideL", "ControlSetR", "RageSetR", "PadSideR"}) {
        const bool shown = w.find(name) != nullptr;  // finds skip hidden objects
        const bool is_right = std::string(name).ends_with("R");
        EXPECT_EQ(shown, is_right == right) << name;
    }
    for (const char* name : {"HealButton", "RageButton", "GrenadeCount", "HealCount"}) {
        const std::string shown = std::string(name) + (right ? "R" : "L");
        const std::string hidden = std::string(name) + (right ? "L" : "R");
        EXPECT_NE(w.find(shown), nullptr) << shown;
        EXPECT_EQ(w.find(hidden), nullptr) << hidden;
    }
    GameObject* stick = w.find("MoveStick");
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(engine::canvas_rect_of(stick, Vec2(1280, 720)).center().x > 640.0f, right) << "the stick's side";

    const std::vector<Part> parts = play_parts(w);
    for (const char* name : {"KillsText", "WaveText", "ZombiesToKillText", "PauseBTN", "TwistButton", "AmmoText",
                             "ClipSizeText", "WeaponIcon", "HealthText", "Fire1Button", "ThrowGrenadeButton",
                             "JumpButton", "MoveStick", "MinimapFrame"})
        EXPECT_TRUE(has(parts, name)) << name << " is not shown";
    expect_apart(parts, right ? "right-hand set" : "left-hand set");
    // Every control of the set is reachable by a finger.
    for (const Part& p : parts)
        if (p.touch) {
            const std::string why = ui().finger_refusal(*p.go->get_component<engine::Selectable>());
            EXPECT_TRUE(reachable(why)) << why;
        }
}

INSTANTIATE_TEST_SUITE_P(BothSides, ControlSideLayout,
                         ::testing::Values(Sides{0, -1}, Sides{1, -1}, Sides{0, 1}, Sides{1, 0}),
                         sides_name);

// The run-in's bars sit on the screen's edges; intros and the pause menu are not covered
// by touch buttons, which come back with play.
TEST_F(HudLayoutTest, RunInBarsAndPauseMenuKeepTheControlsAway) {
    store->set_int("Mission_ID_", 6);
    content::register_scenes(w);
    ASSERT_TRUE(w.scenes().load_scene_now(content::kStreetLevelScene));
    w.run_frames(30);
    ASSERT_TRUE(w.scenes().is_loaded(content::kControllerScene));
    GameObject* c = controls();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->active_self()) << "the run-in is playing";
    for (Vec2 screen : kScreens) {
        const Vec2 canvas = engine::canvas_size(screen);
        EXPECT_FLOAT_EQ(engine::canvas_rect_of(w.find("BarTop"), screen).max().y, canvas.y) << screen.x;
        EXPECT_FLOAT_EQ(engine::canvas_rect_of(w.find("BarBottom"), screen).min.y, 0.0f) << screen.x;
    }

    press("SkipButton");
    for (int i = 0; i < 600 && !c->active_self(); ++i) w.run_frames(1);
    EXPECT_NE(w.find_with_tag("Player"), nullptr);
    EXPECT_TRUE(c->active_in_hierarchy());

    press("PauseBTN");
    expect_play_screens_unreachable("paused");
    const std::vector<Part> pause = parts_under(w, "MissionPauseCanvas");
    for (const char* name : {"PauseMusicSlider", "PauseSoundSlider", "PauseSensitivitySlider", "PauseLeftSideBTN",
                             "PauseRightSideBTN", "PauseResumeBTN", "PauseRestartBTN", "PauseHomeBTN"})
        EXPECT_TRUE(has(pause, name)) << name;
    expect_apart(pause, "pause menu");
    press("PauseResumeBTN");
    EXPECT_TRUE(c->active_self()) << "resumed";
}

// Won or lost, the end screen covers the game: nothing of the pad or the heads-up display
// shows through or takes a finger, its own buttons and the header's are all reachable and
// apart, and so are the shop's tabs and packs on each page.
class EndScreenLayout : public HudLayoutTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EndScreenLayout, EndScreensAndShopCoverTheGameAndKeepTheirButtonsApart) {
    const bool won = GetParam();
    {
        play(0);
        ASSERT_FALSE(HasFailure());
        if (won) {
            auto* score = w.find_object_of_type<Score_Script>();
            for (int i = 0; i < 1000 && !score->GameEnd; ++i) score->SetCountText();
        } else {
            player()->Damage(player()->hitpoints + 20.0f, nullptr);  // a killing blow that overshoots
        }
        const char* screen = won ? "MissionCompleteScreen" : "MissionFailedScreen";
        for (int i = 0; i < 12 * 60 && !w.find(screen); ++i) w.run_frames(1);
        ASSERT_NE(w.find(screen), nullptr);
        w.run_frames(3 * 60);  // the figures count up and the buttons unlock
        if (!won) {
            EXPECT_EQ(w.find("HealthText")->get_component<engine::Text>()->text, "0");
        }

        expect_play_screens_unreachable(screen);
        // The game does not show round the dialog: the screen's backdrop covers it all,
        // and only the end canvas draws over it.
        const auto& list = ui().build_draw_list();
        const engine::Graphic* backdrop = w.find(screen)->get_component<engine::Image>();
        std::size_t at = list.size();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].graphic == backdrop) at = i;
        ASSERT_LT(at, list.size()) << "no backdrop";
        EXPECT_EQ(list[at].rect, (Rect{Vec2(0.0f), ui().screen_size()}));
        EXPECT_FLOAT_EQ(list[at].color.a, 1.0f);
        for (std::size_t i = at; i < list.size(); ++i)
            EXPECT_EQ(root_of(list[i].graphic->game_object()), "MissionEndCanvas")
                << list[i].graphic->game_object()->name() << " draws over the end screen";

        // The header on the top edge, the footer on the bottom one, both clear of the dialog.
        for (Vec2 s : kScreens) {
            const Rect header = engine::canvas_rect_of(w.find("MissionEndHeader"), s);
            const Rect footer = engine::canvas_rect_of(w.find("MissionEndFooter"), s);
            const Rect panel = engine::canvas_rect_of(w.find(std::string(screen) + "Panel"), s);
            EXPECT_FLOAT_EQ(header.max().y, engine::canvas_size(s).y) << s.x;
            EXPECT_FLOAT_EQ(footer.min.y, 0.0f) << s.x;
            EXPECT_FALSE(overlaps(header, panel)) << s.x;
            EXPECT_FALSE(overlaps(footer, panel)) << s.x;
        }
        std::vector<Part> end = parts_under(w, "MissionEndCanvas");
        for (const char* name : {"EndRestartBTN", "EndHomeBTN", "HeaderBackToMainBTN", "HeaderCashBTN",
                                 "HeaderGoldBTN", "ShopMoreAppsBTN", "ShopPrivacyBTN", "EndKillsText"})
            EXPECT_TRUE(has(end, name)) << name;
        EXPECT_EQ(has(end, "EndNextBTN"), won);
        expect_apart(end, screen);
        for (const Part& p : end)
            if (p.touch) {
                EXPECT_EQ(ui().finger_refusal(*p.go->get_component<engine::Selectable>()), "") << p.name;
            }

        press("HeaderCashBTN");
        for (const char* tab : {"ShopCashTab", "ShopGoldTab", "ShopOfferTab", "ShopItemsTab"}) {
            press(tab);
            expect_play_screens_unreachable(tab);
            std::vector<Part> shown;  // the shop and the header over the end screen
            for (const Part& p : parts_under(w, "MissionEndCanvas"))
                if (under(p.go, "MissionShopScreen") || under(p.go, "MissionEndHeader")) shown.push_back(p);
            expect_apart(shown, tab);
            int packs = 0;
            for (const Part& p : shown) {
                if (!p.touch) continue;
                const bool back_to_mp = p.name == "HeaderBackToMPBTN";
                const bool shop_button = under(p.go, "MissionShopScreen");
                if (back_to_mp || shop_button) {
                    EXPECT_EQ(ui().finger_refusal(*p.go->get_component<engine::Selectable>()), "")
                        << tab << " " << p.name;
                }
                packs += shop_button && !std::string(p.name).ends_with("Tab");
            }
            EXPECT_EQ(packs, 4) << tab;
        }
        press("HeaderBackToMPBTN");
        GameObject* restart = w.find("EndRestartBTN");
        ASSERT_NE(restart, nullptr) << "back from the shop, the end screen is there again";
        EXPECT_EQ(ui().finger_refusal(*restart->get_component<engine::Button>()), "");
    }
}

INSTANTIATE_TEST_SUITE_P(WonAndLost, EndScreenLayout, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Won" : "Lost"; });

// The minimap hangs over the player and shows what lies ahead at its top and what lies to
// the right at its right, whichever way the player turns; it goes with the HUD on pause.
TEST_F(HudLayoutTest, MinimapFollowsThePlayerAndItsHeading) {
    play(0);
    ASSERT_FALSE(HasFailure());
    GameObject* cam_go = w.find("MinimapCamera");
    ASSERT_NE(cam_go, nullptr);
    auto* cam = cam_go->get_component<engine::Camera>();
    engine::Transform* body = player()->transform();
    for (float yaw : {0.0f, 90.0f, 215.0f}) {
        body->set_rotation(engine::math::euler(0.0f, yaw, 0.0f));
        w.run_frames(1);
        EXPECT_NEAR(cam_go->transform()->position().y, body->position().y + 338.0f, 1e-3f);
        const engine::Vec3 ahead = cam->world_to_viewport_point(body->position() + body->forward() * 10.0f);
        const engine::Vec3 right = cam->world_to_viewport_point(body->position() + body->right() * 10.0f);
        EXPECT_GT(ahead.y, 0.6f) << yaw;
        EXPECT_NEAR(ahead.x, 0.5f, 1e-3f) << yaw;
        EXPECT_GT(right.x, 0.6f) << yaw;
        EXPECT_NEAR(right.y, 0.5f, 1e-3f) << yaw;
    }
    // Its view sits on its frame, on any screen.
    const Rect frame = ui().screen_rect(w.find("MinimapFrame"));
    const Vec2 screen = ui().screen_size();
    const Rect drawn = cam->pixel_rect(screen);
    EXPECT_NEAR(drawn.min.x, frame.min.x, 1e-2f);
    EXPECT_NEAR(drawn.min.y, frame.min.y, 1e-2f);
    EXPECT_NEAR(drawn.size.y, frame.size.y, 1e-2f);
    press("PauseBTN");
    EXPECT_FALSE(cam_go->active_in_hierarchy()) << "paused";
}

// Pop-up texts of one kill (a head shot that completes a streak) take rows of their own,
// and go after their time; the damage-direction marker turns towards an unseen attacker.
TEST_F(HudLayoutTest, PopUpTextsStackAndTheDamageMarkerTurns) {
    play(0);
    ASSERT_FALSE(HasFailure());
    auto* score = w.find_object_of_type<Score_Script>();
    GameObject* head = nullptr;
    for (int i = 0; i < 900 && !head; ++i) {
        w.run_frames(1);
        head = w.find_with_tag("ZombieHead");
    }
    ASSERT_NE(head, nullptr) << "no zombie came";
    for (int i = 0; i < 3; ++i) score->SetCountText();
    ASSERT_TRUE(head->get_component<DismemberOnShot>()->OnShot_hit(1.0e6f, 0.0f));
    score->SetCountText();  // the fourth kill in a row: "Mullti-Kill" with the "Head Shot"
    w.run_frames(2);
    std::vector<Part> pops;
    for (const Part& p : play_parts(w))
        if (p.name == "UITEXT") pops.push_back(p);
    ASSERT_EQ(pops.size(), 2u);
    std::vector<std::string> said;
    for (const Part& p : pops) said.push_back(p.go->get_component<engine::Text>()->text);
    EXPECT_NE(std::find(said.begin(), said.end(), "Head Shot"), said.end());
    EXPECT_NE(std::find(said.begin(), said.end(), "Mullti-Kill"), said.end());
    for (Vec2 s : kScreens) {
        const Rect a = engine::canvas_rect_of(pops[0].go, s), b = engine::canvas_rect_of(pops[1].go, s);
        EXPECT_FALSE(overlaps(a, b)) << s.x;
        for (const Rect& r : {a, b}) EXPECT_GE(r.width(), 400.0f) << "room for a whole announcement";
    }
    w.run_frames(100);
    for (auto& o : w.objects()) EXPECT_FALSE(o->name() == "UITEXT" && !o->destroy_pending()) << "still up";

    // An attacker behind the player, then at its right: the marker's arrow goes from the
    // bottom of the screen to its right.
    playercontroller* pc = player();
    GameObject* attacker = GameObject::create("Attacker");
    engine::Transform* body = pc->transform();
    const Vec2 centre = ui().screen_size() * 0.5f;
    auto arrow = [&]() -> engine::UiSystem::DrawItem {
        for (const auto& d : ui().build_draw_list())
            if (d.graphic->game_object()->name() == "Arrow") return d;
        ADD_FAILURE() << "no marker drawn";
        return {};
    };
    attacker->transform()->set_position(body->position() - body->forward() * 6.0f);
    pc->Damage(10.0f, attacker->transform());
    w.run_frames(20);
    const auto behind = arrow();
    EXPECT_LT(behind.rect.center().y, centre.y - 100.0f);
    EXPECT_NEAR(behind.rect.center().x, centre.x, 5.0f);
    attacker->transform()->set_position(body->position() + body->right() * 6.0f);
    w.run_frames(5);
    const auto right = arrow();
    EXPECT_GT(right.rect.center().x, centre.x + 100.0f);
    EXPECT_NEAR(right.rect.center().y, centre.y, 5.0f);
    EXPECT_NEAR(std::fabs(std::remainder(right.rotation - behind.rotation, 360.0f)), 90.0f, 2.0f);
}

}  // namespace
