#pragma once
// The layer every canvas and widget sits on, whoever builds it (the game's screens, the
// ads' and the store's stand-ins): a camera that must not draw the UI leaves it out of
// its culling mask.

namespace engine {
inline constexpr int kUiLayer = 5;
}  // namespace engine
