// The splash scene: the title for a moment, then the menus, or the privacy screen for a
// player who has not finished the first mission.

#include "content/menu/ad_services.h"
#include "content/menu/menu_scenes.h"
#include "content/menu/menu_tables.h"
#include "content/ui/ui_kit.h"
#include "engine/core/coroutine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "game/common/data_path.h"
#include "game/common/table_reader.h"
#include "menus/Canves_Manager.h"
#include "shell/SplashToGameScript.h"
#include "game/common/strings.h"

namespace content {

using namespace engine;
using ui::button;
using ui::panel;
using ui::text;
using ui::Type;

namespace {

// Fades the title in over the splash time (real time, so a stopped clock cannot hold
// the game on the splash), then tells the splash it has played.
class SplashPlayer : public Behaviour {
  public:
    // Both references are filled in after the component is added. Play accepts either being null:
    // it then skips the fade or the hand-over.
    Ref<CanvasGroup> group;
    Ref<SplashToGameScript> splash;
    float seconds = kSplashSeconds;
    void start() override { start_coroutine(Play()); }

  private:
    Coroutine Play() {
        const double begin = World::current().clock().unscaled_time();
        for (;;) {
            // Progress is elapsed real time over the duration: with 2 seconds, half a second gives
            // 0.25 and one second gives 0.5.
            const float t = static_cast<float>(World::current().clock().unscaled_time() - begin) / seconds;
            if (group) group->set_alpha(t);
            // Leaving after the alpha is set and before the wait means the title reaches full
            // strength, and the hand-over follows in that same frame.
            if (t >= 1.0f) break;
            co_await next_frame();
        }
        if (splash) splash->GoToGame_Event();
    }
};

}  // namespace

void build_splash_scene() {
    // The first scene of the game brings up ads, analytics and the server client.
    ensure_ad_services();
    // Read before this function creates its first object, so a bad table throws while there is no
    // half-built splash to leave behind.
    const MenuLinks links = load_menu_links(game::data_path("links.json"));
    GameObject* cam = GameObject::create("SplashCamera");
    auto* c = cam->add_component<Camera>();
    // With no layer in the mask this camera draws no objects and only clears the screen to the
    // background colour.
    c->culling_mask = 0;
    c->background = ui::colour(ui::Colour::Backdrop);
    // The clear has to be opaque whatever alpha the palette colour carries.
    c->background.a = 1.0f;

    GameObject* canvas_go = ui::canvas("SplashCanvas", 0);
    Transform* canvas = canvas_go->transform();
    Text* title = text(canvas, "SplashTitle", Anchor::Center, Vec2(0.0f, 40.0f), Vec2(900.0f, 140.0f), game::tr("splash.title"), Type::Hero);
    title->color = ui::colour(ui::Colour::Accent);
    auto* fade = title->game_object()->add_component<CanvasGroup>();
    // Starting at zero keeps the title from showing at full strength before the first step of the
    // fade. The group sits on the title alone, so the tagline does not fade with it.
    fade->set_alpha(0.0f);
    Text* tagline = text(canvas, "SplashTagline", Anchor::Center, Vec2(0.0f, -60.0f), Vec2(900.0f, 60.0f),
                         game::tr("splash.tagline"), Type::Heading);
    tagline->color = ui::colour(ui::Colour::TextDim);

    // Created after the title and tagline so that it draws over them and covers the whole canvas
    // when shown.
    Image* privacy = panel(canvas, "PrivacyPolicyScreen", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), ui::Colour::Backdrop);
    Transform* pt = privacy->transform();
    // The card the question sits on; drawn under it, it takes no touches.
    Image* card = panel(pt, "PrivacyCard", Anchor::Center, Vec2(0.0f, 0.0f), Vec2(1080.0f, 600.0f), ui::Colour::Panel);
    card->raycast_target = false;
    ui::animate_in(privacy->game_object(), ui::Motion::Fade);
    text(pt, "PrivacyText", Anchor::Center, Vec2(0.0f, 120.0f), Vec2(1000.0f, 200.0f),
         game::tr("privacy.text"), Type::Body);

    GameObject* splash_go = GameObject::create("Splash");
    auto* s = splash_go->add_component<SplashToGameScript>();
    s->PrivacyPolicyScreen = privacy->game_object();
    s->SSObj = {title->game_object(), tagline->game_object()};
    s->PrivacyPolicyURL = links.privacyPolicy;
    auto* player = splash_go->add_component<SplashPlayer>();
    player->group = fade;
    player->splash = s;

    Button* yes = button(pt, "PrivacyYesBTN", Anchor::Center, Vec2(-170.0f, -80.0f), Vec2(280.0f, 80.0f), game::tr("privacy.accept"), ui::Look::Primary);
    Button* no = button(pt, "PrivacyNoBTN", Anchor::Center, Vec2(170.0f, -80.0f), Vec2(280.0f, 80.0f), game::tr("privacy.decline"));
    Button* policy = button(pt, "PrivacyPolicyBTN", Anchor::Center, Vec2(0.0f, -200.0f), Vec2(360.0f, 64.0f),
                            game::tr("privacy.policy"));
    // The listeners hold a plain pointer, which relies on the Splash object living as long as
    // these buttons.
    yes->on_click().add_listener([s] { s->DoOnYes(); });
    no->on_click().add_listener([s] { s->DoOnNo(); });
    policy->on_click().add_listener([s] { s->DoOnPrivacyBTN(); });
    // Hidden once its contents exist. The buttons are its children, so they appear and disappear
    // with it.
    privacy->game_object()->set_active(false);
}

void register_menu_scenes(World& world) {
    auto guarded = [](const char* scene, void (*build)()) {
        // The name and the builder are captured by value because this closure runs when the scene
        // is built, after registration has returned. It catches only DataError; other exceptions
        // pass through to the caller.
        return [scene, build](const Scene&) {
            try {
                build();
            } catch (const game::DataError& e) {
                log::error(str(scene, ": ", e.what()));
            }
        };
    };
    world.scenes().register_scene({"Splash", kSplashBuildIndex, guarded("Splash", build_splash_scene), {}});
    world.scenes().register_scene({"UI_Screen", kMenuBuildIndex, guarded("UI_Screen", build_menu_scene), {}});
}

}  // namespace content
