#pragma once
// The game's synthesised sounds, built into the build's sounds/ folder by tools/sfxgen.
// Loading works headless too (clip lengths matter for timing even without a device).

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

/// Full path of a sound by name ("Pistol_Fire" -> .../sounds/Pistol_Fire.wav; an .ogg
/// of that name is used when there is no .wav). Empty when neither exists.
std::string sound_path(const std::string& name);

namespace Sounds {
/// The clip by name, loaded once and shared; null (and one warning) when missing.
ClipRef get(const std::string& name);
/// `name`, else `fallback` (a spoken line missing from a build without espeak-ng plays
/// its stinger); the missing one is warned about once, by name.
ClipRef get_or(const std::string& name, const std::string& fallback);
/// The folder sounds are read from: $OVERRUN_SOUND_DIR, else sounds/ in the asset folder.
std::string dir();
/// Overrides the folder (tests); clears the cache.
void set_dir(const std::string& d);
/// Every sound name present in the folder, sorted.
std::vector<std::string> names();
}  // namespace Sounds

}  // namespace engine
