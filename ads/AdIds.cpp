/*
 * The first AdIds to wake becomes the shared one; later ones are destroyed.
 */
#include "ads/AdIds.h"

#include "engine/core/world.h"

engine::Ref<AdIds> AdIds::_instance;

void AdIds::awake() {
    if (!_instance) {
        _instance = this;
        return;
    }
    if (_instance.get() != this) engine::destroy(game_object());
}
