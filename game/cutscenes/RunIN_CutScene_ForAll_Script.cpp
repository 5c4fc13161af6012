#include "game/cutscenes/RunIN_CutScene_ForAll_Script.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "shell/Audio_Manager.h"

RunIN_CutScene_ForAll_Script::RunIN_CutScene_ForAll_Script() {
    // The camera flight's closing event calls this by name.
    expose("StartGame_RunIn", [this] { StartGame_RunIn(); });
}

void RunIN_CutScene_ForAll_Script::on_enable() {
    StartCutScene();
    // Adding on every switch-on would make one tap end the run-in several times after a
    // second run in the same scene.
    if (SkipBTN && skip_wired_ != SkipBTN.get()) {
        skip_wired_ = SkipBTN.get();
        skip_listener_ = SkipBTN->on_click().add_listener([this] { StartGame_RunIn(); });
    }
}

void RunIN_CutScene_ForAll_Script::PlayTheme(const engine::ClipRef& clip) {
    if (Audio_Manager* am = engine::find_object_of_type<Audio_Manager>())
        am->PlaySound_Clip("Theme", clip, false);
    else
        engine::log::warning("RunIN_CutScene_ForAll_Script: no Audio_Manager in the scene");
}

void RunIN_CutScene_ForAll_Script::StartCutScene() {
    PlayTheme(CutSceneSound);
    if (CutSceneCamera) CutSceneCamera->set_active(true);
    if (CutSceneCanves) CutSceneCanves->set_active(true);
    for (auto& o : CutSOBJs)
        if (o) o->set_active(true);
    for (auto& o : GameOBJs)
        if (o) o->set_active(false);
    if (CameraAnim) CameraAnim->set_bool(RunInLevel, true);
}

void RunIN_CutScene_ForAll_Script::StartGame_RunIn() {
    // Skip and the flight's closing event can both arrive; the second finds the run-in
    // over and must not restart the music.
    if (!enabled()) return;
    for (auto& o : CutSOBJs)
        if (o) o->set_active(false);
    for (auto& o : GameOBJs)
        if (o) o->set_active(true);
    if (CameraAnim) CameraAnim->set_bool(RunInLevel, false);
    if (CutSceneCamera) CutSceneCamera->set_active(false);
    if (CutSceneCanves) CutSceneCanves->set_active(false);
    set_enabled(false);

    if (GameBGSound.empty()) {
        engine::log::error("RunIN_CutScene_ForAll_Script: GameBGSound holds no track");
        return;
    }
    // Never the last track: [0, count - 1), and the first one when there are one or two.
    const int pick = engine::Random::range(0, static_cast<int>(GameBGSound.size()) - 1);
    PlayTheme(GameBGSound[static_cast<std::size_t>(pick)]);
}
