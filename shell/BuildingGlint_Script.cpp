/*
 * Filters contacts by the other collider's tag, so the trigger goes to the touched object's own
 * Animator; without an Animator the contact does nothing.
 */
#include "shell/BuildingGlint_Script.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/common/layers_and_tags.h"

void BuildingGlint_Script::on_collision_enter(const engine::Collision& c) {
    if (!c.collider || !c.collider->compare_tag(game::tags::kBuildingGlint)) return;
    if (auto* a = c.collider->get_component<engine::Animator>()) a->set_trigger("BuildingHit");
}
