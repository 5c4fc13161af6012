/*
 * Fills the home slots from a list of games, giving each slot a streamed video or a cached icon, a
 * name and a button action. Start-up waits briefly, wires the players, takes the list from the
 * linker or else from Root, and then fills. Later refills reuse the same fill from the first game
 * on. Downloads, file writes and decodes run as coroutines that poll once a frame, so a slot can
 * be filled again while an older decode is still under way; a ticket per image settles which icon
 * decode may show.
 */
#include "server/CrossPromotionServer.h"

#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/http.h"
#include "engine/platform/remote_media.h"
#include "engine/platform/system.h"
#include "server/CrossPromoLinker.h"
#include "server/CrossPromoUtils.h"
#include "server/CrossPromotion.h"
#include "server/Root.h"

engine::Ref<CrossPromotionServer> CrossPromotionServer::instance;

namespace {
// Not the descriptor's "CPIcon_" names: the two lists number different games, and sharing
// the files would put one list's icon on the other's game.
std::string IconName(int position) { return "CPServerIcon_" + std::to_string(position) + ".png"; }
}  // namespace

// The first component to wake keeps the shared reference; a later one leaves it alone.
void CrossPromotionServer::awake() {
    if (!instance) instance = this;
}

// Clears the shared reference only when it points here, so destroying a second component does not
// drop the first.
void CrossPromotionServer::on_destroy() {
    if (instance == this) instance.reset();
}

void CrossPromotionServer::start() { start_coroutine(StartUp()); }

void CrossPromotionServer::UpdateCrossPromoValues() {
    if (Root::Instance && Root::Instance->AppList) AppList = *Root::Instance->AppList;
}

// False means the linker or its list is absent. A list that is present but empty still counts as
// taken, so start-up does not then fall back to Root's.
bool CrossPromotionServer::TakeLinkersList() {
    CrossPromoLinker* linker = CrossPromoLinker::Instance.get();
    if (!linker || !linker->MoreGames) return false;
    AppList = *linker->MoreGames;
    return true;
}

engine::Coroutine CrossPromotionServer::StartUp() {
    co_await engine::seconds(0.13f);
    // Wiring comes before the fill, so the handlers are in place when FillSlots calls prepare().
    WireLooping(FullscreenVideoPlayer.get());
    WireLooping(LoadingVideoPlayer.get());
    for (auto& p : HomeVideoPlayer) WireLooping(p.get());
    // The linker's own answer; the shared model may hold a later, list-less one by now.
    if (!TakeLinkersList()) UpdateCrossPromoValues();
    // Set even when no list was found, so that a later RefillSlots can ask the linker again.
    started_ = true;
    FillSlots();
}

void CrossPromotionServer::RefillSlots() {
    if (!started_) return;
    for (auto& p : HomeVideoPlayer) WireLooping(p.get());
    if (AppList.empty()) TakeLinkersList();
    iteration = 0;
    FillSlots();
}

// Keeps a clip repeating: its end stops and prepares it, and the completed prepare plays it again.
// Each player is wired once, since a second set of handlers would restart it twice per loop.
void CrossPromotionServer::WireLooping(engine::VideoPlayer* p) {
    if (!p) return;
    std::erase_if(wired_, [](const engine::Ref<engine::VideoPlayer>& w) { return !w; });
    for (auto& w : wired_)
        if (w.get() == p) return;
    wired_.emplace_back(p);
    engine::Ref<CrossPromotionServer> self(this);
    p->loop_point_reached().add_listener([](engine::VideoPlayer& v) {
        v.stop();
        v.prepare();
    });
    p->prepare_completed().add_listener([self](engine::VideoPlayer& v) {
        v.play();
        if (!self) return;
        // Loading and fullscreen players have no binding from FillSlots, so for them this loop
        // finds nothing and they only play.
        for (auto& b : self->bindings_)
            if (b.player.get() == &v && b.image) b.image->texture = v.texture_handle();
    });
}

void CrossPromotionServer::FillSlots() {
    if (AppList.empty()) {
        engine::log::warning("CrossPromotionServer: the more-games list is empty; slots left as they are");
        return;
    }
    int n = static_cast<int>(AppList.size());
    // The buttons decide how many slots there are; the image, player and text lists may be
    // shorter, hence the size checks.
    for (std::size_t s = 0; s < HomeButton.size(); ++s) {
        int p = iteration;
        const ::AppList& app = AppList[static_cast<std::size_t>(p)];
        auto* image = s < HomeImage.size() ? HomeImage[s].get() : nullptr;
        auto* player = s < HomeVideoPlayer.size() ? HomeVideoPlayer[s].get() : nullptr;
        if (app.SkipVideoURL) {
            engine::log::info("Icon Case iteration: " + std::to_string(s));
            if (app.IconURL) start_coroutine(DownloadIcon(*app.IconURL, p));
            if (image) {
                image->texture = 0;
                // The ticket marks the newest icon request for this image. If a refill raises it
                // from 1 to 2, the decode holding 1 finds the mismatch and stops without touching
                // the image.
                start_coroutine(ShowIcon(engine::Ref<engine::RawImage>(image), ++tickets_[image],
                                         (engine::DataFiles::folder().path() / IconName(p)).string()));
            }
        } else if (std::string why = engine::remote_media_refusal(app.VideoURL.value_or("")); !why.empty()) {
            // A listed "video" that is a local path, file:, ftp: or plain http is never opened.
            engine::log::warning("CrossPromotionServer: video " + engine::Http::safe_url(app.VideoURL.value_or("")) +
                                 " refused: " + why);
            if (player) player->stop();
            if (image) image->texture = 0;
        } else {
            engine::log::info("Video Case");
            if (player) {
                player->source = engine::VideoPlayer::Source::Url;
                player->url = app.VideoURL.value_or("");
                player->prepare();
                if (image) {
                    bindings_.push_back({player, image});
                    image->texture = player->texture_handle();
                }
            }
        }
        std::string name = app.CustomName.value_or("");
        // Reported once per slot on every fill, so a game that wraps round into two slots counts
        // twice.
        if (CrossPromoLinker::Instance) CrossPromoLinker::Instance->PostCpAnalyticsImpression(name);
        if (HomeButton[s]) {
            // A slot filled again opens only its new game.
            std::erase_if(actions_, [&](const ButtonAction& a) {
                // Other buttons' entries stay unless their button is gone. For this button the
                // listener is removed before its id is forgotten.
                if (a.button.get() != HomeButton[s].get()) return !a.button;
                HomeButton[s]->on_click().remove_listener(a.id);
                return true;
            });
            actions_.push_back({HomeButton[s], HomeButton[s]->on_click().add_listener(
                                                   getBtnAction(app.GameLinkURL.value_or(""), name))});
        }
        if (s < HomeGameNameText.size() && HomeGameNameText[s]) HomeGameNameText[s]->text = name;
        // Repeats the address check so that a player stopped above for a refused video is not
        // started again.
        if (player && !app.SkipVideoURL && engine::remote_media_refusal(app.VideoURL.value_or("")).empty()) player->play();
        // Wraps round when there are more slots than games: 3 games in 5 slots give positions 0,
        // 1, 2, 0, 1.
        iteration = (iteration + 1 >= n) ? 0 : iteration + 1;
    }
}

engine::Coroutine CrossPromotionServer::DownloadIcon(std::string url, int position) {
    if (std::string why = engine::remote_media_refusal(url); !why.empty()) {
        engine::log::error("SelfCrossPromo - DownloadIcons: refused " + engine::Http::safe_url(url) + ": " + why);
        co_return;
    }
    auto req = engine::http_get_media(url, CrossPromoUtils::kMaxIconBytes);
    while (!req->is_done()) co_await engine::next_frame();
    if (req->is_error()) {
        engine::log::error("SelfCrossPromo - DownloadIcons: WWW error: " + req->error());
        co_return;
    }
    auto stored = CrossPromoUtils::Store(IconName(position), req->take_text());
    // The body has already been handed to Store, so the request can go before the wait for the
    // write.
    req.reset();
    while (!stored->ready()) co_await engine::next_frame();
    if (std::string err = stored->take(); !err.empty()) {
        engine::log::error("SelfCrossPromo - DownloadIcons: cannot write the icon: " + err);
        co_return;
    }
    // One stored icon is enough to set this; it does not mean that every icon has arrived.
    isIconAvailable = true;
}

engine::Coroutine CrossPromotionServer::ShowIcon(engine::Ref<engine::RawImage> image, int ticket, std::string path) {
    auto decoded = CrossPromoUtils::LoadImage(path, CrossPromoUtils::kMaxIconBytes);
    while (!decoded->ready()) co_await engine::next_frame();
    engine::DecodedImage d = decoded->take();
    if (!image || tickets_[image.get()] != ticket) co_return;  // the slot shows something else by now
    engine::TextureRef tex;
    if (d.error == "cannot open") co_return;  // not downloaded yet: the slot waits for the next fill
    tex = CrossPromoUtils::ToTexture(std::move(d), path);
    // Replaces this image's earlier texture and drops entries whose image is gone, leaving one
    // held texture per image.
    std::erase_if(held_, [&](const Held& h) { return !h.image || h.image == image; });
    if (tex) held_.push_back({image, tex});
    image->texture = tex ? engine::textures::handle(tex) : 0;
}

// The action holds its own copies of id and name, so it does not depend on the list or this
// component when pressed. The linker is looked up at the press, and the click is reported after
// the store page is opened.
std::function<void()> CrossPromotionServer::getBtnAction(const std::string& id, const std::string& name) {
    return [id, name] {
        std::string link = CrossPromotion::StoreUrl(id);
        engine::log::info("In Button Click Function with Link: " + link + "Game Name" + name);
        engine::Application::open_url(link);
        if (CrossPromoLinker::Instance) CrossPromoLinker::Instance->PostCpAnalyticsClick(name);
    };
}
