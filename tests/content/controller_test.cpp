// The touch-controls scene: every control the game reads, big enough for a finger, on the
// side the player chose.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "content/controller/controller_scene.h"
#include "content/ui/ui_kit.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/on_screen_controls.h"
#include "engine/ui/rect_transform.h"

using engine::GameObject;
using engine::Vec2;

namespace {

// Plain copies of what was found, so that layouts can be compared after the world that made them
// is gone. Rectangles are in canvas units, not screen pixels, and buttons are keyed by the input
// name they press.
struct Layout {
    engine::Rect stick;
    engine::Rect pad;
    std::map<std::string, engine::Rect> buttons;
    std::string stick_axes, pad_axes;
};

// The parameter is the stored control set. The mirror test uses the same fixture through TEST_F,
// which works as long as it does not call GetParam.
class ControllerTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    Layout build(int control_set, Vec2 screen) {
        // Written before the scene loads, so the controls are built with this choice already in
        // the profile.
        store->set_int("Player_controlSet", control_set);
        engine::World w;
        w.scenes().register_scene({content::kControllerScene, 4,
                                   [](const engine::Scene&) { content::build_controller(); }, {}});
        EXPECT_TRUE(w.scenes().load_scene_now(content::kControllerScene));
        Layout l;
        for (auto& o : w.objects()) {
            // The check covers parents too, so a control under a switched-off parent is skipped.
            // Without it the hidden side's controls could overwrite the visible ones, since the
            // last write to each field wins.
            if (!o->active_in_hierarchy()) continue;  // the other side's layout
            if (auto* s = o->get_component<engine::OnScreenStick>()) {
                // The rectangle is worked out for the screen size passed in, so one run can try
                // several screen shapes without a window.
                l.stick = engine::canvas_rect_of(o.get(), screen);
                l.stick_axes = s->horizontal_axis + "/" + s->vertical_axis;
            }
            if (auto* p = o->get_component<engine::LookPad>()) {
                l.pad = engine::canvas_rect_of(o.get(), screen);
                l.pad_axes = p->horizontal_axis + "/" + p->vertical_axis;
            }
            if (auto* b = o->get_component<engine::OnScreenButton>())
                l.buttons[b->button_name] = engine::canvas_rect_of(o.get(), screen);
        }
        return l;
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
};

TEST_P(ControllerTest, ControlsSitOnTheChosenSidesAndFitAFinger) {
    const int set = GetParam();
    const bool stick_right = set == 1;
    // A phone-shaped wide screen and a tall one: the canvas grows, corners stay put.
    for (Vec2 screen : {Vec2(1280, 720), Vec2(2400, 1080), Vec2(1080, 1920)}) {
        SCOPED_TRACE(testing::Message() << "set " << set << " screen " << screen.x << "x" << screen.y);
        const Vec2 canvas = engine::canvas_size(screen);
        // Sides are judged against the middle of the canvas, because the rectangles are in canvas
        // units and the canvas differs from the screen in size.
        const float mid = canvas.x * 0.5f;
        Layout l = build(set, screen);

        EXPECT_EQ(l.stick_axes, "Horizontal/Vertical");
        EXPECT_EQ(l.pad_axes, "Mouse X/Mouse Y");
        // Comparing the two truth values tests both directions: set 1 needs the stick right of the
        // middle, and set 0 fails if it is there.
        EXPECT_EQ(l.stick.center().x > mid, stick_right);
        EXPECT_EQ(l.pad.center().x > mid, !stick_right);
        EXPECT_GE(l.stick.width(), content::ui::kMinTouchTarget);

        for (const char* name : {"Fire1", "Aim", "Reload", "ThrowGrenade", "Melee", "Run1", "Crouch", "Jump"}) {
            SCOPED_TRACE(name);
            // Must come before the lookup below, because operator[] would quietly add an entry for
            // a missing button.
            ASSERT_TRUE(l.buttons.count(name));
            const engine::Rect r = l.buttons[name];
            EXPECT_GE(r.width(), content::ui::kMinTouchTarget);
            EXPECT_GE(r.height(), content::ui::kMinTouchTarget);
            EXPECT_EQ(r.center().x > mid, !stick_right) << "buttons go opposite the stick";
            EXPECT_GE(r.min.x, 0.0f);
            EXPECT_LE(r.max().x, canvas.x);
            EXPECT_GE(r.min.y, 0.0f);
            EXPECT_LE(r.max().y, canvas.y);
            // Rectangles overlap only when their spans cross on both axes. The comparisons are
            // strict, so touching edges pass: spans 0 to 100 and 100 to 200 fail 100 < 100.
            EXPECT_FALSE(r.min.x < l.stick.max().x && l.stick.min.x < r.max().x && r.min.y < l.stick.max().y &&
                         l.stick.min.y < r.max().y)
                << "overlaps the stick";
        }
        // No two buttons share a finger's spot.
        for (auto& [a, ra] : l.buttons) {
            for (auto& [b, rb] : l.buttons) {
                // Visits each pair once and never a button against itself: Aim with Fire1 is
                // checked, Fire1 with Aim is skipped. The loop takes in whatever buttons the scene
                // has, beyond the names listed above.
                if (a >= b) continue;
                EXPECT_FALSE(ra.min.x < rb.max().x && rb.min.x < ra.max().x && ra.min.y < rb.max().y &&
                             rb.min.y < ra.max().y)
                    << a << " overlaps " << b;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ControlSets, ControllerTest, ::testing::Values(0, 1));

// Mirroring is exact: the left-handed layout is the right-handed one reflected.
TEST_F(ControllerTest, RightHandedLayoutMirrorsTheLeftOne) {
    const Vec2 screen(1280, 720);
    Layout a = build(0, screen), b = build(1, screen);
    // Reflects a centre about the middle of a canvas 1280 wide: 200 becomes 1080. This relies on
    // the canvas being as wide as the 1280x720 screen, so the number must change along with the
    // screen above.
    auto mirrored_x = [](const engine::Rect& r) { return 1280.0f - r.center().x; };
    EXPECT_NEAR(mirrored_x(a.stick), b.stick.center().x, 1e-3f);
    EXPECT_NEAR(mirrored_x(a.pad), b.pad.center().x, 1e-3f);
    for (auto& [name, r] : a.buttons) {
        EXPECT_NEAR(mirrored_x(r), b.buttons[name].center().x, 1e-3f) << name;
        // Height stays the same, as the reflection is left to right only.
        EXPECT_NEAR(r.center().y, b.buttons[name].center().y, 1e-3f) << name;
    }
}

// Any other stored number, such as 7 or -1, falls back to the stick on the left, so an odd profile
// value still gives a usable layout.
TEST(ControllerSides, OnlyOnePutsTheStickRight) {
    EXPECT_FALSE(content::stick_on_right(0));
    EXPECT_TRUE(content::stick_on_right(1));
    EXPECT_FALSE(content::stick_on_right(7));
    EXPECT_FALSE(content::stick_on_right(-1));
}

}  // namespace
