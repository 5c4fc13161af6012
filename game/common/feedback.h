#pragma once
// Rumble for the moments the player should feel: a hit taken, a blast nearby. Off when
// the player turned vibration off in the settings (profile "Haptics_").

#include "engine/math/math.h"

namespace game::feedback {

/// The stored setting (on when never set).
bool haptics_on();
void set_haptics_on(bool on);

/// The player was hurt.
void player_hit();
/// A blast at `where`; `listener` is where the player is. Fainter with distance, none past 25 m.
void explosion(engine::Vec3 where, engine::Vec3 listener);
/// The same, felt where the main camera is (nothing without one).
void explosion(engine::Vec3 where);

}  // namespace game::feedback
