#pragma once
// Canves_variables: base of every menu screen. The screen manager initialises each screen
// once when the menu scene starts and shows one at a time.

#include <string>

#include "engine/core/component.h"

class Canves_variables : public engine::Behaviour {
  public:
    std::string ScreenName = "NoSN";

    /// Wires the screen's buttons and fills its texts.
    virtual void Initialize() = 0;
    virtual void SetScreenName(const std::string& ScreenNameX) { ScreenName = ScreenNameX; }
    virtual std::string GetScreenName() const { return ScreenName; }
    virtual void Hide();
    virtual void Show();
};
