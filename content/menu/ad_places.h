#pragma once
// Where the server's ad formats meet the player. The networks draw their banners and
// full-screen ads themselves (sdk/ads/ad_views.h); the game places the rest:
//   AdsCanvas (survives, built with the ad services)
//     NativeAdPanel       Admob's native panel, bottom right (300 x 250): NativeAdIcon,
//                         NativeAdChoices, NativeAdHeadline, NativeAdAdvertiser,
//                         NativeAdCallToAction; shown by the sequencer's ShowNative
//     AdCountDown         RandomAds' countdown before a timed ad ("Ad in N")
//   MainMenu              the standard banner at the bottom while the main screen shows;
//                         FreeCashBTN (phones only): the free-cash rewarded video, with
//                         FreeCashEarnedText ("Ad rewards: N", the profile's "TotalEarning")
//   LoadingScreen         the loading ad (square banner or native, as the server says)
//                         while the menu's loading overlay is up
// Every call goes through the facade and is skipped, like the game's other ad calls,
// while its instance slot is empty; banners and the loading ad also while
// "Player_IAP_RemoveAds" is set (the rewarded video is the player's own choice).

#include "engine/core/game_object.h"

class Admob;
class RandomAds;

namespace content {

/// On the surviving ads canvas: the native panel, handed to `admob`.
void build_native_panel(Admob& admob);
/// On the surviving ads canvas: the countdown, handed to `timed`.
void build_countdown(RandomAds& timed);

/// The banner place and the free-cash button on the main screen, the loading ad on the
/// loading overlay.
void build_menu_ad_places(engine::Transform* main_menu, engine::Transform* loading_overlay);

}  // namespace content
