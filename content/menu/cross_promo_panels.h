#pragma once
// The publisher's other games on the menus, laid out on the 1280 x 720 reference canvas:
//   MainMenu/MoreGames        CrossPromotion's home slots (descriptor from data/links.json,
//                             "crossPromotionDescriptor"): MoreGamesSlot_N buttons, each with
//                             MoreGamesIcon_N (raw image, video or icon) and MoreGamesName_N
//   MainMenu/ServerMoreGames  CrossPromotionServer's slots (the server's more-games list):
//                             ServerGameSlot_N with ServerGameIcon_N and ServerGameName_N
//   LoadingScreen/LoadingCrossPromotion  CrossPromotion's loading panel: LoadingPromoImage,
//                             LoadingPromoIcon, LoadingPromoName, LoadingPromoAccount,
//                             LoadingPromoBTN
// A slot shows once a game's name is in it; a row with no filled slot stays hidden, and so
// does the loading panel when it has nothing to show. Both components outlive the menu
// scene, so each build of the menus hands them its new panels.

#include <string>

#include "engine/core/game_object.h"

class CrossPromotion;

namespace content {

inline constexpr int kHomePromoSlots = 3;

/// The publisher's own account, shown while no other game's media is cached: its name,
/// its store page and a drawn badge as icon and promotional picture.
void set_publisher_account(CrossPromotion& cp, const std::string& account_page);

/// Lays out the home rows under the main menu screen and the loading panel under the
/// menu's loading overlay, and wires them to the live cross-promotion components.
void build_cross_promo_panels(engine::Transform* main_menu, engine::Transform* loading_overlay);

}  // namespace content
