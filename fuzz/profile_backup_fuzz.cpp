// Profile backups against any bytes: decode either refuses with a message and no entries,
// or gives entries that encode to a file decoding to the very same entries.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "game/common/profile_backup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace backup = game::backup;
    const backup::Decoded d = backup::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!d.ok()) {
        if (!d.entries.empty()) std::abort();
        return 0;
    }
    const std::string again = backup::encode(d.entries);
    const backup::Decoded e = backup::decode(again);
    if (!e.ok() || e.entries.size() != d.entries.size()) std::abort();
    for (std::size_t i = 0; i < d.entries.size(); ++i) {
        const auto& a = d.entries[i];
        const auto& b = e.entries[i];
        if (a.key != b.key || a.kind != b.kind || a.int_value != b.int_value || a.string_value != b.string_value ||
            std::memcmp(&a.float_value, &b.float_value, sizeof(float)) != 0)
            std::abort();
    }
    if (backup::encode(e.entries) != again) std::abort();
    return 0;
}
