#include "game/cutscenes/RunIN_CutScene_ForAll_Script.h"

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace {
constexpr std::string_view kWho = "RunIN_CutScene_ForAll_Script";
}

RunIN_CutScene_ForAll_Script::RunIN_CutScene_ForAll_Script() {
    // The camera flight's closing event calls this by name.
    expose("StartGame_RunIn", [this] { StartGame_RunIn(); });
}

void RunIN_CutScene_ForAll_Script::on_enable() {
    StartCutScene();
    wire_skip([this] { StartGame_RunIn(); });
}

void RunIN_CutScene_ForAll_Script::StartCutScene() { begin_cut_scene(RunInLevel, kWho); }

void RunIN_CutScene_ForAll_Script::StartGame_RunIn() {
    if (!end_cut_scene(RunInLevel)) return;
    if (GameBGSound.empty()) {
        engine::log::error("RunIN_CutScene_ForAll_Script: GameBGSound holds no track");
        return;
    }
    // Never the last track: [0, count - 1), and the first one when there are one or two.
    const int pick = engine::Random::range(0, static_cast<int>(GameBGSound.size()) - 1);
    intro::play_theme(GameBGSound[static_cast<std::size_t>(pick)], kWho);
}
