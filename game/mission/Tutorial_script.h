#pragma once
// Tutorial_script: mission 0's lessons. Starts with the gameplay objects when the intro
// ends; keeps the player alive, locks the advanced buttons, then teaches looking, firing,
// reloading, rage, healing and throwing, one lesson at a time with the game clock stopped.
// The scene binds the highlighted control of each lesson to Set_BlockCheck.

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

class playercontroller;

class Tutorial_script : public engine::Behaviour {
  public:
    Tutorial_script();

    engine::Ref<engine::GameObject> BlackScreen;  // dark overlay of every lesson
    engine::Ref<engine::GameObject> MoveAroundScreen;
    engine::Ref<engine::GameObject> FireScreen;
    engine::Ref<engine::GameObject> GernadeScreen;
    engine::Ref<engine::GameObject> HealthScreen;
    engine::Ref<engine::GameObject> ReloadScreen;
    engine::Ref<engine::GameObject> RageScreen;
    engine::Ref<engine::GameObject> Gun;  // carries genericShooter
    engine::Ref<engine::GameObject> FireBtn;
    engine::Ref<engine::Button> GernadeBtn;
    engine::Ref<engine::Button> HealthBtn;
    engine::Ref<engine::Button> ReloadBtn;
    engine::Ref<engine::Button> RageBtn;
    engine::Ref<engine::Button> GunChangerBtn;
    engine::Ref<engine::Button> TwisterBtn;
    engine::Ref<engine::Button> PauseBtn;
    bool BlockCheck = false;  // the player did the current lesson's action
    engine::Ref<playercontroller> P_C;

    static constexpr float kLowestHealth = 20.0f;

    void start() override;
    void update() override;
    void on_enable() override;
    void on_disable() override;

    void Set_BlockCheck();

    engine::Coroutine Lessons();

  private:
    void Open(const engine::Ref<engine::GameObject>& panel);
    void Close(const engine::Ref<engine::GameObject>& panel);
    /// Puts the on-screen touch button behind `btn` in the pressed or released state.
    void SetTouchButton(const engine::Ref<engine::Button>& btn, const char* fallback_name, bool pressed);
};
