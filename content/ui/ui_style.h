#pragma once
// The look of every screen, read from data/ui_style.json: palette, type scale, safe
// margins, the 9-slice images of panels and buttons, the state tints and the transition
// times. The UI kit (ui_kit.h) draws with it; tools/uigen paints the images from it.

#include <array>
#include <filesystem>
#include <string>

#include "engine/math/math.h"

namespace content::ui {

enum class Face { Display, Body };

struct TypeStyle {
    Face face = Face::Body;
    int size = 24;  // reference pixels
};

// A 9-slice image and how the generator paints it.
struct SliceImage {
    std::string file;            // under the asset folder ("ui/button.png")
    int width = 0, height = 0;   // texels
    int scale = 1;               // texels per reference pixel
    engine::Vec4 border{0.0f};   // texels kept unstretched: left, bottom, right, top
    int radius = 0;              // corner radius, texels
    engine::Vec4 fill{1.0f};
    engine::Vec4 edge{1.0f};
    int edge_width = 0;          // texels
    float shade = 0.0f;          // 0 flat .. 1 strong top-to-bottom shading
};

enum class Colour {
    Backdrop, Panel, Card, Bar, Dim, Edge, Button, ButtonHud, Accent, AccentDark, Danger, Good, Cash, Gold, Text,
    TextDim, TextDisabled, Track, Fill, Count
};
enum class Type { Hero, Title, Heading, Number, Button, Body, Small, Tiny, Count };
enum class Slice { Panel, Card, Button, ButtonPrimary, ButtonHud, ButtonSelected, Shape, Count };

struct Style {
    std::array<engine::Vec4, static_cast<std::size_t>(Colour::Count)> palette{};
    std::array<TypeStyle, static_cast<std::size_t>(Type::Count)> type{};
    std::array<SliceImage, static_cast<std::size_t>(Slice::Count)> images{};
    float safe_margin = 20.0f;
    float min_touch = 48.0f;
    float primary_height = 96.0f;
    engine::Vec4 pressed_tint{1.0f};
    engine::Vec4 disabled_tint{1.0f};
    Slice selected = Slice::ButtonSelected;
    float fade_seconds = 0.15f;
    float slide_seconds = 0.18f;
    float slide_distance = 36.0f;

    engine::Vec4 colour(Colour c) const { return palette[static_cast<std::size_t>(c)]; }
    const TypeStyle& text(Type t) const { return type[static_cast<std::size_t>(t)]; }
    const SliceImage& image(Slice s) const { return images[static_cast<std::size_t>(s)]; }
};

/// Names as written in the table ("button_primary").
const char* name_of(Colour c);
const char* name_of(Slice s);

/// Reads and checks a style table; throws game::DataError naming the file, the entry and
/// the field (`ui_style.json: images.button: field "border": ...`).
Style load_style(const std::filesystem::path& file);

/// "#RRGGBB" or "#RRGGBBAA" -> 0..1 RGBA; false when it is neither.
bool parse_hex_colour(const std::string& s, engine::Vec4& out);

}  // namespace content::ui
