/*
 * Exposes both methods by name; awake hides the panel, whatever state the scene gave it.
 */
#include "shell/UIManager.h"

UIManager::UIManager() {
    expose("ShowMenu", [this] { ShowMenu(); });
    expose("HideMenu", [this] { HideMenu(); });
}

void UIManager::awake() { HideMenu(); }

void UIManager::ShowMenu() {
    if (panelMenu) panelMenu->set_active(true);
}

void UIManager::HideMenu() {
    if (panelMenu) panelMenu->set_active(false);
}
