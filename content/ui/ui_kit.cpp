/*
 * Builds the screens' widgets in layers: node makes an object on the UI layer, place gives it a
 * rectangle, image and text add a graphic, and panel, button, bar and slider are put together from
 * those. Sizes, colours and images come from one style table, read on first use and shared by all
 * builders, while sprites are loaded one by one as a look first needs them. Two small behaviours
 * keep working after a widget is built: one recolours button labels as buttons lock and unlock,
 * the other moves panels in when they are shown.
 */
#include "content/ui/ui_kit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "game/common/data_path.h"

namespace content::ui {

using namespace engine;

namespace {

// Remembers one style image's load, including a failed one: `tried` with an empty `sprite` means
// the file was missing, so it is neither searched for nor warned about again.
struct Loaded {
    bool tried = false;
    TextureRef texture;  // the registry only holds weak references
    std::string sprite;
};
std::array<Loaded, static_cast<std::size_t>(Slice::Count)> g_images;

// A button's label goes grey while the button cannot be pressed.
class ButtonLabelState final : public Behaviour {
public:
    Ref<Selectable> button;
    Ref<Text> label;
    bool locked_means_chosen = false;  // see as_choice
    // Runs each frame, so a lock or unlock made anywhere shows without the caller touching the
    // label. The exact colour comparison works because the kit's own labels take these very
    // palette values.
    void update() override {
        if (!button || !label) return;
        const Vec4 on = colour(Colour::Text), off = colour(Colour::TextDisabled);
        // Only a label in the kit's colours: a screen that colours its own label keeps it.
        if (label->color != on && label->color != off) return;
        // Reads as (interactable or locked_means_chosen) ? on : off, since || binds tighter than
        // ?:.
        label->color = button->is_interactable() || locked_means_chosen ? on : off;
    }
};

// Fades (and lifts) a panel in each time it shows; see animate_in.
class PanelMotion final : public Behaviour {
public:
    Motion motion = Motion::Fade;

    // Takes the panel's current position as its resting place, so a screen must position the panel
    // before showing it. With a zero length nothing runs and the panel simply appears.
    void on_enable() override {
        group_ = game_object()->get_component<CanvasGroup>();
        rect_ = game_object()->get_component<RectTransform>();
        if (rect_) home_ = rect_->anchored_position;
        elapsed_ = 0.0f;
        running_ = length() > 0.0f;
        apply();
    }
    // Hiding a panel halfway must put it back first; otherwise the next on_enable would record the
    // lowered position as home, and the panel would sink a little each time.
    void on_disable() override { finish(); }

    void update() override {
        if (!running_) return;
        // Tested before tapped(): a press on a button is also a new touch, and finishing would
        // shift the button from under the finger. The elapsed time stands still meanwhile.
        if (widget_held()) {
            // A finger is on one of its buttons: it stays where the finger found it, fully shown.
            if (group_) group_->set_alpha(1.0f);
            return;
        }
        if (tapped()) {
            finish();
            return;
        }
        // Unscaled time, so the motion does not depend on the game's time scale.
        elapsed_ += World::current().clock().unscaled_delta_time();
        if (elapsed_ >= length()) finish();
        else apply();
    }

private:
    // A Rise lasts as long as its slower part. With a fade of 0.2 s and a slide of 0.3 s it runs
    // 0.3 s, and the clamp in apply() holds the alpha at 1 for the last 0.1 s.
    float length() const {
        const Style& s = style();
        return motion == Motion::Rise ? std::max(s.slide_seconds, s.fade_seconds) : s.fade_seconds;
    }
    // Computes the pose from home_ and the elapsed time rather than adding steps, so uneven frames
    // cannot build up an error. A zero duration counts as already done, which also avoids dividing
    // by zero.
    void apply() {
        if (!running_) return;
        const Style& s = style();
        const float fade = s.fade_seconds > 0.0f ? std::clamp(elapsed_ / s.fade_seconds, 0.0f, 1.0f) : 1.0f;
        if (group_) group_->set_alpha(fade);
        if (motion == Motion::Rise && rect_) {
            const float k = s.slide_seconds > 0.0f ? std::clamp(elapsed_ / s.slide_seconds, 0.0f, 1.0f) : 1.0f;
            // Fast at first, then settling: halfway through (k = 0.5) ease is 1 - 0.125 = 0.875,
            // so with a slide_distance of 40 the panel is only 5 below home.
            const float ease = 1.0f - (1.0f - k) * (1.0f - k) * (1.0f - k);  // ease-out
            rect_->anchored_position = home_ - Vec2(0.0f, s.slide_distance * (1.0f - ease));
        }
    }
    // Does nothing once the motion has ended, so a panel that other code moves afterwards is not
    // pulled back to home_ when it is hidden.
    void finish() {
        if (!running_) return;
        running_ = false;
        if (group_) group_->set_alpha(1.0f);
        if (rect_) rect_->anchored_position = home_;
    }
    // Counts only presses that begin now; a finger already resting on the screen does not cut the
    // motion short. Without an input system the motion just runs its time.
    bool tapped() const {
        auto* in = World::current().find_system<InputSystem>();
        if (!in) return false;
        if (in->pointer_pressed(0)) return true;
        for (int i = 0; i < in->touch_count(); ++i)
            if (in->touch(i).phase == TouchPhase::Began) return true;
        return false;
    }
    bool widget_held() const {
        for (Selectable* s : game_object()->get_components_in_children<Selectable>())
            if (s->is_pressed()) return true;
        return false;
    }

    CanvasGroup* group_ = nullptr;
    RectTransform* rect_ = nullptr;
    Vec2 home_{0.0f};
    float elapsed_ = 0.0f;
    bool running_ = false;
};

// Zero or negative sides pass through unchanged. With a minimum of 48, (200, 30) becomes (200,
// 48), while (-12, 0) stays as it is.
Vec2 touchable(Vec2 size) {
    // Stretched sides take their size from the parent; fixed ones are kept touchable.
    const float m = std::max(style().min_touch, kMinTouchTarget);
    if (size.x > 0.0f) size.x = std::max(size.x, m);
    if (size.y > 0.0f) size.y = std::max(size.y, m);
    return size;
}

}  // namespace

const Style& style() {
    // A function-local static: if load_style throws, it stays uninitialised and the next call
    // reads the file again. After one success the table is fixed for the run.
    static const Style s = load_style(game::data_path("ui_style.json"));
    return s;
}

float safe_margin() { return style().safe_margin; }

Vec4 colour(Colour c) { return style().colour(c); }

std::string sprite_of(Slice s) {
    Loaded& l = g_images[static_cast<std::size_t>(s)];
    if (!l.tried) {
        // Set before loading, so that a failure counts as tried too.
        l.tried = true;
        const SliceImage& im = style().image(s);
        l.texture = Texture::load_asset(im.file);
        if (l.texture) {
            l.texture->slice_border = im.border;
            l.texture->slice_scale = 1.0f / static_cast<float>(im.scale);
            // The name comes from the style table's own entry, for example "ui.button_hud", and is
            // what Image::sprite refers to.
            l.sprite = std::string("ui.") + name_of(s);
            textures::put(l.sprite, l.texture);
        } else {
            log::warning(std::string("ui_style.json: images.") + name_of(s) + ": " + im.file +
                         " is missing; drawn as a plain rectangle");
        }
    }
    return l.sprite;
}

void set_look(Image* img, Slice s) {
    const SliceImage& im = style().image(s);
    // With the file present the image's colour is left alone. Without it, each look still brings
    // its own fill colour, so a change of look can show as a change of colour.
    img->sprite = sprite_of(s);
    // Without its file: plain, in the colour the image would have shown (a shape keeps the
    // caller's colour, which it only tints).
    if (img->sprite.empty() && s != Slice::Shape) img->color = im.fill;
}

GameObject* node(const std::string& name, Transform* parent) {
    GameObject* g = GameObject::create(name, parent);
    g->set_layer(kUiLayer);
    return g;
}

GameObject* canvas(const std::string& name, int sort_order) {
    GameObject* g = node(name, nullptr);
    g->add_component<Canvas>()->sort_order = sort_order;
    return g;
}

RectTransform* place(GameObject* go, Anchor a, Vec2 offset, Vec2 size) {
    auto* r = go->get_component<RectTransform>();
    // Reuses an existing RectTransform, so place can also move an object that is already built.
    if (!r) r = go->add_component<RectTransform>();
    r->place(a, offset, size);
    return r;
}

Image* image(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, Vec4 c) {
    GameObject* g = node(name, parent);
    place(g, a, offset, size);
    auto* i = g->add_component<Image>();
    i->color = c;
    return i;
}

Image* panel(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, Colour look) {
    switch (look) {
        case Colour::Panel:
        case Colour::Card: {
            // White, so the picture's own colours are not tinted.
            Image* i = image(parent, name, a, offset, size, Vec4(1.0f));
            set_look(i, look == Colour::Panel ? Slice::Panel : Slice::Card);
            return i;
        }
        case Colour::Backdrop:
        case Colour::Bar:
        case Colour::Dim: return image(parent, name, a, offset, size, colour(look));
        // Not a recursion: colour(look) is a Vec4, which selects the overload below.
        default: return panel(parent, name, a, offset, size, colour(look));
    }
}

Image* panel(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, Vec4 c) {
    Image* i = image(parent, name, a, offset, size, c);
    set_look(i, Slice::Shape);
    return i;
}

void set_type(Text* t, Type type) {
    const TypeStyle& ts = style().text(type);
    t->font_size = ts.size;
    // The drawer's bold face is the display face.
    t->bold = ts.face == Face::Display;
}

Text* text(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, const std::string& value,
           Type type, TextAlignment align) {
    GameObject* g = node(name, parent);
    place(g, a, offset, size);
    auto* t = g->add_component<Text>();
    t->text = value;
    t->alignment = align;
    t->color = colour(Colour::Text);
    set_type(t, type);
    return t;
}

// Puts the image and Button on one object and the label on a child. Normal and Tab get the same
// image here; a tab differs only once set_selected is called on it.
Button* button(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, const std::string& label,
               Look look, const std::string& label_name) {
    const Style& s = style();
    Image* img = image(parent, name, a, offset, touchable(size), Vec4(1.0f));
    set_look(img, look == Look::Primary ? Slice::ButtonPrimary : look == Look::Hud ? Slice::ButtonHud : Slice::Button);
    auto* b = img->game_object()->add_component<Button>();
    b->target_graphic = img;
    b->transition = Transition::ColorTint;
    b->normal_color = Vec4(1.0f);
    b->pressed_color = s.pressed_tint;
    b->disabled_color = s.disabled_tint;
    // Stretched with a width of -12, the label ends 6 short of the button on each side.
    Text* t = text(img->transform(), label_name.empty() ? name + "Label" : label_name, Anchor::Stretch, Vec2(0.0f),
                   Vec2(-12.0f, 0.0f), label, Type::Button);
    auto* state = img->game_object()->add_component<ButtonLabelState>();
    state->button = b;
    state->label = t;
    return b;
}

// The locked button of the pair is the chosen one, so its disabled sprite is the selected image. A
// button made without button() has no ButtonLabelState, and then only its sprites change.
void as_choice(Button* b) {
    const std::string chosen = sprite_of(style().selected);
    b->transition = Transition::SpriteSwap;
    b->pressed_sprite = chosen;
    b->disabled_sprite = chosen;
    if (auto* st = b->get_component<ButtonLabelState>()) st->locked_means_chosen = true;
    b->refresh_look();
}

Text* label_of(Button* b) { return b->game_object()->get_component_in_children<Text>(true); }

Image* icon_beside_label(Button* b, const std::string& icon, float icon_size) {
    // For an icon_size of 30: pad 12, gap 9, lead 51. The label is then 63 narrower than the
    // button and shifted right by 19.5, which leaves 51 free on the left for the icon and 12 on
    // the right.
    const float pad = std::max(10.0f, icon_size * 0.4f), gap = icon_size * 0.3f, lead = pad + icon_size + gap;
    const std::string& name = b->game_object()->name();
    Image* i = image(b->transform(), name + "Icon", Anchor::Left, Vec2(pad, 0.0f), Vec2(icon_size), Vec4(1.0f));
    i->sprite = icon;
    i->preserve_aspect = true;
    // Presses must reach the button, not stop at the icon.
    i->raycast_target = false;
    if (Text* label = label_of(b))
        if (auto* rt = label->game_object()->get_component<RectTransform>())
            rt->place(Anchor::Stretch, Vec2((lead - pad) * 0.5f, 0.0f), Vec2(-(lead + pad), 0.0f));
    return i;
}

// Deselecting sets the plain Slice::Button image, whatever the button had before, so this fits
// buttons made as Normal or Tab; a Primary or Hud one would lose its look.
void set_selected(Button* b, bool selected) {
    auto* img = b->game_object()->get_component<Image>();
    if (!img) return;
    set_look(img, selected ? style().selected : Slice::Button);
}

Image* bar(Transform* parent, const std::string& back_name, const std::string& fill_name, Anchor a, Vec2 offset,
           Vec2 size, Vec4 c, float fill) {
    Image* back = panel(parent, back_name, a, offset, size, colour(Colour::Track));
    back->raycast_target = false;
    // Inset by 2 on each side, so the track shows as a rim: a 200 x 20 bar has a 196 x 16 front.
    Image* front = image(back->transform(), fill_name, Anchor::Stretch, Vec2(0.0f), Vec2(-4.0f), c);
    front->fill_method = FillMethod::Horizontal;
    front->set_fill_amount(fill);
    front->raycast_target = false;
    return front;
}

// The Slider sits on the track, and the fill and knob ignore raycasts so that touches on them land
// on the track. The knob stands 8 taller than the track.
Slider* slider(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, bool handle) {
    Image* back = panel(parent, name, a, offset, size, colour(Colour::Track));
    Image* fill = panel(back->transform(), name + "Fill", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), colour(Colour::Fill));
    fill->raycast_target = false;
    auto* s = back->game_object()->add_component<Slider>();
    s->fill_rect = fill->game_object()->get_component<RectTransform>();
    if (handle) {
        Image* knob = image(back->transform(), name + "Handle", Anchor::Left, Vec2(0.0f), Vec2(28.0f, size.y + 8.0f),
                            colour(Colour::Text));
        set_look(knob, Slice::Shape);
        knob->raycast_target = false;
        s->handle_rect = knob->game_object()->get_component<RectTransform>();
    }
    s->set_min_value(0.0f);
    s->set_max_value(1.0f);
    return s;
}

void animate_in(GameObject* panel, Motion motion) {
    // Added before PanelMotion, whose on_enable looks the group up. Calling animate_in again on
    // the same panel adds nothing and only changes the motion.
    if (!panel->get_component<CanvasGroup>()) panel->add_component<CanvasGroup>();
    auto* m = panel->get_component<PanelMotion>();
    if (!m) m = panel->add_component<PanelMotion>();
    m->motion = motion;
}

}  // namespace content::ui
