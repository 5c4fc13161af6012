#pragma once
// The objects that carry ads, analytics and the publisher's server across every scene:
//   AdsLinker         (survives) AdsLinker, RemoteValues (disabled until the placement
//                     answer), AdIds, RandomAds (disabled; the server may pick timed ads)
//   AdsManager        (survives, inactive until LoadAds) AdsLoader (disabled), AdMobAds,
//                     Admob, UnityAds, OnRewardedComplete, IronSourceAds
//   AdsCanvas         (survives) Admob's native panel and RandomAds' countdown
//                     (content/menu/ad_places.h)
//   CrossPromotion    (survives) the descriptor-driven cross-promotion; its descriptor
//                     address is "crossPromotionDescriptor" of data/links.json, its home
//                     and loading panels come from each build of the menus
//   CrossPromoLinker  (survives) CrossPromoLinker, ReverseGeocoder (boundaries from
//                     assets/geo), LocationScript (disabled), and its
//                     inactive child CrossPromoServer (CrossPromotionServer)
//
// The splash builds them; every other scene builds them too when none are alive, so a
// game started at the menus or inside a mission still has its facade. A second set is
// never built while the first lives, and the first-instance rules of the components
// drop any copy a scene may still bring.

namespace content {

/// Builds into the scene being built each of the four objects that has no live instance
/// (a rebuilt sequencer is handed to a surviving client). True when anything was built.
bool ensure_ad_services();

}  // namespace content
