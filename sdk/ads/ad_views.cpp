/*
 * Draws the banners and the full-screen ad on one canvas that is built on first use and kept
 * across scene loads. Banners are pushed in by their owners through place_banner, while the
 * simulation calls show_screen and then prune in each Background pass. Views are built only when
 * there is something to draw, then hidden and shown again rather than rebuilt. Remembered state,
 * the key of the ad on show and the last countdown number, keeps unchanged texts from being
 * rewritten every frame.
 */
#include "sdk/ads/ad_views.h"

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/texts.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_layer.h"
#include "sdk/ads/ad_simulation.h"

namespace sdk::ads {

using namespace engine;

namespace {
constexpr int kSortOrder = 1000;  // above every game canvas: an ad holds the screen

// Shared base of the views built here: an object on the UI layer, placed under its parent. The
// caller adds the graphic.
GameObject* node(const std::string& name, Transform* parent, Anchor a, Vec2 offset, Vec2 size) {
    GameObject* g = GameObject::create(name, parent);
    g->set_layer(kUiLayer);
    g->add_component<RectTransform>()->place(a, offset, size);
    return g;
}

Text* label(const std::string& name, Transform* parent, Anchor a, Vec2 offset, Vec2 size, int font) {
    Text* t = node(name, parent, a, offset, size)->add_component<Text>();
    t->font_size = font;
    t->alignment = TextAlignment::MiddleCenter;
    t->color = Vec4(0.1f, 0.1f, 0.1f, 1.0f);
    return t;
}
}  // namespace

GameObject* AdViews::canvas() {
    if (!canvas_) {
        GameObject* g = GameObject::create("TestAdsCanvas");
        g->set_layer(kUiLayer);
        g->add_component<Canvas>()->sort_order = kSortOrder;
        World::current().dont_destroy_on_load(g);
        canvas_ = g;
    }
    return canvas_.get();
}

// The entry is recorded even while nothing is drawn; its view is built at the first call that
// wants it drawn. Later calls reuse that view, so a moved, relabelled or hidden banner keeps the
// same object, along with the name made from its first size.
void AdViews::place_banner(const void* key, std::weak_ptr<int> alive, const BannerLook& look) {
    Banner* entry = nullptr;
    // The key is only an address, and a new banner may be allocated where a dead one stood before
    // prune has run. Requiring a live token keeps the new banner from taking over the old entry
    // and being pruned with it.
    for (auto& b : banners_)
        if (b.key == key && !b.alive.expired()) entry = &b;
    if (!entry) {
        banners_.push_back({key, std::move(alive), {}});
        entry = &banners_.back();
    }
    Ref<GameObject>& view = entry->view;
    if (!view) {
        if (!look.drawn) return;  // nothing to hide yet
        const std::string name = "TestBanner_" + std::to_string(look.width) + "x" + std::to_string(look.height);
        GameObject* g = node(name, canvas()->transform(), static_cast<Anchor>(look.anchor), Vec2(0.0f),
                             Vec2(static_cast<float>(look.width), static_cast<float>(look.height)));
        auto* back = g->add_component<Image>();
        back->color = Vec4(0.96f, 0.93f, 0.72f, 1.0f);  // the pale card test ads come on
        // The font follows the height: a 300x250 card gets 20, a 320x50 strip gets 15.
        label(name + "Text", g->transform(), Anchor::Stretch, Vec2(0.0f), Vec2(-8.0f, 0.0f),
              look.height >= 100 ? 20 : 15);
        view = g;
        World::current().dont_destroy_on_load(canvas());
    }
    GameObject* g = view.get();
    // Placed again on every call, since position or size may have changed since the view was
    // built.
    g->get_component<RectTransform>()->place(static_cast<Anchor>(look.anchor), Vec2(0.0f),
                                             Vec2(static_cast<float>(look.width), static_cast<float>(look.height)));
    if (auto* t = g->get_component_in_children<Text>(true)) t->text = look.label;
    if (g->active_self() != look.drawn) g->set_active(look.drawn);
}

void AdViews::prune() {
    // The view must be destroyed here, before its entry goes, because the entry holds the
    // reference used to find it. A banner that was never drawn has no view and is simply dropped.
    std::erase_if(banners_, [](Banner& b) {
        if (!b.alive.expired()) return false;
        if (b.view) engine::destroy(b.view.get());
        return true;
    });
}

// Called every pass with the current state, not just on changes. With no ad it hides the screen;
// otherwise it builds the screen once, refills texts and the close handler when the ad differs,
// and updates the countdown when its whole second changes.
void AdViews::show_screen(const std::optional<ShownAd>& ad, double seconds_left, const std::function<void()>& close) {
    if (!ad) {
        if (screen_ && screen_->active_self()) screen_->set_active(false);
        // Forgetting the key makes the next ad refill everything, even if it has the same network,
        // format and unit as the last.
        shown_key_.clear();
        return;
    }
    if (!screen_) {
        GameObject* s = node("TestAdScreen", canvas()->transform(), Anchor::Stretch, Vec2(0.0f), Vec2(0.0f));
        auto* back = s->add_component<Image>();
        back->color = Vec4(0.96f, 0.93f, 0.72f, 1.0f);
        back->raycast_target = true;  // the game under the ad takes no touch
        screen_text_ = label("TestAdText", s->transform(), Anchor::Center, Vec2(0.0f, 60.0f), Vec2(1000.0f, 140.0f), 40)
                           ->game_object();
        screen_countdown_ =
            label("TestAdCountdown", s->transform(), Anchor::Center, Vec2(0.0f, -40.0f), Vec2(600.0f, 60.0f), 30)
                ->game_object();
        GameObject* b = node("TestAdCloseBTN", s->transform(), Anchor::TopRight, Vec2(-24.0f, -24.0f),
                             Vec2(220.0f, 72.0f));
        auto* img = b->add_component<Image>();
        img->color = Vec4(0.2f, 0.2f, 0.2f, 0.9f);
        auto* button = b->add_component<Button>();
        button->target_graphic = img;
        Text* bl = label("TestAdCloseBTNLabel", b->transform(), Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), 24);
        bl->color = Vec4(1.0f);
        screen_close_ = b;
        screen_ = s;
    }
    if (!screen_->active_self()) screen_->set_active(true);
    const std::string key = std::string(network_name(ad->network)) + "/" + ad->format + "/" + ad->unit;
    if (key != shown_key_) {
        shown_key_ = key;
        // The countdown passed in is not below zero, so -1 matches no real value and forces the
        // text to be written for the new ad.
        shown_seconds_ = -1;
        if (auto* t = screen_text_->get_component<Text>())
            t->text = texts::format("ads.test_ad", {{"format", ad->format}, {"network", network_name(ad->network)}});
        if (auto* l = screen_close_->get_component_in_children<Text>(true))
            l->text = texts::get(ad->rewarded ? "ads.skip_no_reward" : "ads.close");
        auto* b = screen_close_->get_component<Button>();
        // The button is reused between ads; without this, handlers would pile up and one press
        // would run them all.
        b->on_click().remove_all_listeners();
        b->on_click().add_listener(close);
    }
    // Rounded up, so 4.2 seconds left reads 5, 0.3 reads 1, and 0 appears only when the time is
    // up.
    const int secs = static_cast<int>(std::ceil(seconds_left));
    if (secs != shown_seconds_) {
        shown_seconds_ = secs;
        if (auto* t = screen_countdown_->get_component<Text>())
            t->text = texts::format(ad->rewarded ? "ads.reward_in" : "ads.closes_in", {{"n", std::to_string(secs)}});
    }
}

}  // namespace sdk::ads
