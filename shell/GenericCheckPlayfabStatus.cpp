/*
 * Only ever hides: a missing or zero flag leaves the objects as they are.
 */
#include "shell/GenericCheckPlayfabStatus.h"

#include "game/common/profile_keys.h"

void GenericCheckPlayfabStatus::on_enable() {
    if (game::profile::get_int(tag, 0) == 0) return;
    for (auto& o : objToDisable)
        if (o) o->set_active(false);
}
