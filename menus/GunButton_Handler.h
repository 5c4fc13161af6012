#pragma once
// GunButton_Handler: one button of the gun row: the gun's name, price, currency, ratings
// and lock state. Pressing it puts the gun on display and shows its ratings.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class GunButton_Handler : public engine::Behaviour {
  public:
    std::string GunName;
    std::int32_t GunID = 0;
    std::int32_t Price = 0;
    bool IS_Special_GUN = false;  // paid in gold
    bool IS_GUN_Purchased = false;
    std::int32_t MagCap = 0;    // ratings, 0..10
    std::int32_t Damage = 0;
    std::int32_t FireRate = 0;
    engine::Ref<engine::Button> WeaponsBTN;
    engine::Ref<engine::Text> GunNameText;
    engine::Ref<engine::GameObject> LockedBackPanal;
    engine::Ref<engine::GameObject> LockIMG;
    engine::Ref<engine::GameObject> SelectedIMG;
    engine::Ref<engine::GameObject> Selectbox;
    engine::Ref<engine::GameObject> NewIMG;  // the "new" badge: owned, not yet shown here

    GunButton_Handler();
    void awake() override;
    void Set_GUN_Unlocked(bool ValX);
    /// Tobeshown after 0.01 s.
    void ShowWeapon();
    void Tobeshown();
    void Set_GUN_SelectBox(bool Valx);
    void Set_GUN_Selected(bool Valx);
    /// Shows the "new" badge while the profile says the gun is new.
    void Refresh_New();
};
