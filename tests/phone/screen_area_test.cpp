// The screen the UI gets on a phone: a notch's insets, the display's density, portrait.

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_area.h"

using engine::Rect;
using engine::ScreenArea;
using engine::Vec2;

namespace {

struct AreaGuard {
    explicit AreaGuard(const ScreenArea& a) { engine::set_screen_area(a); }
    ~AreaGuard() { engine::set_screen_area({}); }
};

TEST(ScreenArea, InsetsLetterboxAndDensityPlaceTheCanvas) {
    struct Case {
        const char* what;
        Vec2 screen;
        ScreenArea area;
        Rect safe;
        float scale;
    };
    const Case cases[] = {
        {"plain desktop window", {1280, 720}, {}, {{0, 0}, {1280, 720}}, 1.0f},
        // The notch's 120 px on the left is kept on the right too; the home bar's 40 below and above.
        {"phone with a notch", {2400, 1080}, {120, 0, 0, 40, 0}, {{120, 40}, {2160, 1000}}, 1000.0f / 720.0f},
        {"portrait window: a 16:9 band", {720, 1280}, {}, {{0, 437.5f}, {720, 405}}, 0.5625f},
        {"portrait with insets inside the bars", {720, 1280}, {0, 100, 0, 0, 0}, {{0, 437.5f}, {720, 405}}, 0.5625f},
        {"160-dpi tablet: 0.1 mm per reference pixel", {1280, 800}, {0, 0, 0, 0, 160}, {{0, 0}, {1280, 800}},
         160.0f / 254.0f},
        {"400-dpi phone: fitted, the canvas must fit", {2400, 1080}, {0, 0, 0, 0, 400}, {{0, 0}, {2400, 1080}}, 1.5f},
        {"insets larger than the screen leave a pixel", {640, 360}, {400, 0, 400, 0, 0}, {{319.5f, 0}, {1, 360}},
         1.0f / 1280.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AreaGuard g(c.area);
        const Rect safe = engine::safe_rect(c.screen);
        EXPECT_FLOAT_EQ(safe.min.x, c.safe.min.x);
        EXPECT_FLOAT_EQ(safe.min.y, c.safe.min.y);
        EXPECT_FLOAT_EQ(safe.size.x, c.safe.size.x);
        EXPECT_FLOAT_EQ(safe.size.y, c.safe.size.y);
        EXPECT_FLOAT_EQ(engine::canvas_scale(c.screen), c.scale);
        // The canvas always holds the reference layout, and its centre is the screen's.
        const Vec2 canvas = engine::canvas_size(c.screen);
        if (safe.size.x > 1) {
            EXPECT_GE(canvas.x, engine::kReferenceWidth - 1e-3f);
            EXPECT_GE(canvas.y, engine::kReferenceHeight - 1e-3f);
        }
        const Rect whole = engine::canvas_to_screen(Rect{Vec2(0.0f), canvas}, c.screen);
        EXPECT_NEAR(whole.center().x, c.screen.x * 0.5f, 1e-2f);
        EXPECT_NEAR(whole.center().y, c.screen.y * 0.5f, 1e-2f);
    }
}

// A control is about the same size in millimetres on a 400-dpi phone and a 160-dpi tablet;
// without the density it would be two thirds larger on the tablet.
TEST(ScreenArea, AControlKeepsItsSizeInMillimetres) {
    auto mm = [](Vec2 screen, float dpi, float reference_px) {
        AreaGuard g({0, 0, 0, 0, dpi});
        return reference_px * engine::canvas_scale(screen) / dpi * 25.4f;
    };
    const float phone = mm({2400, 1080}, 400, 96), tablet = mm({1280, 800}, 160, 96);
    EXPECT_NEAR(phone / tablet, 1.0f, 0.1f) << phone << " mm vs " << tablet << " mm";
    EXPECT_GT(phone, 7.0f) << "still a finger's size";

    const float tablet_unscaled = 96.0f * engine::canvas_scale({1280, 800}) / 160.0f * 25.4f;
    EXPECT_GT(tablet_unscaled / phone, 1.6f) << "what the density changes";
}

}  // namespace
