#pragma once
// weaponselector: owns the player's weapon slots (slot number = gun number). Reads which
// slots are owned and which one to draw first from the profile, draws, puts away, hides
// and unhides weapon objects with short timed sequences, and keeps the per-slot reserve
// ledger, the weapon icon, the ammunition texts and the aim marker.
// Weapons are told what to do by the messages "doNormal", "doRetract" and "pickAmmo".

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

class playercontroller;

class weaponselector : public engine::Behaviour {
public:
    weaponselector();

    std::vector<engine::Ref<engine::Transform>> Weapons;
    engine::Ref<engine::Image> Imagetarget;
    std::vector<std::string> WeaponsImage;  // sprite names, one per slot
    std::vector<bool> HaveWeapons;
    std::vector<int> WeaponsAmmo;
    float lastGrenade = 0.0f;
    float selectInterval = 2.0f;
    float nextselect = 2.0f;
    int previousWeapon = 0;
    engine::ClipRef switchsound;
    engine::Ref<engine::AudioSource> myaudioSource;
    bool canswitch = false;
    bool hideweapons = false;
    bool oldhideweapons = false;
    engine::Ref<engine::Text> ammotext;
    engine::Ref<engine::Text> clipSizeTM;
    int clipSize = 0;
    int currentammo = 10;
    engine::Ref<engine::GameObject> AIM;
    int oldAmmo = -1;
    int oldTotalAmmo = -1;
    engine::Ref<engine::RectTransform> mycanvas;
    bool inventoryOn = false;
    engine::Ref<engine::AudioSource> myaudio;
    engine::Vec2 selectedposition{0.0f}, vertical1{0.0f}, vertical2{0.0f}, horizontal1{0.0f}, horizontal2{0.0f};
    std::vector<std::string> weaponsprites;
    engine::Prefab weaponspriteprefab;
    int currentweapon = 0;
    int currentrow = 0;
    engine::Ref<engine::GameObject> vUI1, vUI2, hUI1, hUI2, sUI;
    int hUI1number = 0, hUI2number = 0, vUI1number = 0, vUI2number = 0;
    int weaponIndex = 0;
    bool oldinventoryOn = false;
    std::vector<std::vector<std::string>> categorieslist;
    engine::Ref<playercontroller> playercontrol;
    float Switchdelay = 0.0f;
    engine::Ref<engine::Button> WeaponchangerLeftSetBTN;
    engine::Ref<engine::Button> WeaponchangerRightSetBTN;
    /// Slot last drawn through SwitchWeaponWithIndex (1000: none yet).
    int equipWeapon = 1000;
    bool isOnce = false;

    void awake() override;
    void on_enable() override;
    void start() override;
    void update() override;

    void SwitchWeaponNP(int value);
    /// Draws slot `weaponID` directly; the slot drawn last is ignored.
    void SwitchWeaponWithIndex(int weaponID);
    void EquipPrimaryWeapon();
    engine::Coroutine selectWeapon(int index);
    engine::Coroutine hidecurrentWeapon(int index);
    engine::Coroutine unhidecurrentWeapon(int index);
    void showAIM(bool show);
    void InitCurrentWeaponAmmo(int amountAmmo);
    void UpdateCurrentWeaponAmmo(int amountAmmo);
    void PickAmmo(int weaponNumber, int amountAmmo);
    void playSwithSound();

    /// Writes a number into a text without building a new string each time.
    static void show_number(engine::Text* t, int value);

private:
    engine::GameObject* slot(int i) const;
    void show_icon(int i);
};
