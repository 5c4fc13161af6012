/*
 * Runs the cross-promotion panels of the home and loading screens from a cached list of games.
 * Start-up wires the video players, reads the cached descriptor on the worker, then downloads a
 * fresh one and compares versions. Missing media are fetched one file after another, and the
 * availability flags set along the way decide whether a screen shows a video, pictures or the
 * publisher's own account. A game's position in the list ties its cache files to its home slot.
 * Coroutines and callbacks outlive the calls that start them, so they copy what they need and test
 * their references again.
 */
#include "server/CrossPromotion.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/background.h"
#include "engine/platform/http.h"
#include "engine/platform/lifecycle.h"
#include "engine/platform/remote_media.h"
#include "engine/platform/system.h"
#include "server/CrossPromoUtils.h"
#include "server/JsonFields.h"
#include "server/PublisherConfig.h"
#include "shell/LoadingManager.h"

using engine::log::error;
using engine::log::info;

engine::Ref<CrossPromotion> CrossPromotion::instance;

void CrossPromotion::awake() {
    // A second component registers nothing: no hook, no low-memory handler, and its token stays
    // zero for on_destroy.
    if (instance) return;
    instance = this;
    LoadingManager::ShowLoadingCrossPromotion = [] {
        // The hook is static and can be called at any time, so it looks up the instance on each
        // call instead of capturing this one.
        if (instance) instance->ShowLoadingCrossPromotion();
    };
    engine::LifecycleHandlers h;
    h.low_memory = [this] { ReleaseUnusedMedia(); };
    // The handler captures a bare this; the token must be kept so that on_destroy can remove it
    // before the object goes away.
    lifecycle_token_ = engine::AppLifecycle::get().listen(std::move(h));
}

// Collects the texture handles that images in the world still carry, then drops held pictures that
// are not among them. Afterwards it stops video players that hold a prepared or preparing video
// without playing it.
void CrossPromotion::ReleaseUnusedMedia() {
    // Hidden images count as shown: their panel may come back without a new download.
    std::vector<unsigned> shown;
    for (auto* img : engine::World::current().find_objects_of_type<engine::RawImage>(true))
        if (img->texture) shown.push_back(img->texture);
    const std::size_t before = held_.size();
    std::erase_if(held_, [&](const Held& h) {
        // An entry also goes when its image was destroyed, even if another image shows the same
        // handle.
        return !h.image || std::find(shown.begin(), shown.end(), engine::textures::handle(h.texture)) == shown.end();
    });
    int stopped = 0;
    std::vector<engine::VideoPlayer*> players;
    // Unassigned players enter the list as null and are skipped in the loop below.
    for (auto& p : HomeVideoPlayer) players.push_back(p.get());
    players.push_back(LoadingVideoPlayer.get());
    players.push_back(FullscreenVideoPlayer.get());
    for (engine::VideoPlayer* p : players)
        if (p && !p->is_playing() && (p->is_prepared() || p->is_preparing())) {
            // Playing videos are left alone. A stopped one is prepared again the next time a slot
            // or the loading panel uses it.
            p->stop();
            ++stopped;
        }
    info(engine::str("Low memory: released ", before - held_.size(), " pictures and ", stopped, " idle videos"));
}

void CrossPromotion::on_destroy() {
    // At shutdown the world or its lifecycle system may already be gone, so both are checked
    // before unlistening.
    if (lifecycle_token_ && engine::World::has_current())
        if (auto* life = engine::World::current().find_system<engine::AppLifecycle>()) life->unlisten(lifecycle_token_);
    lifecycle_token_ = 0;
    // Only the registered component clears the hook; destroying a duplicate leaves the working one
    // in place.
    if (instance == this) {
        instance.reset();
        LoadingManager::ShowLoadingCrossPromotion = nullptr;
    }
}

void CrossPromotion::start() { start_coroutine(StartUp()); }

engine::Coroutine CrossPromotion::StartUp() {
    co_await engine::seconds(0.13f);
    // The players are wired before the descriptor is loaded, because filling a slot only calls
    // prepare and relies on the handler added here to start playback.
    WireLooping(FullscreenVideoPlayer.get());
    WireLooping(LoadingVideoPlayer.get());
    for (auto& p : HomeVideoPlayer) WireLooping(p.get());
    co_await LoadJsonDescriptor();
}

// Makes a player repeat by a cycle of events: at the end it is stopped and prepared, and completed
// preparation plays it again. The same second handler gives the first playback after a slot is
// filled.
void CrossPromotion::WireLooping(engine::VideoPlayer* p) {
    if (!p) return;
    // References to destroyed players are dropped first, so the list holds only live ones.
    std::erase_if(wired_, [](const engine::Ref<engine::VideoPlayer>& w) { return !w; });
    for (auto& w : wired_)
        if (w.get() == p) return;  // a second pair of handlers would play and restart twice
    wired_.emplace_back(p);
    p->loop_point_reached().add_listener([](engine::VideoPlayer& v) {
        v.stop();
        v.prepare();
    });
    // The player may outlive this component. Playback then goes on, but there are no bindings left
    // to update.
    engine::Ref<CrossPromotion> self(this);
    p->prepare_completed().add_listener([self](engine::VideoPlayer& v) {
        v.play();
        // The output texture exists from the first frame on: show it where it was asked for.
        if (!self) return;
        for (auto& b : self->bindings_)
            if (b.player.get() == &v && b.image) b.image->texture = v.texture_handle();
    });
}

// Gives a button exactly one action of this component: the earlier listener is removed by its id
// before the new one is added. Listeners that other code put on the button are not touched.
void CrossPromotion::SetAction(engine::Button* button, std::function<void()> action) {
    if (!button) return;
    // A slot filled again opens only its new game: with the earlier actions kept, one
    // press would open every page the slot ever showed.
    std::erase_if(actions_, [&](const ButtonAction& a) {
        // For other buttons the entry stays, unless the button itself was destroyed.
        if (a.button.get() != button) return !a.button;
        button->on_click().remove_listener(a.id);
        return true;
    });
    actions_.push_back({button, button->on_click().add_listener(std::move(action))});
}

void CrossPromotion::Hide(engine::GameObject* panel) {
    if (panel) panel->set_active(false);
}

// Binds an image to a player's output. The handle copied at the end may not be final, so the
// binding lets the prepare handler set it again once the video is ready.
void CrossPromotion::Show(engine::RawImage* image, engine::VideoPlayer* player) {
    if (!image || !player) return;
    for (auto& b : bindings_)
        if (b.image.get() == image) b.player.reset();
    // A picture still being decoded for this image loses its ticket and will not cover the video.
    std::erase_if(pending_, [&](const PendingImage& p) { return !p.image || p.image.get() == image; });
    bindings_.push_back({player, image});
    image->texture = player->texture_handle();
}

// Puts a decoded or assigned picture on an image, replacing whatever was bound or pending there. A
// null texture clears the image.
void CrossPromotion::Show(engine::RawImage* image, const engine::TextureRef& tex) {
    if (!image) return;
    for (auto& b : bindings_)
        if (b.image.get() == image) b.player.reset();
    // One held texture per image: a loading panel shown a hundred times holds one picture.
    std::erase_if(held_, [&](const Held& h) { return !h.image || h.image.get() == image; });
    std::erase_if(pending_, [&](const PendingImage& p) { return !p.image || p.image.get() == image; });
    // The image carries a bare handle, so the texture must be held here for as long as it is
    // shown.
    if (tex) held_.push_back({engine::Ref<engine::RawImage>(image), tex});
    image->texture = tex ? engine::textures::handle(tex) : 0;
}

// Shows a cached picture without blocking: the decode runs on the worker, and the image keeps its
// present content until the result is ready.
void CrossPromotion::ShowFile(engine::RawImage* image, int index, int imageType) {
    if (!image) return;
    // Each request gets a new number and replaces the image's pending entry. If requests 7 and 8
    // go to one image, 7 is no longer pending, and its result is ignored even if it is decoded
    // last.
    const int ticket = ++tickets_;
    for (auto& b : bindings_)
        if (b.image.get() == image) b.player.reset();
    std::erase_if(pending_, [&](const PendingImage& p) { return !p.image || p.image.get() == image; });
    pending_.push_back({engine::Ref<engine::RawImage>(image), ticket});
    std::size_t cap = imageType == CrossPromoUtils::Icon ? CrossPromoUtils::kMaxIconBytes : CrossPromoUtils::kMaxPromoBytes;
    start_coroutine(ShowDecoded(engine::Ref<engine::RawImage>(image), ticket,
                                CrossPromoUtils::GetImagesPath(index, imageType), cap));
}

engine::Coroutine CrossPromotion::ShowDecoded(engine::Ref<engine::RawImage> image, int ticket, std::string path,
                                              std::size_t cap) {
    auto decoded = CrossPromoUtils::LoadImage(path, cap);
    while (!decoded->ready()) co_await engine::next_frame();
    // Taken before the ticket test, so a refused file is logged even when its image has moved on
    // to something else.
    engine::TextureRef tex = CrossPromoUtils::ToTexture(decoded->take(), path);
    // Shown only if nothing else was put on that image since.
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const PendingImage& p) { return p.ticket == ticket; });
    // The image can also have been destroyed during the wait.
    if (it == pending_.end() || !image) co_return;
    pending_.erase(it);
    // A refused picture arrives as null, which empties the image instead of leaving the previous
    // game's picture beside the new name.
    Show(image.get(), tex);
}

// ---- descriptor

engine::Coroutine CrossPromotion::LoadJsonDescriptor() {
    info("Loading json file");
    // Without an address there is no list to load, so the home panel is hidden and the cache is
    // not read.
    if (configFileUrl.empty()) {
        Hide(HomeCrossPromotionGameObject.get());
        error("No or invalid cross promotion link, disabling cross promotions.");
        co_return;
    }
    // A cache filled before its bounds existed (or past them by hand) is trimmed at start,
    // not only after the next download.
    engine::run_in_background([folder = engine::DataFiles::folder()] { CrossPromoUtils::TrimCache(folder); });
    if (CrossPromoUtils::ConfigFileExists()) {
        info("Loading json file if case");
        // Read and parsed on the background worker; a cache bigger than any descriptor we
        // accept is as good as damaged.
        engine::DataFolder folder = engine::DataFiles::folder();
        auto read = engine::in_background([folder]() -> std::optional<CrossPromoDescriptor> {
            std::error_code ec;
            auto size = std::filesystem::file_size(folder.file(CrossPromoUtils::kSettingsFile), ec);
            // The size is checked before reading, so an oversized file never gets into memory.
            if (ec || size > CrossPromoUtils::kMaxDescriptorBytes) return std::nullopt;
            auto text = folder.read_text(CrossPromoUtils::kSettingsFile);
            return text ? parseResponse(*text) : std::nullopt;
        });
        while (!read->ready()) co_await engine::next_frame();
        _currentDesc = read->take();
        if (!_currentDesc) {
            // A damaged cache is dropped: the download below then counts as a first load.
            engine::log::warning("SelfCrossPromo: cached descriptor unreadable, discarding it");
            // Removing the file makes ConfigFileExists false, and ProcessDescriptor tests exactly
            // that.
            engine::DataFiles::folder().remove(CrossPromoUtils::kSettingsFile);
        } else {
            info(std::to_string(_currentDesc->AppsCount));
        }
        start_coroutine(DownloadJsonDescriptor());
    } else {
        info("Loading json file else case");
        // With nothing cached, an attempt without a network would only log an error.
        if (engine::Application::internet_reachability() != engine::Reachability::NotReachable)
            start_coroutine(DownloadJsonDescriptor());
    }
}

engine::Coroutine CrossPromotion::DownloadJsonDescriptor() {
    if (configFileUrl.empty()) co_return;
    auto req = engine::http_get(configFileUrl, CrossPromoUtils::kMaxDescriptorBytes);
    while (!req->is_done()) co_await engine::next_frame();
    // A failed request changes nothing: the descriptor read from the cache stays current.
    if (req->is_error()) {
        error("SelfCrossPromo - DownloadJsonDescriptor: WWW error: " + req->error());
        co_return;
    }
    info("SelfCrossPromo: Descriptor downloaded" + engine::DataFiles::folder().path().string());
    struct Parsed {
        std::string text;
        std::optional<CrossPromoDescriptor> desc;
    };
    // The text moves into the worker and comes back with the parsed result, since the raw text is
    // what gets cached.
    auto parsed = engine::in_background([text = req->take_text()]() mutable {
        Parsed p;
        // Parsing must come before the move, which leaves the text unusable. The parsed items own
        // their strings and do not refer to it.
        p.desc = parseResponse(text);
        p.text = std::move(text);
        return p;
    });
    req.reset();
    while (!parsed->ready()) co_await engine::next_frame();
    Parsed p = parsed->take();
    ProcessDescriptor(p.text, std::move(p.desc));
}

// Decides between three cases: a newer version replaces list and media, a first load stores the
// list and fetches what is missing, and a version that is not newer keeps the cached list and
// fills gaps.
void CrossPromotion::ProcessDescriptor(const std::string& text, std::optional<CrossPromoDescriptor> fresh) {
    if (!fresh) {
        error("SelfCrossPromo: Error parsing downloaded descriptor file");
        return;
    }
    auto& folder = engine::DataFiles::folder();
    // Both the file and its parsed form are required; with only one of them the download is
    // treated as a first load.
    bool cached = CrossPromoUtils::ConfigFileExists() && _currentDesc;
    // Strictly older: cached 3 against downloaded 4 replaces everything, while 4 against 4 or 4
    // against 3 keeps the cache.
    if (cached && _currentDesc->Version < fresh->Version) {
        // File names carry only the position, so an old video at position 2 would pass for the new
        // game there. The loop uses the old count: going from six games to four also clears
        // positions 4 and 5.
        for (int i = 0; i < _currentDesc->AppsCount; ++i) {
            folder.remove(CrossPromoUtils::VideoName(i));
            folder.remove(CrossPromoUtils::ImageName(i, CrossPromoUtils::Icon));
            folder.remove(CrossPromoUtils::ImageName(i, CrossPromoUtils::Promo));
        }
        start_coroutine(SaveDescriptor(text));
        // Must come before the downloads, which take their list of games from _currentDesc.
        _currentDesc = std::move(fresh);
        // Forced, so a file whose removal failed is still overwritten.
        start_coroutine(DownloadVideos(true));
        start_coroutine(DownloadImages(true));
        return;
    }
    if (!cached) {
        info("SelfCrossPromo: First time file load");
        start_coroutine(SaveDescriptor(text));
        _currentDesc = std::move(fresh);
    }
    start_coroutine(DownloadVideos(false));
    start_coroutine(DownloadImages(false));
    // The downloads set the flags as they go; this sets them from what is on disk now, before the
    // home screen picks its kind of content.
    UpdateAvailability();
    info("Update home screen called from here");
    UpdateHomeScreen();
    if (cached) info("SelfCrossPromo: Downloaded version is not new.");
}

std::optional<CrossPromoDescriptor> CrossPromotion::parseResponse(std::string_view json) {
    return CrossPromoDescriptor::Parse(json);
}

AppItem CrossPromotion::parseItem(const nlohmann::json& node) { return CrossPromoDescriptor::ParseItem(node); }

// ---- media

engine::Coroutine CrossPromotion::SaveDescriptor(std::string text) {
    // The write goes through the worker, and a failure is only logged: this session goes on with
    // the parsed list in memory.
    auto stored = CrossPromoUtils::Store(CrossPromoUtils::kSettingsFile, std::move(text));
    while (!stored->ready()) co_await engine::next_frame();
    if (std::string err = stored->take(); !err.empty()) error("SelfCrossPromo: cannot cache the descriptor: " + err);
}

// Fetches one file into the cache and reports through ok, which must point into the frame of a
// caller that awaits this coroutine. Success is reported only after the file is written.
engine::Coroutine CrossPromotion::Download(std::string url, std::string file, std::string what, bool* ok,
                                           std::size_t cap) {
    *ok = false;
    // The address comes from the descriptor, so it is tested before any request is made; the log
    // gets the form returned by safe_url.
    if (std::string why = engine::remote_media_refusal(url); !why.empty()) {
        error("SelfCrossPromo - " + what + ": refused " + engine::Http::safe_url(url) + ": " + why);
        co_return;
    }
    auto req = engine::http_get_media(url, cap);
    while (!req->is_done()) co_await engine::next_frame();
    if (req->is_error()) {
        error("SelfCrossPromo - " + what + ": WWW error: " + req->error());
        co_return;
    }
    auto stored = CrossPromoUtils::Store(file, req->take_text());
    // Releases the request before waiting for the disk.
    req.reset();
    while (!stored->ready()) co_await engine::next_frame();
    if (std::string err = stored->take(); !err.empty()) {
        error("SelfCrossPromo - " + what + ": cannot write " + file + ": " + err);
        co_return;
    }
    *ok = true;
}

// Walks the games in order and fetches one video at a time. A game without a video still uses up
// its position, so later files keep the numbers that the home slots look for.
engine::Coroutine CrossPromotion::DownloadVideos(bool forceReplace) {
    if (!_currentDesc) {
        error("SelfCrossPromo: desciptor is NULL");
        co_return;
    }
    info(std::to_string(_currentDesc->AppsCount) + " total number of apps in parsed json _currentDesc.");
    // The descriptor may be replaced while this runs; keep the list it started with.
    std::vector<AppItem> items = _currentDesc->Items;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (!AppItem::Has(items[i].VideoURL)) {
            isVideoAvailable = false;
            continue;
        }
        std::string file = CrossPromoUtils::VideoName(i);
        // Files already present are not downloaded again unless a newer descriptor replaces them.
        if (forceReplace || !engine::DataFiles::folder().exists(file)) {
            bool ok = false;
            co_await Download(*items[i].VideoURL, file, "DownloadVideo", &ok, CrossPromoUtils::kMaxVideoBytes);
            isVideoAvailable = ok;
            if (!ok) error("SelfCrossPromo: Failded to load videos");
        } else {
            isVideoAvailable = true;
            // The file is on disk, so a home slot can be filled at once, without waiting for the
            // other games.
            UpdateHomeScreen();
        }
    }
}

// Fetches the promotional picture and then the icon of each game, one file at a time, under the
// same rules as the videos: a missing address is passed over, and an existing file is kept unless
// replacement is forced.
engine::Coroutine CrossPromotion::DownloadImages(bool forceReplace) {
    if (!_currentDesc) co_return;
    std::vector<AppItem> items = _currentDesc->Items;
    auto& folder = engine::DataFiles::folder();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (AppItem::Has(items[i].LoadingImageURL)) {
            std::string file = CrossPromoUtils::ImageName(i, CrossPromoUtils::Promo);
            if (forceReplace || !folder.exists(file)) {
                bool ok = false;
                co_await Download(*items[i].LoadingImageURL, file, "DownloadPromos", &ok, CrossPromoUtils::kMaxPromoBytes);
                isPromoAvailable = ok;
                if (!ok) {
                    error("SelfCrossPromo: Failded to load image");
                    continue;  // this app's icon waits for the next run
                }
            } else {
                isPromoAvailable = true;
            }
        }
        if (AppItem::Has(items[i].IconURL)) {
            std::string file = CrossPromoUtils::ImageName(i, CrossPromoUtils::Icon);
            if (forceReplace || !folder.exists(file)) {
                bool ok = false;
                co_await Download(*items[i].IconURL, file, "DownloadIcons", &ok, CrossPromoUtils::kMaxIconBytes);
                if (ok) {
                    isIconAvailable = true;
                    // Each icon that arrives lets the home screen fill its next slot.
                    UpdateHomeScreen();
                } else {
                    error("SelfCrossPromo: Failded to load image");
                    isIconAvailable = false;
                }
            } else {
                isIconAvailable = true;
            }
        }
    }
}

void CrossPromotion::UpdateAvailability() {
    if (!_currentDesc) return;
    auto& folder = engine::DataFiles::folder();
    for (int i = 0; i < _currentDesc->AppsCount; ++i) {
        isVideoAvailable = folder.exists(CrossPromoUtils::VideoName(i));
        isPromoAvailable = folder.exists(CrossPromoUtils::ImageName(i, CrossPromoUtils::Promo));
        isIconAvailable = folder.exists(CrossPromoUtils::ImageName(i, CrossPromoUtils::Icon));
    }
}

// ---- home screen

void CrossPromotion::RefreshHomeSlots() {
    for (auto& p : HomeVideoPlayer) WireLooping(p.get());
    if (!_currentDesc) return;  // the first download fills them as it goes
    auto& folder = engine::DataFiles::folder();
    // LoadHomeCP takes its slot from iteration, so the count restarts at 0 to match the loop's
    // file checks.
    iteration = 0;
    for (std::size_t s = 0; s < HomeButton.size(); ++s)
        LoadHomeCP(folder.exists(CrossPromoUtils::VideoName(static_cast<int>(s))));
}

// Chooses the home content by preference: a video, then an icon, then the publisher's account. The
// first two fill one slot per call; the account case fills all slots at once. If an account value
// is missing, the panel is hidden.
void CrossPromotion::UpdateHomeScreen() {
    if (isVideoAvailable) return LoadHomeCP(true);
    if (isIconAvailable) return LoadHomeCP(false);
    if (!AccountIcon) {
        error("Null Reference: Account icon is not assigned, assign a account icon in CrossPromotion component. Home cross Promotion will not load now.");
        return Hide(HomeCrossPromotionGameObject.get());
    }
    if (AccountName.empty()) {
        error("Account name is not provided, provide a account name in CrossPromotion component. Home cross Promotion will not load now.");
        return Hide(HomeCrossPromotionGameObject.get());
    }
    if (PlayAccountUrl.empty()) {
        error("Play account URL is not provided, provide a play account URL in CrossPromotion component. Home cross Promotion will not load now.");
        return Hide(HomeCrossPromotionGameObject.get());
    }
    info("In update home screen default account case");
    info("iteration value for default:" + std::to_string(iteration));
    for (std::size_t s = 0; s < HomeImage.size(); ++s) {
        Show(HomeImage[s].get(), AccountIcon);
        // The slot lists are assigned separately and may differ in length, hence a bounds test for
        // each.
        if (s < HomeGameNameText.size() && HomeGameNameText[s]) HomeGameNameText[s]->text = AccountName;
        if (s < HomeButton.size() && HomeButton[s]) SetAction(HomeButton[s].get(), AccountLink());
    }
}

// Fills the slot that iteration points to with the game at the same position, then moves on.
// Repeated calls therefore walk through the slots. If the wanted file is missing, the slot keeps
// its content but the turn still passes.
void CrossPromotion::LoadHomeCP(bool video) {
    int s = iteration;
    auto& folder = engine::DataFiles::folder();
    // A slot past the end of the list has no game to show; it is passed over.
    if (_currentDesc && s < _currentDesc->AppsCount) {
        const AppItem& app = _currentDesc->Items[static_cast<std::size_t>(s)];
        auto image = s < static_cast<int>(HomeImage.size()) ? HomeImage[s].get() : nullptr;
        bool filled = false;
        if (video && folder.exists(CrossPromoUtils::VideoName(s))) {
            info("loading video iteration: " + std::to_string(s));
            if (s < static_cast<int>(HomeVideoPlayer.size()) && HomeVideoPlayer[s]) {
                auto* p = HomeVideoPlayer[s].get();
                p->source = engine::VideoPlayer::Source::Url;
                p->url = CrossPromoUtils::GetVideoPath(s);
                // Preparing is enough: the handler from WireLooping plays the video and sets the
                // image's texture.
                p->prepare();
                Show(image, p);
            }
            filled = true;
        } else if (!video && folder.exists(CrossPromoUtils::ImageName(s, CrossPromoUtils::Icon))) {
            ShowFile(image, s, CrossPromoUtils::Icon);
            filled = true;
        }
        // Button and title change only together with the media, so a slot does not show one game
        // and open another.
        if (filled) {
            if (s < static_cast<int>(HomeButton.size()) && HomeButton[s])
                SetAction(HomeButton[s].get(), getBtnAction(app.Id.value_or("")));
            if (s < static_cast<int>(HomeGameNameText.size()) && HomeGameNameText[s])
                HomeGameNameText[s]->text = app.AppTitle.value_or("");
        }
    }
    int slots = static_cast<int>(HomeVideoPlayer.size());
    // With three players the positions run 0, 1, 2, 0. With none, the index stays 0.
    iteration = (s + 1 >= slots) ? 0 : s + 1;
}

// ---- loading screen

int CrossPromotion::PickApp() {
    if (!_currentDesc || _currentDesc->Items.empty()) return -1;
    // The game's own package id, so that it does not advertise itself.
    const std::string& own = engine::Application::package_id();
    std::vector<int> others;
    for (int i = 0; i < _currentDesc->AppsCount; ++i)
        if (_currentDesc->Items[i].Id.value_or("") != own) others.push_back(i);
    // This test also guarantees that the loop below can end.
    if (others.empty()) return -1;  // only this game listed: nothing to promote
    for (;;) {
        // Draws until the result is another game. With three games and this one at index 1, a draw
        // of 1 is repeated until 0 or 2 comes up.
        int p = engine::World::current().random().range(0, _currentDesc->AppsCount);
        if (_currentDesc->Items[p].Id.value_or("") != own) return p;
    }
}

// Chooses the loading panel's content from the availability flags. Video and icon give a video
// with an icon; icon and promotional picture without a video give two pictures; with none of the
// three, the publisher's account is shown. Other combinations, or no other game to pick, leave the
// panel as it was.
void CrossPromotion::ShowLoadingCrossPromotion() {
    int pick = -1;
    bool done = false;
    if (isVideoAvailable) {
        if (isIconAvailable && (pick = PickApp()) >= 0) {
            if (LoadingVideoPlayer) {
                LoadingVideoPlayer->source = engine::VideoPlayer::Source::Url;
                LoadingVideoPlayer->url = CrossPromoUtils::GetVideoPath(pick);
                LoadingVideoPlayer->prepare();
            }
            // Icon, video, texts and button all use the same pick, so the panel shows a single
            // game.
            ShowFile(LoadingScreenIcon.get(), pick, CrossPromoUtils::Icon);
            Show(LoadingImage.get(), LoadingVideoPlayer.get());
            done = true;
        }
    } else if (isIconAvailable) {
        if (isPromoAvailable && (pick = PickApp()) >= 0) {
            ShowFile(LoadingScreenIcon.get(), pick, CrossPromoUtils::Icon);
            ShowFile(LoadingImage.get(), pick, CrossPromoUtils::Promo);
            done = true;
        }
    } else if (!isPromoAvailable) {
        if (!AccountIcon) {
            error("Null Reference: Account icon is not assigned, assign a account icon in CrossPromotion component. loading cross Promotion will not load now.");
            return Hide(LoadingCrossPromotionGameObject.get());
        }
        if (AccountName.empty()) {
            error("Account name is not provided, provide a account name in CrossPromotion component. Loading cross Promotion will not load now.");
            return Hide(LoadingCrossPromotionGameObject.get());
        }
        if (PlayAccountUrl.empty()) {
            error("Play account URL is not provided, provide a play account URL in CrossPromotion component. Loading cross Promotion will not load now.");
            return Hide(LoadingCrossPromotionGameObject.get());
        }
        // The account's bundled clip is preferred, and the still picture is required only when
        // there is no clip.
        if (AccountVideo) {
            if (LoadingVideoPlayer) {
                LoadingVideoPlayer->source = engine::VideoPlayer::Source::Clip;
                LoadingVideoPlayer->clip = AccountVideo;
                LoadingVideoPlayer->prepare();
            }
            Show(LoadingImage.get(), LoadingVideoPlayer.get());
        } else if (!AccountPromoImage) {
            error("Null Reference: Account promo image is not assigned, assign a account promo image in CrossPromotion component. Loading cross Promotion will not load now.");
            return Hide(LoadingCrossPromotionGameObject.get());
        } else {
            Show(LoadingImage.get(), AccountPromoImage);
        }
        Show(LoadingScreenIcon.get(), AccountIcon);
        if (LoadingGameNameText) LoadingGameNameText->text = AccountName;
        if (LoadingAccountText) LoadingAccountText->game_object()->set_active(false);
        SetAction(LoadingButton.get(), AccountLink());
        // Returns here because the account case has no picked game for the code below to read.
        return;
    }
    if (!done) return;
    // A successful pick proves that the descriptor exists and that the index is valid.
    const AppItem& app = _currentDesc->Items[static_cast<std::size_t>(pick)];
    if (LoadingGameNameText) LoadingGameNameText->text = app.AppTitle.value_or("");
    if (LoadingAccountText) LoadingAccountText->text = app.AccountName.value_or("");
    SetAction(LoadingButton.get(), getBtnAction(app.Id.value_or("")));
}

void CrossPromotion::ShowFullScreenCrossPromotion() {
    if (iteration < static_cast<int>(HomeVideoPlayer.size()) && HomeVideoPlayer[iteration]) {
        HomeVideoPlayer[iteration]->source = engine::VideoPlayer::Source::Url;
        HomeVideoPlayer[iteration]->url = CrossPromoUtils::GetVideoPath(iteration);
    }
}

// The id is appended as it stands, so an id "a.b" ends the address with "id=a.b".
std::string CrossPromotion::StoreUrl(const std::string& id) {
    return PublisherConfig::store_url() + "/store/apps/details?id=" + id;
}

std::function<void()> CrossPromotion::getBtnAction(const std::string& id) {
    // The id is copied into the action, because the descriptor it came from can be replaced while
    // the button is still on screen.
    return [id] { engine::Application::open_url(StoreUrl(id)); };
}

std::function<void()> CrossPromotion::AccountLink() {
    engine::Ref<CrossPromotion> self(this);
    return [self] {
        // The address is read at the press, so a later change of PlayAccountUrl takes effect
        // without setting the button again.
        if (self) engine::Application::open_url(self->PlayAccountUrl);
    };
}
