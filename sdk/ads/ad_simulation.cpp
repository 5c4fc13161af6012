/*
 * Turns ad requests into delayed callbacks and lets one full-screen ad at a time hold the screen.
 * Callers only add to queues: posted events, pending loads and waiting presentations. The
 * Background pass of run then delivers events, answers due loads, closes an ad whose time is up,
 * opens the next and updates the views, in that order. A callback is skipped once its liveness
 * token has expired, unless the presentation keeps its ad object.
 */
#include "sdk/ads/ad_simulation.h"

#include <algorithm>

namespace sdk::ads {

namespace {
NetworkSettings g_defaults[2];

// A rate at or beyond either end is settled without a draw, so it does not advance the generator.
bool chance(engine::Rng& rng, float p) {
    if (p >= 1.0f) return true;
    if (p <= 0.0f) return false;
    return rng.value() < p;
}
}  // namespace

const char* network_name(Network n) { return n == Network::Admob ? "admob" : "video"; }

void set_default_settings(Network n, const NetworkSettings& s) { g_defaults[static_cast<int>(n)] = s; }
NetworkSettings default_settings(Network n) { return g_defaults[static_cast<int>(n)]; }

AdSimulation::AdSimulation(engine::World& world) : world_(world) {
    settings_[0] = g_defaults[0];
    settings_[1] = g_defaults[1];
    world.subscribe(engine::Phase::Background, this);
}

AdSimulation& AdSimulation::get() { return engine::World::current().system<AdSimulation>(); }

void AdSimulation::load(Network n, std::weak_ptr<int> alive, std::function<void(bool)> done) {
    const NetworkSettings& s = settings(n);
    ++loads_started_[static_cast<int>(n)];
    // Limits in the wrong order or below zero still form a valid range: a minimum of 3 and a
    // maximum of 2 give 2..2, two negatives give 0..0.
    float lo = std::max(0.0f, std::min(s.min_load_seconds, s.max_load_seconds));
    float hi = std::max(lo, s.max_load_seconds);
    double due = world_.clock().unscaled_time() + rng_.range(lo, hi);
    // Fill is settled at the request, so a later change of settings does not touch a pending load.
    bool filled = chance(rng_, s.fill_rate);
    loads_.push_back({due, filled, std::move(alive), std::move(done)});
}

void AdSimulation::post(std::weak_ptr<int> alive, std::function<void()> event) {
    posted_.push_back({std::move(alive), std::move(event)});
}

void AdSimulation::present(Presentation p) { waiting_.push_back(std::move(p)); }

double AdSimulation::seconds_left() const {
    if (!shown_) return 0.0;
    return std::max(0.0, shown_->closes_at - world_.clock().unscaled_time());
}

void AdSimulation::close_shown(bool watched_to_end) {
    if (!shown_) return;
    // Closing happens in the next frame's event pass, as a tap would be reported.
    shown_->closes_at = world_.clock().unscaled_time() - 1.0;
    // Can only turn true into false: an ad already drawn as not watched stays so, whatever is
    // passed.
    current_watched_ = current_watched_ && watched_to_end;
}

void AdSimulation::open_next() {
    current_ = std::move(waiting_.front());
    waiting_.pop_front();
    const NetworkSettings& s = settings(current_.network);
    current_watched_ = current_.rewarded ? chance(rng_, s.watch_to_end_rate) : true;
    shown_ = ShownAd{current_.network, current_.format, current_.unit, current_.rewarded,
                     world_.clock().unscaled_time() + std::max(0.0f, s.show_seconds)};
    if ((current_.keep || !current_.alive.expired()) && current_.opened) current_.opened();
}

void AdSimulation::finish_shown(bool watched) {
    // The screen is freed before closed runs, so the handler sees it idle and may queue another
    // ad.
    shown_.reset();
    Presentation done = std::move(current_);
    current_ = {};
    if ((done.keep || !done.alive.expired()) && done.closed) done.closed(watched);
}

void AdSimulation::run(engine::Phase phase) {
    if (phase != engine::Phase::Background) return;
    const double now = world_.clock().unscaled_time();

    // Events posted before this pass; anything they post waits for the next frame.
    running_.clear();
    std::swap(running_, posted_);
    for (auto& e : running_)
        if (!e.alive.expired() && e.event) e.event();
    running_.clear();

    if (std::any_of(loads_.begin(), loads_.end(), [now](const PendingLoad& l) { return l.due <= now; })) {
        // Collect first: a completion may start another load.
        std::vector<PendingLoad> due;
        // Stable, so loads falling due in the same pass answer in request order, not by due time.
        auto split = std::stable_partition(loads_.begin(), loads_.end(),
                                           [now](const PendingLoad& l) { return l.due > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(loads_.end()));
        loads_.erase(split, loads_.end());
        for (auto& l : due)
            if (!l.alive.expired() && l.done) l.done(l.filled);
    }

    // Closing comes before opening: a waiting ad takes over in the same pass, and an ad stays up
    // at least until the next pass even with show_seconds at 0.
    if (shown_ && now >= shown_->closes_at) finish_shown(current_watched_);
    if (!shown_ && !waiting_.empty()) open_next();

    // A tap on the close button ends the ad early; a rewarded one then pays nothing.
    views_.show_screen(shown_, seconds_left(), [this] { close_shown(false); });
    views_.prune();
}

}  // namespace sdk::ads
