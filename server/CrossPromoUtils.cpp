#include "server/CrossPromoUtils.h"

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
    return n.empty() ? std::string() : engine::DataFiles::folder().file(n).string();
}

engine::TextureRef CrossPromoUtils::LoadPNG(const std::string& filePath) {
    std::error_code ec;
    if (filePath.empty() || !std::filesystem::exists(filePath, ec)) return nullptr;
    return engine::Texture::load(filePath);
}

engine::TextureRef CrossPromoUtils::GetTexture(int index, int imageType) { return LoadPNG(GetImagesPath(index, imageType)); }
