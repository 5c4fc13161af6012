#pragma once
// The game's icons: PNG files drawn at build time (tools/icongen) into icons/ in the asset
// folder, each at 64, 128 and 256 pixels tall. A UI image names one as its sprite with the
// "icon/" prefix ("icon/cash"); the renderer picks the file that suits the size drawn (the
// UI textures have no mipmaps). A missing file is never fatal: one warning naming it, and
// a placeholder that shows where the icon belongs.

#include <string>
#include <string_view>

#include "engine/render/texture.h"

namespace engine::icons {

inline constexpr std::string_view kPrefix = "icon/";
inline constexpr int kHeights[] = {64, 128, 256};

/// True for "icon/NAME".
bool is_icon(std::string_view sprite);
/// "icon/" + name.
std::string sprite(std::string_view name);

/// $OVERRUN_ICON_DIR, else icons/ in the asset folder.
std::string dir();
/// Reads icons from `d` from now on ("" goes back to dir()); forgets what was loaded.
void set_dir(const std::string& d);

/// The file of `name` ("cash" or "icon/cash") for drawing it `pixels` tall: the smallest
/// height that covers it (256 above that).
std::string file(std::string_view name, float pixels);
/// The icon's texture for that size; when no file of the icon can be read, one warning
/// naming the file and the placeholder (then the same placeholder without a word).
TextureRef get(std::string_view name, float pixels = 256.0f);
/// A picture of its own size, dir()/NAME.png (the menu's city map); same fallback.
TextureRef picture(std::string_view name);
/// Magenta and black squares in a white frame: plainly not an icon.
TextureRef placeholder();

}  // namespace engine::icons
