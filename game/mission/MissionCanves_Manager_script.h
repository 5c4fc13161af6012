#pragma once
// MissionCanves_Manager_script: sits on a mission's heads-up canvas. Owns the pause button
// and applies the saved control side when the mission starts. When the app goes to the
// background, or the pause key is pressed, it pauses the mission as a finger on the pause
// button would.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

class MissionCanves_Manager_script : public engine::Behaviour {
public:
    MissionCanves_Manager_script();

    engine::Ref<engine::Button> PauseBTN;
    engine::Ref<engine::GameObject> PauseScreen;  // carries PauseSettings_Manger
    engine::Ref<engine::GameObject> FPSScreen;    // the in-mission controls and display

    void start() override;
    void update() override;
    void on_destroy() override;
    /// Shows the pause menu and stops the game clock.
    void OnPauseBTN();

private:
    int lifecycle_token_ = 0;
};
