/*
 * Switches between menu screens through static calls that find the manager in Screen_instance,
 * which awake sets; without one they switch nothing. start initialises and hides the screens,
 * shows the main one, marks the current mission on the map and, for mission 0, loads its scene.
 * Show hides CurrentVeiw, pushes it on History when asked and puts the back items up. ShowLast
 * pops History, calls Show without remembering, then corrects the exit items, footer and gun view
 * for the screen it reached.
 */
#include "menus/Canves_Manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/profile_keys.h"
#include "game/common/strings.h"

namespace profile = game::profile;

engine::Ref<Canves_Manager> Canves_Manager::Screen_instance;

void Canves_Manager::awake() {
    Screen_instance = this;
    expose("Show_Screen_Footer", [this] { Show_Screen_Footer(); });
    expose("Hide_Screen_Footer", [this] { Hide_Screen_Footer(); });
    expose("Show_Screen_Header", [this] { Show_Screen_Header(); });
    expose("Hide_Screen_Header", [this] { Hide_Screen_Header(); });
    expose("ShowLast", [] { ShowLast(); });
}

void Canves_Manager::start() {
    profile::menu_first_run_setup();

    // Loops over a copy, so a screen whose Initialize changes Screens cannot upset the loop.
    auto screens = Screens;
    for (auto& s : screens) {
        if (!s) continue;
        s->Initialize();
        // Header and footer are in the list and are hidden too; the header is shown again below.
        s->Hide();
    }

    if (Main_Screen) {
        Show(Main_Screen.get(), true);
        // Show has just put the back items up and taken the exit items down. The main screen needs
        // the reverse, so these lines must follow it.
        menus::set_active(ExitBTNitems, true);
        menus::set_active(BackBTNitems, false);
        ShowScreenHeader();
    }

    const int mission = profile::get_int(profile::kMissionId, 0);
    MarkMissionOnMap(mission);
    if (mission == 0) RedirectToFirstMission();
}

void Canves_Manager::MarkMissionOnMap(int mission) {
    // A mission number past kMissionsDone has no place on the map.
    if (!MDL_S || mission > profile::kMissionsDone) return;
    const MissionData_variables* rec = MDL_S->entry(mission);
    if (!rec) return;
    if (rec->MissionBuildingOnMap) {
        rec->MissionBuildingOnMap->set_active(true);
        if (auto* label = rec->MissionBuildingOnMap->get_component_in_children<engine::Text>(true))
            label->text = game::tr("map.mission");
    }
    if (rec->MissionBuildingIconOnMap) rec->MissionBuildingIconOnMap->sprite = rec->MissionTypeSripte;
}

void Canves_Manager::RedirectToFirstMission() {
    profile::set_tutorial_entry_consumables();
    menus::set_active(LoadingScreen, true);
    auto* loader = engine::find_object_of_type<MissionData_Loader_Script>(true);
    const MissionData_variables* first = loader ? loader->entry(0) : nullptr;
    if (!first) {
        engine::log::error("Canves_Manager: no mission data loader with mission 0; staying in the menus");
        // Without a scene to load, the loading screen would cover the menus for good.
        menus::set_active(LoadingScreen, false);
        return;
    }
    engine::World::current().scenes().load_scene(first->ConnectedSceneBuildID);
}

void Canves_Manager::Show(Canves_variables* screen, bool Remember) {
    Canves_Manager* m = Screen_instance.get();
    if (!m || !screen) return;
    if (Canves_variables* current = m->CurrentVeiw.get()) {
        // With no screen current, as at the first Show, nothing is remembered even when asked.
        if (Remember) m->History.push_back(m->CurrentVeiw);
        current->Hide();
    }
    screen->Show();
    m->CurrentVeiw = screen;
    if (m->ScreenNameTXT) m->ScreenNameTXT->text = screen->GetScreenName();
    menus::set_active(m->ExitBTNitems, false);
    menus::set_active(m->BackBTNitems, true);
}

void Canves_Manager::ShowLast() {
    menus::play_sound("Button_click_Audio_1");
    Canves_Manager* m = Screen_instance.get();
    if (!m) return;
    // A screen destroyed since it was remembered cannot be returned to; skip it.
    while (!m->History.empty() && !m->History.back()) m->History.pop_back();
    if (m->History.empty()) {
        menus::set_active(m->Exiting_Panal, true);
        return;
    }
    // Popped before Show, and not remembered there, so going back shortens the stack: from a third
    // screen with History main, gun, the gun screen is shown and main is left.
    engine::Ref<Canves_variables> top = m->History.back();
    m->History.pop_back();
    Show(top.get(), false);
    HideScreenFooter();
    // Footer and gun view are switched off whatever screen was left, then on again below for the
    // one screen that needs each.
    ExtragunMenu(false);
    if (m->SettingsBTN && !m->SettingsBTN->interactable()) m->SettingsBTN->set_interactable(true);
    if (m->CurrentVeiw == m->Main_Screen) {
        menus::set_active(m->ExitBTNitems, true);
        menus::set_active(m->BackBTNitems, false);
    } else if (m->CurrentVeiw == m->Settings_Screen) {
        ShowScreenFooter();
    } else if (m->CurrentVeiw == m->Gun_Screen) {
        ExtragunMenu(true);
    }
}

void Canves_Manager::ShowScreenFooter() {
    if (auto* m = Screen_instance.get(); m && m->Footer_Screen) m->Footer_Screen->Show();
}
void Canves_Manager::HideScreenFooter() {
    if (auto* m = Screen_instance.get(); m && m->Footer_Screen) m->Footer_Screen->Hide();
}
void Canves_Manager::ShowScreenHeader() {
    if (auto* m = Screen_instance.get(); m && m->Header_Screen) m->Header_Screen->Show();
}
void Canves_Manager::HideScreenHeader() {
    if (auto* m = Screen_instance.get(); m && m->Header_Screen) m->Header_Screen->Hide();
}

void Canves_Manager::ExtragunMenu(bool Val) {
    Canves_Manager* m = Screen_instance.get();
    if (!m) return;
    menus::set_active(m->GunCamera, Val);
    menus::set_active(m->WeaopnRoster, Val);
    menus::set_active(m->GunCanves, Val);
}

void Canves_Manager::Show_Screen_Footer() {
    if (Footer_Screen) Footer_Screen->Show();
}
void Canves_Manager::Hide_Screen_Footer() {
    if (Footer_Screen) Footer_Screen->Hide();
}
void Canves_Manager::Show_Screen_Header() {
    if (Header_Screen) Header_Screen->Show();
}
void Canves_Manager::Hide_Screen_Header() {
    if (Header_Screen) Header_Screen->Hide();
}
