/*
 * Keeps a single live payer and turns profile flags into money when GiveReward is called, by
 * UnityAds on a finished rewarded video or through the exposed name.
 */
#include "ads/OnRewardedComplete.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "game/common/profile_keys.h"

namespace profile = game::profile;

engine::Ref<OnRewardedComplete> OnRewardedComplete::instance;

void OnRewardedComplete::awake() {
    if (!instance) {
        instance = this;
        expose("GiveReward", [this] { GiveReward(); });
        return;
    }
    // A later copy removes its whole game object, so only the first one answers to the exposed
    // name.
    if (instance.get() != this) engine::destroy(game_object());
}

void OnRewardedComplete::GiveReward() {
    // Each flag pays once: it is cleared in the same transaction that pays it.
    engine::Prefs::Transaction t;
    if (profile::get_int(profile::kFreeCash, 0) == 1) {
        profile::set_int(profile::kFreeCash, 0);
        profile::add_amount(profile::kTotalEarning, kRewardAmount);
    }
    // Tested independently of the free cash flag: with both set, one call pays 100 + 100 = 200.
    if (profile::get_int(profile::kDoubleDailyReward, 0) == 1) {
        profile::add_amount(profile::kTotalEarning, kRewardAmount);
        profile::set_int(profile::kDoubleDailyReward, 0);
    }
    if (!t.commit()) engine::log::warning("OnRewardedComplete: the reward could not be saved");
}
