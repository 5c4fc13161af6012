/*
 * Pointer and touch events at screen positions are queued in the input system, and stepping the
 * world lets the UI turn them into presses, clicks and drags. The shared setup puts one button in
 * the middle of the canvas and counts its clicks, while the tests place covers, canvases, children
 * or sliders around it. Nothing changes on an event until a frame runs, so the number of frames
 * before a check matters. The y axis points up, and the last two tests compare the draw list with
 * the same geometry that the hit test uses.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui_fixture.h"

namespace engine {
namespace {

class PointerTest : public ::testing::Test, public test::UiFixture {
protected:
    Button* b = nullptr;
    int clicks = 0;
    void SetUp() override {
        b = make_button("b", {640, 360}, {100, 50});  // 590..690 x 335..385
        b->on_click().add_listener([this] { ++clicks; });
    }
};

TEST_F(PointerTest, PressAndReleaseOnTheButtonClicksItOnce) {
    // This point is 10 px in from the left edge and 5 px up from the bottom one, so the whole rect
    // has to count and not just its middle.
    in.pointer_press(0, {600, 340});
    w.run_frames(1);
    EXPECT_EQ(clicks, 0) << "a click needs the release";
    in.pointer_release(0, {600, 340});
    // More frames than the click needs, so that a second, unwanted click would also be counted.
    w.run_frames(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, PressAndReleaseFedBetweenTwoFramesStillClick) {
    // Both events are queued before any frame runs, so the mouse is already up when the UI first
    // looks. The click survives only if events are handled in order instead of sampling the
    // current button state.
    mouse_click({640, 360});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, MissesAndDragsOff) {
    mouse_click({500, 360});  // beside it
    EXPECT_EQ(clicks, 0);
    mouse_click({640, 360}, {800, 360});  // pressed on it, released elsewhere
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->is_pressed());
    mouse_click({500, 360}, {640, 360});  // pressed elsewhere, released on it
    EXPECT_EQ(clicks, 0);
    // This is the exact top-right corner: 640 + 50 and 360 + 25.
    mouse_click({690, 385});  // edges count
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, CoveringRaycastTargetTakesThePress) {
    // A panel drawn after the button (a later sibling) covers it.
    GameObject* cover = make_rect("cover", {640, 360}, {300, 300});
    auto img = cover->add_component<Image>();
    EXPECT_EQ(ui.raycast({640, 360}), cover);
    // The cover has no selectable of its own, and the search must stop there instead of falling
    // through to the button below.
    EXPECT_EQ(ui.selectable_at({640, 360}), nullptr);
    mouse_click({640, 360});
    EXPECT_EQ(clicks, 0);

    img->raycast_target = false;  // a picture that lets touches through
    mouse_click({640, 360});
    EXPECT_EQ(clicks, 1);

    img->raycast_target = true;
    // The image is a raycast target again, so it is the group's flag alone that lets the press
    // through this time.
    cover->add_component<CanvasGroup>()->blocks_raycasts = false;
    mouse_click({640, 360});
    EXPECT_EQ(clicks, 2);

    cover->set_active(false);
    img->raycast_target = true;
    mouse_click({640, 360});
    EXPECT_EQ(clicks, 3);
}

TEST_F(PointerTest, ButtonCoveredByAHigherCanvasButNotALowerOne) {
    // This canvas is created after the root one and fills the screen, yet its order of -5 against
    // 0 keeps it underneath.
    GameObject* low = make_canvas("low", -5);
    make_rect("backdrop", {640, 360}, {1280, 720}, low)->add_component<Image>();
    mouse_click({640, 360});
    EXPECT_EQ(clicks, 1) << "a canvas with a lower sort order is drawn below";

    GameObject* high = make_canvas("high", 5);
    make_rect("popup", {640, 360}, {400, 300}, high)->add_component<Image>();
    mouse_click({640, 360});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, ReleaseOnAChildLabelCountsAsTheButton) {
    // The hit lands on the child, and the press goes up the parents to the button that owns it.
    auto label = make_rect("label", {640, 360}, {80, 30}, b->game_object());
    label->add_component<Text>()->raycast_target = true;  // even a label that catches touches
    auto icon = make_rect("icon", {600, 360}, {10, 10}, b->game_object());
    icon->add_component<Image>();
    mouse_click({640, 360});
    mouse_click({600, 360});
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerTest, ButtonHiddenOrLockedWhileHeldDoesNotClick) {
    in.pointer_press(0, {640, 360});
    // The press gets its own frame so that the button is really held before it is locked. The
    // release then arrives over the button, and only the lock can stop the click.
    w.run_frames(1);
    b->set_interactable(false);
    in.pointer_release(0, {640, 360});
    w.run_frames(1);
    EXPECT_EQ(clicks, 0);

    b->set_interactable(true);
    in.pointer_press(0, {640, 360});
    w.run_frames(1);
    b->game_object()->set_active(false);
    in.pointer_release(0, {640, 360});
    w.run_frames(1);
    EXPECT_EQ(clicks, 0);
    // Hiding must also drop the held state, or the button would come back still looking pressed.
    EXPECT_FALSE(b->is_pressed());
}

TEST_F(PointerTest, FingersPressButtonsIndependently) {
    int other = 0;
    Button* b2 = make_button("b2", {200, 100});
    b2->on_click().add_listener([&] { ++other; });
    in.touch_begin(1, {640, 360});  // holds b (also drives the pointer; not counted twice)
    in.touch_begin(2, {200, 100});
    w.run_frames(1);
    EXPECT_TRUE(b->is_pressed());
    EXPECT_TRUE(b2->is_pressed());
    // Each finger keeps its own press, so lifting the second one clicks its button while the first
    // still holds the other.
    in.touch_end(2);
    w.run_frames(1);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(clicks, 0);
    // touch_end carries no position, so the last move decides where the finger lifted, even when
    // both are queued for the same frame.
    in.touch_move(1, {1000, 600});
    in.touch_end(1);
    w.run_frames(3);
    EXPECT_EQ(clicks, 0) << "the finger slid off before lifting";

    in.touch_begin(4, {640, 360});
    in.touch_cancel(4);
    w.run_frames(3);
    EXPECT_EQ(clicks, 0) << "a cancelled touch never clicks";
    in.touch_begin(5, {640, 360});
    in.touch_end(5);
    w.run_frames(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, PressingASliderSetsItsValueAndDraggingMovesIt) {
    GameObject* g = make_rect("slider", {640, 200}, {200, 40});  // x 540..740
    auto s = g->add_component<Slider>();
    s->set_max_value(10.0f);
    int events = 0;
    s->on_value_changed().add_listener([&](float) { ++events; });

    // 590 is 50 px along a track of 200 px, so the value is 0.25 of the range 0..10, which is 2.5.
    in.pointer_press(0, {590, 200});
    w.run_frames(1);
    EXPECT_FLOAT_EQ(s->value(), 2.5f);
    in.pointer_move({900, 210});  // dragged past the end: clamped
    w.run_frames(1);
    EXPECT_FLOAT_EQ(s->value(), 10.0f);
    in.pointer_release(0, {900, 210});
    // Queued after the release in the same frame. If the drag were still alive, the left end of
    // the track would set the value to 0.
    in.pointer_move({540, 200});
    w.run_frames(2);
    EXPECT_FLOAT_EQ(s->value(), 10.0f) << "released: moving no longer drags";
    // One event for 0 to 2.5 and one for 2.5 to 10.
    EXPECT_EQ(events, 2);

    s->set_interactable(false);
    mouse_click({540, 200});
    EXPECT_FLOAT_EQ(s->value(), 10.0f);
}

TEST_F(PointerTest, DrawListIsBackToFrontWithAlpha) {
    GameObject* high = make_canvas("high", 5);
    // Created before the overlay below but listed last, because canvas order comes before creation
    // order.
    auto top = make_rect("top", {100, 100}, {10, 10}, high)->add_component<Image>();
    high->add_component<CanvasGroup>()->set_alpha(0.5f);
    auto over_b = make_rect("over", {640, 360}, {10, 10})->add_component<Image>();
    // Twice the size in both directions gives scale 2, so a 10 x 10 rect with its corner at (635,
    // 355) is drawn at (1270, 710) with size 20.
    ui.set_screen_size({2560, 1440});
    const auto& list = ui.build_draw_list();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].graphic, b->get_component<Image>());
    EXPECT_EQ(list[1].graphic, over_b);
    EXPECT_EQ(list[2].graphic, top);
    EXPECT_FLOAT_EQ(list[2].color.a, 0.5f);
    EXPECT_EQ(list[2].sort_order, 5);
    EXPECT_EQ(list[1].rect, (Rect{{1270, 710}, {20, 20}}));
}

// A turned rect is drawn turned, and a child turns about its parent's pivot with it: an
// arrow at the bottom of a square marker ends up at its side once the marker turns.
TEST_F(PointerTest, TurnedRectsAreDrawnTurnedAndHitWhereTheyShow) {
    GameObject* marker = make_rect("marker", {640, 360}, {200, 200});
    // The rect was placed by its bottom-left corner. Pivot and position change together, so the
    // marker stays where it was but now turns about its centre.
    marker->get_component<RectTransform>()->pivot = Vec2(0.5f);
    marker->get_component<RectTransform>()->anchored_position = Vec2(640, 360);
    GameObject* arrow = make_rect("arrow", {0, 0}, {40, 20}, marker);
    // The arrow's pivot is the middle of its bottom edge, 10 above the marker's bottom at y 260.
    // It spans 270..290, so its centre is at 280.
    arrow->get_component<RectTransform>()->place(Anchor::Bottom, Vec2(0, 10), Vec2(40, 20));
    auto* img = arrow->add_component<Image>();
    // The list is rebuilt on each call to pick up the latest turn. ADD_FAILURE is used because the
    // fatal ASSERT macros cannot return from a lambda that yields a value.
    auto item_of = [&]() {
        for (const auto& d : ui.build_draw_list())
            if (d.graphic == img) return d;
        ADD_FAILURE() << "arrow not drawn";
        return UiSystem::DrawItem{};
    };
    struct Case {
        float turn;     // the marker's turn, degrees anticlockwise
        Vec2 centre;    // where the arrow shows
    };
    // The arrow's centre is (0, -80) from the marker's. A turn of 90 degrees makes that (80, 0),
    // which is 720, 360 on screen.
    for (const Case& c : {Case{0, {640, 280}}, Case{90, {720, 360}}, Case{180, {640, 440}}, Case{-90, {560, 360}}}) {
        marker->transform()->set_local_euler_angles(Vec3(0, 0, c.turn));
        const auto d = item_of();
        // The remainder folds the difference into -180..180, so -90 and 270 count as the same
        // turn.
        EXPECT_NEAR(std::remainder(d.rotation - c.turn, 360.0f), 0.0f, 1e-3f) << c.turn;
        EXPECT_NEAR(d.rect.center().x, c.centre.x, 1e-3f) << c.turn;
        EXPECT_NEAR(d.rect.center().y, c.centre.y, 1e-3f) << c.turn;
        // The rect keeps its unturned size even at 90 degrees; the turn is reported only in the
        // rotation.
        EXPECT_EQ(d.rect.size, Vec2(40, 20));
        EXPECT_EQ(ui.raycast(c.centre), arrow) << c.turn;
    }
    // Turned back by its own opposite turn about its own pivot (its bottom edge): upright
    // again, at the marker's side, half its height above its pivot.
    marker->transform()->set_local_euler_angles(Vec3(0, 0, 90));
    arrow->transform()->set_local_euler_angles(Vec3(0, 0, -90));
    // The arrow's pivot, (0, -90) from the marker's centre, turns to (90, 0), which is (730, 360).
    // Upright again, the arrow has its centre 10 above that, at 370.
    const auto d = item_of();
    EXPECT_NEAR(d.rotation, 0.0f, 1e-3f);
    EXPECT_NEAR(d.rect.center().x, 730.0f, 1e-3f);
    EXPECT_NEAR(d.rect.center().y, 370.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
