/*
 * Stateless helpers that the weapon slots call with their own fields: they gather a frame's input,
 * ease the zoom, and pass ammo counts and reload locks to the selector and the player. Most
 * pointers may be null, and the matching step is then skipped.
 */
#include "game/player/weapon_slot.h"

#include "engine/core/time.h"
#include "engine/math/math.h"
#include "game/player/player_links.h"
#include "game/player/playercontroller.h"
#include "game/player/weaponselector.h"

using namespace engine;

namespace weapon_slot {

Frame read_frame(float speed, const playercontroller* pc) {
    const VirtualInput& in = input().touch_controls();
    const float dt = Time::delta_time();
    // Fire counts as held from the button or from an axis value above 0.1; without a player,
    // running is false.
    return Frame{in,
                 input().screen_buttons(),
                 dt,
                 speed * dt,
                 pc && pc->running,
                 in.button("Fire1") || in.axis("Fire1") > 0.1f};
}

void ease_zoom(Camera* weapon_camera, float field, float weapon_field, float dt) {
    // Each call covers 2 * dt of the remaining gap: from 60 towards 40 at 0.02 s gives 59.2.
    if (Camera* main = Camera::main()) main->field_of_view = math::lerp(main->field_of_view, field, 2.0f * dt);
    if (weapon_camera) weapon_camera->field_of_view = math::lerp(weapon_camera->field_of_view, weapon_field, 2.0f * dt);
}

void show_ammo(weaponselector* inventory, int loaded, int other) {
    if (!inventory) return;
    weaponselector::show_number(inventory->clipSizeTM.get(), other);
    weaponselector::show_number(inventory->ammotext.get(), loaded);
}

void play_fire(ClipPlayer* clips, const ClipRef& sound, const std::string& anim, float speed) {
    player_links::play_sound("Gun_Fire", sound, false);
    if (clips && !anim.empty()) {
        clips->set_speed(anim, speed);
        clips->stop(anim);
        clips->play(anim);
    }
}

void hold_for_reload(playercontroller* pc, weaponselector* inventory, bool held) {
    if (pc) pc->canclimb = !held;
    if (inventory) inventory->canswitch = !held;
}

void first_draw(bool& first, Transform* player, Ref<weaponselector>& inventory, int reserve) {
    // A null player leaves first set, so a later draw tries again.
    if (!first || !player) return;
    first = false;
    inventory = player->get_component<weaponselector>();
    if (inventory) inventory->InitCurrentWeaponAmmo(reserve);
}

}  // namespace weapon_slot
