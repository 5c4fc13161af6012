#pragma once
// itemInfo_Script: one paint variant of a gun model: its name and gold price, whether it
// is owned, and the reveal that sweeps the paint over the gun's parts when it is shown.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"

class itemInfo_Script : public engine::Behaviour {
  public:
    std::string ItemName;
    std::int32_t ItemPrice = 0;  // gold
    bool IS_Unlocked = false;
    bool Ispaint = false;
    engine::MaterialRef PaintMat;
    std::vector<engine::Ref<engine::GameObject>> PaintParts;
    float GunShowinVal = 0.0f;  // reveal progress, 0..1

    const std::string& Getname() const { return ItemName; }
    std::int32_t GetPrice() const { return ItemPrice; }
    void Set_Item_UNlocked(bool ValX) { IS_Unlocked = ValX; }
    bool Get_Item_UNlocked() const { return IS_Unlocked; }

    void on_enable() override;

  private:
    void SetProgress(float v);
    engine::Coroutine Reveal();
};
