#pragma once
// Score_Script: the referee of a mission. Counts kills for the mission and the wave,
// keeps and announces the kill streak, advances the waves, and decides the mission won
// or lost: pays the reward, opens the end screen and reports the result.

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/common/receivers.h"

class Zombie_Spawner;

class Score_Script : public engine::Behaviour, public game::ScoreKeeper {
public:
    Score_Script();

    int Score = -1;            // kills in this mission
    int CheckScore = -1;       // kills in this wave
    int levelno = 1;           // wave number
    int killStreakCheck = -1;  // kills since the player was last hurt; -1 hidden
    engine::Ref<engine::Text> ScoreText;
    engine::Ref<engine::Text> KillStreakText;
    engine::Ref<engine::Text> WaveText;
    engine::Ref<engine::Text> ZombiesToKill;
    engine::Ref<engine::GameObject> NextWaveText;
    engine::Ref<engine::GameObject> MissionSuccessIMG;
    engine::Ref<engine::GameObject> MissionFailedIMG;
    engine::Ref<engine::GameObject> FPSController;
    engine::Ref<engine::GameObject> MissionSuccessScreen;
    engine::Ref<engine::GameObject> MissionFailScreen;
    engine::Ref<engine::GameObject> HeaderScreen;
    engine::Ref<engine::GameObject> FooterScreen;
    engine::Ref<Zombie_Spawner> ZombieSpawner;
    engine::ClipRef SoundSocreG3, SoundSocreG5, SoundSocreG7, SoundSocreG10, SoundSocreG13, SoundSocreG15,
        SoundSocreG17;
    engine::ClipRef SoundGameLost;
    engine::ClipRef SoundGameWon;
    engine::Prefab UITEXT;  // pop-up text for streak announcements
    bool GameEnd = false;

    void start() override;

    void SetCountText() override;
    void KillStreakTextSet(bool IsPlayerhit) override;
    void MissionFailedSet() override;
    int GETScoreVal() const { return Score; }

    void NextWaveTextOff();
    void MissionSucessfull();
    void MissionFailed();

private:
    void KillStreakSound();
    void ShowText(const std::string& text);
    void RefreshZombiesToKill();
    void PlayScoreSound(const char* name, const engine::ClipRef& clip);
    void ReportEnd(bool won, int mission, int score_value);
};
