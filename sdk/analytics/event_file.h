#pragma once
// Appends one line to a file in the data folder; shared by the two analytics stand-ins.

#include <string_view>

namespace sdk::analytics {

/// Appends `line` and a line break to `name` inside the data folder in one write.
/// A failure is logged once per file name; the caller keeps its events in memory anyway.
bool append_line(std::string_view name, std::string_view line);

}  // namespace sdk::analytics
