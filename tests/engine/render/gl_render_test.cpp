// The OpenGL renderer under a real (virtual) display: pixels, batching, cameras, effects.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <set>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/point_light.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_effect.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/text_shaper.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/window/window.h"
#include "tests/engine/render/xvfb.h"

using namespace engine;

namespace {

// Draws small scenes through RenderSystem into a real window and judges them by the pixels read
// back and by the renderer's own counters. One window, opened at kW by kH, serves the whole suite,
// while each test builds a new World and attaches its RenderSystem to that window. A test places
// objects, calls frame() to run the world once and refill px, pw and ph, then samples with at() or
// at_frac(). A changed setting or component therefore shows in the samples and counters after the
// next frame(), so values to compare across frames are copied out first.
constexpr int kW = 640, kH = 360;

// The window is static because opening one is suite-wide work; world, rs and the pixel buffer
// belong to a single test. The attachment ties the two lifetimes together, so it is made in SetUp
// and undone in TearDown.
class GlRender : public ::testing::Test {
protected:
    static Window* window;
    static void SetUpTestSuite() {
        // Without a display the window stays null, and that null is what SetUp tests to skip
        // instead of fail.
        if (!test_display::ensure()) return;
        window = new Window();
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        // Frames are drawn as fast as the tests ask for them, without waiting for the display's
        // refresh.
        o.vsync = false;
        o.resizable = false;
        if (!window->open(o)) {
            // A window that failed to open is treated like a missing display: back to null, so the
            // tests skip.
            delete window;
            window = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so world and rs are still null when TearDown
        // runs; gtest calls TearDown after a skip as well.
        if (!window) GTEST_SKIP() << "no display and no Xvfb: GL tests skipped";
        world = std::make_unique<World>();
        rs = &world->system<RenderSystem>();
        ASSERT_TRUE(rs->attach(window));
        rs->settings.ambient = Vec3(0.1f);
    }
    void TearDown() override {
        // rs comes from the world, so the window is detached while the world still exists; after
        // world.reset() the pointer must not be used. The null check covers a skipped SetUp.
        if (rs) rs->attach(nullptr);
        world.reset();
    }

    // With no rotation the camera looks along +z, so the usual position at z = -5 faces the
    // origin. The default background is half blue, which tells empty screen apart from black
    // shading.
    Camera* camera(Vec3 pos, Vec4 bg = Vec4(0, 0, 0.5f, 1)) {
        auto* go = GameObject::create("Main Camera");
        go->set_tag("MainCamera");
        go->transform()->set_position(pos);
        auto* c = go->add_component<Camera>();
        c->background = bg;
        return c;
    }
    // Every call makes its own Material, so a test may change the colour, texture or unlit flag of
    // one object without touching another.
    MeshRenderer* solid(PrimitiveType t, Vec3 pos, Vec3 scale, Vec4 colour, int layer = 0) {
        auto* go = GameObject::create("thing");
        go->set_layer(layer);
        go->transform()->set_position(pos);
        go->transform()->set_local_scale(scale);
        return go->add_component<MeshRenderer>(Mesh::primitive(t), std::make_shared<Material>("m", colour));
    }
    // Runs one world frame and replaces the pixel buffer and its size. It returns void because
    // gtest's ASSERT macros need that, which is why results are passed on through the px, pw and
    // ph members.
    void frame() {
        world->run_frames(1);
        ASSERT_TRUE(rs->read_pixels(px, pw, ph));
        ASSERT_EQ(pw, window->drawable_width());
    }
    // Pixel with a top-left origin, 0..1.
    Vec3 at(int x, int y) const {
        // Rows follow each other from the top with 4 bytes per pixel, and alpha is dropped. In a
        // 640 by 360 buffer, (242, 179) starts at byte (179 * 640 + 242) * 4 = 459208. There is no
        // range check, so callers must stay inside pw by ph.
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(pw) + static_cast<std::size_t>(x)) * 4u;
        return Vec3(px[i], px[i + 1], px[i + 2]) / 255.0f;
    }
    // Scaling by pw - 1 and ph - 1 keeps 1.0 on the last pixel instead of one past it. At 640 by
    // 360, (0.38, 0.5) gives 242.8 and 179.5, cut down to pixel (242, 179).
    Vec3 at_frac(float fx, float fy) const {
        return at(static_cast<int>(fx * static_cast<float>(pw - 1)), static_cast<int>(fy * static_cast<float>(ph - 1)));
    }

    std::unique_ptr<World> world;
    RenderSystem* rs = nullptr;
    std::vector<std::uint8_t> px;
    int pw = 0, ph = 0;
};
Window* GlRender::window = nullptr;

// The weights add up to 1, so white gives 1. Pure red gives just 0.3, pure green 0.59: thresholds
// such as 0.5 are meant for white or grey things on black.
float luminance(Vec3 c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

}  // namespace

TEST_F(GlRender, LitSceneWithHudPanelWritesAPngThatShowsIt) {
    camera(Vec3(0, 0, -5));
    solid(PrimitiveType::Sphere, Vec3(0, 0, 0), Vec3(3), Vec4(1, 1, 1, 1));
    auto* sun = GameObject::create("sun");
    sun->transform()->set_euler_angles(Vec3(0, 90, 0));  // shines along +X: lights the left side
    sun->add_component<Light>()->intensity = 1.0f;

    auto* canvas = GameObject::create("Canvas");
    canvas->add_component<Canvas>();
    auto* panel = GameObject::create("Panel", canvas->transform());
    // UI offsets have y pointing up, so from a top-left anchor the -20 moves the panel down into
    // the screen.
    panel->add_component<RectTransform>()->place(Anchor::TopLeft, Vec2(20, -20), Vec2(420, 140));
    panel->add_component<Image>()->color = Vec4(0.2f, 0.2f, 0.2f, 1);
    auto* label = GameObject::create("Label", panel->transform());
    label->add_component<RectTransform>()->place(Anchor::TopLeft, Vec2(20, -10), Vec2(380, 60));
    auto* text = label->add_component<Text>();
    text->text = "Ammo 30";
    text->font_size = 48;
    auto* bar_go = GameObject::create("HealthBar", panel->transform());
    bar_go->add_component<RectTransform>()->place(Anchor::BottomLeft, Vec2(20, 20), Vec2(380, 40));
    auto* bar = bar_go->add_component<Image>();
    bar->color = Vec4(0.9f, 0.1f, 0.1f, 1);
    bar->fill_method = FillMethod::Horizontal;
    // At half fill the bar should end at its middle, so the samples below at a quarter and three
    // quarters of its width fall clearly on either side.
    bar->set_fill_amount(0.5f);

    frame();

    // Lit half of the sphere against its shaded half, and the background.
    Vec3 lit = at_frac(0.38f, 0.5f), shade = at_frac(0.62f, 0.5f), bg = at_frac(0.95f, 0.95f);
    EXPECT_GT(luminance(lit), 0.6f);
    EXPECT_LT(luminance(shade), 0.2f);
    EXPECT_NEAR(bg.b, 0.5f, 0.02f);
    EXPECT_LT(bg.r, 0.02f);

    // The bar: filled half red, empty half shows the panel.
    auto& ui = world->system<UiSystem>();
    // screen_rect() counts y from the bottom of the screen while at() counts rows from the top,
    // hence the ph - y below. A bar centred 100 pixels above the bottom of a 360-pixel screen is
    // read at row 260.
    Rect br = ui.screen_rect(bar_go);
    int y = ph - static_cast<int>(br.min.y + br.size.y * 0.5f);
    Vec3 filled = at(static_cast<int>(br.min.x + br.size.x * 0.25f), y);
    Vec3 empty = at(static_cast<int>(br.min.x + br.size.x * 0.75f), y);
    EXPECT_GT(filled.r, 0.8f);
    EXPECT_LT(filled.g, 0.2f);
    EXPECT_NEAR(empty.r, 0.2f, 0.03f);
    EXPECT_NEAR(empty.g, 0.2f, 0.03f);

    // The label: white glyph pixels inside its rect, none of them outside the panel.
    Rect lr = ui.screen_rect(label);
    int white = 0;
    // The rect's upper edge, min.y + size.y, becomes the first row after the flip and its lower
    // edge the end of the loop. Glyphs are counted by near-white pixels, which the 0.2 grey of the
    // panel cannot reach.
    for (int yy = ph - static_cast<int>(lr.min.y + lr.size.y); yy < ph - static_cast<int>(lr.min.y); ++yy)
        for (int xx = static_cast<int>(lr.min.x); xx < static_cast<int>(lr.min.x + lr.size.x); ++xx)
            if (luminance(at(xx, yy)) > 0.9f) ++white;
    EXPECT_GT(white, 150) << "the text is drawn";

    std::string path = "render_scene.png";
    // A picture left by an earlier run would otherwise let the load below succeed even if nothing
    // was written.
    std::filesystem::remove(path);
    ASSERT_TRUE(rs->save_screenshot(path));
    int w = 0, h = 0, c = 0;
    // The final 4 makes stb expand the picture to RGBA whatever the file stores, so the index
    // below can step by 4; c receives the file's own channel count and is not used.
    unsigned char* img = stbi_load(path.c_str(), &w, &h, &c, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, pw);
    EXPECT_EQ(h, ph);
    // The file holds the same frame: the lit pixel, top row first.
    std::size_t i = (static_cast<std::size_t>(ph / 2) * static_cast<std::size_t>(w) + static_cast<std::size_t>(0.38f * static_cast<float>(pw - 1))) * 4u;
    EXPECT_NEAR(img[i] / 255.0f, lit.r, 0.02f);
    // The buffer was allocated by stb and is released through stb; img must not be read after
    // this.
    stbi_image_free(img);
}

// A long thin bar turned a quarter stands upright on screen.
TEST_F(GlRender, TurnedUiRectsAreDrawnTurned) {
    camera(Vec3(0, 0, -5), Vec4(0, 0, 0, 1));
    auto* canvas = GameObject::create("Canvas");
    canvas->add_component<Canvas>();
    auto* bar = GameObject::create("Bar", canvas->transform());
    bar->add_component<RectTransform>()->place(Anchor::Center, Vec2(0), Vec2(400, 40));
    bar->add_component<Image>()->color = Vec4(1, 1, 1, 1);
    // Takes screen fractions and reads the newest frame at each call, so the same lambda serves
    // before and after the turn.
    auto lit = [&](float fx, float fy) { return luminance(at_frac(fx, fy)) > 0.5f; };
    frame();
    // The offsets are in units of a 1280 by 720 layout. The bar reaches 200 units from its centre
    // along its length and 20 across it, so a point 150 units away is inside in one direction and
    // well outside in the other.
    EXPECT_TRUE(lit(0.5f + 150.0f / 1280.0f, 0.5f)) << "lying: reaches out sideways";
    EXPECT_FALSE(lit(0.5f, 0.5f - 150.0f / 720.0f));
    // Only the rotation changes between the two frames; the rect's anchor and its 400 by 40 size
    // stay, so the swapped results come from the turn alone.
    bar->transform()->set_local_euler_angles(Vec3(0, 0, 90));
    frame();
    EXPECT_FALSE(lit(0.5f + 150.0f / 1280.0f, 0.5f)) << "turned: no longer sideways";
    EXPECT_TRUE(lit(0.5f, 0.5f - 150.0f / 720.0f)) << "turned: reaches up";
    EXPECT_TRUE(lit(0.5f, 0.5f + 150.0f / 720.0f)) << "turned: reaches down";
}

TEST_F(GlRender, DrawCallsGrowWithMeshesAndTexturesNotObjects) {
    camera(Vec3(0, 10, -25));  // near enough for every sphere to draw its full mesh
    auto tex_a = Texture::solid(Vec4(1, 0, 0, 1), 2), tex_b = Texture::solid(Vec4(0, 1, 0, 1), 2);
    auto plain = std::make_shared<Material>("plain");
    auto ma = std::make_shared<Material>("a");
    ma->texture = tex_a;
    auto mb = std::make_shared<Material>("b");
    mb->texture = tex_b;
    // Collects the pairs a batch is expected to be made of: the same mesh and the same texture.
    // Material identity and colour are left out on purpose, since they should not split a batch.
    std::set<std::pair<const Mesh*, const Texture*>> kinds;
    const PrimitiveType meshes[] = {PrimitiveType::Box, PrimitiveType::Sphere};
    const MaterialRef mats[] = {plain, ma, mb};
    for (int i = 0; i < 300; ++i) {
        auto* go = GameObject::create("prop");
        // Twenty columns run from x = -15 to 13.5 and fifteen rows from y = 0 to 21. From height
        // 10 and 25 away, a 30-degree half angle sees about 14.4 up and down, so the whole grid is
        // in view and can be counted.
        go->transform()->set_position(Vec3(static_cast<float>(i % 20) * 1.5f - 15, static_cast<float>(i / 20) * 1.5f, 0));
        MeshRef m = Mesh::primitive(meshes[i % 2]);
        // i % 2 picks the mesh and (i / 2) % 3 the material, so any six props in a row, starting
        // at a multiple of six, cover all six pairs: 0 and 1 use plain, 2 and 3 use a, 4 and 5 use
        // b.
        MaterialRef mat = mats[(i / 2) % 3];
        auto* r = go->add_component<MeshRenderer>(m, mat);
        if (i % 7 == 0) r->material().color = Vec4(0.3f, 0.4f, 0.5f, 1);  // own copies still batch
        kinds.insert({m.get(), mat->texture.get()});
    }
    frame();
    const RenderStats& st = rs->stats();
    EXPECT_EQ(st.objects, 300);
    EXPECT_EQ(st.batches, static_cast<int>(kinds.size()));
    EXPECT_EQ(kinds.size(), 6u);

    // Twice the objects: the same draws.
    for (int i = 0; i < 300; ++i) {
        auto* go = GameObject::create("more");
        go->transform()->set_position(Vec3(static_cast<float>(i % 20) * 1.5f - 15, static_cast<float>(i / 20) * 1.5f, 5));
        go->add_component<MeshRenderer>(Mesh::primitive(meshes[i % 2]), mats[(i / 2) % 3]);
    }
    // Copied into a plain int before the next frame, so that frame's statistics cannot alter the
    // number it is compared with.
    int before = st.world_draw_calls;
    frame();
    EXPECT_EQ(rs->stats().objects, 600);
    EXPECT_EQ(rs->stats().world_draw_calls, before);
}

TEST_F(GlRender, DissolveProgressHidesTheSurfaceByNoise) {
    camera(Vec3(0, 0, -5), Vec4(0, 0, 0, 1));
    auto* box = solid(PrimitiveType::Box, Vec3(0), Vec3(3), Vec4(1, 1, 1, 1));
    // The scene has no light, so unlit keeps surviving surface at full white and leaves the black
    // background as the other possible reading.
    box->material().unlit = true;
    // Gives the share of bright samples in a window around the screen centre. The box's front face
    // is 3.5 away and spans roughly 0.29 to 0.71 across and 0.13 to 0.87 down, so the window lies
    // wholly inside it and a solid box scores 1.
    auto covered = [&]() {
        int n = 0, total = 0;
        for (float fy = 0.35f; fy <= 0.65f; fy += 0.01f)
            for (float fx = 0.4f; fx <= 0.6f; fx += 0.01f) {
                // Samples are counted rather than computed because the loops step in floats, where
                // rounding decides whether the last step is taken.
                ++total;
                if (at_frac(fx, fy).r > 0.5f) ++n;
            }
        return static_cast<float>(n) / static_cast<float>(total);
    };
    struct Case {
        float progress, lo, hi;
    };
    // Progress runs from 1, fully there, to 0, fully gone. The middle case has wide bounds because
    // the noise decides which pixels go; the 0 case allows no bright sample at all.
    for (Case c : {Case{1.0f, 0.99f, 1.0f}, Case{0.5f, 0.1f, 0.9f}, Case{0.0f, 0.0f, 0.0f}}) {
        box->material().set_float("_Progress", c.progress);
        frame();
        float f = covered();
        EXPECT_GE(f, c.lo) << "progress " << c.progress;
        EXPECT_LE(f, c.hi) << "progress " << c.progress;
    }
}

TEST_F(GlRender, WeaponCameraDrawsItsLayerOverTheWorld) {
    Camera* world_cam = camera(Vec3(0, 0, -5));
    // Clears bit 8 and keeps the other layers, so the gun on layer 8 is left to the second camera
    // and the wall on layer 0 to this one.
    world_cam->culling_mask = ~(1u << 8);
    auto* wgo = GameObject::create("WeaponCamera");
    wgo->transform()->set_position(Vec3(0, 0, -5));
    auto* wc = wgo->add_component<Camera>();
    // The higher depth makes this camera draw after the world camera, whose depth is left at its
    // default.
    wc->depth = 1;
    // Keeps the colours already drawn but clears the depth buffer. With the wall's depth still
    // there, the gun, 5 units farther away, would fail the depth test; with a colour clear the
    // wall would vanish.
    wc->clear_flags = ClearFlags::DepthOnly;
    wc->culling_mask = 1u << 8;
    wc->field_of_view = 32;
    auto* wall = solid(PrimitiveType::Box, Vec3(0, 0, -2), Vec3(4, 4, 0.2f), Vec4(1, 0, 0, 1));
    wall->material().unlit = true;
    auto* gun = solid(PrimitiveType::Box, Vec3(0, 0, 3), Vec3(1, 1, 1), Vec4(0, 1, 0, 1), 8);
    gun->material().unlit = true;
    frame();
    Vec3 c = at_frac(0.5f, 0.5f);
    EXPECT_GT(c.g, 0.9f) << "the weapon is behind the wall in the world but drawn on top";
    EXPECT_LT(c.r, 0.1f);
    // The wall's face is 2.9 away and spans about 0.16 to 0.84 of the width, while the gun, seen
    // through the narrower 32-degree view, spans about 0.44 to 0.56. So 0.3 is on the wall and
    // clear of the gun.
    Vec3 side = at_frac(0.3f, 0.5f);
    EXPECT_GT(side.r, 0.9f) << "the world camera still draws the wall";
    EXPECT_EQ(rs->stats().cameras, 2);
}

TEST_F(GlRender, ScreenEffectsTintTheWorldButNotTheUi) {
    camera(Vec3(0, 0, -5), Vec4(0.5f, 0.5f, 0.5f, 1));
    // A frame without any effect gives the reference grey, read near the corner because blood
    // vision is strongest visible at the edges.
    frame();
    Vec3 before = at_frac(0.02f, 0.02f);
    auto* fx = GameObject::create("RageEffectsCamera");
    // The effect sits on an object with no Camera of its own, yet it changes the main camera's
    // picture; the camera count at the end stays at 1.
    fx->add_component<ScreenEffect>(ScreenEffectKind::BloodVision, 1.0f);
    frame();
    Vec3 blood = at_frac(0.02f, 0.02f);
    EXPECT_NEAR(before.r, 0.5f, 0.02f);
    EXPECT_GT(blood.r, blood.g + 0.15f) << "blood vision reddens the edges";
    fx->get_component<ScreenEffect>()->kind = ScreenEffectKind::Ghosting;
    // Two frames, so the one checked follows a frame already drawn with ghosting. As nothing
    // moves, mixing in the earlier picture must give the same grey.
    frame();
    frame();
    EXPECT_NEAR(at_frac(0.02f, 0.02f).r, 0.5f, 0.03f) << "ghosting a still image leaves it as it is";
    fx->get_component<ScreenEffect>()->kind = ScreenEffectKind::Distortion;
    frame();
    EXPECT_EQ(rs->stats().cameras, 1);
}

TEST_F(GlRender, TracersAndParticlesAreDrawn) {
    camera(Vec3(0, 0, -5), Vec4(0, 0, 0, 1));
    auto* tracer = GameObject::create("tracer")->add_component<LineRenderer>();
    tracer->points = {Vec3(-3, 0.5f, 0), Vec3(3, 0.5f, 0)};
    tracer->width = 0.3f;
    tracer->color = Vec4(1, 1, 0, 1);
    auto* smoke = GameObject::create("smoke");
    smoke->transform()->set_position(Vec3(0, -1, 0));
    auto* ps = smoke->add_component<ParticleSystem>();
    // Without speed the particles stay at the emitter, where the test samples, and a lifetime of 5
    // keeps them alive well past the one frame drawn.
    ps->speed = 0;
    ps->size = 1.0f;
    ps->lifetime = 5;
    // Equal start and end colours make the reading independent of a particle's age.
    ps->color = ps->end_color = Vec4(0, 1, 1, 1);
    ps->emit(3);
    frame();
    // The tracer crosses the screen above the centre; the puff sits below it.
    Vec3 line = at_frac(0.3f, 0.5f - 0.5f * 0.5f / (5 * std::tan(30 * math::kDeg2Rad)));
    // At distance 5 the view reaches 5 * tan(30°) = 2.89 up from the centre. The tracer at height
    // 0.5 is 0.5 / 2.89 / 2 = 0.087 of the screen above the middle, at row fraction 0.413. Yellow
    // means high red and green with little blue.
    EXPECT_GT(line.r, 0.9f);
    EXPECT_GT(line.g, 0.9f);
    EXPECT_LT(line.b, 0.1f);
    // The same sum for 1 below the centre: 1 / 2.89 / 2 = 0.173, so the puff is read at row
    // fraction 0.673.
    Vec3 puff = at_frac(0.5f, 0.5f + 0.5f * 1.0f / (5 * std::tan(30 * math::kDeg2Rad)));
    EXPECT_GT(puff.g, 0.5f);
    EXPECT_GT(puff.b, 0.5f);
}

// Cyrillic and Arabic reach the screen as shaped glyphs: the inked span matches the
// shaper's width (a box or '?' per character would not).
TEST_F(GlRender, NonLatinTextIsDrawnAtItsShapedWidth) {
    camera(Vec3(0, 0, -5), Vec4(0, 0, 0, 1));
    auto* canvas = GameObject::create("Canvas");
    canvas->add_component<Canvas>();
    struct Case {
        const char* text;
        float y;
    };
    // Each label is 80 units tall, so the first ends at -120 and the second starts at -160. Their
    // rects never share pixels and the ink of one is not counted for the other.
    const Case cases[] = {{"Привет, зомби", -40.0f}, {"السلام عليكم", -160.0f}};
    std::vector<GameObject*> labels;
    for (const Case& c : cases) {
        auto* label = GameObject::create("Label", canvas->transform());
        label->add_component<RectTransform>()->place(Anchor::TopLeft, Vec2(20, c.y), Vec2(600, 80));
        auto* t = label->add_component<Text>();
        t->text = c.text;
        t->font_size = 48;
        labels.push_back(label);
    }
    frame();
    auto& ui = world->system<UiSystem>();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        const Rect r = ui.screen_rect(labels[i]);
        // The starting values are crossed, left past the last column and right before the first,
        // so the first inked pixel sets both.
        int left = pw, right = -1, inked = 0;
        for (int y = ph - static_cast<int>(r.min.y + r.size.y); y < ph - static_cast<int>(r.min.y); ++y)
            for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.min.x + r.size.x); ++x)
                if (luminance(at(x, y)) > 0.5f) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    ++inked;
                }
        // Must stop the test here when little is drawn, as the span below would then be measured
        // from the crossed starting values or a few stray pixels.
        ASSERT_GT(inked, 300);
        const float scale = ui.scale();
        // The font size is in canvas units and the ink in pixels, so the shaper is asked at the
        // scaled size: with a scale of 0.5, 48 becomes 24.
        const float shaped = TextShaper::shared().width(cases[i].text, 48.0f * scale);
        // The ink stops short of the advance by the outer side bearings.
        EXPECT_LE(static_cast<float>(right - left), shaped + 1.0f);
        // For a shaped width of 200 pixels the ink may span 184 to 201. The lower bound is what
        // catches text that was drawn unshaped or cut short.
        EXPECT_GE(static_cast<float>(right - left), shaped * 0.92f);
    }
}

// A left-aligned label is aligned to where its line starts: an Arabic or Hebrew line sits
// at the right of its rect, an English one at the left; centred ones stay centred. The
// picture is kept (rtl_labels.png) to look at.
TEST_F(GlRender, RightToLeftLabelsStartOnTheRight) {
    camera(Vec3(0, 0, -5), Vec4(0, 0, 0, 1));
    auto* canvas = GameObject::create("Canvas");
    canvas->add_component<Canvas>();
    struct Case {
        const char* text;
        TextAlignment align;
        const char* side;  // where the ink is: "left", "right", "centre"
    };
    // The first letters decide the side, not the mix: the Hebrew line ending in an English word
    // belongs on the right, the English one ending in Arabic on the left. Centring ignores
    // direction.
    const Case cases[] = {
        {"Kills : 12", TextAlignment::UpperLeft, "left"},
        {"السلام عليكم", TextAlignment::UpperLeft, "right"},
        {"שלום world", TextAlignment::MiddleLeft, "right"},
        {"السلام عليكم", TextAlignment::UpperCenter, "centre"},
        {"Wave 3: موجة", TextAlignment::UpperLeft, "left"},
    };
    std::vector<GameObject*> labels;
    float y = -10.0f;
    for (const Case& c : cases) {
        auto* label = GameObject::create("Label", canvas->transform());
        label->add_component<RectTransform>()->place(Anchor::TopLeft, Vec2(20, y), Vec2(600, 56));
        auto* t = label->add_component<Text>();
        t->text = c.text;
        t->font_size = 36;
        t->alignment = c.align;
        labels.push_back(label);
        // Rows are 68 units apart and 56 tall, which leaves 12 units between neighbours so that
        // each rect holds the ink of its own label.
        y -= 68.0f;
    }
    frame();
    rs->save_screenshot((std::filesystem::temp_directory_path() / "rtl_labels.png").string());
    auto& ui = world->system<UiSystem>();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        const Rect r = ui.screen_rect(labels[i]);
        int left = pw, right = -1;
        for (int py = ph - static_cast<int>(r.min.y + r.size.y); py < ph - static_cast<int>(r.min.y); ++py)
            for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.min.x + r.size.x); ++x)
                if (luminance(at(x, py)) > 0.5f) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // With no ink, left is still pw and right still -1, so this comparison fails before the
        // gaps are worked out from them.
        ASSERT_GE(right, left) << "nothing drawn";
        // The gaps are measured in pixels from the rect's edges to the outermost ink. A short line
        // leaves one small gap and one large, so checking both also rejects ink that fills the
        // whole rect.
        const float gap_left = static_cast<float>(left) - r.min.x, gap_right = r.min.x + r.size.x - static_cast<float>(right);
        const std::string side = cases[i].side;
        if (side == "left") {
            EXPECT_LT(gap_left, 12.0f);
            EXPECT_GT(gap_right, 100.0f);
        } else if (side == "right") {
            EXPECT_LT(gap_right, 12.0f);
            EXPECT_GT(gap_left, 100.0f);
        } else {
            // Equal gaps mean centred; the 8 pixels leave room for side bearings and rounding.
            EXPECT_NEAR(gap_left, gap_right, 8.0f);
        }
    }
}

// Low memory: what the last frame did not draw leaves the GPU; what it drew stays, and a
// hidden object shown again is uploaded again and drawn as before.
TEST_F(GlRender, LowMemoryDropsOnlyWhatTheFrameDidNotDraw) {
    camera(Vec3(0, 0, -5));
    auto red = std::make_shared<Material>("red");
    red->texture = Texture::solid(Vec4(1, 0, 0, 1), 2);
    red->unlit = true;
    auto green = std::make_shared<Material>("green");
    green->texture = Texture::solid(Vec4(0, 1, 0, 1), 2);
    green->unlit = true;
    auto* shown = GameObject::create("shown");
    shown->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Box), red);
    auto* hidden = GameObject::create("hidden");
    hidden->transform()->set_position(Vec3(0, 0, -2));  // in front of the red box
    hidden->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Sphere), green);
    // Uploads both objects' meshes and textures, so the counts taken next are the full set that
    // later numbers are compared with.
    frame();
    const int meshes = rs->gpu_meshes(), textures = rs->gpu_textures();
    hidden->set_active(false);
    // This frame must come before the drop: it makes the last drawn frame one without the sphere.
    // Right after the first frame the sphere and its texture would still count as drawn.
    frame();
    rs->drop_unused_gpu_memory();
    EXPECT_EQ(rs->gpu_meshes(), meshes - 1) << "the sphere left";
    EXPECT_EQ(rs->gpu_textures(), textures - 1) << "the green texture left";
    frame();
    // Reads the red byte of the middle pixel directly, on the 0 to 255 scale; the + 1 further down
    // picks the green byte of the same pixel.
    EXPECT_GT(px[(static_cast<std::size_t>(ph / 2) * pw + pw / 2) * 4], 200) << "the red box still draws";

    hidden->set_active(true);
    frame();
    // Showing the object again needs no call by the test: drawing it brings its texture back to
    // the GPU and the count back to the first value.
    EXPECT_EQ(rs->gpu_textures(), textures);
    EXPECT_GT(px[(static_cast<std::size_t>(ph / 2) * pw + pw / 2) * 4 + 1], 200) << "the sphere draws again";
}

// A camera looking straight down on a floor; a slab floats 2 m up and the sun, 30 degrees
// off the vertical, throws its shadow beside it.
TEST_F(GlRender, SunShadowFallsWhereTheSlabBlocksTheSunAndGoesWithTheSetting) {
    Camera* cam = camera(Vec3(0, 14, 0));
    cam->transform()->set_euler_angles(Vec3(90, 0, 0));
    GameObject* sun = GameObject::create("sun");
    sun->transform()->set_euler_angles(Vec3(60, 0, 0));  // down and towards +z
    sun->add_component<Light>();
    // A unit box scaled to height 1 and centred at -0.5 has its top at y = 0, so points given with
    // y = 0 lie on the visible floor.
    solid(PrimitiveType::Box, Vec3(0, -0.5f, 0), Vec3(40, 1, 40), Vec4(0.8f, 0.8f, 0.8f, 1));
    solid(PrimitiveType::Box, Vec3(0, 2, 0), Vec3(2, 0.2f, 2), Vec4(0.8f, 0.8f, 0.8f, 1));
    // The camera is 14 above the floor, so a shadow distance of 30 takes in the floor points that
    // are sampled.
    rs->settings.shadow_distance = 30.0f;
    // Projects a world point with the camera and reads the pixel there, so the checks can speak in
    // metres. Viewport y grows upwards and at_frac() counts downwards, hence 1 - v.y.
    auto lum_at = [&](Vec3 p) {
        const Vec3 v = cam->world_to_viewport_point(p);
        return luminance(at_frac(v.x, 1.0f - v.y));
    };
    // The shadow spans z from 0.15 to 2.15 m; the slab hides the floor up to z = 1.
    const Vec3 shade(0, 0, 1.6f), open(0, 0, -4.0f);
    rs->settings.shadow_size = 1024;
    frame();
    EXPECT_GT(lum_at(open), 0.3f);
    // The sun drops at 60 degrees, so the shadow moves 2 / tan(60°) = 1.15 along z from the slab.
    // Seen from 14 up, the slab's upper edge covers the floor to about z = 1.18, so 1.6 is both in
    // shadow and in sight.
    EXPECT_LT(lum_at(shade), lum_at(open) * 0.6f) << "the slab's shadow";
    // Soft edge: across the shadow's far edge (z = 2.15) the floor brightens over texels,
    // with a value between the two on the way.
    bool between = false;
    // Walks over the far edge in 1 cm steps and looks for one reading at least 15% above the
    // shadow and 10% below the open floor. A hard step would jump from one to the other.
    for (float z = 1.9f; z <= 2.4f; z += 0.01f) {
        const float l = lum_at(Vec3(0, 0, z));
        if (l > lum_at(shade) * 1.15f && l < lum_at(open) * 0.9f) between = true;
    }
    EXPECT_TRUE(between) << "a graded edge, not a hard step";
    // Size 0 turns the shadow map off. The sun meets the flat floor at one angle everywhere, so
    // the two points should then match.
    rs->settings.shadow_size = 0;
    frame();
    EXPECT_NEAR(lum_at(shade), lum_at(open), 0.03f) << "no shadow map, no shadow";
}

TEST_F(GlRender, PointLightsLightTheirSurroundingsUpToTheirRangeAndCount) {
    Camera* cam = camera(Vec3(0, 14, 0));
    cam->transform()->set_euler_angles(Vec3(90, 0, 0));
    // No sun is added, so away from the lamp the floor shows nothing but this low ambient light.
    rs->settings.ambient = Vec3(0.05f);
    solid(PrimitiveType::Box, Vec3(0, -0.5f, 0), Vec3(40, 1, 40), Vec4(0.8f, 0.8f, 0.8f, 1));
    GameObject* lamp = GameObject::create("lamp");
    lamp->transform()->set_position(Vec3(0, 1, 0));
    auto* pl = lamp->add_component<PointLight>();
    pl->range = 5.0f;
    pl->intensity = 3.0f;
    auto lum_at = [&](Vec3 p) {
        const Vec3 v = cam->world_to_viewport_point(p);
        return luminance(at_frac(v.x, 1.0f - v.y));
    };
    frame();
    // The lamp hangs 1 above the floor, so (8, 0, 0) is about 8.06 from it and (6, 0, 0) about
    // 6.08, both past the range of 5. The first serves as the reference for unlit floor, also
    // after the next frame.
    const float dark = lum_at(Vec3(8, 0, 0));
    EXPECT_GT(lum_at(Vec3(0, 0, 0)), dark + 0.25f) << "lit under the lamp";
    EXPECT_NEAR(lum_at(Vec3(6, 0, 0)), dark, 0.02f) << "nothing beyond its range";
    EXPECT_EQ(rs->stats().point_lights, 1);
    // The lamp itself stays in the scene; a limit of 0 must be enough to bring the spot below it
    // down to the dark value.
    rs->settings.max_point_lights = 0;
    frame();
    EXPECT_NEAR(lum_at(Vec3(0, 0, 0)), dark, 0.02f) << "a preset without point lights";
}

TEST_F(GlRender, DecalsMarkTheSurfaceUnderThem) {
    Camera* cam = camera(Vec3(0, 6, 0));
    cam->transform()->set_euler_angles(Vec3(90, 0, 0));
    GameObject::create("sun")->add_component<Light>();
    solid(PrimitiveType::Box, Vec3(0, -0.5f, 0), Vec3(40, 1, 40), Vec4(0.9f, 0.9f, 0.9f, 1));
    frame();
    const Vec3 before = at_frac(0.5f, 0.5f);
    // Placed at the origin on the floor's top face and facing up like the floor, so it lands in
    // the middle of the downward view where both samples are taken.
    rs->add_decal(DecalKind::Blood, Vec3(0), Vec3(0, 1, 0), 2.0f);
    frame();
    const Vec3 after = at_frac(0.5f, 0.5f);
    EXPECT_EQ(rs->stats().decals, 1);
    EXPECT_LT(luminance(after), luminance(before) * 0.7f) << "dark blood over the pale floor";
    // The floor is neutral grey with red equal to green, so merely darkening it would keep the
    // ratio at 1 and fail here.
    EXPECT_GT(after.r, after.g * 1.5f) << "red";
}

// Two renderers share one skinned quad whose only bone each moves to another side: the
// GPU must read each instance's own palette (one instanced draw), and a rigid copy of the
// same geometry stays in the middle.
TEST_F(GlRender, SkinnedInstancesFollowTheirOwnBones) {
    camera(Vec3(0, 0, -5));
    auto quad = Mesh::make_quad(1.0f);
    auto skinned = std::make_shared<Mesh>("skinned_quad", quad->vertices(), quad->indices());
    // There must be one SkinWeights entry per vertex. The default entries are used as they are,
    // and the test relies on them to tie every vertex to the single bone.
    skinned->set_skin(std::vector<SkinWeights>(skinned->vertices().size()));
    auto red = std::make_shared<Material>("red", Vec4(1, 0, 0, 1));
    red->unlit = true;
    auto green = std::make_shared<Material>("green", Vec4(0, 1, 0, 1));
    green->unlit = true;
    for (float side : {-1.0f, 1.0f}) {
        auto* go = GameObject::create("zombie");
        auto* bone = GameObject::create("bone", go->transform());
        // The bone is a child of the renderer's object, and the object stays at the origin. If the
        // bone were ignored, both copies would land in the middle with the rigid quad.
        bone->transform()->set_local_position(Vec3(1.5f * side, 0, 0));
        auto* r = go->add_component<SkinnedMeshRenderer>(skinned, red);
        r->bones = {bone->transform()};
        // An identity inverse bind adds no offset, so the quad is centred on the bone itself, at x
        // = -1.5 or 1.5.
        r->inverse_bind = {Mat4(1.0f)};
    }
    GameObject::create("rigid")->add_component<MeshRenderer>(quad, green);
    frame();
    // At distance 5 the half width of the view is about 5.13. The left quad, from x = -2 to -1,
    // covers 0.305 to 0.403 of the screen and the middle one 0.451 to 0.549, so the three samples
    // each hit a different quad.
    EXPECT_GT(at_frac(0.32f, 0.5f).r, 0.9f);
    EXPECT_GT(at_frac(0.68f, 0.5f).r, 0.9f);
    EXPECT_GT(at_frac(0.5f, 0.5f).g, 0.9f);
    EXPECT_LT(at_frac(0.5f, 0.5f).r, 0.1f);
    // One batch is the skinned pair and the other the rigid quad; a batch per skinned renderer
    // would make it 3.
    EXPECT_EQ(rs->stats().batches, 2) << "the two skinned copies draw as one batch";
}

// HUD images of different textures and text go out in one draw from the painter's atlas,
// each image still showing its own texels (no neighbour bleeding in at its edges).
TEST_F(GlRender, HudImagesAndTextShareOneDraw) {
    camera(Vec3(0, 0, -5), Vec4(0, 0, 0, 1));
    auto* canvas = GameObject::create("Canvas");
    canvas->add_component<Canvas>();
    const Vec4 colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    std::vector<TextureRef> keep;
    std::vector<GameObject*> images;
    for (int i = 0; i < 3; ++i) {
        // The textures are kept by the test because the first one is repainted later through the
        // same reference.
        keep.push_back(Texture::solid(colours[i], 16));
        auto* go = GameObject::create("Icon", canvas->transform());
        // Icons 100 wide start at 40, 160 and 280, so there are 20 units of black between them and
        // a sample never falls on a neighbour.
        go->add_component<RectTransform>()->place(Anchor::TopLeft, Vec2(40.0f + 120.0f * static_cast<float>(i), -40), Vec2(100, 100));
        go->add_component<RawImage>()->texture = textures::handle(keep.back());
        images.push_back(go);
    }
    auto* label = GameObject::create("Label", canvas->transform());
    label->add_component<RectTransform>()->place(Anchor::BottomLeft, Vec2(20, 20), Vec2(400, 60));
    label->add_component<Text>()->text = "Kills : 12";
    frame();
    EXPECT_EQ(rs->stats().ui_draw_calls, 1);
    auto& ui = world->system<UiSystem>();
    for (int i = 0; i < 3; ++i) {
        const Rect r = ui.screen_rect(images[static_cast<std::size_t>(i)]);
        // Centre and the pixel just inside each edge.
        for (Vec2 f : {Vec2(0.5f, 0.5f), Vec2(0.005f, 0.5f), Vec2(0.995f, 0.5f), Vec2(0.5f, 0.005f), Vec2(0.5f, 0.995f)}) {
            // The extra - 1 puts the lowest row, 0 from the bottom, on ph - 1 instead of past the
            // buffer. For an icon 50 pixels wide, 0.005 and 0.995 give 0.25 and 49.75, its first
            // and last columns.
            const Vec3 c = at(static_cast<int>(r.min.x + r.size.x * f.x), ph - 1 - static_cast<int>(r.min.y + r.size.y * f.y));
            EXPECT_NEAR(c.r, colours[i].r, 0.05f) << "image " << i << " at " << f.x << "," << f.y;
            EXPECT_NEAR(c.g, colours[i].g, 0.05f) << "image " << i << " at " << f.x << "," << f.y;
            EXPECT_NEAR(c.b, colours[i].b, 0.05f) << "image " << i << " at " << f.x << "," << f.y;
        }
    }
    // A texture repainted after its first draw shows its new pixels.
    keep[0]->set_pixels(16, 16, Texture::solid(Vec4(1, 1, 0, 1), 16)->pixels().data());
    frame();
    const Rect r0 = ui.screen_rect(images[0]);
    const Vec3 c = at(static_cast<int>(r0.min.x + r0.size.x * 0.5f), ph - 1 - static_cast<int>(r0.min.y + r0.size.y * 0.5f));
    // The icon was pure red with no green, so high green shows that the new pixels replaced the
    // ones uploaded earlier.
    EXPECT_GT(c.g, 0.95f);
    EXPECT_GT(c.r, 0.95f);
}

// A model mesh gets coarser stand-ins; the renderer draws them where the object covers
// few pixels, leaves out what covers less than one, and a plain-surface view batches one
// mesh whatever its textures, in each texture's mean colour.
TEST_F(GlRender, SmallOnScreenDrawsCoarserAndPlainViewsBatchByMesh) {
    auto fine = Mesh::make_sphere(0.5f, 64, 48);
    // Builds two coarser meshes, linked as fine->lod and fine->lod->lod. The next assert checks
    // both links before they are followed.
    ASSERT_EQ(fine->build_lods(), 2);
    ASSERT_TRUE(fine->lod && fine->lod->lod);
    // Three indices make one triangle, which lets the renderer's triangle counter tell the three
    // levels apart.
    const std::size_t full = fine->indices().size() / 3, mid = fine->lod->indices().size() / 3,
                      far = fine->lod->lod->indices().size() / 3;
    EXPECT_LT(mid, full / 2);
    EXPECT_LT(far, mid / 2);
    EXPECT_EQ(fine->lod->vertices().size(), fine->vertices().size()) << "same vertices: skin weights carry over";

    Camera* cam = camera(Vec3(0, 0, -3), Vec4(0, 0, 0, 1));
    auto* go = GameObject::create("ball");
    go->add_component<MeshRenderer>(fine, std::make_shared<Material>("m"));
    frame();
    EXPECT_EQ(rs->stats().triangles, static_cast<long>(full)) << "close: the full mesh";
    go->transform()->set_position(Vec3(0, 0, 25));  // ~11 px across its radius
    frame();
    EXPECT_EQ(rs->stats().triangles, static_cast<long>(mid));
    // At 203 away the view is about 234 high, so a ball 1 across covers 360 / 234, some 1.5
    // pixels: still enough to be drawn, with the coarsest mesh.
    go->transform()->set_position(Vec3(0, 0, 200));
    frame();
    EXPECT_EQ(rs->stats().triangles, static_cast<long>(far));
    // A thousandth of the size takes those 1.5 pixels far below one, so the object is dropped
    // altogether rather than drawn coarser.
    go->transform()->set_local_scale(Vec3(0.001f));
    frame();
    EXPECT_EQ(rs->stats().objects, 0) << "under a pixel: left out";
    EXPECT_EQ(rs->stats().triangles, 0);
    // Removed at once, so the ball plays no part in the batch count of the plain view.
    world->destroy_immediate(go);

    // Plain view: two textures on one mesh are one draw, each in its mean colour.
    cam->plain_surfaces = true;
    rs->settings.ambient = Vec3(1.0f);
    // Two opaque texels, one red and one black, whose mean red is 0.5. Neither texel has that
    // value, so the reading tells the mean colour from the texture itself.
    auto checker = std::make_shared<Texture>(2, 1, std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 0, 255});
    auto blue = Texture::solid(Vec4(0, 0, 1, 1), 2);
    for (float x : {-1.0f, 1.0f}) {
        auto m = std::make_shared<Material>("t");
        m->texture = x < 0 ? checker : blue;
        m->unlit = true;
        auto* q = GameObject::create("quad");
        q->transform()->set_position(Vec3(x, 0, 0));
        q->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Quad), m);
    }
    frame();
    // In the ordinary view a batch needs the same mesh and texture, which would give 2 here.
    EXPECT_EQ(rs->stats().batches, 1);
    // The quads are centred at x = -1 and 1, seen from 3 away, and span about 0.26 to 0.42 and
    // 0.58 to 0.74 of the width, so each sample is inside one of them.
    const Vec3 left = at_frac(0.38f, 0.5f), right = at_frac(0.62f, 0.5f);
    EXPECT_NEAR(left.r, 0.5f, 0.05f) << "half red, half black: dark red all over";
    EXPECT_LT(left.b, 0.05f);
    EXPECT_GT(right.b, 0.9f);
}

// The ORM map as glTF packs it: occlusion (R) darkens the sky light, roughness (G) spreads
// or gathers the sun's highlight, metal (B) trades the diffuse light for a tinted reflection.
TEST_F(GlRender, OrmMapShadesOcclusionRoughnessAndMetal) {
    Camera* cam = camera(Vec3(0, 6, 0), Vec4(0, 0, 0, 1));
    cam->transform()->set_euler_angles(Vec3(90, 0, 0));
    GameObject* sun = GameObject::create("sun");
    sun->transform()->set_euler_angles(Vec3(90, 0, 0));  // straight down: the mirror point is the centre
    auto* light = sun->add_component<Light>();
    rs->settings.shadow_size = 0;
    rs->settings.ambient = Vec3(0.5f);
    MeshRenderer* floor = solid(PrimitiveType::Box, Vec3(0, -0.5f, 0), Vec3(40, 1, 40), Vec4(0.7f, 0.7f, 0.7f, 1));
    Material& m = floor->material();
    // As in glTF, these factors multiply the map's channels, so 1 passes the map's roughness and
    // metal through unchanged. With a metallic factor of 0 the B channel could make no difference.
    m.metallic = 1.0f;
    m.roughness = 1.0f;
    // Swaps in a uniform map, sets the sun, draws a frame and reads the centre. Both inputs are
    // set anew at each call, while the ambient light and occlusion strength carry over from
    // whatever was set last.
    auto lum = [&](Vec3 orm, float sun_on) {
        m.orm_texture = Texture::solid(Vec4(orm, 1.0f), 2);
        light->intensity = sun_on;
        frame();
        return luminance(at_frac(0.5f, 0.5f));
    };
    // With the sun at 0 just the ambient light is left, and the two maps differ in R alone, so the
    // difference is the occlusion.
    const float open_sky = lum(Vec3(1, 1, 0), 0.0f), occluded_sky = lum(Vec3(0.2f, 1, 0), 0.0f);
    EXPECT_GT(open_sky, 0.1f);
    EXPECT_LT(occluded_sky, open_sky * 0.7f) << "occlusion darkens the ambient light";
    rs->settings.ambient = Vec3(0.05f);  // the sun's share, well below the tone map's shoulder
    // Roughness goes from 1 to 0.2 with R and B unchanged. Camera and sun are both straight above
    // the centre, so the reflected sun goes right back to the camera.
    const float rough = lum(Vec3(1, 1, 0), 1.0f), glossy = lum(Vec3(1, 0.2f, 0), 1.0f);
    EXPECT_GT(glossy, rough + 0.1f) << "a smooth surface gathers the highlight at the mirror point";
    const float metal = lum(Vec3(1, 1, 1), 1.0f);
    EXPECT_LT(metal, rough * 0.8f) << "a rough metal loses the diffuse light";
    // An occlusion strength of 0 ignores R.
    m.occlusion_strength = 0.0f;
    rs->settings.ambient = Vec3(0.5f);
    // Ambient is back at 0.5 to match the conditions of open_sky; the map still says 0.2, which
    // darkened the floor by more than 30% before.
    EXPECT_NEAR(lum(Vec3(0.2f, 1, 0), 0.0f), open_sky, 0.02f);
}
