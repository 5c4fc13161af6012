/*
 * Publishes the instance in a static slot; a later awake replaces it.
 */
#include "game/player/Player_manager_script.h"

engine::Ref<Player_manager_script> Player_manager_script::PlayerInstance;

void Player_manager_script::awake() { PlayerInstance = this; }
