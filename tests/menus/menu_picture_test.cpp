// The menu scene drawn for real (GL under a virtual display): what the player sees through
// the screens' cameras.

#include <cmath>

#include "menu_fixture.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/window/window.h"
#include "tests/engine/render/xvfb.h"

namespace profile = game::profile;

namespace {

class MenuPicture : public MenuFixture {
  protected:
    static engine::Window* window;
    static void SetUpTestSuite() {
        if (!test_display::ensure()) return;
        window = new engine::Window();
        engine::WindowOptions o;
        o.vsync = false;
        o.resizable = false;
        if (!window->open(o)) {
            delete window;
            window = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        if (!window) GTEST_SKIP() << "no display and no Xvfb: GL tests skipped";
        MenuFixture::SetUp();
        rs = &world.system<engine::RenderSystem>();
        ASSERT_TRUE(rs->attach(window));
        world.system<engine::UiSystem>().set_screen_size(
            engine::Vec2(static_cast<float>(window->drawable_width()), static_cast<float>(window->drawable_height())));
    }
    void TearDown() override {
        if (rs) rs->attach(nullptr);
        MenuFixture::TearDown();
    }

    /// Pixels in the middle half of a camera's view rect that stand out from the colour at
    /// the rect's top-left corner: what the camera shows through the screens drawn over it.
    int pixels_standing_out(const engine::Camera& cam) {
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(rs->read_pixels(px, w, h));  // rows top to bottom
        const auto& r = cam.rect;
        auto col = [&](float fx) { return static_cast<int>((r.x + r.width * fx) * static_cast<float>(w)); };
        auto row = [&](float fy) { return h - 1 - static_cast<int>((r.y + r.height * fy) * static_cast<float>(h)); };
        auto at = [&](int x, int y, int c) { return static_cast<int>(px[(static_cast<std::size_t>(y) * w + x) * 4 + c]); };
        const int rx = col(0.02f), ry = row(0.98f);
        int count = 0;
        for (int y = row(0.75f); y < row(0.25f); y += 2)
            for (int x = col(0.25f); x < col(0.75f); x += 2) {
                int diff = 0;
                for (int c = 0; c < 3; ++c) diff += std::abs(at(x, y, c) - at(rx, ry, c));
                if (diff > 60) ++count;
            }
        return count;
    }

    engine::RenderSystem* rs = nullptr;
};
engine::Window* MenuPicture::window = nullptr;

}  // namespace

TEST_F(MenuPicture, TheGunScreenShowsTheGunModel) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    ASSERT_TRUE(tap("WeaponBTN", 60));  // the paint's reveal has run its course
    ASSERT_TRUE(active("GunModel_0"));
    auto* cam = part<engine::Camera>("GunCamera");
    // The pistol fills a good part of the view: hundreds of sampled pixels, not a flat backdrop.
    if (const char* shot = std::getenv("MENU_PICTURE")) rs->save_screenshot(shot);
    EXPECT_GT(pixels_standing_out(*cam), 300);
}

TEST_F(MenuPicture, TheMainMenuShowsTheMapThroughItsFrame) {
    profile::set_int(profile::kMissionId, 3);
    open_menu(4);
    if (const char* shot = std::getenv("MENU_PICTURE_MAP")) rs->save_screenshot(shot);
    auto* cam = part<engine::Camera>("MapCamera");
    EXPECT_GT(pixels_standing_out(*cam), 300);  // streets and buildings over the ground
}
