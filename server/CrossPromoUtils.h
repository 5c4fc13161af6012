#pragma once
// CrossPromoUtils: the cross-promotion cache's file names in the data folder, its bounds,
// and the image loader for cached icons and promotional pictures.
//
// Everything here comes from a server, so every piece has a cap: a descriptor's first
// kMaxGames games are fetched, each file within its own size cap, and the cache (every
// "CP*" media file) holds at most kMaxCacheFiles files and kMaxCacheBytes bytes; past
// either, the oldest files (by modification time) are evicted. Images are checked by
// their header (kMaxImageSide) before they are decoded, off the main thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/background.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/image_file.h"
#include "engine/render/texture.h"
#include "server/CrossPromoDescriptor.h"

class CrossPromoUtils {
public:
    enum ImageType { Icon = 0, Promo = 1 };

    static constexpr const char* kSettingsFile = "GeneralCrossPromotion.json";

    static constexpr int kMaxGames = CrossPromoDescriptor::kMaxGames;
    static constexpr std::size_t kMaxCacheFiles = 30;
    static constexpr std::uintmax_t kMaxCacheBytes = 32u << 20;
    static constexpr std::size_t kMaxDescriptorBytes = CrossPromoDescriptor::kMaxBytes;
    static constexpr std::size_t kMaxVideoBytes = 8u << 20;
    static constexpr std::size_t kMaxPromoBytes = 2u << 20;
    static constexpr std::size_t kMaxIconBytes = 512u << 10;
    static constexpr int kMaxImageSide = 2048;

    static std::string GetSettingsFilePath();
    static bool ConfigFileExists();
    static std::string GetVideoPath(int index);
    /// Empty for an unknown kind.
    static std::string GetImagesPath(int index, int imageType);

    /// Decodes `filePath` on the background worker; the main thread turns the result into
    /// a texture with ToTexture once it is ready.
    static std::shared_ptr<engine::Pending<engine::DecodedImage>> LoadImage(const std::string& filePath,
                                                                            std::size_t maxBytes);
    /// Null (and a log line naming `filePath`) when the image was refused or does not decode.
    static engine::TextureRef ToTexture(engine::DecodedImage image, const std::string& filePath);

    /// Writes a download into the data folder and trims the cache, on the background worker;
    /// the result is "" or why the write failed.
    static std::shared_ptr<engine::Pending<std::string>> Store(std::string file, std::string bytes);
    /// Evicts the oldest cached media files until the cache is within its bounds; `keep` is never evicted.
    /// Returns the names evicted. Any thread.
    static std::vector<std::string> TrimCache(const engine::DataFolder& folder, const std::string& keep = "");

    /// The names inside the data folder ("CPVideo_3.mp4"); empty for an unknown kind.
    static std::string VideoName(int index);
    static std::string ImageName(int index, int imageType);
};
