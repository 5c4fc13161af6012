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

void CutScene::begin_cut_scene(std::string_view flag, std::string_view who) {
    play_theme(CutSceneSound, who);
    if (CutSceneCamera) CutSceneCamera->set_active(true);
    if (CutSceneCanves) CutSceneCanves->set_active(true);
    for (auto& o : CutSOBJs)
        if (o) o->set_active(true);
    for (auto& o : GameOBJs)
        if (o) o->set_active(false);
    if (CameraAnim) CameraAnim->set_bool(flag, true);
}

bool CutScene::end_cut_scene(std::string_view flag) {
    // Skip and the closing event can both arrive; the second one finds the cut-scene over
    // and must not start the mission music again.
    if (!enabled()) return false;
    for (auto& o : CutSOBJs)
        if (o) o->set_active(false);
    for (auto& o : GameOBJs)
        if (o) o->set_active(true);
    if (CameraAnim) CameraAnim->set_bool(flag, false);
    // Hiding the camera object stops every dialogue routine still running.
    if (CutSceneCamera) CutSceneCamera->set_active(false);
    if (CutSceneCanves) CutSceneCanves->set_active(false);
    set_enabled(false);
    return true;
}

void CutScene::wire_skip(std::function<void()> end) {
    // Adding on every switch-on would make one tap end it several times after a second
    // mission in the same scene.
    if (SkipBTN && skip_wired_ != SkipBTN.get()) {
        skip_wired_ = SkipBTN.get();
        SkipBTN->on_click().add_listener(std::move(end));
    }
}

void LevelIntro::on_enable() {
    StartCutScene();
    wire_skip([this] { StartGame(); });
}

void LevelIntro::StartCutScene() { begin_cut_scene(flag_, who_); }

void LevelIntro::StartGame() {
    if (end_cut_scene(flag_)) play_theme(GameBGSound, who_);
}

}  // namespace intro
