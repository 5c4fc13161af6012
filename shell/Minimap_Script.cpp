/*
 * Works in late_update, to follow the position the player reached in that frame's updates; only
 * the yaw is copied.
 */
#include "shell/Minimap_Script.h"

#include "engine/math/math.h"

void Minimap_Script::late_update() {
    if (!PlayerPosition) return;
    const engine::Vec3 p = PlayerPosition->position();
    transform()->set_position(engine::Vec3(p.x, p.y + kHeight, p.z));
    transform()->set_rotation(engine::math::euler(90.0f, PlayerPosition->euler_angles().y, 0.0f));
}
