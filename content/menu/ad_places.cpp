/*
 * Draws the ad pieces the game lays out itself and ties showing and hiding them to the life of
 * menu objects. One half builds widgets on a shared canvas that outlives scenes and stores
 * pointers to them in the ad components, which then own the filling and showing. The other half
 * hangs small behaviours on the main screen and the loading overlay, so enabling such an object
 * asks for an ad and disabling it takes the ad away. Requests to show the banner or loading ad
 * pass through one gate, while requests to hide them go straight to the facade.
 */
#include "content/menu/ad_places.h"

#include <algorithm>
#include <string>

#include "ads/AdMobAds.h"
#include "ads/Admob.h"
#include "ads/RandomAds.h"
#include "ads/RemoteValues.h"
#include "content/ui/ui_kit.h"
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/platform/system.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"
#include "game/common/profile_keys.h"
#include "game/common/strings.h"

namespace content {

using namespace engine;
using ui::node;
using ui::text;
using ui::Type;
namespace profile = game::profile;

namespace {

const Vec4 kCard{0.96f, 0.93f, 0.72f, 1.0f};
const Vec4 kInk{0.1f, 0.1f, 0.1f, 1.0f};

// The callers' rule for ads: a live facade and no purchase that removed them.
RemoteValues* facade_for_ads() {
    // Both refusals come back as null, so a caller tests one pointer. The hide calls below read
    // the instance directly instead: with a purchase recorded this gate would refuse, and an ad
    // already up could not be taken down.
    RemoteValues* r = RemoteValues::Instance.get();
    if (!r || profile::get_int(profile::kPlayerIAPRemoveAds, 0) != 0) return nullptr;
    return r;
}

// "Ad in N" while RandomAds counts down its last seconds.
class CountDownText final : public Behaviour {
public:
    Ref<RandomAds> timer;
    Ref<Text> label;
    void update() override {
        if (!timer || !label) return;
        // Timer has already stepped past the second it shows: one more remains.
        const int left = timer->minutes < 0 ? 0 : timer->minutes * 60 + timer->seconds + 1;
        // With minutes 0 and seconds 4 the label says 5; with 1 and 30 it says 91. Negative
        // minutes count as nothing left, and so does 0 with seconds at -1; both switch to the
        // "now" text.
        label->text = left > 0 ? game::strings::format("ads.ad_in", {{"n", std::to_string(left)}}) : game::tr("ads.ad_now");
    }
};

// The standard banner at the bottom while the main screen shows. The server's answer and
// the banner's load may come after the screen: ask again each second until it shows.
class MenuBannerPlace final : public Behaviour {
public:
    // Asks at once on every showing of the screen and restarts the one-second wait, so time left
    // over from an earlier showing does not shorten the first retry.
    void on_enable() override {
        wait_ = 0.0f;
        ask();
    }
    void on_disable() override {
        if (RemoteValues* r = RemoteValues::Instance.get()) r->HideBanner();
    }
    void update() override {
        // Once the banner is visible no more requests go out. If it disappears while the screen is
        // still up, this turns false again and the retries resume.
        if (shown()) return;
        // Unscaled time keeps the retries at one a second whatever the game's time scale is.
        wait_ += World::current().clock().unscaled_delta_time();
        if (wait_ < 1.0f) return;
        wait_ = 0.0f;
        ask();
    }

private:
    // Reads the banner's real state from the ad component, not a flag set when asking, because a
    // request may not have produced a banner yet. No instance or no view counts as not shown.
    static bool shown() {
        AdMobAds* a = AdMobAds::instance.get();
        return a && a->bannerView && a->bannerView->IsVisible();
    }
    static void ask() {
        if (RemoteValues* r = facade_for_ads()) r->ShowBannerBottom();
    }
    float wait_ = 0.0f;
};

// The loading ad while the loading overlay is up.
class LoadingAdPlace final : public Behaviour {
public:
    // Asked once for each time the overlay comes up; unlike the banner there is no retry.
    void on_enable() override {
        if (RemoteValues* r = facade_for_ads()) r->ShowLoadingAd();
    }
    void on_disable() override {
        if (RemoteValues* r = RemoteValues::Instance.get()) r->HideLoadingAd();
    }
};

// What the free-cash videos have paid so far.
class EarnedText final : public Behaviour {
public:
    Ref<Text> label;
    void update() override {
        if (!label) return;
        // The wait starts at zero, so the first update reads the store immediately and later reads
        // come a quarter of a second apart. The text is rebuilt only when the total has changed.
        wait_ -= World::current().clock().unscaled_delta_time();
        if (wait_ > 0.0f) return;
        wait_ = 0.25f;  // a store read, not every frame
        const int earned = profile::get_int(profile::kTotalEarning, 0);
        if (earned == shown_) return;
        shown_ = earned;
        label->text = game::strings::format("ads.rewards", {{"n", std::to_string(earned)}});
    }

private:
    // No total shown yet. A stored 0 differs from -1, so a player who has earned nothing still
    // gets the text written once.
    int shown_ = -1;
    float wait_ = 0.0f;
};

Text* ink(Text* t) {
    t->color = kInk;
    return t;
}

Ref<GameObject> g_canvas;

// Made on first use and shared by both builders, so either may run first. An empty reference leads
// to a new canvas.
Transform* ads_canvas() {
    if (!g_canvas) {
        g_canvas = ui::canvas("AdsCanvas", 900);
        World::current().dont_destroy_on_load(g_canvas.get());
    }
    return g_canvas->transform();
}

}  // namespace

void build_native_panel(Admob& admob) {
    Transform* c = ads_canvas();

    Image* panel = ui::panel(c, "NativeAdPanel", Anchor::BottomRight, Vec2(0.0f), Vec2(300.0f, 250.0f), kCard);
    Transform* p = panel->transform();
    ink(text(p, "NativeAdBadge", Anchor::TopLeft, Vec2(8.0f, -6.0f), Vec2(150.0f, 22.0f), game::tr("ads.native_badge"), Type::Tiny));
    GameObject* icon = node("NativeAdIcon", p);
    ui::place(icon, Anchor::TopLeft, Vec2(12.0f, -34.0f), Vec2(72.0f, 72.0f));
    admob.adIcon = icon->add_component<RawImage>();
    GameObject* choices = node("NativeAdChoices", p);
    ui::place(choices, Anchor::TopRight, Vec2(-6.0f, -6.0f), Vec2(20.0f, 20.0f));
    admob.adChoices = choices->add_component<RawImage>();
    // The headline starts at x 94, ten units right of the icon, which spans 12 to 84. It and the
    // texts below are created empty; the badge alone has fixed wording.
    Text* headline = ink(text(p, "NativeAdHeadline", Anchor::TopLeft, Vec2(94.0f, -34.0f), Vec2(196.0f, 72.0f), "", Type::Small));
    headline->alignment = TextAlignment::MiddleLeft;
    admob.adHeadline = headline;
    admob.adAdvertiser =
        ink(text(p, "NativeAdAdvertiser", Anchor::TopLeft, Vec2(12.0f, -116.0f), Vec2(276.0f, 30.0f), "", Type::Tiny));
    Image* cta = ui::image(p, "NativeAdCTA", Anchor::Bottom, Vec2(0.0f, 14.0f), Vec2(200.0f, 56.0f),
                                Vec4(0.2f, 0.45f, 0.85f, 1.0f));
    Text* cta_text = text(cta->transform(), "NativeAdCallToAction", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), "", Type::Body);
    admob.adCallToAction = cta_text;
    admob.adNativePanel = panel->game_object();
    // Hidden until there is an ad to show, as the panel is still blank here.
    panel->game_object()->set_active(false);
    World::current().dont_destroy_on_load(c->game_object());  // again, for the new children
}

void build_countdown(RandomAds& timed) {
    Transform* c = ads_canvas();

    // Top centre, under the mission HUD's turn button; it takes no touch.
    Image* count = ui::image(c, "AdCountDown", Anchor::Top, Vec2(0.0f, -96.0f), Vec2(200.0f, 60.0f),
                                  Vec4(0.0f, 0.0f, 0.0f, 0.75f));
    count->raycast_target = false;
    // The behaviour sits on the box that is switched on and off, so the label is refreshed while
    // the box is active and costs nothing while hidden.
    auto* cd = count->game_object()->add_component<CountDownText>();
    cd->timer = &timed;
    cd->label = text(count->transform(), "AdCountDownText", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), "", Type::Body);
    timed.CountDown = count->game_object();
    count->game_object()->set_active(false);
    World::current().dont_destroy_on_load(c->game_object());
}

// Either argument may be null, and its part is then left out.
void build_menu_ad_places(Transform* main_menu, Transform* loading_overlay) {
    if (main_menu) {
        // Added to the screen's own object, so the banner follows that object's enabling and
        // disabling.
        main_menu->game_object()->add_component<MenuBannerPlace>();
        if (Application::is_phone()) {
            // At the bottom left, beside the banner's place, over the map's lower edge.
            const float m = ui::safe_margin();
            Button* free_cash = ui::button(main_menu, "FreeCashBTN", Anchor::BottomLeft, Vec2(m),
                                                Vec2(260.0f, 52.0f), game::tr("ads.free_cash"));
            if (auto* l = free_cash->game_object()->get_component_in_children<Text>(true)) ui::set_type(l, Type::Small);
            free_cash->on_click().add_listener([] {
                if (RemoteValues* r = RemoteValues::Instance.get()) r->ShowRewardedVideo();
            });
            // The button runs from m to m + 260, so starting at m + 270 leaves a gap of ten units.
            GameObject* earned = text(main_menu, "FreeCashEarnedText", Anchor::BottomLeft, Vec2(m + 270.0f, m),
                                      Vec2(170.0f, 52.0f), "", Type::Small)->game_object();
            earned->add_component<EarnedText>()->label = earned->get_component<Text>();
        }
    }
    if (loading_overlay) loading_overlay->game_object()->add_component<LoadingAdPlace>();
}

}  // namespace content
