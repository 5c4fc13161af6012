/*
 * Turns typed event calls into one-line JSON records and keeps a single process-wide state for
 * them. The public event functions only build their fields; record stamps them, copies the result
 * to a bounded recent list, then appends it to the file or queues it. Initialisation drains the
 * queue and switches to direct writing. The state has no lock, so calls must not overlap between
 * threads.
 */
#include "sdk/analytics/analytics.h"

#include <deque>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "sdk/analytics/event_file.h"

namespace sdk::analytics {

namespace {
struct State {
    bool initialized = false;
    std::deque<AnalyticsEvent> waiting;  // sent before initialize(), not yet in the file
    std::vector<AnalyticsEvent> recent;  // the last kRecentEvents, written or waiting
    bool dropped_warned = false;
    long long seq = 0;
};
// Built on first use, so an event sent while other statics are still being constructed finds a
// valid state.
State& state() {
    static State s;
    return s;
}

// Writes oldest first and removes each event after its attempt. The result of append_line is not
// looked at, so a line that could not be written leaves the queue too.
void flush() {
    State& s = state();
    for (; !s.waiting.empty(); s.waiting.pop_front()) append_line(Analytics::kFileName, s.waiting.front().json);
}

void record(const char* category, nlohmann::json fields) {
    State& s = state();
    // Numbers start at 1 and count queued events as well, so a drop shows as a gap: with 4097
    // events before initialize(), number 1 is pushed out and the file begins at 2.
    fields["seq"] = ++s.seq;
    fields["category"] = category;
    // Taken when the event happens, not when it is written, so a queued event keeps its own time.
    // Without a world the key is absent rather than zero.
    if (engine::World::has_current()) fields["session_seconds"] = engine::World::current().clock().unscaled_time();
    // Replace bad UTF-8 rather than throw: a player-typed name must not stop the game.
    AnalyticsEvent e{category, fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
    // Making room before the push holds the list at 256 entries: event 257 pushes out the first.
    if (s.recent.size() >= Analytics::kRecentEvents) s.recent.erase(s.recent.begin());
    s.recent.push_back(e);
    if (s.initialized) {
        append_line(Analytics::kFileName, e.json);
        return;
    }
    // Never initialised (no server answer yet): hold a bounded number, oldest out first.
    if (s.waiting.size() >= Analytics::kMaxWaiting) {
        s.waiting.pop_front();
        // Logged at the first drop only; reset() arms it again.
        if (!s.dropped_warned) engine::log::warning("analytics: not initialised; the oldest waiting events are dropped");
        s.dropped_warned = true;
    }
    s.waiting.push_back(std::move(e));
}

std::string text(std::string_view v) { return std::string(v); }
}  // namespace

const char* name_of(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "?";
}
const char* name_of(ResourceFlowType f) { return f == ResourceFlowType::Source ? "Source" : "Sink"; }
const char* name_of(AdAction a) {
    switch (a) {
        case AdAction::Clicked: return "Clicked";
        case AdAction::Show: return "Show";
        case AdAction::FailedShow: return "FailedShow";
        case AdAction::RewardReceived: return "RewardReceived";
        case AdAction::Loaded: return "Loaded";
    }
    return "?";
}
const char* name_of(AdType t) {
    switch (t) {
        case AdType::Banner: return "Banner";
        case AdType::Interstitial: return "Interstitial";
        case AdType::RewardedVideo: return "RewardedVideo";
    }
    return "?";
}

namespace Analytics {

void initialize() {
    State& s = state();
    // A repeated call has nothing to flush, since record stops filling the queue once the flag is
    // set.
    if (s.initialized) return;
    s.initialized = true;
    engine::log::info("Analytics initialised");
    flush();
}

bool is_initialized() { return state().initialized; }

void custom_event(std::string_view eventName) { record("design", {{"event_id", text(eventName)}}); }

void progression_event(ProgressionStatus status, std::string_view progression01) {
    record("progression", {{"status", name_of(status)}, {"progression01", text(progression01)}});
}

// The type of the third argument picks the overload: an int is stored as a numeric score, text as
// a second progression level.
void progression_event(ProgressionStatus status, std::string_view progression01, int score) {
    record("progression",
           {{"status", name_of(status)}, {"progression01", text(progression01)}, {"score", score}});
}

void progression_event(ProgressionStatus status, std::string_view progression01, std::string_view progression02) {
    record("progression", {{"status", name_of(status)},
                           {"progression01", text(progression01)},
                           {"progression02", text(progression02)}});
}

void resource_event(ResourceFlowType flow, std::string_view currency, float amount, std::string_view itemType,
                    std::string_view itemId) {
    record("resource", {{"flow", name_of(flow)},
                        {"currency", text(currency)},
                        {"amount", amount},
                        {"item_type", text(itemType)},
                        {"item_id", text(itemId)}});
}

void business_event(std::string_view currency, int amount, std::string_view itemType, std::string_view itemId,
                    std::string_view cartType) {
    record("business", {{"currency", text(currency)},
                        {"amount", amount},
                        {"item_type", text(itemType)},
                        {"item_id", text(itemId)},
                        {"cart_type", text(cartType)}});
}

void ad_event(AdAction action, AdType type, std::string_view sdkName, std::string_view placement) {
    record("ads", {{"action", name_of(action)},
                   {"ad_type", name_of(type)},
                   {"ad_sdk_name", text(sdkName)},
                   {"ad_placement", text(placement)}});
}

// Refers to the live list: the next event may shift or reallocate its elements, so copy what must
// outlast it.
const std::vector<AnalyticsEvent>& events() { return state().recent; }
std::size_t waiting() { return state().waiting.size(); }

// Waiting events are discarded unwritten and numbering restarts at 1; lines already in the file
// stay there.
void reset() { state() = State{}; }

}  // namespace Analytics
}  // namespace sdk::analytics
