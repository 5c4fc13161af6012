/*
 * Buffers event names with the time of their report and writes them as JSON lines once the buffer
 * is sent. The names and times are parallel lists, filled and cleared together, so an index means
 * the same event in both.
 */
#include "sdk/analytics/event_reporter.h"

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "sdk/analytics/event_file.h"

namespace sdk::analytics::EventReporter {

namespace {
struct State {
    std::vector<std::string> pending;
    std::vector<std::string> sent;
    std::vector<double> reported_at;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void report_event(std::string_view eventName) {
    State& s = state();
    s.pending.emplace_back(eventName);
    // Read at the report, since sending may come much later; 0.0 stands in when there is no world.
    s.reported_at.push_back(engine::World::has_current() ? engine::World::current().clock().unscaled_time() : 0.0);
}

void send_events_buffer() {
    State& s = state();
    for (std::size_t i = 0; i < s.pending.size(); ++i) {
        nlohmann::json line = {{"event", s.pending[i]}, {"reported_seconds", s.reported_at[i]}};
        append_line(kFileName, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        if (s.sent.size() >= kRecentSent) s.sent.erase(s.sent.begin());
        // The name is moved out only after its line was built; the emptied strings are cleared
        // after the loop.
        s.sent.push_back(std::move(s.pending[i]));
    }
    s.pending.clear();
    s.reported_at.clear();
}

const std::vector<std::string>& pending() { return state().pending; }
const std::vector<std::string>& sent() { return state().sent; }
void reset() { state() = State{}; }

}  // namespace sdk::analytics::EventReporter
