#pragma once
// Stand-in for the second analytics service: named events are buffered as they are
// reported and go out when the buffer is sent. "Going out" appends them as JSON lines to
// "analytics/reported_events.jsonl" in the data folder; the last few sent stay in memory,
// for inspection.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::analytics {

namespace EventReporter {
inline constexpr const char* kFileName = "analytics/reported_events.jsonl";
inline constexpr std::size_t kRecentSent = 256;

void report_event(std::string_view eventName);
/// Writes the buffered events and empties the buffer.
void send_events_buffer();

const std::vector<std::string>& pending();
/// The last kRecentSent events sent, in order.
const std::vector<std::string>& sent();
void reset();  // tests
}  // namespace EventReporter

}  // namespace sdk::analytics
