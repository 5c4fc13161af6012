#pragma once
// The splash scene (build index 0) and the menu scene "UI_Screen" (build index 1).
//
// Objects of "UI_Screen" that scripts and tests reach by name:
//   MenuCanvas                      the root canvas of every screen
//   Header                          Header_manager: HeaderBackGroup/HeaderBackBTN, HeaderExitGroup/
//                                   HeaderExitBTN, ScreenTitle, CashTXT, AddCashBTN, GoldTXT, AddGoldBTN,
//                                   SettingsBTN, MoreAppsBTN, PrivacyBTN
//   MainMenu                        Main_Menu_manager: PlayBTN, WeaponBTN, ShopBTN, the map frame Map with
//                                   Building_0..Building_9 pinned over their places (each with
//                                   MissionMarker_N, its label MissionMarkerText_N and icon MissionMarkerIcon_N)
//   MenuMap, MapCamera              the map picture and its orthographic camera (PanAndZoom), on with
//                                   the main menu
//   ModeSelection                   Mode_Selection_manager: ModeSelectBTN (no menu button opens it)
//   MissionSelection                Mission_Selection_manager: MissionSelectBTN, RewardCashTEXT,
//                                   RewardGoldTEXT
//   GunSelection                    Gun_Selection_manager: GunSelectBTN, BuyGUNBTN, PaintBTN, UpgradeBTN,
//                                   GunPriceText, WeaponScroller/GunButton_0..GunButton_13, GunSpecsPanal
//                                   (MagCapS, DamageS, FireRateS bars; MagCapT, DamageT, FireRateT),
//                                   LockedSystem, paint panel: PaintWeaponBTN, UseSkinBTN, LeftSkinBTN,
//                                   RightSkinBTN, PaintBuyBTN, PaintPriceText; dialogs: BuyPanal (BuyText,
//                                   YesBTN, NoBTN) and NotEounghPanal (NotEounghOkBTN)
//   Shop                            Shop_manager: tabs ShopCashTab, ShopGoldTab, ShopOfferTab, ShopItemsTab;
//                                   pages CashPage, GoldPage, OfferPage, ItemsPage; one button per pack,
//                                   named by its grant (CashBTN1 .. OfferBTN4, data/shop.json)
//   Settings                        Settings_manager: MusicSlider, SoundSlider, SenstivitySlider,
//                                   LeftScreenSetBTN, LeftScreenSetTick, RightScreenSetBTN,
//                                   RighScreenSettTick
//   Footer                          Footer_manager: SettingsBackBTN
//   LoadingScreen                   the loading overlay of the mission start
//   ExitPanel                       ExitingGame_script: ExitYesBTN, ExitNoBTN
//   CanvesManager, AudioManager, MissionCatalogue (survives loads)
//   GunCamera (CameraRotate round the roster), WeaopnRoster (GunModel_0..GunModel_13, each with
//   paints GunModel_N_Paint_K), GunCanves (the frame the gun camera draws into)
//
// Objects of "Splash": SplashCanvas, SplashTitle, SplashTagline, PrivacyPolicyScreen (PrivacyText,
// PrivacyYesBTN, PrivacyNoBTN, PrivacyPolicyBTN), Splash (SplashToGameScript).

#include "engine/core/world.h"

namespace content {

inline constexpr int kSplashBuildIndex = 0;
inline constexpr int kMenuBuildIndex = 1;
/// Seconds of real time the splash plays before it calls GoToGame_Event.
inline constexpr float kSplashSeconds = 2.0f;

/// Registers "Splash" at build index 0 and "UI_Screen" at build index 1. A bad designer
/// table logs its message and leaves the scene empty.
void register_menu_scenes(engine::World& world);

/// The builders on their own, for tests: the objects land in the scene being built.
void build_menu_scene();
void build_splash_scene();

}  // namespace content
