#pragma once
// SplashToGameScript: after the splash has played, a returning player goes to the menus;
// a player who has not finished the first mission sees the privacy screen first.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class SplashToGameScript : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> PrivacyPolicyScreen;
    std::vector<engine::Ref<engine::GameObject>> SSObj;  // the splash's own objects
    std::string PrivacyPolicyURL;                         // data/links.json

    SplashToGameScript();
    /// Called by the splash scene when the splash has played.
    void GoToGame_Event();
    /// The privacy screen's two answers; neither is stored.
    void DoOnYes();
    void DoOnNo();
    void DoOnPrivacyBTN();
};
