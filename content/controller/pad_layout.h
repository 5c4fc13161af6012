#pragma once
// Where the on-screen pad's controls sit: the move stick and the action buttons, as the
// player laid them out (the layout editor of the settings) or by default.
//
// A layout is given for the stick on the left, in reference pixels on the 1280 x 720
// canvas (origin bottom-left): each control is a square, its bottom-left corner and size.
// With the stick on the right the pad is mirrored. The stick keeps its distance from the
// stick side's corner and the buttons theirs from the other corner, so a layout that is
// sound on the narrowest canvas (1280 wide; the canvas already sits in the safe area) is
// sound on every wider one.
//
// Stored in the profile as "Pad_Layout": "MoveStick:x,y,size;Fire1:x,y,size;..." (any
// control not named keeps its default place; a stored layout that is not sound is ignored).

#include <array>
#include <string>

#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace content {

struct PadSpot {
    const char* control;  // "MoveStick" or the virtual button: "Fire1", "Reload", ...
    const char* label;    // string id of its name ("pad.fire": "FIRE")
    engine::Vec2 corner;  // bottom-left, reference pixels, stick on the left
    float size;
};

inline constexpr int kPadControls = 9;  // the stick and eight buttons
inline constexpr float kPadMinSize = 64.0f;
inline constexpr float kPadMaxSize = 320.0f;

struct PadLayout {
    std::array<PadSpot, kPadControls> spots;
    /// The control's index, or -1.
    int index_of(const std::string& control) const;
    engine::Rect rect(int i) const { return engine::Rect{spots[static_cast<std::size_t>(i)].corner, engine::Vec2(spots[static_cast<std::size_t>(i)].size)}; }
    bool operator==(const PadLayout& o) const;
};

PadLayout default_pad_layout();
/// "" when the layout is sound, else why not: off the screen, over the heads-up display's
/// own buttons or top band, too small or too large, or over another control (named).
std::string pad_layout_problem(const PadLayout& layout);
/// Why control `i` at `where` would not be sound ("" when it would), the rest as they are.
std::string pad_spot_problem(const PadLayout& layout, int i, engine::Rect where);

/// The stored layout; the default when none is stored or the stored one is not sound.
PadLayout stored_pad_layout();
void store_pad_layout(const PadLayout& layout);
/// Back to the default (the stored layout is removed).
void reset_pad_layout();

std::string pad_layout_text(const PadLayout& layout);
/// False when the text is not a layout.
bool parse_pad_layout(const std::string& text, PadLayout& out);

}  // namespace content
