/*
 * Anchors, offsets and sizes are resolved into rects for several screen shapes and compared with
 * numbers worked out by hand. Placement runs in canvas units from the parent's rect down to the
 * child, and the scale found from the screen size then turns it into pixels. Most calls take the
 * screen size as an argument, so no frames are needed; the last test uses the size stored in the
 * UI system instead.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace engine {
namespace {

TEST(CanvasScale, MatchesHeightOnWideAndWidthOnTallScreens) {
    struct Case {
        Vec2 screen;
        float scale;
        Vec2 canvas;
    } cases[] = {
        {{1280, 720}, 1.0f, {1280, 720}},
        {{2560, 1440}, 2.0f, {1280, 720}},
        {{2400, 1080}, 1.5f, {1600, 720}},  // wide phone: height matched
        {{1280, 1024}, 1.0f, {1280, 1024}}, // tall: width matched
        {{640, 1280}, 0.5f, {1280, 720}},   // portrait: letterboxed to a 640 x 360 band
    };
    // The scale is the smaller of width / 1280 and height / 720. For 2400 x 1080 that is the
    // smaller of 1.875 and 1.5, and dividing the screen by 1.5 gives 1600 x 720.
    for (auto c : cases) {
        EXPECT_FLOAT_EQ(canvas_scale(c.screen), c.scale) << c.screen.x << "x" << c.screen.y;
        EXPECT_EQ(canvas_size(c.screen), c.canvas) << c.screen.x << "x" << c.screen.y;
    }
}

class RectTest : public ::testing::Test, public test::UiFixture {
protected:
    // The offset runs from the anchor point to the rect's pivot, and without a parent the rect
    // goes on the root canvas.
    RectTransform* placed(Anchor a, Vec2 offset, Vec2 size, GameObject* parent = nullptr) {
        auto g = GameObject::create("r", (parent ? parent : canvas_go)->transform());
        auto rt = g->add_component<RectTransform>();
        rt->place(a, offset, size);
        return rt;
    }
};

TEST_F(RectTest, AnchoredRectsFollowTheirCornerOnWideAndTallScreens) {
    // 20 px in from each anchor point, 100 x 50.
    struct Case {
        Anchor a;
        Vec2 offset;
        Vec2 wide_min;  // 2400 x 1080 (scale 1.5, canvas 1600 x 720), screen pixels
        Vec2 tall_min;  // 1280 x 1024 (scale 1, canvas 1280 x 1024)
    } cases[] = {
        {Anchor::BottomLeft, {20, 20}, {30, 30}, {20, 20}},
        {Anchor::TopRight, {-20, -20}, {2400 - 30 - 150, 1080 - 30 - 75}, {1280 - 20 - 100, 1024 - 20 - 50}},
        {Anchor::Top, {0, -20}, {1200 - 75, 1080 - 30 - 75}, {640 - 50, 1024 - 20 - 50}},
        {Anchor::Center, {0, 0}, {1200 - 75, 540 - 37.5f}, {640 - 50, 512 - 25}},
        {Anchor::Right, {-20, 0}, {2400 - 30 - 150, 540 - 37.5f}, {1280 - 120, 512 - 25}},
    };
    for (auto c : cases) {
        auto rt = placed(c.a, c.offset, {100, 50});
        // Offsets scale with the size: at TopRight the right edge is 2400 - 20 * 1.5 = 2370, and
        // 150 px of width puts the left edge at 2220.
        Rect wide = rt->screen_rect({2400, 1080});
        Rect tall = rt->screen_rect({1280, 1024});
        EXPECT_EQ(wide.min, c.wide_min) << static_cast<int>(c.a);
        EXPECT_EQ(wide.size, Vec2(150, 75));
        EXPECT_EQ(tall.min, c.tall_min) << static_cast<int>(c.a);
        EXPECT_EQ(tall.size, Vec2(100, 50));
    }
}

TEST_F(RectTest, StretchFillsTheParentLessTheMargins) {
    // With a stretched anchor the size is added to the parent's, so -40 turns 1280 x 720 into 1240
    // x 680.
    auto panel = placed(Anchor::Stretch, {0, 0}, {-40, -40});  // 20 px margin all round
    EXPECT_EQ(panel->canvas_rect({1280, 720}), (Rect{{20, 20}, {1240, 680}}));
    EXPECT_EQ(panel->screen_rect({2400, 1080}), (Rect{{30, 30}, {2340, 1020}}));

    // A bar across the top of the panel, 60 high.
    auto bar = placed(Anchor::StretchTop, {0, 0}, {0, 60}, panel->game_object());
    // With the pivot on its top edge the bar hangs from the panel's top at 700, so it starts at
    // 640.
    bar->pivot = {0.5f, 1.0f};
    EXPECT_EQ(bar->canvas_rect({1280, 720}), (Rect{{20, 640}, {1240, 60}}));
}

TEST_F(RectTest, ChildIsPlacedInItsParentAndPivotMovesTheRect) {
    auto parent = placed(Anchor::BottomLeft, {100, 100}, {200, 200});
    auto child = placed(Anchor::Center, {10, 0}, {50, 20}, parent->game_object());
    EXPECT_EQ(child->canvas_rect({1280, 720}), (Rect{{100 + 100 + 10 - 25, 100 + 100 - 10}, {50, 20}}));
    // The pivot point stays at (210, 200) and the rect moves around it, so its corner now sits
    // there.
    child->pivot = {0, 0};
    EXPECT_EQ(child->canvas_rect({1280, 720}).min, Vec2(210, 200));
    // An object without a RectTransform passes its parent's rect on.
    auto plain = GameObject::create("plain", parent->transform());
    auto grandchild = placed(Anchor::TopRight, {0, 0}, {10, 10}, plain);
    grandchild->pivot = {1, 1};
    EXPECT_EQ(grandchild->canvas_rect({1280, 720}), (Rect{{290, 290}, {10, 10}}));
}

TEST_F(RectTest, UiSystemUsesTheScreenSizeItIsGiven) {
    auto rt = placed(Anchor::TopRight, {0, 0}, {100, 100});
    rt->pivot = {1, 1};
    ui.set_screen_size({2560, 1440});
    EXPECT_EQ(ui.screen_rect(rt->game_object()), (Rect{{2360, 1240}, {200, 200}}));
    // A zero size would give a scale of zero and leave nothing to divide the screen by, so the
    // last good size is kept.
    ui.set_screen_size({0, 0});  // ignored
    EXPECT_EQ(ui.screen_size(), Vec2(2560, 1440));
}

}  // namespace
}  // namespace engine
