/*
 * Supplies the default pad layout, judges whether a layout is sound, and turns one into profile
 * text and back. On loading, an absent text, one that does not parse and one that parses but fails
 * the soundness test each lead to the default. All rectangles are in the stick-on-the-left frame.
 * Storing does not judge the layout, so a caller that wants to tell the player what is wrong has
 * to ask for the problem first.
 */
#include "content/controller/pad_layout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "game/common/profile_keys.h"
#include "game/common/strings.h"

namespace content {

using engine::Rect;
using engine::Vec2;

namespace {

constexpr std::string_view kPadLayoutKey = "Pad_Layout";

// The heads-up display's own controls and its top band (pause, turn, figures) take their
// touches only where the pad leaves them free. Stick on the left.
struct Kept {
    const char* what;
    Rect rect;
};
const Kept kKeptFree[] = {
    {"pad.kept.heal_kit", Rect{Vec2(40.0f, 310.0f), Vec2(116.0f, 72.0f)}},
    {"pad.kept.rage", Rect{Vec2(40.0f, 410.0f), Vec2(72.0f, 72.0f)}},
    {"pad.kept.weapon_switch", Rect{Vec2(483.0f, 60.0f), Vec2(64.0f, 64.0f)}},
};
constexpr float kTopBand = 110.0f;
// The grenade count sits on a strip above the grenade button.
constexpr float kGrenadeBadge = 32.0f;

// Strict comparisons: squares that only share an edge do not overlap, so one ending at x = 900 may
// sit beside one starting at 900.
bool overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

// What the control covers: its square, and the grenade's count above it.
Rect covered(const PadSpot& s, const Rect& r) {
    // At its default place, (1140, 360) with size 80, the grenade button covers 112 in height, up
    // to y = 472.
    if (std::strcmp(s.control, "ThrowGrenade") == 0) return Rect{r.min, Vec2(r.size.x, r.size.y + kGrenadeBadge)};
    return r;
}

}  // namespace

int PadLayout::index_of(const std::string& control) const {
    for (int i = 0; i < kPadControls; ++i)
        if (control == spots[static_cast<std::size_t>(i)].control) return i;
    return -1;
}

bool PadLayout::operator==(const PadLayout& o) const {
    for (int i = 0; i < kPadControls; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (std::strcmp(spots[k].control, o.spots[k].control) != 0 || spots[k].corner != o.spots[k].corner ||
            spots[k].size != o.spots[k].size)
            return false;
    }
    return true;
}

PadLayout default_pad_layout() {
    return PadLayout{{{
        {"MoveStick", "pad.move", Vec2(60.0f, 40.0f), 240.0f},
        {"Fire1", "pad.fire", Vec2(1080.0f, 40.0f), 140.0f},
        {"Reload", "pad.reload", Vec2(960.0f, 40.0f), 80.0f},
        {"Run1", "pad.run", Vec2(820.0f, 40.0f), 80.0f},
        {"Aim", "pad.aim", Vec2(944.0f, 150.0f), 96.0f},
        {"Crouch", "pad.crouch", Vec2(820.0f, 150.0f), 80.0f},
        {"Jump", "pad.jump", Vec2(1124.0f, 210.0f), 96.0f},
        {"Melee", "pad.knife", Vec2(960.0f, 280.0f), 80.0f},
        {"ThrowGrenade", "pad.grenade", Vec2(1140.0f, 360.0f), 80.0f},
    }}};
}

std::string pad_spot_problem(const PadLayout& layout, int i, Rect where) {
    const PadSpot& s = layout.spots[static_cast<std::size_t>(i)];
    using game::strings::format;
    const std::string name = game::tr(s.label);
    // The negated form also turns away a NaN size, which a plain "less than the minimum" test
    // would let through.
    if (!(where.size.x >= kPadMinSize)) return format("pad.too_small", {{"control", name}});
    if (where.size.x > kPadMaxSize) return format("pad.too_large", {{"control", name}});
    const Rect c = covered(s, where);
    // The top limit is 720 - 110 = 610, tested on the covered area: a grenade button of size 80
    // can have its corner no higher than y = 498.
    if (c.min.x < 0.0f || c.min.y < 0.0f || c.max().x > engine::kReferenceWidth ||
        c.max().y > engine::kReferenceHeight - kTopBand)
        return format("pad.off_screen", {{"control", name}});
    for (const Kept& k : kKeptFree)
        if (overlap(c, k.rect)) return format("pad.covers", {{"control", name}, {"what", game::tr(k.what)}});
    for (int j = 0; j < kPadControls; ++j) {
        // The control's own place in the layout is skipped, so `where` may overlap the spot it is
        // moving from.
        if (j == i) continue;
        const PadSpot& o = layout.spots[static_cast<std::size_t>(j)];
        if (overlap(c, covered(o, layout.rect(j))))
            return format("pad.overlaps", {{"control", name}, {"other", game::tr(o.label)}});
    }
    return {};
}

std::string pad_layout_problem(const PadLayout& layout) {
    for (int i = 0; i < kPadControls; ++i)
        if (std::string p = pad_spot_problem(layout, i, layout.rect(i)); !p.empty()) return p;
    return {};
}

std::string pad_layout_text(const PadLayout& layout) {
    std::string out;
    char buf[96];
    for (const PadSpot& s : layout.spots) {
        // %g keeps six significant digits, so 123.4567 is written as 123.457; the default stick
        // becomes MoveStick:60,40,240.
        std::snprintf(buf, sizeof buf, "%s%s:%g,%g,%g", out.empty() ? "" : ";", s.control, s.corner.x, s.corner.y,
                      s.size);
        out += buf;
    }
    return out;
}

bool parse_pad_layout(const std::string& text, PadLayout& out) {
    // Starting from the default fills in the controls the text does not name, and working on a
    // copy leaves `out` untouched on failure. Empty text therefore succeeds with the default, and
    // a control named twice takes the later values.
    PadLayout l = default_pad_layout();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos) return false;
        const int i = l.index_of(item.substr(0, colon));
        if (i < 0) return false;
        float v[3];
        const char* p = item.c_str() + colon + 1;
        for (int k = 0; k < 3; ++k) {
            char* e = nullptr;
            v[k] = std::strtof(p, &e);
            // Each number must be followed at once by its separator: a comma after the first two,
            // the end of the item after the size. "Jump:10,20" fails at the second number,
            // "Jump:10,20,80,5" at the third.
            if (e == p || !std::isfinite(v[k]) || (k < 2 ? *e != ',' : *e != '\0')) return false;
            p = e + 1;
        }
        PadSpot& s = l.spots[static_cast<std::size_t>(i)];
        s.corner = Vec2(v[0], v[1]);
        s.size = v[2];
    }
    out = l;
    return true;
}

PadLayout stored_pad_layout() {
    const std::string text = game::profile::get_string(kPadLayoutKey, "");
    if (text.empty()) return default_pad_layout();
    PadLayout l;
    if (!parse_pad_layout(text, l)) {
        engine::log::warning("pad layout: the stored layout is not readable; the default is used");
        return default_pad_layout();
    }
    // Parsing checks only the form of the text, so sizes and places are judged separately here.
    if (std::string why = pad_layout_problem(l); !why.empty()) {
        engine::log::warning("pad layout: the stored layout is not sound (" + why + "); the default is used");
        return default_pad_layout();
    }
    return l;
}

void store_pad_layout(const PadLayout& layout) { game::profile::set_string(kPadLayoutKey, pad_layout_text(layout)); }

void reset_pad_layout() { engine::Prefs::store().remove_key(kPadLayoutKey); }

}  // namespace content
