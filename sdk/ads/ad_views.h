#pragma once
// What the stand-in networks draw over the game, as a real SDK draws its own views: each
// banner where it was placed, and the full-screen ad with its network, format, the seconds
// until it closes and a close button. Every view says plainly that it is a test ad. The
// views live on their own canvas above everything and survive scene loads; headless runs
// build them too (nothing draws them), so scripts and tests can see what a player would.
//
// Names: "TestAdsCanvas"; banners "TestBanner_<w>x<h>" with the text child
// "TestBanner_<w>x<h>Text"; the full-screen ad "TestAdScreen" with "TestAdText",
// "TestAdCountdown" and the button "TestAdCloseBTN".

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace sdk::ads {

struct ShownAd;

/// A banner as the screen shows it: drawn only while shown and loaded.
struct BannerLook {
    bool drawn = false;
    int width = 0, height = 0;
    int anchor = 0;  // an engine::Anchor
    std::string label;
};

class AdViews {
public:
    /// Creates, moves, shows or hides the view of the banner `key`; the view goes when
    /// `alive` expires (see prune).
    void place_banner(const void* key, std::weak_ptr<int> alive, const BannerLook& look);
    /// The full-screen ad on show (or none); `close` runs when the close button is pressed.
    void show_screen(const std::optional<ShownAd>& ad, double seconds_left, const std::function<void()>& close);
    /// Removes the views of banners that no longer exist.
    void prune();

private:
    engine::GameObject* canvas();
    struct Banner {
        const void* key;
        std::weak_ptr<int> alive;
        engine::Ref<engine::GameObject> view;
    };
    std::vector<Banner> banners_;
    engine::Ref<engine::GameObject> canvas_;
    engine::Ref<engine::GameObject> screen_;
    engine::Ref<engine::GameObject> screen_text_;
    engine::Ref<engine::GameObject> screen_countdown_;
    engine::Ref<engine::GameObject> screen_close_;
    std::string shown_key_;
    int shown_seconds_ = -1;
};

}  // namespace sdk::ads
