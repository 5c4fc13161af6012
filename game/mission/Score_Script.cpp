/*
 * Keeps the mission's kill counts and brings it to a win or a loss. After the first call from
 * start, each SetCountText call counts one kill, extends the streak and, once the wave is full,
 * either starts the next wave or declares the win. A win or a MissionFailedSet call sets GameEnd
 * and schedules MissionSucessfull or MissionFailed six seconds later, which open the end screens
 * and report the result. Kills during that delay still raise Score and the streak, so they are in
 * the figures handed to the end screen.
 */
#include "game/mission/Score_Script.h"

#include "ads/RemoteValues.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/common/profile_keys.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "game/mission/end_flow.h"
#include "game/zombies/Zombie_Spawner.h"
#include "shell/Audio_Manager.h"

#include "game/mission/MissionProgression_Script.h"

Score_Script::Score_Script() {
    // The invoke calls below name these handlers by string, so a renamed string has to change in
    // both places.
    expose("NextWaveTextOff", [this] { NextWaveTextOff(); });
    expose("MissionSucessfull", [this] { MissionSucessfull(); });
    expose("MissionFailed", [this] { MissionFailed(); });
}

void Score_Script::start() {
    // Starting at -1 lets the SetCountText call below bring both kill counts to 0 and write the
    // first texts without counting a kill; KillStreakTextSet turns the streak's -1 into 0.
    Score = CheckScore = killStreakCheck = -1;
    levelno = 1;
    SetCountText();
    if (NextWaveText) NextWaveText->set_active(false);
}

void Score_Script::RefreshZombiesToKill() {
    if (ZombiesToKill)
        ZombiesToKill->text =
            engine::str("Zombies : ", CheckScore, "/", ZombieSpawner ? ZombieSpawner->TotalEnemyPerWave : 0);
}

void Score_Script::PlayScoreSound(const char* name, const engine::ClipRef& clip) {
    if (Audio_Manager* am = engine::find_object_of_type<Audio_Manager>()) am->PlaySound_Clip(name, clip, false);
}

void Score_Script::SetCountText() {
    Score += 1;
    CheckScore += 1;
    RefreshZombiesToKill();
    if (ScoreText) ScoreText->text = engine::str("Kills : ", Score);
    if (WaveText) WaveText->text = engine::str("Wave : ", levelno);
    KillStreakTextSet(false);

    Zombie_Spawner* spawner = ZombieSpawner.get();
    if (!spawner) {
        engine::log::error(engine::str("Score_Script (", name(), "): no zombie spawner"));
        return;
    }
    if (CheckScore < spawner->TotalEnemyPerWave || GameEnd) return;

    // The mission limit is looked at only when a wave is full. With waves that stay at 5 and a
    // limit of 12, kills 5 and 10 start new waves and the win comes at kill 15.
    if (Score >= spawner->TotalEnemyLimit) {
        if (FPSController) FPSController->set_active(false);
        if (MissionSuccessIMG) MissionSuccessIMG->set_active(true);
        PlayScoreSound("Game_End_aud", SoundGameWon);
        invoke("MissionSucessfull", 6.0f);
        GameEnd = true;
        return;
    }
    if (NextWaveText) NextWaveText->set_active(true);
    spawner->StartNextWave();
    CheckScore = 0;
    levelno += 1;
    // The wave text keeps the old number until the next kill refreshes it.
    RefreshZombiesToKill();
    invoke("NextWaveTextOff", 2.5f);
}

// A hit, or a streak still at -1, hides the counter and sets it to 0; otherwise the call adds one
// and shows it. After a hit the next kill therefore reads 1.
void Score_Script::KillStreakTextSet(bool IsPlayerhit) {
    engine::GameObject* counter = KillStreakText ? KillStreakText->game_object() : nullptr;
    if (IsPlayerhit || killStreakCheck < 0) {
        if (counter) counter->set_active(false);
        killStreakCheck = 0;
    } else {
        if (counter) counter->set_active(true);
        killStreakCheck += 1;
    }
    if (KillStreakText) KillStreakText->text = std::to_string(killStreakCheck);
    KillStreakSound();
}

void Score_Script::KillStreakSound() {
    const char* text = nullptr;
    const engine::ClipRef* clip = nullptr;
    switch (killStreakCheck) {
        case 3: text = "Mullti-Kill", clip = &SoundSocreG3; break;
        case 5: text = "Kill-Spree", clip = &SoundSocreG5; break;
        case 7: text = "Dominating", clip = &SoundSocreG7; break;
        case 10: text = "Rampage", clip = &SoundSocreG10; break;
        case 13: text = "Massacre", clip = &SoundSocreG13; break;
        case 15: text = "Unstoppable", clip = &SoundSocreG15; break;
        case 17: text = "GodLike", clip = &SoundSocreG17; break;
        // Past 17 the top announcement repeats at 20, 25, 30 and so on. The lower bound matters
        // after a hit: 0 % 5 is 0, so a reset streak would otherwise be announced.
        default:
            if (killStreakCheck >= 20 && killStreakCheck % 5 == 0) text = "GodLike", clip = &SoundSocreG17;
    }
    if (!text) return;
    ShowText(text);
    PlayScoreSound("Score_Sound", *clip);
}

void Score_Script::ShowText(const std::string& text) {
    if (!UITEXT) return;
    engine::Transform* t = transform();
    engine::GameObject* pop = engine::instantiate(UITEXT, t->position(), t->rotation());
    if (auto* label = pop->get_component_in_children<engine::Text>(true)) label->text = text;
    pop->transform()->set_position_and_rotation(t->position(), engine::math::identity());
    if (engine::GameObject* canvas = engine::World::current().find_with_tag("HITCanves"))
        pop->transform()->set_parent(canvas->transform(), false);
    else
        engine::log::warning("Score_Script: no object tagged HITCanves for the pop-up text");
}

void Score_Script::NextWaveTextOff() {
    if (NextWaveText) NextWaveText->set_active(false);
}

void Score_Script::MissionFailedSet() {
    if (FPSController) FPSController->set_active(false);
    if (MissionFailedIMG) MissionFailedIMG->set_active(true);
    PlayScoreSound("Game_End_aud", SoundGameLost);
    invoke("MissionFailed", 6.0f);
    // Keeps a kill that fills the wave during the six-second wait from starting another wave or a
    // win.
    GameEnd = true;
}

// The screen only decides whether the figures are written; they go to the
// MissionProgression_Script that the search finds.
static void ShowEndScreen(const engine::Ref<engine::GameObject>& screen, int kills, int streak, int rewards) {
    if (!screen) return;
    if (auto* p = engine::find_object_of_type<MissionProgression_Script>()) p->SetUI_Text(kills, streak, rewards);
}

void Score_Script::MissionSucessfull() {
    const int mission = game::profile::get_int(game::profile::kMissionId, 0);
    int cash = 0;
    MissionData_Loader_Script* catalogue = MissionData_Loader_Script::MissionData_instance.get();
    if (!catalogue) catalogue = engine::find_object_of_type<MissionData_Loader_Script>();
    const MissionData_variables* entry = catalogue ? catalogue->entry(mission) : nullptr;
    // Without an entry cash stays 0, and the success screen and the report still go ahead with it.
    // With one, the screen is given the cash but not the gold.
    if (entry) {
        cash = entry->RewardCash;
        // Cash and gold together or not at all; the adds saturate instead of wrapping.
        game::profile::pay_reward(entry->RewardCash, entry->RewardGold);
    } else {
        engine::log::error(engine::str("Score_Script: no catalogue entry for mission ", mission, ", no reward paid"));
    }
    if (MissionSuccessIMG) MissionSuccessIMG->set_active(false);
    if (MissionSuccessScreen) MissionSuccessScreen->set_active(true);
    if (HeaderScreen) HeaderScreen->set_active(true);
    if (FooterScreen) FooterScreen->set_active(true);
    ShowEndScreen(MissionSuccessScreen, Score, killStreakCheck, cash);
    ReportEnd(true, mission, cash);
}

void Score_Script::MissionFailed() {
    const int mission = game::profile::get_int(game::profile::kMissionId, 0);
    if (MissionFailedIMG) MissionFailedIMG->set_active(false);
    if (MissionFailScreen) MissionFailScreen->set_active(true);
    if (HeaderScreen) HeaderScreen->set_active(true);
    if (FooterScreen) FooterScreen->set_active(true);
    // The failed screen shows 100 in its rewards line; nothing is paid.
    ShowEndScreen(MissionFailScreen, Score, killStreakCheck, 100);
    ReportEnd(false, mission, 0);
}

// The facade takes the prefix and the mission number apart; the second analytics gets them joined,
// such as Complete_Level_3 for mission 3, and is sent even when there is no facade.
void Score_Script::ReportEnd(bool won, int mission, int score_value) {
    const char* name = won ? "Complete_Level_" : "Failed_Level_";
    if (RemoteValues* facade = game::endflow::usable_facade()) {
        if (won)
            facade->LogLevelCompleteSuccessful(name, mission, static_cast<float>(score_value));
        else
            facade->LogLevelCompleteFailed(name, mission, static_cast<float>(score_value));
        facade->gameOverScreenAds();
    }
    game::endflow::second_analytics(engine::str(name, mission));
}
