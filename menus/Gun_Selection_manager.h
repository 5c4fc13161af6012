#pragma once
// Gun_Selection_manager: the gun screen. Browse the gun row, see a gun's ratings, buy a
// locked gun with cash (or gold for a special gun), and equip the last owned gun put on
// display. Its paint panel steps through, wears and buys a gun's paints with gold; its
// upgrade panel buys levels of an owned gun's magazine, damage and fire rate with cash.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "menus/Canves_variables.h"
#include "menus/GunButton_Handler.h"
#include "menus/Header_manager.h"

class Gun_Selection_manager : public Canves_variables {
  public:
    engine::Ref<engine::Button> SelectBTN;
    engine::Ref<engine::Button> BuyBTN;     // buy the paint on display
    engine::Ref<engine::Button> BuyGUNBTN;  // buy the gun on display
    engine::Ref<engine::Button> PaintBTN;
    engine::Ref<engine::Text> PaintPriceText;
    engine::Ref<engine::Button> WeaponBTN;  // leave the paint panel
    engine::Ref<engine::Button> UseSkinBTN;
    engine::Ref<engine::GameObject> WeaponScroller;
    engine::Ref<engine::GameObject> GunSpecsPanal;
    engine::Ref<engine::Button> LeftSkinBTN;
    engine::Ref<engine::Button> RightSkinBTN;
    std::int32_t SkinI = 0;
    engine::Ref<Header_manager> Header;
    engine::Ref<engine::GameObject> BuyPanal;
    engine::Ref<engine::GameObject> NotEounghPanal;
    engine::Ref<engine::Text> BuyText;
    engine::Ref<engine::Button> YesBTN;
    engine::Ref<engine::Button> NoBTN;
    engine::Ref<engine::Image> MagCapS;  // rating bars, fill 0..1
    engine::Ref<engine::Image> DamageS;
    engine::Ref<engine::Image> FireRateS;
    engine::Ref<engine::Text> MagCapT;
    engine::Ref<engine::Text> DamageT;
    engine::Ref<engine::Text> FireRateT;
    engine::Ref<engine::Text> GunPriceText;
    engine::Ref<engine::Text> GunNameTitle;  // the name of the gun on show, over its ratings
    engine::Ref<engine::Button> UpgradeBTN;  // shown for owned guns; opens the upgrade panel
    engine::Ref<engine::GameObject> LockedSystem;
    static engine::Ref<Gun_Selection_manager> Gun_Screen_instance;
    std::int32_t CGunID = -1;  // gun whose ratings are shown
    std::vector<engine::Ref<engine::GameObject>> WeaponsPlayers;  // models, by gun number
    std::int32_t current_weapon_displayed = 0;
    std::vector<engine::Ref<GunButton_Handler>> WeaponsX;  // buttons, by gun number
    engine::Ref<engine::GameObject> GunCamera;
    engine::Vec3 IniVals{0.0f};
    engine::Vec3 ZoomedVals{0.0f};

    // ---- upgrades
    struct UpgradeRow {
        engine::Ref<engine::Text> LevelText;  // "Level 2/5", "Complete"
        engine::Ref<engine::Text> ValueText;  // current and next value
        engine::Ref<engine::Button> BuyBTN;
        engine::Ref<engine::Text> PriceText;  // the buy button's label
    };
    engine::Ref<engine::GameObject> UpgradePanal;
    engine::Ref<engine::Text> UpgradeTitle;
    std::array<UpgradeRow, 3> UpgradeRows;  // magazine, damage, fire rate
    engine::Ref<engine::Button> UpgradeCloseBTN;
    /// The values a mission gun starts from, by gun number (from the gun table).
    struct GunBase {
        int magazine = 0;
        float damage = 0.0f;
        float shots_per_second = 0.0f;
    };
    std::vector<GunBase> GunBaseStats;

    void awake() override;
    void on_enable() override;
    void Initialize() override;
    int GetGunID() const { return CGunID; }

    static void ShowonWeaponBTN(int ID);
    static void SetGunSpecs(int MagCap, int Damage, int FireRate, int Price, int GunID);
    static void BuyGunCheck(int ID);
    static void BUYGunbtn(int GunID, const std::string& GunName, int GunPrice, bool ISSpecialGun);
    static void SetBuyGUNBtn(bool valx);
    static void BUYGun(int GunID, const std::string& GunName, int GunPrice, bool ISSpecialGun);
    static void IF_yes(int GunID, int GunPrice, bool ISSpecialGun);
    static void IF_no();

    // ---- paints
    static void ShowSkinsPanal();
    static void ShowWeaponPanal();
    static void ShowCustumization();
    static void CycleSkins(int Valx, int Length);
    static void SetBuyBtn(bool valx);
    static void BUYITEMbtn(const engine::Ref<engine::GameObject>& ItemX, int ItemXID, const std::string& ItemType,
                           const std::string& GunName, const engine::Ref<engine::GameObject>& OldItemX);
    static void BUYitem(const engine::Ref<engine::GameObject>& ItemX, int ItemXID, const std::string& ItemType,
                        const std::string& GunName, const engine::Ref<engine::GameObject>& OldItemX, bool isGunBtn,
                        bool isBackBtn);
    static void IF_yes(const engine::Ref<engine::GameObject>& ItemX, int ItemXID, const std::string& ItemType,
                       const std::string& GunName, const engine::Ref<engine::GameObject>& OldItemX, bool isGunBtn);
    static void IF_no(const engine::Ref<engine::GameObject>& ItemX, int ItemXID, const std::string& ItemType,
                      const std::string& GunName, const engine::Ref<engine::GameObject>& OldItemX, bool isGunBtn);
    void Customizations(bool ValX);

    static void ShowUpgradePanal();
    static void HideUpgradePanal();
    /// The question for the next level of stat `stat` (0 magazine, 1 damage, 2 fire rate).
    static void BUYUpgrade(int stat);
    static void IF_yes_upgrade(int GunID, int stat, int level);

    /// Paints of gun model `id` (0 when it has no Gun_parts_Script or is out of range).
    int PaintCount(int id) const;

  private:
    bool GunOwned(int id) const;
    /// Puts the screen back on its weapon panel with no question open and the gun wearing
    /// its stored paint: the header's Back can leave from the paint panel or a dialog.
    void CloseLeftPanels();
    bool paint_panel_open_ = false;
    void RefreshUpgradePanal();
    /// Shows gun `id`'s ratings again (after a level is bought).
    void RefreshSpecs(int id);
    std::array<engine::CoroutineHandle, 3> bar_runs_{};  // magazine, fire rate, damage
    GunButton_Handler* button(int id) const;
    engine::GameObject* model(int id) const;
    void ShowOwnedGunControls(int id);
    engine::Coroutine AnimateBar(engine::Ref<engine::Image> bar, float target);
};
