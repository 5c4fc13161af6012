#pragma once
// The mission's end and pause UI, built from engine widgets on the 1280 x 720 reference
// canvas: the complete and failed screens, the end header with the balances, the footer,
// the in-mission shop, the pause menu and the pause button.
//
// Object names, for scripts (`click NAME`) and the bot; only one of the two end screens is
// ever shown, so they share their button names:
//   MissionEndCanvas            root canvas of the end screens (sort order 20)
//     MissionCompleteScreen     MissionProgression_Script, hidden until the score shows it
//       EndKillsText EndKillStreakText EndRewardText      the figures
//       EndNextBTN EndRestartBTN EndHomeBTN               "Next" "Restart" "Home"
//     MissionFailedScreen       MissionProgression_Script (no Next)
//       EndKillsText EndKillStreakText EndRewardText
//       EndRestartBTN EndHomeBTN
//     MissionShopScreen         MissionShop_Manager, hidden until the header opens it
//       ShopCashTab ShopGoldTab ShopOfferTab ShopItemsTab
//       ShopCashPage   ShopCashPack1..4     (CashBTN1..4)
//       ShopGoldPage   ShopGoldPack1..4     (GoldBTN1..4)
//       ShopOfferPage  ShopOffer1..4        (OfferBTN1..4)
//       ShopItemsPage  ShopGrenades3 ShopGrenades5 ShopFirstAid1 ShopFirstAid2
//     MissionEndFooter          ShopMoreAppsBTN ShopPrivacyBTN
//     MissionEndHeader          MissionHeader_Manger
//       HeaderBackToMainBTN HeaderBackToMPBTN HeaderCashText HeaderGoldText
//       HeaderCashBTN HeaderGoldBTN
//   MissionPauseCanvas          root canvas of the pause menu (sort order 30)
//     PauseScreen               PauseSettings_Manger, hidden until paused
//       PauseMusicSlider PauseSoundSlider PauseSensitivitySlider
//       PauseLeftSideBTN PauseLeftSideTick PauseRightSideBTN PauseRightSideTick
//       PauseResumeBTN PauseRestartBTN PauseHomeBTN
//   PauseBTN                    on the heads-up canvas given to add_pause_button
//
// The header, footer and the shown end screen are switched on by the score; the pause
// menu by the pause button. Nothing here changes the profile when it is built.

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"

class MissionProgression_Script;
class MissionHeader_Manger;
class MissionShop_Manager;
class PauseSettings_Manger;
class MissionCanves_Manager_script;
class Score_Script;
class Audio_Manager;

namespace content::mission_ui {

inline constexpr const char* kEndCanvas = "MissionEndCanvas";
inline constexpr const char* kCompleteScreen = "MissionCompleteScreen";
inline constexpr const char* kFailedScreen = "MissionFailedScreen";
inline constexpr const char* kHeader = "MissionEndHeader";
inline constexpr const char* kFooter = "MissionEndFooter";
inline constexpr const char* kShopScreen = "MissionShopScreen";
inline constexpr const char* kNextButton = "EndNextBTN";
inline constexpr const char* kRestartButton = "EndRestartBTN";
inline constexpr const char* kHomeButton = "EndHomeBTN";
inline constexpr const char* kKillsText = "EndKillsText";
inline constexpr const char* kKillStreakText = "EndKillStreakText";
inline constexpr const char* kRewardText = "EndRewardText";
inline constexpr const char* kHeaderBackToMain = "HeaderBackToMainBTN";
inline constexpr const char* kHeaderBackToMP = "HeaderBackToMPBTN";
inline constexpr const char* kHeaderCashButton = "HeaderCashBTN";
inline constexpr const char* kHeaderGoldButton = "HeaderGoldBTN";
inline constexpr const char* kHeaderCashText = "HeaderCashText";
inline constexpr const char* kHeaderGoldText = "HeaderGoldText";
inline constexpr const char* kPauseCanvas = "MissionPauseCanvas";
inline constexpr const char* kPauseScreen = "PauseScreen";
inline constexpr const char* kPauseButton = "PauseBTN";
inline constexpr const char* kPauseResume = "PauseResumeBTN";
inline constexpr const char* kPauseRestart = "PauseRestartBTN";
inline constexpr const char* kPauseHome = "PauseHomeBTN";
inline constexpr const char* kPauseLeftSide = "PauseLeftSideBTN";
inline constexpr const char* kPauseRightSide = "PauseRightSideBTN";

struct MissionEndUi {
    engine::GameObject* canvas = nullptr;
    engine::GameObject* complete_screen = nullptr;
    MissionProgression_Script* complete = nullptr;
    engine::GameObject* failed_screen = nullptr;
    MissionProgression_Script* failed = nullptr;
    engine::GameObject* header_screen = nullptr;
    MissionHeader_Manger* header = nullptr;
    engine::GameObject* footer = nullptr;
    engine::GameObject* shop_screen = nullptr;
    MissionShop_Manager* shop = nullptr;
};

/// The end screens, header, footer and shop, all hidden, on their own root canvas.
MissionEndUi build_mission_end_ui();
/// Hands the screens to the score, which shows them when the mission ends.
void attach_to_score(const MissionEndUi& ui, Score_Script& score);

struct PauseMenuInput {
    engine::GameObject* fps_screen = nullptr;  // the controls and display hidden while paused
    std::vector<engine::GameObject*> right_set;
    std::vector<engine::GameObject*> left_set;
    engine::GameObject* rage_left = nullptr;   // rage button inside the left set
    engine::GameObject* rage_right = nullptr;  // rage button inside the right set
    /// The scene's audio manager reads its volumes from these sliders, so it is pointed at
    /// the pause menu's pair (a slider of its own would be applied instead of the one moved).
    Audio_Manager* audio = nullptr;
};

struct PauseMenu {
    engine::GameObject* canvas = nullptr;
    engine::GameObject* screen = nullptr;
    PauseSettings_Manger* settings = nullptr;
};

/// The pause menu, hidden, on its own root canvas.
PauseMenu build_pause_menu(const PauseMenuInput& in);

/// Puts the pause button (top right) on a heads-up canvas and the manager that owns it;
/// an existing button may be given instead.
MissionCanves_Manager_script* add_pause_button(engine::GameObject* hud_canvas, const PauseMenu& pause,
                                               engine::GameObject* fps_screen, engine::Button* button = nullptr);

}  // namespace content::mission_ui
