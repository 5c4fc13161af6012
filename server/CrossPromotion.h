#pragma once
// CrossPromotion: the publisher's other games on the home screen (a row of slots) and
// on the loading screen (one game), from a hosted descriptor. The descriptor and every
// game's video, icon and promotional image are cached in the data folder and fetched
// again only when the descriptor's "Version" grows; without game media the publisher's
// own account (scene data) is shown instead.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/video/video_player.h"
#include "nlohmann/json.hpp"
#include "server/CrossPromoDescriptor.h"

class CrossPromotion : public engine::Behaviour {
public:
    static constexpr const char* KEY_VERSION = "Version";
    static constexpr const char* KEY_APPLIST = "AppsList";
    static constexpr const char* KEY_ANDROID = "-Android";
    static constexpr const char* KEY_IOS = "-iOS";

    std::string configFileUrl;
    engine::Ref<engine::GameObject> HomeCrossPromotionGameObject;
    engine::Ref<engine::GameObject> LoadingCrossPromotionGameObject;
    std::vector<engine::Ref<engine::VideoPlayer>> HomeVideoPlayer;
    engine::Ref<engine::VideoPlayer> LoadingVideoPlayer;
    engine::Ref<engine::VideoPlayer> FullscreenVideoPlayer;
    engine::TextureRef AccountIcon;
    engine::TextureRef AccountPromoImage;
    engine::VideoClipRef AccountVideo;
    std::string AccountName;
    std::string PlayAccountUrl;
    std::vector<engine::Ref<engine::RawImage>> HomeImage;
    std::vector<engine::Ref<engine::Text>> HomeGameNameText;
    std::vector<engine::Ref<engine::Button>> HomeButton;
    engine::Ref<engine::RawImage> LoadingImage;
    engine::Ref<engine::RawImage> LoadingScreenIcon;
    engine::Ref<engine::Text> LoadingGameNameText;
    engine::Ref<engine::Text> LoadingAccountText;
    engine::Ref<engine::Button> LoadingButton;

    std::optional<CrossPromoDescriptor> _currentDesc;
    bool isVideoAvailable = false;
    bool isPromoAvailable = false;
    bool isIconAvailable = false;
    static engine::Ref<CrossPromotion> instance;
    int iteration = 0;

    void awake() override;
    void start() override;
    void on_destroy() override;

    void ShowLoadingCrossPromotion();
    void ShowFullScreenCrossPromotion();
    /// For home slots attached after start (a menu built later, or built again): wires
    /// their players and fills every slot from the cached media, from slot 0.
    void RefreshHomeSlots();
    /// Low memory: lets go of pictures no image shows any more and of the decoders of
    /// players that are not playing. The files stay in the data folder.
    void ReleaseUnusedMedia();
    static std::optional<CrossPromoDescriptor> parseResponse(std::string_view json);
    static AppItem parseItem(const nlohmann::json& node);
    static std::function<void()> getBtnAction(const std::string& id);
    std::function<void()> AccountLink();
    static std::string StoreUrl(const std::string& id);

    engine::Coroutine DownloadVideos(bool forceReplace);
    engine::Coroutine DownloadImages(bool forceReplace);

private:
    engine::Coroutine StartUp();
    engine::Coroutine LoadJsonDescriptor();
    engine::Coroutine DownloadJsonDescriptor();
    engine::Coroutine SaveDescriptor(std::string text);
    void ProcessDescriptor(const std::string& text, std::optional<CrossPromoDescriptor> fresh);
    void UpdateAvailability();
    void UpdateHomeScreen();
    void LoadHomeCP(bool video);
    int PickApp();
    void Show(engine::RawImage* image, engine::VideoPlayer* player);
    void Show(engine::RawImage* image, const engine::TextureRef& tex);
    /// A cached image, decoded off the main thread and shown when it lands (unless the
    /// image was given something else meanwhile).
    void ShowFile(engine::RawImage* image, int index, int imageType);
    engine::Coroutine ShowDecoded(engine::Ref<engine::RawImage> image, int ticket, std::string path, std::size_t cap);
    void WireLooping(engine::VideoPlayer* p);
    static void Hide(engine::GameObject* panel);
    void SetAction(engine::Button* button, std::function<void()> action);
    engine::Coroutine Download(std::string url, std::string file, std::string what, bool* ok, std::size_t cap);

    // Images shown on raw images are held here: the texture registry holds them weakly.
    struct Held {
        engine::Ref<engine::RawImage> image;
        engine::TextureRef texture;
    };
    std::vector<Held> held_;
    struct PendingImage {
        engine::Ref<engine::RawImage> image;
        int ticket = 0;
    };
    std::vector<PendingImage> pending_;  // decodes in flight, the latest per image
    int tickets_ = 0;
    std::vector<engine::Ref<engine::VideoPlayer>> wired_;
    struct ButtonAction {
        engine::Ref<engine::Button> button;
        int id = 0;
    };
    std::vector<ButtonAction> actions_;  // the one store or account action of each button  // players given the looping handlers
    struct Binding {
        engine::Ref<engine::VideoPlayer> player;
        engine::Ref<engine::RawImage> image;
    };
    std::vector<Binding> bindings_;
    int lifecycle_token_ = 0;
};
