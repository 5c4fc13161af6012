// 9-slice geometry: corners keep their drawn size, the pieces tile the rect exactly, and
// a rect smaller than its borders shrinks them instead of folding them over each other.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/nine_slice.h"
#include "engine/render/texture.h"
#include "engine/render/ui_drawer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace {

using engine::NineSlice;
using engine::Rect2;
using engine::Vec4;

float area(const Rect2& r) { return r.w * r.h; }
bool overlap(const Rect2& a, const Rect2& b) {
    return a.x < b.x + b.w - 1e-4f && b.x < a.x + a.w - 1e-4f && a.y < b.y + b.h - 1e-4f && b.y < a.y + a.h - 1e-4f;
}

struct Case {
    const char* what;
    Rect2 dst;
    int tex_w, tex_h;
    Vec4 border;  // left, bottom, right, top (texels)
    float scale;  // pixels per texel
    int quads;
    float left, top, right, bottom;  // drawn border sizes, pixels
};

TEST(NineSlice, CornersKeepTheirSizeAndThePiecesTileTheRect) {
    const Case cases[] = {
        {"wide button", {10, 20, 300, 80}, 48, 48, Vec4(16), 1.0f, 9, 16, 16, 16, 16},
        {"sprite at twice the size on a 1.5x screen", {0, 0, 400, 120}, 96, 96, Vec4(32), 0.75f, 9, 24, 24, 24, 24},
        {"narrower than its borders", {0, 0, 20, 100}, 48, 48, Vec4(16), 1.0f, 6, 10, 16, 10, 16},
        {"lower than its borders", {5, 5, 100, 8}, 48, 48, Vec4(16), 1.0f, 6, 16, 4, 16, 4},
        {"no left border", {0, 0, 100, 100}, 48, 48, Vec4(0, 8, 8, 8), 1.0f, 6, 0, 8, 8, 8},
        {"uneven borders", {0, 0, 100, 60}, 64, 32, Vec4(4, 6, 10, 12), 2.0f, 9, 8, 24, 20, 12},
        {"borders past the texture", {0, 0, 100, 100}, 16, 16, Vec4(12, 12, 12, 12), 1.0f, 9, 12, 12, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NineSlice n = engine::nine_slice(c.dst, c.tex_w, c.tex_h, c.border, c.scale);
        ASSERT_EQ(n.count, c.quads);
        float total = 0.0f, min_x = 1e9f, min_y = 1e9f, max_x = -1e9f, max_y = -1e9f;
        for (int i = 0; i < n.count; ++i) {
            const Rect2& q = n.quads[static_cast<std::size_t>(i)].dst;
            total += area(q);
            min_x = std::min(min_x, q.x);
            min_y = std::min(min_y, q.y);
            max_x = std::max(max_x, q.x + q.w);
            max_y = std::max(max_y, q.y + q.h);
            for (int j = i + 1; j < n.count; ++j) EXPECT_FALSE(overlap(q, n.quads[static_cast<std::size_t>(j)].dst)) << i << " " << j;
        }
        EXPECT_NEAR(total, area(c.dst), 1e-2f);
        EXPECT_NEAR(min_x, c.dst.x, 1e-4f);
        EXPECT_NEAR(min_y, c.dst.y, 1e-4f);
        EXPECT_NEAR(max_x, c.dst.x + c.dst.w, 1e-3f);
        EXPECT_NEAR(max_y, c.dst.y + c.dst.h, 1e-3f);

        // The top-left piece (or what stands at the rect's top-left) has the drawn left and
        // top borders; the bottom-right one the right and bottom borders.
        const engine::SliceQuad& first = n.quads[0];
        const engine::SliceQuad& last = n.quads[static_cast<std::size_t>(n.count - 1)];
        if (c.left > 0) {
            EXPECT_NEAR(first.dst.w, c.left, 1e-3f);
        }
        if (c.top > 0) {
            EXPECT_NEAR(first.dst.h, c.top, 1e-3f);
        }
        if (c.right > 0) {
            EXPECT_NEAR(last.dst.w, c.right, 1e-3f);
        }
        if (c.bottom > 0) {
            EXPECT_NEAR(last.dst.h, c.bottom, 1e-3f);
        }
        // Texture coordinates: the corners sample exactly the border texels.
        EXPECT_FLOAT_EQ(first.uv.x, 0.0f);
        EXPECT_FLOAT_EQ(first.uv.y, 0.0f);
        EXPECT_FLOAT_EQ(last.uv.x + last.uv.w, 1.0f);
        EXPECT_FLOAT_EQ(last.uv.y + last.uv.h, 1.0f);
        if (c.left > 0) {
            EXPECT_NEAR(first.uv.w, std::min(c.border.x, float(c.tex_w)) / float(c.tex_w), 1e-6f);
        }
    }
}

TEST(NineSlice, NothingForAnEmptyRectOrTexture) {
    EXPECT_EQ(engine::nine_slice({0, 0, 0, 50}, 48, 48, Vec4(16), 1.0f).count, 0);
    EXPECT_EQ(engine::nine_slice({0, 0, 50, 50}, 0, 48, Vec4(16), 1.0f).count, 0);
}

}  // namespace

namespace {

// Keeps the rects the UI drawer asks for.
class RecordingPainter final : public engine::Painter2D {
public:
    RecordingPainter(int w, int h) : w_(w), h_(h) {}
    struct Call {
        Rect2 r, uv;
        const engine::Texture* tex;
    };
    std::vector<Call> calls;
    int width() const override { return w_; }
    int height() const override { return h_; }
    void rect(const Rect2& r, engine::Vec4, const engine::Texture* tex, const Rect2& uv) override {
        calls.push_back({r, uv, tex});
    }
    void radial(const Rect2& r, engine::Vec4, engine::Vec2, float, float, const engine::Texture* tex) override {
        calls.push_back({r, Rect2{}, tex});
    }
    void text(std::string_view, const Rect2&, float, engine::Vec4, engine::TextAlign, engine::TextVAlign, bool) override {}
    float text_width(std::string_view, float) override { return 0.0f; }
    void clip(const Rect2&) override {}
    void set_rotation(float, engine::Vec2) override {}

private:
    int w_, h_;
};

// The drawer slices an image whose sprite has a border, at the screen's scale; a filled
// image (a bar) and a sprite without a border stay one rect.
TEST(NineSlice, TheUiDrawerSlicesBorderedSprites) {
    auto tex = std::make_shared<engine::Texture>(48, 48, std::vector<std::uint8_t>(48 * 48 * 4, 255), "panel");
    tex->slice_border = Vec4(16.0f);
    tex->slice_scale = 0.5f;  // painted at twice the reference size
    engine::textures::put("test.panel", tex);
    auto plain = std::make_shared<engine::Texture>(48, 48, std::vector<std::uint8_t>(48 * 48 * 4, 255), "plain");
    engine::textures::put("test.plain", plain);

    engine::World w;
    w.system<engine::UiSystem>();
    engine::GameObject* root = engine::GameObject::create("Canvas");
    root->add_component<engine::Canvas>();
    auto image = [&](const char* name, const char* sprite, engine::Vec2 at) {
        engine::GameObject* g = engine::GameObject::create(name, root->transform());
        g->add_component<engine::RectTransform>()->place(engine::Anchor::BottomLeft, at, engine::Vec2(300.0f, 100.0f));
        auto* i = g->add_component<engine::Image>();
        i->sprite = sprite;
        return i;
    };
    image("Sliced", "test.panel", engine::Vec2(100.0f, 100.0f));
    image("Filled", "test.panel", engine::Vec2(100.0f, 300.0f))->fill_method = engine::FillMethod::Horizontal;
    image("Whole", "test.plain", engine::Vec2(100.0f, 500.0f));

    RecordingPainter p(1920, 1080);  // 1.5 screen pixels per reference pixel
    engine::UiDrawer(w).draw(p);
    ASSERT_EQ(p.calls.size(), 11u) << "nine pieces, a filled bar and a whole sprite";
    // The first piece is the top-left corner: 16 texels * 0.5 * 1.5 = 12 pixels square.
    EXPECT_FLOAT_EQ(p.calls[0].r.w, 12.0f);
    EXPECT_FLOAT_EQ(p.calls[0].r.h, 12.0f);
    EXPECT_FLOAT_EQ(p.calls[0].r.x, 150.0f);
    EXPECT_FLOAT_EQ(p.calls[0].uv.w, 16.0f / 48.0f);
    EXPECT_FLOAT_EQ(p.calls[9].r.w, 450.0f) << "the filled bar is one rect";
    EXPECT_FLOAT_EQ(p.calls[10].r.w, 450.0f) << "a sprite without a border is one rect";
    engine::textures::put("test.panel", nullptr);
    engine::textures::put("test.plain", nullptr);
}

}  // namespace
