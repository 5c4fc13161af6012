#pragma once
// Stand-in for the video network's SDK: after initialisation it keeps each placement
// loaded by itself (the default interstitial placement "video" and the rewarded
// placement "rewardedVideo"), reloading after every show and retrying after no fill.
// Listeners hear ready, error, start and finish on the main thread in a later frame.

#include <string>
#include <string_view>
#include <vector>

#include "sdk/ads/ad_simulation.h"

namespace sdk::video_ads {

enum class ShowResult { Failed, Skipped, Finished };
const char* show_result_name(ShowResult r);

class Listener {
public:
    virtual ~Listener() = default;
    virtual void on_ready(const std::string& placement) = 0;
    virtual void on_error(const std::string& message) = 0;
    virtual void on_start(const std::string& placement) = 0;
    virtual void on_finish(const std::string& placement, ShowResult showResult) = 0;
};

namespace Advertisement {
inline constexpr const char* kDefaultPlacement = "video";
inline constexpr const char* kRewardedPlacement = "rewardedVideo";

/// An empty game id is refused with an error to the listeners.
void initialize(const std::string& gameId, bool testMode);
bool is_initialized();
bool test_mode();
/// The default placement is ready.
bool is_ready();
bool is_ready(const std::string& placement);
void show();
void show(const std::string& placement);
/// Not owned; remove it before it dies.
void add_listener(Listener* listener);
void remove_listener(Listener* listener);
}  // namespace Advertisement

/// The network's state in the current world.
class VideoAdNetwork final : public engine::System {
public:
    explicit VideoAdNetwork(engine::World& world);
    static VideoAdNetwork& get();

    void initialize(const std::string& gameId, bool testMode);
    bool initialized() const { return initialized_; }
    bool test_mode() const { return test_mode_; }
    const std::string& game_id() const { return game_id_; }
    bool is_ready(std::string_view placement) const;
    void show(const std::string& placement);
    void add_listener(Listener* l);
    void remove_listener(Listener* l);

private:
    struct Placement {
        std::string id;
        bool rewarded = false;
        bool ready = false;
        bool loading = false;
    };
    Placement* find(std::string_view id);
    const Placement* find(std::string_view id) const;
    void load(Placement& p);
    template <class F>
    void notify(F f);

    bool initialized_ = false;
    bool test_mode_ = false;
    std::string game_id_;
    std::vector<Placement> placements_;
    std::vector<Listener*> listeners_;
    ads::AliveToken alive_ = ads::make_token();
};

}  // namespace sdk::video_ads
