#pragma once
// "Progress cannot be saved": shown once, for a few seconds, after the first write of the
// profile that failed (disk full, file size limit, profile locked, I/O error). Lives across
// scene loads.

namespace engine {
class World;
}

namespace app {

/// Builds the (hidden) notice in `world`; it watches the installed store by itself.
void add_save_notice(engine::World& world);

inline constexpr const char* kSaveNoticeText = "Progress cannot be saved";

}  // namespace app
