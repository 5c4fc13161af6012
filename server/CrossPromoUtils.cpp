/*
 * Names the cached promotion files, decodes cached pictures and keeps the media cache within its
 * bounds. Decoding and writing run on the background worker and hand back a pending result, which
 * the caller polls before using it. File names are built from a game's position in the list, not
 * from its id, so they mean something only together with the current descriptor. Each successful
 * store also trims the cache.
 */
#include "server/CrossPromoUtils.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "engine/core/log.h"
#include "engine/platform/data_folder.h"

std::string CrossPromoUtils::VideoName(int index) { return "CPVideo_" + std::to_string(index) + ".mp4"; }

std::string CrossPromoUtils::ImageName(int index, int imageType) {
    if (imageType == Icon) return "CPIcon_" + std::to_string(index) + ".png";
    if (imageType == Promo) return "CPPromo_" + std::to_string(index) + ".png";
    return {};
}

std::string CrossPromoUtils::GetSettingsFilePath() { return engine::DataFiles::folder().file(kSettingsFile).string(); }
bool CrossPromoUtils::ConfigFileExists() { return engine::DataFiles::folder().exists(kSettingsFile); }
std::string CrossPromoUtils::GetVideoPath(int index) { return engine::DataFiles::folder().file(VideoName(index)).string(); }

std::string CrossPromoUtils::GetImagesPath(int index, int imageType) {
    std::string n = ImageName(index, imageType);
    // Without this test an unknown kind would give the path of the folder itself instead of an
    // empty one.
    return n.empty() ? std::string() : engine::DataFiles::folder().file(n).string();
}

std::shared_ptr<engine::Pending<engine::DecodedImage>> CrossPromoUtils::LoadImage(const std::string& filePath,
                                                                                  std::size_t maxBytes) {
    engine::ImageLimits limits;
    limits.max_width = limits.max_height = kMaxImageSide;
    limits.max_file_bytes = maxBytes;
    // Path and limits are captured by value, since the caller's variables may be gone when the
    // worker runs.
    return engine::in_background([filePath, limits] {
        // An empty path becomes a failed image with a reason, so it takes the same refusal route
        // in ToTexture as a damaged file.
        if (filePath.empty()) {
            engine::DecodedImage none;
            none.error = "no file";
            return none;
        }
        return engine::decode_image_file(filePath, limits);
    });
}

engine::TextureRef CrossPromoUtils::ToTexture(engine::DecodedImage image, const std::string& filePath) {
    if (!image.ok()) {
        engine::log::warning("SelfCrossPromo: image " + std::filesystem::path(filePath).filename().string() +
                             " refused: " + image.error);
        return nullptr;
    }
    return std::make_shared<engine::Texture>(image.width, image.height, std::move(image.rgba), filePath);
}

std::shared_ptr<engine::Pending<std::string>> CrossPromoUtils::Store(std::string file, std::string bytes) {
    engine::DataFolder folder = engine::DataFiles::folder();
    return engine::in_background([folder, file = std::move(file), bytes = std::move(bytes)] {
        std::string err;
        std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        // An empty string means success here, so a failure without a reason needs a text of its
        // own.
        if (!folder.write_bytes(file, data, &err)) return err.empty() ? std::string("write failed") : err;
        // The file just written is exempt, so a download cannot evict itself.
        TrimCache(folder, file);
        return std::string();
    });
}

namespace {
bool is_media(const std::string& name) {
    // Matches the start of the name only; the descriptor's own file has none of these prefixes and
    // is therefore never evicted.
    for (const char* prefix : {"CPVideo_", "CPIcon_", "CPPromo_", "CPServerIcon_"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}
}  // namespace

std::vector<std::string> CrossPromoUtils::TrimCache(const engine::DataFolder& folder, const std::string& keep) {
    namespace fs = std::filesystem;
    struct Entry {
        std::string name;
        fs::file_time_type time;
        std::uintmax_t bytes;
    };
    std::vector<Entry> files;
    // With the error_code forms an unreadable folder ends the walk instead of throwing on the
    // worker.
    std::error_code ec;
    const fs::path root = folder.path();
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!is_media(name) || !it->is_regular_file(ec)) continue;
        std::error_code e2;
        Entry e{name, it->last_write_time(e2), it->file_size(e2)};
        if (!e2) files.push_back(std::move(e));
    }
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
        // Equal times fall back to the name, which keeps the order of eviction fixed.
        return a.time != b.time ? a.time < b.time : a.name < b.name;
    });
    std::uintmax_t total = 0;
    for (const auto& f : files) total += f.bytes;
    std::size_t count = files.size();
    std::vector<std::string> evicted;
    // Works from the oldest on and stops once both bounds hold. Five videos of 8 MiB make 40 MiB:
    // the oldest goes, 32 MiB remain, and the loop ends.
    for (const auto& f : files) {
        if (count <= kMaxCacheFiles && total <= kMaxCacheBytes) break;
        if (f.name == keep) continue;
        // Totals shrink only for files really removed; if one cannot be deleted, the next oldest
        // is tried.
        if (folder.remove(f.name)) {
            evicted.push_back(f.name);
            --count;
            total -= f.bytes;
        }
    }
    return evicted;
}
