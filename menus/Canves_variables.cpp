/*
 * Shows and hides a screen by switching its whole game object.
 */
#include "menus/Canves_variables.h"

#include "engine/core/game_object.h"

void Canves_variables::Hide() { game_object()->set_active(false); }
void Canves_variables::Show() { game_object()->set_active(true); }
