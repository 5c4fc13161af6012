/*
 * Builds the cross-promotion widgets of the main menu and the loading overlay, then hands them to
 * the two live promotion components, which fill in names, pictures and videos later. One row
 * builder serves both menu rows and returns its widgets as parallel lists, so either component can
 * take them over. Slots, rows and the loading panel start hidden: a polling behaviour reveals
 * slots by their name text, and a hook on the overlay decides about the loading panel each time
 * the overlay opens. A component that does not exist is skipped, and the widgets are still built.
 */
#include "content/menu/cross_promo_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/ui/ui_kit.h"
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/ui/ui.h"
#include "engine/video/video_player.h"
#include "server/CrossPromotion.h"
#include "server/CrossPromotionServer.h"
#include "shell/LoadingManager.h"
#include "game/common/strings.h"

namespace content {

using namespace engine;
using ui::button;
using ui::node;
using ui::panel;
using ui::text;
using ui::Type;

namespace {


// Shows a slot once the component has put a game's name in it, and the row while any slot
// shows. The components fill slots as downloads finish, so this follows them; it lives on
// the row's holder, which the component itself hides when cross-promotion is off.
class PromoRowVisibility final : public Behaviour {
public:
    // The name text doubles as the filled flag: an empty string means the slot has nothing to
    // show.
    struct Slot {
        Ref<GameObject> object;
        Ref<Text> name;
    };
    std::vector<Slot> slots;
    Ref<GameObject> row;

    // Polls the names each frame and calls set_active on a change of state alone, so a slot that
    // stays filled is not switched on again and again. With names "A", "" and "B", slots 0 and 2
    // show and the row stays on; once all are empty the row goes too.
    void update() override {
        bool any = false;
        for (auto& s : slots) {
            const bool filled = s.name && !s.name->text.empty();
            if (s.object && s.object->active_self() != filled) s.object->set_active(filled);
            any = any || filled;
        }
        // The row is a child of the object that carries this component, so hiding it does not stop
        // these checks and a later name can bring it back.
        if (row && row->active_self() != any) row->set_active(any);
    }
};

// The loading overlay asks for its promotion each time it opens, like the loading window
// before a scene load; with nothing to show the panel stays hidden.
class LoadingPromoHook final : public Behaviour {
public:
    Ref<GameObject> panel;
    Ref<Text> name;

    void on_enable() override {
        if (!panel) return;
        // Off without a descriptor address, like the home row.
        if (!CrossPromotion::instance || CrossPromotion::instance->configFileUrl.empty()) return;
        // The panel goes on before the request and is judged by its name straight after it. A name
        // that arrives later does not make this hook show the panel until the overlay is next
        // enabled.
        panel->set_active(true);
        if (LoadingManager::ShowLoadingCrossPromotion) LoadingManager::ShowLoadingCrossPromotion();
        if (!name || name->text.empty()) panel->set_active(false);
    }
};

// The four lists run in step: index i in each belongs to slot i, and the receiving component
// relies on that order.
struct HomeRow {
    GameObject* holder = nullptr;
    std::vector<Ref<VideoPlayer>> players;
    std::vector<Ref<RawImage>> images;
    std::vector<Ref<Text>> names;
    std::vector<Ref<Button>> buttons;
};

// A titled row of slots: button, raw image above, name below.
HomeRow build_row(Transform* parent, const std::string& name, const std::string& slot_prefix,
                  const std::string& title, Vec2 offset, Vec2 size, float icon) {
    HomeRow r;
    r.holder = node(name, parent);
    ui::place(r.holder, Anchor::Right, offset, size);
    auto* vis = r.holder->add_component<PromoRowVisibility>();
    Image* back = panel(r.holder->transform(), name + "Row", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), ui::Colour::Panel);
    vis->row = back->game_object();
    Transform* t = back->transform();
    text(t, name + "Title", Anchor::StretchTop, Vec2(0.0f, -2.0f), Vec2(0.0f, 22.0f), title, Type::Tiny);
    // For a 280 wide row, (280 - 16) / 3 gives 88 per slot: buttons start at 8, 96 and 184 and are
    // 82 wide, which leaves 6 between neighbours.
    const float slot_w = (size.x - 16.0f) / kHomePromoSlots;
    for (int i = 0; i < kHomePromoSlots; ++i) {
        const std::string n = std::to_string(i);
        Button* b = button(t, slot_prefix + "Slot_" + n, Anchor::BottomLeft, Vec2(8.0f + slot_w * i, 4.0f),
                           Vec2(slot_w - 6.0f, size.y - 28.0f), "");
        GameObject* g = b->game_object();
        // The player sits on the slot's button while the raw image is a child of it, so the two
        // are passed on as separate references.
        auto* player = g->add_component<VideoPlayer>();
        GameObject* img = node(slot_prefix + "Icon_" + n, b->transform());
        ui::place(img, Anchor::Top, Vec2(0.0f, -2.0f), Vec2(icon, icon));
        auto* raw = img->add_component<RawImage>();
        // Picture and name must not take the finger, or they would stand between it and the button
        // under them.
        raw->raycast_target = false;
        Text* label = text(b->transform(), slot_prefix + "Name_" + n, Anchor::StretchBottom, Vec2(0.0f, 2.0f),
                           Vec2(0.0f, 18.0f), "", Type::Tiny);
        label->raycast_target = false;
        g->set_active(false);
        vis->slots.push_back({g, label});
        r.players.emplace_back(player);
        r.images.emplace_back(raw);
        r.names.emplace_back(label);
        r.buttons.emplace_back(b);
    }
    back->game_object()->set_active(false);
    return r;
}

// Works without a component too: panel and hook are made first, and a null cp just skips the
// wiring at the end.
void build_loading_panel(Transform* overlay, CrossPromotion* cp) {
    // Left of the loading ad's place at the bottom right.
    Image* p = panel(overlay, "LoadingCrossPromotion", Anchor::BottomLeft, Vec2(40.0f, 40.0f), Vec2(860.0f, 220.0f),
                     ui::Colour::Panel);
    Transform* t = p->transform();
    GameObject* img = node("LoadingPromoImage", t);
    // Left to right the picture covers 10 to 365, the icon 385 to 495 and the texts 510 to 840 of
    // the panel's 860, so widening one means moving those after it.
    ui::place(img, Anchor::Left, Vec2(10.0f, 0.0f), Vec2(355.0f, 200.0f));  // 16:9
    auto* picture = img->add_component<RawImage>();
    picture->raycast_target = false;
    auto* player = img->add_component<VideoPlayer>();
    GameObject* ic = node("LoadingPromoIcon", t);
    ui::place(ic, Anchor::Left, Vec2(385.0f, 30.0f), Vec2(110.0f, 110.0f));
    auto* icon = ic->add_component<RawImage>();
    icon->raycast_target = false;
    Text* name = text(t, "LoadingPromoName", Anchor::Left, Vec2(510.0f, 55.0f), Vec2(330.0f, 44.0f), "", Type::Body);
    name->alignment = TextAlignment::MiddleLeft;
    Text* account = text(t, "LoadingPromoAccount", Anchor::Left, Vec2(510.0f, 10.0f), Vec2(330.0f, 32.0f), "", Type::Small);
    account->alignment = TextAlignment::MiddleLeft;
    Button* get = button(t, "LoadingPromoBTN", Anchor::BottomRight, Vec2(-16.0f, 16.0f), Vec2(200.0f, 60.0f), game::tr("promo.get_it"));
    p->game_object()->set_active(false);

    auto* hook = overlay->game_object()->add_component<LoadingPromoHook>();
    hook->panel = p->game_object();
    hook->name = name;
    if (!cp) return;
    cp->LoadingCrossPromotionGameObject = p->game_object();
    cp->LoadingVideoPlayer = player;
    cp->LoadingImage = picture;
    cp->LoadingScreenIcon = icon;
    cp->LoadingGameNameText = name;
    cp->LoadingAccountText = account;
    cp->LoadingButton = get;
}

// The publisher's badge: a red ring on the menu's dark blue, centred in a w x h picture.
TextureRef draw_badge(int w, int h, const std::string& name) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    const float cx = 0.5f * static_cast<float>(w), cy = 0.5f * static_cast<float>(h);
    // The band is half the ring's width, and both sizes follow the shorter side. At 64 x 64 the
    // radius is 22.4 and the band 5.12, so pixels from about 17.3 to 27.5 off the centre are red.
    const float r = 0.35f * static_cast<float>(std::min(w, h)), band = 0.08f * static_cast<float>(std::min(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The half added to x and y measures from the pixel's centre, which keeps the ring
            // symmetrical in a picture of even size.
            const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            const bool ring = std::abs(d - r) < band;
            // Rows follow one another with four bytes a pixel: in a 64 wide picture, x 2 and y 1
            // start at byte (64 + 2) * 4 = 264.
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
            p[0] = ring ? 205 : 18;
            p[1] = ring ? 38 : 23;
            p[2] = ring ? 26 : 30;
            p[3] = 255;
        }
    return std::make_shared<Texture>(w, h, std::move(rgba), name);
}

}  // namespace

// The icon is square and the promotional picture 256 x 144, which is 16:9 like the loading panel's
// picture frame.
void set_publisher_account(CrossPromotion& cp, const std::string& account_page) {
    cp.AccountName = "Overrun Games";
    cp.PlayAccountUrl = account_page;
    cp.AccountIcon = draw_badge(64, 64, "PublisherIcon");
    cp.AccountPromoImage = draw_badge(256, 144, "PublisherPromo");
}

void build_cross_promo_panels(Transform* main_menu, Transform* loading_overlay) {
    World& w = World::current();
    // Right-hand column of the main menu: the server's list above Play, the descriptor's
    // games below Shop.
    HomeRow server = build_row(main_menu, "ServerMoreGames", "ServerGame", game::tr("promo.more_games"), Vec2(-40.0f, 252.0f),
                               Vec2(280.0f, 110.0f), 56.0f);
    HomeRow home = build_row(main_menu, "MoreGames", "MoreGames", game::tr("promo.our_games"), Vec2(-40.0f, -226.0f),
                             Vec2(280.0f, 160.0f), 96.0f);

    auto* cp = w.find_object_of_type<CrossPromotion>(true);
    if (cp) {
        cp->HomeCrossPromotionGameObject = home.holder;
        cp->HomeVideoPlayer = home.players;
        cp->HomeImage = home.images;
        cp->HomeGameNameText = home.names;
        cp->HomeButton = home.buttons;
        // Comes after the assignments above, so the refresh works on this scene's widgets and not
        // on those of an earlier menu.
        cp->RefreshHomeSlots();
    }
    // Built even when cp is null; the overlay itself is optional.
    if (loading_overlay) build_loading_panel(loading_overlay, cp);

    // This component is given no holder, unlike the home row's, so within this code its row is
    // shown and hidden by PromoRowVisibility alone.
    if (auto* cps = w.find_object_of_type<CrossPromotionServer>(true)) {
        cps->HomeVideoPlayer = server.players;
        cps->HomeImage = server.images;
        cps->HomeGameNameText = server.names;
        cps->HomeButton = server.buttons;
        cps->RefillSlots();
    }
}

}  // namespace content
