#pragma once
// MissionProgression_Script: an end screen (mission complete or mission failed). It counts
// the mission's figures up, then unlocks Next (complete screen only), Restart and Home,
// which move "Mission_ID_" and load the next scene.

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class MissionProgression_Script : public engine::Behaviour {
public:
    MissionProgression_Script();

    /// Set on the complete screen only: that is how the script tells the two screens apart.
    engine::Ref<engine::Button> NextBTN;
    engine::Ref<engine::Button> RestartBTN;
    engine::Ref<engine::Button> HomeBTN;
    engine::Ref<engine::Text> KillsTEXT;
    engine::Ref<engine::Text> KillStreaksTEXT;
    engine::Ref<engine::Text> RewardsTEXT;

    void start() override;

    /// From the score, right after it showed this screen: kills, the streak and the reward.
    void SetUI_Text(int KillX, int KillStreakX, int RewardsX);

    void DoOnNext();
    void DoOnRestart();
    void DoOnHome();

    /// Counts `textx` up to `Valx` in steps of 10, one step per 0.03 s of game time.
    engine::Coroutine SetTexts(int Valx, engine::Ref<engine::Text> textx);

    bool IsCompleteScreen() const { return static_cast<bool>(NextBTN); }

private:
    engine::Coroutine FigureSequence(int KillX, int KillStreakX, int RewardsX);
    void SetButtonsInteractable(bool on);
};
