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

void LevelIntro::on_enable() {
    StartCutScene();
    // Once per button, however often the intro is switched on.
    if (SkipBTN && skip_wired_ != SkipBTN.get()) {
        skip_wired_ = SkipBTN.get();
        SkipBTN->on_click().add_listener([this] { StartGame(); });
    }
}

void LevelIntro::StartCutScene() {
    play_theme(CutSceneSound, who_);
    if (CutSceneCamera) CutSceneCamera->set_active(true);
    if (CutSceneCanves) CutSceneCanves->set_active(true);
    for (auto& o : CutSOBJs)
        if (o) o->set_active(true);
    for (auto& o : GameOBJs)
        if (o) o->set_active(false);
    if (CameraAnim) CameraAnim->set_bool(flag_, true);
}

void LevelIntro::StartGame() {
    // Skip and the last line can both arrive; the second one finds the intro over and
    // must not start the mission music again.
    if (!enabled()) return;
    for (auto& o : CutSOBJs)
        if (o) o->set_active(false);
    for (auto& o : GameOBJs)
        if (o) o->set_active(true);
    if (CameraAnim) CameraAnim->set_bool(flag_, false);
    // Hiding the camera object stops every dialogue routine still running.
    if (CutSceneCamera) CutSceneCamera->set_active(false);
    if (CutSceneCanves) CutSceneCanves->set_active(false);
    set_enabled(false);
    play_theme(GameBGSound, who_);
}

}  // namespace intro
