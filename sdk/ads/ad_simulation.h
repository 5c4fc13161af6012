#pragma once
// Shared machinery of the two ad-network stand-ins: timed loads with a fill rate, events
// handed to the game in a later frame, and the one full-screen ad that holds the screen.
//
// Everything runs on the main thread. Loads and presentations follow real time (an ad
// keeps playing while the game is paused); a generator of the networks' own decides fill
// and delays: loads start when the publisher's server answers, at no fixed frame, and must
// not move the game's generator (a replay of a mission would go otherwise). Callbacks carry a liveness token: an ad object that
// died before its event arrives simply never hears of it.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "sdk/ads/ad_views.h"

namespace sdk::ads {

enum class Network { Admob, Video };
const char* network_name(Network n);  // "admob", "video"

struct NetworkSettings {
    float fill_rate = 0.9f;         // chance that a load finds an ad, 0..1
    float min_load_seconds = 0.5f;  // real time from request to answer
    float max_load_seconds = 2.0f;
    float show_seconds = 5.0f;      // how long a full-screen ad holds the screen, real time
    float watch_to_end_rate = 1.0f; // chance that the player sits a rewarded ad out to the end
};

/// Settings that worlds created from now on start with (command-line options, tests).
void set_default_settings(Network n, const NetworkSettings& s);
NetworkSettings default_settings(Network n);

/// Owned by an SDK object; its callbacks hold the weak side.
using AliveToken = std::shared_ptr<int>;
inline AliveToken make_token() { return std::make_shared<int>(0); }

/// The full-screen ad currently on screen.
struct ShownAd {
    Network network = Network::Admob;
    std::string format;  // "interstitial", "rewarded", "rewarded_interstitial", "video"
    std::string unit;    // ad unit or placement
    bool rewarded = false;
    double closes_at = 0.0;  // real time
};

class AdSimulation final : public engine::System {
public:
    explicit AdSimulation(engine::World& world);
    /// The current world's simulation.
    static AdSimulation& get();

    NetworkSettings& settings(Network n) { return settings_[static_cast<int>(n)]; }

    /// Answers after a random delay: done(true) with fill, done(false) without.
    void load(Network n, std::weak_ptr<int> alive, std::function<void(bool filled)> done);
    /// Runs `event` in the Background phase of a later frame.
    void post(std::weak_ptr<int> alive, std::function<void()> event);

    struct Presentation {
        Network network = Network::Admob;
        std::string format;
        std::string unit;
        bool rewarded = false;
        std::weak_ptr<int> alive;
        /// Keeps the ad object alive while it is on screen (the game may drop it meanwhile).
        std::shared_ptr<void> keep;
        std::function<void()> opened;
        /// watched: the player stayed to the end (always true for plain ads).
        std::function<void(bool watched)> closed;
    };
    /// Queues a full-screen ad; it opens in a later frame once the screen is free.
    void present(Presentation p);

    bool screen_busy() const { return shown_.has_value(); }
    const std::optional<ShownAd>& shown() const { return shown_; }
    /// Seconds of real time until the ad on screen closes by itself; 0 when none.
    double seconds_left() const;
    /// The player closes the ad on screen now. A rewarded ad closed before its end pays nothing.
    void close_shown(bool watched_to_end);

    int loads_started(Network n) const { return loads_started_[static_cast<int>(n)]; }

    /// What the networks draw on screen (banners, the full-screen ad).
    AdViews& views() { return views_; }

    void run(engine::Phase phase) override;

private:
    struct PendingLoad {
        double due;
        bool filled;
        std::weak_ptr<int> alive;
        std::function<void(bool)> done;
    };
    struct Posted {
        std::weak_ptr<int> alive;
        std::function<void()> event;
    };
    void open_next();
    void finish_shown(bool watched);

    engine::World& world_;
    engine::Rng rng_{0x0ad5eedULL};  // the networks' own luck
    NetworkSettings settings_[2];
    int loads_started_[2] = {0, 0};
    std::vector<PendingLoad> loads_;
    std::vector<Posted> posted_;
    std::vector<Posted> running_;  // swapped in each frame, kept to reuse its storage
    std::deque<Presentation> waiting_;
    std::optional<ShownAd> shown_;
    AdViews views_;
    Presentation current_;
    bool current_watched_ = true;
};

}  // namespace sdk::ads
