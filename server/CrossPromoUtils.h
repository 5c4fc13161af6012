#pragma once
// CrossPromoUtils: the cross-promotion cache's file names in the data folder and the
// image loader for cached icons and promotional pictures.

#include <optional>
#include <string>

#include "engine/render/texture.h"

class CrossPromoUtils {
public:
    enum ImageType { Icon = 0, Promo = 1 };

    static constexpr const char* kSettingsFile = "GeneralCrossPromotion.json";

    static std::string GetSettingsFilePath();
    static bool ConfigFileExists();
    static std::string GetVideoPath(int index);
    /// Empty for an unknown kind.
    static std::string GetImagesPath(int index, int imageType);
    /// Nothing when the file is missing or does not decode.
    static engine::TextureRef LoadPNG(const std::string& filePath);
    static engine::TextureRef GetTexture(int index, int imageType);

    /// The names inside the data folder ("CPVideo_3.mp4"); empty for an unknown kind.
    static std::string VideoName(int index);
    static std::string ImageName(int index, int imageType);
};
