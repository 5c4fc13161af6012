#include "game/cutscenes/level_intro.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "shell/Audio_Manager.h"

namespace intro {

void play_theme(const engine::ClipRef& clip, std::string_view who) {
    if (Audio_Manager* am = engine::find_object_of_type<Audio_Manager>())
        am->PlaySound_Clip("Theme", clip, false);
    else
        engine::log::warning(engine::str(who, ": no Audio_Manager in the scene"));
}

void show(const engine::Ref<engine::Text>& line, bool on) {
    if (line) line->game_object()->set_active(on);
}

void say(const engine::Ref<engine::Text>& line, std::string_view words) {
    if (line) line->text.assign(words);
}

void colour(const engine::Ref<engine::Text>& line, const engine::Vec4& c) {
    if (line) line->color = c;
}

}  // namespace intro
