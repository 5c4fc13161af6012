/*
 * awake readies a source; each on_enable then assigns Line again, so a changed Line plays next
 * time.
 */
#include "shell/VoiceOnShow.h"

#include "engine/core/game_object.h"

void VoiceOnShow::awake() {
    if (!Speaker) Speaker = game_object()->add_component<engine::AudioSource>();
    Speaker->bus = engine::AudioBus::Voice;
}

void VoiceOnShow::on_enable() {
    if (!Line || !Speaker) return;
    Speaker->clip = Line;
    Speaker->play();
}
