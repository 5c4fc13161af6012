#pragma once
// CrossPromotionServer: fills the home-screen slots from the server's more-games list:
// each slot streams the game's video or shows its cached icon, names the game and opens
// its store page when pressed; every game shown and opened is reported.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/video/video_player.h"
#include "server/AppList.h"

class CrossPromotionServer : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::VideoPlayer>> HomeVideoPlayer;
    engine::Ref<engine::VideoPlayer> LoadingVideoPlayer;
    engine::Ref<engine::VideoPlayer> FullscreenVideoPlayer;
    std::vector<engine::Ref<engine::RawImage>> HomeImage;
    std::vector<engine::Ref<engine::Text>> HomeGameNameText;
    std::vector<engine::Ref<engine::Button>> HomeButton;
    bool isIconAvailable = false;
    static engine::Ref<CrossPromotionServer> instance;
    int iteration = 0;
    std::vector<::AppList> AppList;

    void awake() override;
    void start() override;
    void on_destroy() override;

    static std::function<void()> getBtnAction(const std::string& id, const std::string& name);
    void UpdateCrossPromoValues();
    /// For slots attached after the list arrived (a menu built later, or built again):
    /// wires their players and fills them once more from the list in use. Before the
    /// component has started this does nothing: its start-up fills them.
    void RefillSlots();

private:
    engine::Coroutine StartUp();
    bool TakeLinkersList();
    void FillSlots();
    void WireLooping(engine::VideoPlayer* p);
    bool started_ = false;
    std::vector<engine::Ref<engine::VideoPlayer>> wired_;
    struct ButtonAction {
        engine::Ref<engine::Button> button;
        int id = 0;
    };
    std::vector<ButtonAction> actions_;
    engine::Coroutine DownloadIcon(std::string url, int position);
    engine::Coroutine ShowIcon(engine::Ref<engine::RawImage> image, int ticket, std::string path);
    struct Held {
        engine::Ref<engine::RawImage> image;
        engine::TextureRef texture;
    };
    std::vector<Held> held_;  // the registry holds textures weakly; one per image
    std::map<engine::RawImage*, int> tickets_;  // the latest icon asked for, per image
    struct Binding {
        engine::Ref<engine::VideoPlayer> player;
        engine::Ref<engine::RawImage> image;
    };
    std::vector<Binding> bindings_;
};
