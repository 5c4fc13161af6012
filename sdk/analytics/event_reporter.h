#pragma once
// Stand-in for the second analytics service: named events are buffered as they are
// reported and go out when the buffer is sent. "Going out" appends them as JSON lines to
// "analytics/reported_events.jsonl" in the data folder; both lists stay in memory for tests.

#include <string>
#include <string_view>
#include <vector>

namespace sdk::analytics {

namespace EventReporter {
inline constexpr const char* kFileName = "analytics/reported_events.jsonl";

void report_event(std::string_view eventName);
/// Writes the buffered events and empties the buffer.
void send_events_buffer();

const std::vector<std::string>& pending();
const std::vector<std::string>& sent();
void reset();  // tests
}  // namespace EventReporter

}  // namespace sdk::analytics
