#pragma once
// Gun_parts_Script: a gun model's paint variants. Every model of a gun, in the menus and
// in missions, wears the paint stored under its name; a menu model also drives the paint
// panel of the gun selection screen.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class Gun_parts_Script : public engine::Behaviour {
  public:
    std::string GunName;  // key prefix of the paint entries
    std::vector<engine::Ref<engine::GameObject>> Paints;  // variants; 0 is the default
    bool IsGameGun = false;  // a mission model: shows the stored paint, nothing more

    void awake() override;
    const std::vector<engine::Ref<engine::GameObject>>& GetPaints() const { return Paints; }
    void ActivePaints(int id);
    /// Shows the stored paint and touches nothing else: a model's start, and the gun screen
    /// putting back what the gun wears after a look at other paints.
    void WearStoredPaint();

  private:
    void ShowVariant(int id);
};
