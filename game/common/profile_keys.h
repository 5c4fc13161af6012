#pragma once
// The player profile: every key the game keeps in the preference store, the defaults
// readers use, the first-run set-up and the guarded changes of currencies and
// consumables. Nothing else in the game spells a key; include this and use the names.
//
// Rules kept here:
//  - each key holds one kind only (integer, float or string) and is read as that kind;
//  - every read names its default; a read without one gets 0;
//  - composed keys are plain concatenations, numbers in decimal (gun 3: "3IsGunUnlocked").

#include <string>
#include <string_view>

namespace game::profile {

// ---- progress
inline constexpr std::string_view kMissionId = "Mission_ID_";  // int, current mission 0..10

// ---- currencies and consumables
inline constexpr std::string_view kPlayerCash = "Player_Cash";          // int
inline constexpr std::string_view kPlayerGold = "Player_Gold";          // int
inline constexpr std::string_view kPlayerGernades = "Player_Gernades";  // int, hand grenades
inline constexpr std::string_view kPlayerHeals = "Player_Heals";        // int, heal kits

// ---- guns and paints
inline constexpr std::string_view kIsGunUnlockedSuffix = "IsGunUnlocked";
inline constexpr std::string_view kIsGunNewSuffix = "IsGunNew";
inline constexpr std::string_view kEquippedWeaponID = "EquippedWeaponID";  // int
inline constexpr std::string_view kSetHardCodedMP5 = "SetHardCodedMP5";    // int
inline constexpr std::string_view kPrimaryWeaponID = "PrimaryWeaponID";    // int, never written
inline constexpr std::string_view kPaintsSuffix = "Paints";
inline constexpr std::string_view kIsunlockedSuffix = "Isunlocked";

/// gun number, then "IsGunUnlocked": 1 when the gun is owned.
std::string gun_unlocked_key(int gun);
/// gun number, then "IsGunNew": 1 while a gun the player got outside the gun screen has not
/// been shown there.
std::string gun_new_key(int gun);
/// gun name, then "Paints": index of the paint shown on that gun.
std::string gun_paint_key(std::string_view gun_name);
/// gun name, "Paints", paint index, "Isunlocked": 1 when that paint is owned.
std::string gun_paint_unlocked_key(std::string_view gun_name, int paint);

// ---- settings
inline constexpr std::string_view kPlayerMoveSpeed = "Player_MoveSpeed";    // float
inline constexpr std::string_view kPlayerControlSet = "Player_controlSet";  // int, 0 left 1 right
inline constexpr std::string_view kGyroAim = "Gyro_Aim";                  // int, 1 on (default 0)
inline constexpr std::string_view kGyroSensitivity = "Gyro_Sensitivity";  // float, 0.1..2 (default 1)
inline constexpr std::string_view kAimMode = "Aim_Mode";        // int, 0 hold (default) 1 toggle
inline constexpr std::string_view kCrouchMode = "Crouch_Mode";  // int, 0 toggle (default) 1 hold
inline constexpr std::string_view kHudPalette = "HUD_Palette";  // int, 0 standard (default) 1 colour-blind safe
inline constexpr std::string_view kMusic = "Music_";                        // float 0..1
inline constexpr std::string_view kSounds = "Sounds_";                      // float 0..1
inline constexpr std::string_view kHaptics = "Haptics_";                    // int, 1 rumble on hits and blasts
inline constexpr std::string_view kDifficulty = "Game_Difficulty";          // int, 0 Easy 1 Normal 2 Hard
inline constexpr int kDifficultyDefault = 1;
inline constexpr std::string_view kQuality = "Graphics_Quality";  // int, 0 Low 1 Medium 2 High
inline constexpr int kQualityDefault = 1;

// ---- hints
inline constexpr std::string_view kInsulinTutorial = "insulinTutorial";  // int
inline constexpr std::string_view kHaveHealthKit = "haveHealthKit";      // int, never written

// ---- ads and rewards
inline constexpr std::string_view kPlayerIAPRemoveAds = "Player_IAP_RemoveAds";  // int
inline constexpr std::string_view kPurchasing = "Purchasing";                    // int, never written
// The store purchases granted: a JSON object, purchase id to pack, written with each grant.
inline constexpr std::string_view kStoreGrants = "IAP_GrantedPurchases";  // string
inline constexpr std::string_view kFreeCash = "FreeCash";                        // int
inline constexpr std::string_view kIsFreeCash = "IsFreeCash";                    // string
inline constexpr std::string_view kTotalEarning = "TotalEarning";                // int
inline constexpr std::string_view kDoubleDailyReward = "DoubleDailyReward";      // int

// ---- defaults that are not 0
inline constexpr float kMusicDefault = 0.5f;
inline constexpr float kSoundsDefault = 1.0f;
inline constexpr int kHapticsDefault = 1;
inline constexpr float kMoveSpeedLookDefault = 0.3f;  // the look controls; the sliders read 0

// ---- starting values written by the first-run set-up
inline constexpr int kStartMission = 0;
inline constexpr int kStartCash = 500;
inline constexpr int kStartGold = 0;
inline constexpr int kStartGernades = 10;
inline constexpr int kStartHeals = 5;
// A new player enters the tutorial with fewer consumables; its end restores the above.
inline constexpr int kTutorialEntryGernades = 5;
inline constexpr int kTutorialEntryHeals = 1;

inline constexpr int kLastMission = 9;
inline constexpr int kMissionsDone = 10;  // "Mission_ID_" after the last mission

// ---- reads and writes (main thread only)
int get_int(std::string_view key, int fallback = 0);
float get_float(std::string_view key, float fallback = 0.0f);
std::string get_string(std::string_view key, std::string_view fallback = "");
void set_int(std::string_view key, int value);
void set_float(std::string_view key, float value);
void set_string(std::string_view key, std::string_view value);

/// Reads `key` with default -1; writes `start` when the value is negative (absent or
/// stored negative). Returns the value the key holds afterwards.
int ensure_non_negative(std::string_view key, int start);

/// The menu scene's start: mission, cash, gold, grenades and heal kits get their starting
/// values where missing or negative, in that order; then gun 0 is unlocked, every time.
void menu_first_run_setup();
/// The mission scene's start: "Mission_ID_" gets 0 where missing or negative.
/// Returns the current mission number.
int mission_first_run_setup();
/// A new player sent straight into mission 0 goes with 1 heal kit and 5 grenades.
void set_tutorial_entry_consumables();
/// The tutorial's end: 5 heal kits and 10 grenades, whatever was held.
void reset_consumables_after_tutorial();

void unlock_gun(int gun);
bool is_gun_unlocked(int gun);
/// A gun given outside the gun screen (a pack, a restore, a mission): owned and, when it was
/// not owned before, new until the gun screen shows it.
void grant_gun(int gun);
bool is_gun_new(int gun);
void clear_gun_new(int gun);

/// Adds `amount` (rewards, packs) to an integer key, saturating instead of wrapping.
/// A negative amount is refused (use try_spend); returns the stored value.
int add_amount(std::string_view key, int amount);
/// Takes `amount` from an integer key only if it holds at least that much; a negative
/// amount is refused. True when taken.
bool try_spend(std::string_view key, int amount);
inline bool try_spend_cash(int price) { return try_spend(kPlayerCash, price); }
inline bool try_spend_gold(int price) { return try_spend(kPlayerGold, price); }
/// One grenade or heal kit; refused at 0.
inline bool try_take_gernade() { return try_spend(kPlayerGernades, 1); }
inline bool try_take_heal() { return try_spend(kPlayerHeals, 1); }

// ---- changes of several keys, each one transaction: all of it is kept or none
// (false: nothing changed, for want of money or because the store could not write).
/// A won mission's reward.
bool pay_reward(int cash, int gold);
/// Spends `price` cash (gold when `with_gold`) and unlocks the gun.
bool buy_gun(int gun, int price, bool with_gold);
/// Spends `price` gold, unlocks the paint and shows it on the gun.
bool buy_paint(std::string_view gun_name, int paint, int price);

}  // namespace game::profile
