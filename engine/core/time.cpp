/*
 * Forwards each call to the clock of World::current(), so the answers follow whichever world is
 * current, which during World::step is the one being stepped. A world must exist, since current()
 * requires one.
 */
#include "engine/core/time.h"

#include "engine/core/world.h"

namespace engine::Time {

float delta_time() { return World::current().clock().delta_time(); }
float unscaled_delta_time() { return World::current().clock().unscaled_delta_time(); }
double time() { return World::current().clock().time(); }
double unscaled_time() { return World::current().clock().unscaled_time(); }
double time_since_level_load() { return World::current().clock().time_since_level_load(); }
float time_scale() { return World::current().clock().time_scale(); }
void set_time_scale(float s) { World::current().clock().set_time_scale(s); }
std::uint64_t frame_count() { return World::current().clock().frame_count(); }

}  // namespace engine::Time
