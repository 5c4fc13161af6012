#pragma once
// Where the designer tables (data/*.json) are found.

#include <filesystem>
#include <string_view>

namespace game {

/// The path of a designer table, looked for in $OVERRUN_DATA_DIR, then in "data" next to
/// the executable (the build copies data/ there), then in the source tree. When none has
/// the file, the source-tree path is returned so that the error names a real place.
std::filesystem::path data_path(std::string_view file);

}  // namespace game
