#pragma once
// Canves_Manager: the menu scene's screen stack. One screen is on display at a time; the
// header stays on top and the footer comes with the settings screen. Back returns along
// the history and opens the exit dialog when there is nothing left to return to.
// When the menu scene starts it also gives a fresh profile its starting values, marks the
// current mission on the map and sends a player who has not finished mission 0 into it.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "menus/Canves_variables.h"
#include "menus/menu_common.h"

class Canves_Manager : public engine::Behaviour {
  public:
    static engine::Ref<Canves_Manager> Screen_instance;

    engine::Ref<engine::GameObject> LoadingScreen;
    engine::Ref<Canves_variables> Main_Screen;
    engine::Ref<Canves_variables> Gun_Screen;
    engine::Ref<Canves_variables> Header_Screen;
    engine::Ref<Canves_variables> Footer_Screen;
    engine::Ref<Canves_variables> Settings_Screen;
    engine::Ref<engine::GameObject> Exiting_Panal;
    engine::Ref<engine::GameObject> GunCamera;
    engine::Ref<engine::GameObject> WeaopnRoster;
    engine::Ref<engine::GameObject> GunCanves;
    engine::Ref<engine::Button> SettingsBTN;
    engine::Ref<engine::Text> ScreenNameTXT;
    engine::Ref<engine::GameObject> BackBTNitems;
    engine::Ref<engine::GameObject> ExitBTNitems;
    std::vector<engine::Ref<Canves_variables>> Screens;  // header and footer included
    engine::Ref<Canves_variables> CurrentVeiw;
    std::vector<engine::Ref<Canves_variables>> History;  // a stack: back() is the top
    engine::Ref<MissionData_Loader_Script> MDL_S;

    void awake() override;
    void start() override;

    /// Hides the screen on display (remembering it when asked) and shows `screen`.
    static void Show(Canves_variables* screen, bool Remember);
    /// Plays the click, then shows every screen of class T. How all buttons open screens.
    template <class T>
    static void Show(bool Remember);
    template <class T>
    static T* GetScreen();
    /// Back.
    static void ShowLast();
    static void ShowScreenFooter();
    static void HideScreenFooter();
    static void ShowScreenHeader();
    static void HideScreenHeader();
    /// The gun view: camera, models and overlay together.
    static void ExtragunMenu(bool Val);

    void Show_Screen_Footer();
    void Hide_Screen_Footer();
    void Show_Screen_Header();
    void Hide_Screen_Header();

  private:
    void MarkMissionOnMap(int mission);
    void RedirectToFirstMission();
};

template <class T>
void Canves_Manager::Show(bool Remember) {
    menus::play_sound("Button_click_Audio_2");
    Canves_Manager* m = Screen_instance.get();
    if (!m) return;
    // Copy: showing a screen never edits the list, but a screen's own code might.
    auto screens = m->Screens;
    for (auto& s : screens)
        if (auto* t = dynamic_cast<T*>(s.get())) Show(t, Remember);
}

template <class T>
T* Canves_Manager::GetScreen() {
    Canves_Manager* m = Screen_instance.get();
    if (!m) return nullptr;
    for (auto& s : m->Screens)
        if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
}
