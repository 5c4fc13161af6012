/*
 * Sends its one button's press to mission selection; without a SelectBTN nothing is wired.
 */
#include "menus/Mode_Selection_manager.h"

#include "menus/Canves_Manager.h"
#include "menus/Mission_Selection_manager.h"

void Mode_Selection_manager::Initialize() {
    if (SelectBTN)
        SelectBTN->on_click().add_listener([] { Canves_Manager::Show<Mission_Selection_manager>(true); });
}
