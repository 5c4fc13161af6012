/*
 * Keeps a fixed pair of ad placements loaded and tells the registered listeners what happens to
 * them. Initialisation starts a load for both; a filled load marks the placement ready, showing it
 * uses that readiness up and hands a presentation to AdSimulation, and the closing callback starts
 * the next load. The free functions at the end forward to the object held by the current world.
 * Callbacks given to AdSimulation go with alive_ and look their placement up again by id.
 */
#include "sdk/ads/video_ads.h"

#include <algorithm>

#include "engine/core/log.h"

namespace sdk::video_ads {

using ads::AdSimulation;

const char* show_result_name(ShowResult r) {
    switch (r) {
        case ShowResult::Failed: return "Failed";
        case ShowResult::Skipped: return "Skipped";
        case ShowResult::Finished: return "Finished";
    }
    return "?";
}

// Both placements exist from construction, not yet loading. None is added later, so find returns
// null for any other id.
VideoAdNetwork::VideoAdNetwork(engine::World&) {
    placements_.push_back({Advertisement::kDefaultPlacement, false});
    placements_.push_back({Advertisement::kRewardedPlacement, true});
}

VideoAdNetwork& VideoAdNetwork::get() { return engine::World::current().system<VideoAdNetwork>(); }

VideoAdNetwork::Placement* VideoAdNetwork::find(std::string_view id) {
    for (auto& p : placements_)
        if (p.id == id) return &p;
    return nullptr;
}
const VideoAdNetwork::Placement* VideoAdNetwork::find(std::string_view id) const {
    for (auto& p : placements_)
        if (p.id == id) return &p;
    return nullptr;
}

template <class F>
void VideoAdNetwork::notify(F f) {
    // A listener may remove itself while being told; walk a copy.
    auto copy = listeners_;
    // The lookup in the live list skips a listener that an earlier one removed during this round,
    // as its pointer may already dangle. One added during the round is first told in the next.
    for (auto* l : copy)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
}

void VideoAdNetwork::initialize(const std::string& gameId, bool testMode) {
    if (initialized_) return;
    // An empty id leaves initialized_ false, so a later call with a usable id still takes effect.
    // Once one has succeeded, further calls change neither the id nor the test mode.
    if (gameId.empty()) {
        AdSimulation::get().post(alive_, [this] {
            notify([](Listener& l) { l.on_error("Video network initialisation failed: invalid game id"); });
        });
        return;
    }
    initialized_ = true;
    test_mode_ = testMode;
    game_id_ = gameId;
    for (auto& p : placements_) load(p);
}

void VideoAdNetwork::load(Placement& p) {
    // Leaves a running load or a ready ad alone, so a placement has at most one request under way.
    if (p.loading || p.ready) return;
    p.loading = true;
    std::string id = p.id;
    AdSimulation::get().load(ads::Network::Video, alive_, [this, id](bool filled) {
        Placement* pl = find(id);
        if (!pl) return;
        pl->loading = false;
        if (filled) {
            pl->ready = true;
            notify([&id](Listener& l) { l.on_ready(id); });
        } else {
            // loading was cleared above; otherwise the guard at the top of load would return at
            // once and the retries would stop.
            load(*pl);  // the network keeps trying by itself
        }
    });
}

bool VideoAdNetwork::is_ready(std::string_view placement) const {
    const Placement* p = find(placement);
    return initialized_ && p && p->ready;
}

void VideoAdNetwork::show(const std::string& placement) {
    Placement* p = find(placement);
    auto& sim = AdSimulation::get();
    // An unknown id, an unfilled placement and a missing initialisation end alike: on_error, then
    // on_finish with Failed, and no on_start. Code waiting for on_finish is thus released in this
    // case too.
    if (!initialized_ || !p || !p->ready) {
        sim.post(alive_, [this, placement] {
            notify([&placement](Listener& l) {
                l.on_error("Placement " + placement + " is not ready");
                l.on_finish(placement, ShowResult::Failed);
            });
        });
        return;
    }
    // Cleared before presenting, so a second show before this one closes reports Failed instead of
    // presenting the same ad twice.
    p->ready = false;
    AdSimulation::Presentation pres;
    pres.network = ads::Network::Video;
    pres.format = p->rewarded ? "rewarded_video" : "video";
    pres.unit = placement;
    pres.rewarded = true;  // both placements can be skipped part-way
    pres.alive = alive_;
    pres.opened = [this, placement] {
        notify([&placement](Listener& l) { l.on_start(placement); });
    };
    pres.closed = [this, placement](bool watched) {
        ShowResult r = watched ? ShowResult::Finished : ShowResult::Skipped;
        // Listeners hear the result before the reload starts, so the placement is still not ready
        // inside on_finish.
        notify([&](Listener& l) { l.on_finish(placement, r); });
        if (Placement* again = find(placement)) load(*again);
    };
    sim.present(std::move(pres));
}

void VideoAdNetwork::add_listener(Listener* l) {
    if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void VideoAdNetwork::remove_listener(Listener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

namespace Advertisement {
void initialize(const std::string& gameId, bool testMode) { VideoAdNetwork::get().initialize(gameId, testMode); }
bool is_initialized() { return VideoAdNetwork::get().initialized(); }
bool test_mode() { return VideoAdNetwork::get().test_mode(); }
bool is_ready() { return VideoAdNetwork::get().is_ready(kDefaultPlacement); }
bool is_ready(const std::string& placement) { return VideoAdNetwork::get().is_ready(placement); }
void show() { VideoAdNetwork::get().show(kDefaultPlacement); }
void show(const std::string& placement) { VideoAdNetwork::get().show(placement); }
void add_listener(Listener* listener) { VideoAdNetwork::get().add_listener(listener); }
void remove_listener(Listener* listener) { VideoAdNetwork::get().remove_listener(listener); }
}  // namespace Advertisement

}  // namespace sdk::video_ads
