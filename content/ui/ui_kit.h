#pragma once
// The one set of UI builders every screen of content/ uses, drawn in the look of the style
// table (ui_style.h): objects on the UI layer, placed on the 1280 x 720 reference canvas;
// panels and buttons as 9-slice images with pressed, disabled and selected states; texts
// in the type scale; panels that fade or slide in.

#include <string>

#include "content/ui/ui_style.h"
#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui.h"
#include "game/common/layers_and_tags.h"

namespace content::ui {

inline constexpr int kUiLayer = game::layers::kUi;
/// The smallest touch target, reference pixels; the style table may only raise it.
inline constexpr float kMinTouchTarget = 48.0f;

/// The shipped style (data/ui_style.json), read on first use. A bad table throws
/// game::DataError, as the other tables do when a scene is built.
const Style& style();
/// The shipped style's safe margin, reference pixels: edge-anchored controls keep this far
/// from the canvas's sides.
float safe_margin();
/// Shorthands for the shipped style's palette and type scale.
engine::Vec4 colour(Colour c);

/// The sprite name of a style image, loaded on first use; "" when its file is missing
/// (logged once, naming it), and the image is then drawn as a plain rectangle.
std::string sprite_of(Slice s);
/// Gives an image a style image's look (its sprite, its 9-slice borders); without the file,
/// a plain rectangle in the image's fill colour.
void set_look(engine::Image* img, Slice s);

engine::GameObject* node(const std::string& name, engine::Transform* parent);
/// A root canvas object drawn in `sort_order`.
engine::GameObject* canvas(const std::string& name, int sort_order);
engine::RectTransform* place(engine::GameObject* go, engine::Anchor a, engine::Vec2 offset, engine::Vec2 size);

/// A plain picture or rectangle (an icon, a tick, a fill).
engine::Image* image(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                     engine::Vec2 size, engine::Vec4 colour);
/// A backdrop that covers what is under it: `Backdrop`, `Bar` and `Dim` are flat, `Panel` and
/// `Card` rounded 9-slice panels; any other colour is a rounded shape in that colour.
engine::Image* panel(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                     engine::Vec2 size, Colour look);
engine::Image* panel(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                     engine::Vec2 size, engine::Vec4 colour);

engine::Text* text(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                   engine::Vec2 size, const std::string& value, Type type = Type::Body,
                   engine::TextAlignment align = engine::TextAlignment::MiddleCenter);
/// Size and face from the type scale.
void set_type(engine::Text* t, Type type);

enum class Look {
    Normal,   // a menu button
    Primary,  // the screen's main action, in the accent colour
    Hud,      // over the game: translucent
    Tab,      // one of a row; the selected one shows the selected image
};
/// An image with a Button and a centred label child (NAME + "Label" unless named).
/// Fixed sides stay at least a finger wide.
engine::Button* button(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                       engine::Vec2 size, const std::string& label, Look look = Look::Normal,
                       const std::string& label_name = "");
/// One of a pair the game locks to show which is chosen (the control side): locked, it shows
/// the selected image with its label lit, not the disabled look.
void as_choice(engine::Button* b);
/// The button's label.
engine::Text* label_of(engine::Button* b);
/// An icon (`icon/NAME`, `icon_size` square) at the button's left, its label centred in the
/// room right of it. Returns the icon (NAME + "Icon").
engine::Image* icon_beside_label(engine::Button* b, const std::string& icon, float icon_size);
/// Shows a button (a tab, a toggle) as the chosen one, or not.
void set_selected(engine::Button* b, bool selected);

/// A filled bar: a dark track named `back_name` and a horizontally filled front, returned.
engine::Image* bar(engine::Transform* parent, const std::string& back_name, const std::string& fill_name,
                   engine::Anchor a, engine::Vec2 offset, engine::Vec2 size, engine::Vec4 colour, float fill);
/// A 0..1 slider: track, fill (NAME + "Fill") and, when `handle`, a knob (NAME + "Handle").
engine::Slider* slider(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                       engine::Vec2 size, bool handle);

enum class Motion { Fade, Rise };
/// The panel fades in (Rise: and slides up into place) each time it is shown. A tap while it
/// moves finishes it at once; its buttons take presses throughout.
void animate_in(engine::GameObject* panel, Motion motion);

}  // namespace content::ui
