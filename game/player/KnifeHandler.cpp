/*
 * Enabling hides the crosshair and listed objects and shows the knife; disabling reverses this,
 * even for objects that were off before.
 */
#include "game/player/KnifeHandler.h"

void KnifeHandler::on_enable() {
    if (crossHairCG) crossHairCG->set_alpha(0.0f);
    for (auto& o : objToDisable)
        if (o) o->set_active(false);
    if (knifObj) knifObj->set_active(true);
}

void KnifeHandler::on_disable() {
    if (crossHairCG) crossHairCG->set_alpha(1.0f);
    for (auto& o : objToDisable)
        if (o) o->set_active(true);
    if (knifObj) knifObj->set_active(false);
}
