/*
 * Clears the object's own active flag when this behaviour gets disabled.
 */
#include "shell/DisableObjOnDisableScript.h"

#include "engine/core/game_object.h"

void DisableObjOnDisableScript::on_disable() {
    if (destroy_pending()) return;  // going away anyway
    game_object()->set_active(false);
}
