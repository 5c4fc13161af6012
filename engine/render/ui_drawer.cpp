/*
 * Turns the UiSystem's draw list into 2D painter calls. An item carries a rect with y up and a
 * finished colour; draw() flips the rect to y down, sets a rotation about its centre when there is
 * one, and picks image, raw image or text drawing by the graphic's dynamic type. The UiSystem must
 * know the painter's size before the scale and the list are read from it. Items are painted in
 * list order, so later ones land on top.
 */
#include "engine/render/ui_drawer.h"

#include <algorithm>

#include "engine/render/icons.h"
#include "engine/render/nine_slice.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// UI rects are bottom-left origin with y up; the painter's are top-left with y down.
Rect2 to_painter(const Rect& r, float screen_h) {
    // The painter wants the top edge, so the height is added before flipping: on a screen 720
    // high, a rect at y 10 with height 50 lands at 720 - 60 = 660.
    return Rect2{r.min.x, screen_h - (r.min.y + r.size.y), r.size.x, r.size.y};
}

// `pixels`: how tall it is drawn, so an icon comes from the file that suits that size.
const Texture* sprite_texture(const std::string& name, float pixels) {
    // The order decides name clashes: an icon wins over a registered texture, which wins over a
    // built-in sprite. An empty name gives null, which draws plain colour.
    if (name.empty()) return nullptr;
    if (icons::is_icon(name)) return icons::get(name, pixels).get();
    if (TextureRef t = textures::named(name)) return t.get();
    return sprites::get(name).get();
}

bool sliced(const Image& img, const Texture& tex) {
    // One positive side is enough to slice. A filled image is excluded because the fills in
    // draw_image crop or sweep a single quad.
    const Vec4& b = tex.slice_border;
    return img.fill_method == FillMethod::None && (b.x > 0.0f || b.y > 0.0f || b.z > 0.0f || b.w > 0.0f);
}

void draw_image(Painter2D& p, const Image& img, Rect2 r, Vec4 c, float canvas_scale) {
    // A wide rect asks for half its width: 200 by 40 looks up an icon for 100 pixels, not 40.
    const Texture* tex = sprite_texture(img.shown_sprite(), std::max(r.w * 0.5f, r.h));
    if (tex && sliced(img, *tex)) {
        // The canvas scale turns reference pixels per texel into screen pixels: 0.5 on a canvas
        // scaled by 2 gives 1. Returning here means preserve_aspect has no effect on a sliced
        // image.
        const NineSlice n = nine_slice(r, tex->width(), tex->height(), tex->slice_border, tex->slice_scale * canvas_scale);
        for (int i = 0; i < n.count; ++i) p.rect(n.quads[static_cast<std::size_t>(i)].dst, c, tex, n.quads[static_cast<std::size_t>(i)].uv);
        return;
    }
    // Shrinks r to the texture's proportions and centres it, so the fills below work on the
    // smaller rect. A square texture in a 200 by 100 rect gets width 100 and moves right by 50.
    // The height checks keep the two ratios from dividing by zero.
    if (img.preserve_aspect && tex && tex->height() > 0 && r.h > 0) {
        float ta = static_cast<float>(tex->width()) / static_cast<float>(tex->height());
        float ra = r.w / r.h;
        if (ra > ta) {
            float w = r.h * ta;
            r.x += (r.w - w) * 0.5f;
            r.w = w;
        } else {
            float h = r.w / ta;
            r.y += (r.h - h) * 0.5f;
            r.h = h;
        }
    }
    float f = img.fill_amount();
    int o = img.fill_origin;
    bool cw = img.fill_clockwise;
    switch (img.fill_method) {
        case FillMethod::None: p.rect(r, c, tex); break;
        // The uv rect is cropped by the same fraction as the quad, so the picture is uncovered
        // rather than squashed. At 0.25 of a 200 wide rect, 50 pixels show u 0 to 0.25, or from
        // the right, u 0.75 to 1.
        case FillMethod::Horizontal:
            if (o == 1)  // from the right
                p.rect(Rect2{r.x + r.w * (1 - f), r.y, r.w * f, r.h}, c, tex, Rect2{1 - f, 0, f, 1});
            else
                p.rect(Rect2{r.x, r.y, r.w * f, r.h}, c, tex, Rect2{0, 0, f, 1});
            break;
        case FillMethod::Vertical:
            if (o == 1)  // from the top
                p.rect(Rect2{r.x, r.y, r.w, r.h * f}, c, tex, Rect2{0, 0, 1, f});
            else
                p.rect(Rect2{r.x, r.y + r.h * (1 - f), r.w, r.h * f}, c, tex, Rect2{0, 1 - f, 1, f});
            break;
        case FillMethod::Radial90: {
            // Origins clockwise from the bottom-left corner; angles: 0 up, clockwise.
            const Vec2 centres[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
            // Wraps any origin into 0..3, negative ones included: -1 becomes 3, 5 becomes 1.
            int k = ((o % 4) + 4) % 4;
            // Corner k's quarter runs from start to start + 90. Anticlockwise begins at the far
            // end and sweeps back, so corner 1 goes from 180 towards 90.
            float start = 90.0f * static_cast<float>(k);
            if (cw)
                p.radial(r, c, centres[k], start, 90.0f * f, tex);
            else
                p.radial(r, c, centres[k], start + 90.0f, -90.0f * f, tex);
            break;
        }
        case FillMethod::Radial180: {
            // Origins: bottom, left, top, right edge.
            const Vec2 centres[4] = {{0.5f, 1}, {0, 0.5f}, {0.5f, 0}, {1, 0.5f}};
            // Each start lies along the origin's edge so that a clockwise half turn crosses the
            // rect: from the bottom, 270 (left) through up to 90 (right).
            const float starts[4] = {270, 0, 90, 180};
            int k = ((o % 4) + 4) % 4;
            if (cw)
                p.radial(r, c, centres[k], starts[k], 180.0f * f, tex);
            else
                p.radial(r, c, centres[k], starts[k] + 180.0f, -180.0f * f, tex);
            break;
        }
        case FillMethod::Radial360: {
            const float starts[4] = {180, 270, 0, 90};  // bottom, left, top, right
            int k = ((o % 4) + 4) % 4;
            p.radial(r, c, Vec2(0.5f), starts[k], (cw ? 360.0f : -360.0f) * f, tex);
            break;
        }
    }
}

void draw_text(Painter2D& p, const Text& t, const Rect2& r, Vec4 c, float scale) {
    // Upper left is the starting point; the cases set just what differs from it.
    TextAlign h = TextAlign::Left;
    TextVAlign v = TextVAlign::Top;
    switch (t.alignment) {
        case TextAlignment::UpperLeft: break;
        case TextAlignment::UpperCenter: h = TextAlign::Center; break;
        case TextAlignment::UpperRight: h = TextAlign::Right; break;
        case TextAlignment::MiddleLeft: v = TextVAlign::Middle; break;
        case TextAlignment::MiddleCenter: h = TextAlign::Center; v = TextVAlign::Middle; break;
        case TextAlignment::MiddleRight: h = TextAlign::Right; v = TextVAlign::Middle; break;
        case TextAlignment::LowerLeft: v = TextVAlign::Bottom; break;
        case TextAlignment::LowerCenter: h = TextAlign::Center; v = TextVAlign::Bottom; break;
        case TextAlignment::LowerRight: h = TextAlign::Right; v = TextVAlign::Bottom; break;
    }
    float size = static_cast<float>(t.font_size) * scale;
    // Bold texts are the titles and numbers: the display face.
    if (t.bold) p.set_font(FontFace::Display);
    p.text(t.text, r, size, c, h, v, true);
    if (t.bold) p.set_font(FontFace::Body);
}

}  // namespace

void UiDrawer::draw(Painter2D& p) {
    UiSystem* ui = world_.find_system<UiSystem>();
    if (!ui) return;
    Vec2 screen(static_cast<float>(p.width()), static_cast<float>(p.height()));
    // Must come before scale() and build_draw_list(), which would otherwise work from the previous
    // screen size.
    if (ui->screen_size() != screen) ui->set_screen_size(screen);
    float scale = ui->scale();
    for (const UiSystem::DrawItem& item : ui->build_draw_list()) {
        Rect2 r = to_painter(item.rect, screen.y);
        // Anticlockwise with y up is clockwise negated with y down.
        if (item.rotation != 0.0f) p.set_rotation(-item.rotation, Vec2(r.x + r.w * 0.5f, r.y + r.h * 0.5f));
        if (auto* img = dynamic_cast<const Image*>(item.graphic)) {
            draw_image(p, *img, r, item.color, scale);
        } else if (auto* raw = dynamic_cast<const RawImage*>(item.graphic)) {
            // A nonzero handle takes precedence over the name, even when its texture is gone. The
            // built-in sprites are a last resort, asked through exists() first so that an unknown
            // name stays null instead of turning into "white".
            TextureRef tex = raw->texture ? textures::get(raw->texture)
                             : icons::is_icon(raw->texture_name) ? icons::get(raw->texture_name, r.h)
                                                                 : textures::named(raw->texture_name);
            if (!tex && !raw->texture_name.empty() && sprites::exists(raw->texture_name)) tex = sprites::get(raw->texture_name);
            const Rect& u = raw->uv_rect;
            // uv_rect counts v from the bottom, the painter from the top: the bottom quarter (y 0,
            // height 0.25) becomes v 0.75 to 1.
            p.rect(r, item.color, tex.get(), Rect2{u.min.x, 1.0f - (u.min.y + u.size.y), u.size.x, u.size.y});
        } else if (auto* txt = dynamic_cast<const Text*>(item.graphic)) {
            draw_text(p, *txt, r, item.color, scale);
        }
        // The rotation is painter state, so it is cleared before the next item, which may have
        // none.
        if (item.rotation != 0.0f) p.set_rotation(0.0f, Vec2(0.0f));
    }
}

}  // namespace engine
