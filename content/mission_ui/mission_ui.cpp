/*
 * Builds a mission's overlay interface in code: one canvas with the end screens, shop, header and
 * footer, and another with the pause menu. Each builder creates its objects, stores the widgets in
 * the public fields of a controller component on the root, and leaves that root hidden for other
 * code to show. build_mission_end_ui has to run before attach_to_score, and build_pause_menu
 * before add_pause_button, because the later call stores what the earlier one made. Both large
 * builders hold a Batch, so controllers find their fields filled when they wake.
 */
#include "content/mission_ui/mission_ui.h"

#include <algorithm>
#include <string>

#include "content/menu/menu_tables.h"
#include "content/ui/ui_kit.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/data_path.h"
#include "game/common/table_reader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/mission/MissionCanves_Manager_script.h"
#include "game/mission/MissionHeader_Manger.h"
#include "game/mission/MissionProgression_Script.h"
#include "game/mission/MissionShop_Manager.h"
#include "game/mission/PauseSettings_Manger.h"
#include "game/mission/Score_Script.h"
#include "game/common/profile_keys.h"
#include "shell/Audio_Manager.h"
#include "shell/HapticsToggle.h"
#include "shell/GenericCheckPlayfabStatus.h"
#include "game/common/strings.h"

namespace content::mission_ui {

using engine::Anchor;
using engine::Button;
using engine::GameObject;
using engine::Image;
using engine::Ref;
using engine::Slider;
using engine::Text;
using engine::Transform;
using engine::Vec2;
using engine::Vec4;
using ui::button;
using ui::canvas;
using ui::Colour;
using ui::Look;
using ui::node;
using ui::place;
using ui::text;
using ui::Type;

namespace {

// ---- [SECTION] widgets

const Vec2 kButtonSize{200.0f, 64.0f};

// Builds a whole tree before any awake runs and hides `root` at the end.
struct Batch {
    // The batch is tied to a scope, so it is closed on every way out, exceptions included. The
    // builders deactivate their roots before that scope ends.
    Batch() { engine::World::current().begin_batch(); }
    ~Batch() { engine::World::current().end_batch(); }
};

// A labelled 0..1 slider on one row: label left, track right.
Slider* slider(Transform* parent, const std::string& name, Vec2 offset, const std::string& label) {
    // Offsets are centres: a label at -250 and 220 wide covers -360 to -140, and a track at 90 and
    // 420 wide covers -120 to 300. That leaves 20 units between them and lines up the rows that
    // share an x offset.
    text(parent, name + "Label", Anchor::Center, offset + Vec2(-250.0f, 0.0f), Vec2(220.0f, 48.0f), label, Type::Body,
         engine::TextAlignment::MiddleLeft);
    return ui::slider(parent, name, Anchor::Center, offset + Vec2(90.0f, 0.0f), Vec2(420.0f, 48.0f), true);
}

GameObject* panel_object(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, Colour look) {
    return ui::panel(parent, name, a, offset, size, look)->game_object();
}

// ---- [SECTION] end screens

MissionProgression_Script* end_screen(Transform* parent, const std::string& name, const std::string& title,
                                      Vec4 title_colour, bool with_next, GameObject** out) {
    // The whole screen: the game stops showing (and taking touches) round the dialog.
    GameObject* root = panel_object(parent, name, Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), Colour::Backdrop);
    GameObject* box = panel_object(root->transform(), name + "Panel", Anchor::Center, Vec2(0.0f, -10.0f),
                                   Vec2(680.0f, 440.0f), Colour::Panel);
    // The entrance is put on the dialog and not on the root, so the backdrop does not travel with
    // it.
    ui::animate_in(box, ui::Motion::Rise);
    Transform* t = box->transform();
    text(t, name + "Title", Anchor::Top, Vec2(0.0f, -50.0f), Vec2(600.0f, 70.0f), title, Type::Title)->color = title_colour;

    auto* p = root->add_component<MissionProgression_Script>();
    const std::string labels[3] = {game::tr("end.kills"), game::tr("end.kill_streak"), game::tr("end.reward")};
    const char* names[3] = {kKillsText, kKillStreakText, kRewardText};
    // Pointers to the controller's fields let one loop build all three rows. The labels, object
    // names and fields are matched by index, so a new order in one array needs the same order in
    // the others, or a figure lands beside the wrong label.
    Ref<Text>* figures[3] = {&p->KillsTEXT, &p->KillStreaksTEXT, &p->RewardsTEXT};
    for (int i = 0; i < 3; ++i) {
        // The rows fall 62 units apart, at 70, 8 and -54.
        const float y = 70.0f - 62.0f * static_cast<float>(i);
        text(t, std::string(names[i]) + "Label", Anchor::Center, Vec2(-120.0f, y), Vec2(260.0f, 52.0f), labels[i], Type::Body,
             engine::TextAlignment::MiddleLeft);
        *figures[i] = text(t, names[i], Anchor::Center, Vec2(160.0f, y), Vec2(200.0f, 52.0f), "0", Type::Heading,
                           engine::TextAlignment::MiddleRight);
    }

    const float y = 60.0f;
    // Buttons are 200 wide. Three of them at -220, 0 and 220 stand 20 apart, and two at -115 and
    // 115 stand 30 apart. Without a next mission NextBTN is not set, which is why the loop below
    // tests each button before locking it.
    if (with_next) {
        p->NextBTN = button(t, kNextButton, Anchor::Bottom, Vec2(220.0f, y), kButtonSize, game::tr("button.next"), Look::Primary);
        p->RestartBTN = button(t, kRestartButton, Anchor::Bottom, Vec2(0.0f, y), kButtonSize, game::tr("button.restart"));
        p->HomeBTN = button(t, kHomeButton, Anchor::Bottom, Vec2(-220.0f, y), kButtonSize, game::tr("button.home"));
    } else {
        p->RestartBTN = button(t, kRestartButton, Anchor::Bottom, Vec2(115.0f, y), kButtonSize, game::tr("button.restart"), Look::Primary);
        p->HomeBTN = button(t, kHomeButton, Anchor::Bottom, Vec2(-115.0f, y), kButtonSize, game::tr("button.home"));
    }
    // Locked from the start: the screen unlocks them once its figures are shown.
    for (Button* b : {p->NextBTN.get(), p->RestartBTN.get(), p->HomeBTN.get()})
        if (b) b->set_interactable(false);
    root->set_active(false);
    *out = root;
    return p;
}

// ---- [SECTION] shop

struct Pack {
    // Name of the button object and the stem of its children's names (Label, Band, PriceLabel,
    // Icon). It differs from the operation, which is the key used to look up the product.
    const char* name;
    const char* operation;  // its row in data/shop.json: label and price
    void (MissionShop_Manager::*grant)();
};

// The pack's picture in the middle of its button, its name above it.
void pack_icon(Button* b, const std::string& name, const std::string& icon, float size) {
    // The label is found by the button's own name, so callers must pass the name the button was
    // created with. If there is no such child, the picture is still added.
    if (auto* label = b->transform()->find(name + "Label")) {
        auto* r = label->game_object()->get_component<engine::RectTransform>();
        const Vec2 w = b->get_component<engine::RectTransform>()->size_delta;
        // The label moves from the middle to the top edge to make room for the picture. Its width
        // follows the button's: 230 wide leaves 214 for the text.
        r->place(Anchor::Top, Vec2(0.0f, -8.0f), Vec2(w.x - 16.0f, 56.0f));
        ui::set_type(label->game_object()->get_component<Text>(), Type::Body);
    }
    GameObject* g = ui::image(b->transform(), name + "Icon", Anchor::Center, Vec2(0.0f, 6.0f), Vec2(size), Vec4(1.0f))->game_object();
    auto* img = g->get_component<Image>();
    img->sprite = icon;
    img->preserve_aspect = true;
    // The picture lies over the button, so it must let touches through to it.
    img->raycast_target = false;
}

GameObject* shop_page(Transform* parent, const std::string& name, MissionShop_Manager* shop, const Pack (&packs)[4],
                      Vec4 colour) {
    GameObject* page = node(name, parent);
    // The page stretches over the shop, 40 narrower and 120 shorter, and is shifted 40 down. In
    // the 1160 by 560 shop that makes 1120 by 440, with 100 units free at the top, where the tabs
    // are, and 20 at the bottom.
    place(page, Anchor::Stretch, Vec2(0.0f, -40.0f), Vec2(-40.0f, -120.0f));
    // The click listeners keep this reference rather than the plain pointer, so they can test
    // whether the shop still exists before calling it.
    Ref<MissionShop_Manager> s = shop;
    for (int i = 0; i < 4; ++i) {
        // Centres fall at -390, -130, 130 and 390. With buttons 230 wide, that leaves 30 units
        // between neighbours.
        const float x = -390.0f + 260.0f * static_cast<float>(i);
        // A pack without a product row is still built and still grants: its operation name serves
        // as the label, the price is blank and there is no picture.
        const game::ShopProduct* product = game::find_shop_product(packs[i].operation);
        Button* b = button(page->transform(), packs[i].name, Anchor::Center, Vec2(x, 0.0f), Vec2(230.0f, 260.0f),
                           product ? product->label : packs[i].operation);
        // The page's colour on a thin band along the pack's top edge.
        ui::panel(b->transform(), std::string(packs[i].name) + "Band", Anchor::StretchTop, Vec2(0.0f, -4.0f),
                  Vec2(-28.0f, 6.0f), colour)
            ->raycast_target = false;
        text(b->transform(), std::string(packs[i].name) + "PriceLabel", Anchor::Bottom, Vec2(0.0f, 28.0f),
             Vec2(210.0f, 40.0f), product ? product->price : "", Type::Number)
            ->color = ui::colour(Colour::Accent);
        if (product && !product->icon.empty()) pack_icon(b, packs[i].name, product->icon, 120.0f);
        // Copied out of the array because the packs are locals of build_shop and are gone by the
        // time a player clicks.
        auto grant = packs[i].grant;
        b->on_click().add_listener([s, grant] {
            if (s) (s.get()->*grant)();
        });
    }
    page->set_active(false);
    return page;
}

GameObject* build_shop(Transform* parent, MissionShop_Manager** out) {
    // Opaque: the end screen it opens over does not show through.
    GameObject* root = panel_object(parent, kShopScreen, Anchor::Center, Vec2(0.0f, -40.0f), Vec2(1160.0f, 560.0f),
                                    Colour::Card);
    ui::animate_in(root, ui::Motion::Rise);
    auto* shop = root->add_component<MissionShop_Manager>();
    shop->SelectedIMG = ui::sprite_of(ui::style().selected);
    shop->DisableIMG = ui::sprite_of(ui::Slice::Button);
    Transform* t = root->transform();
    const char* tabs[4] = {"ShopCashTab", "ShopGoldTab", "ShopOfferTab", "ShopItemsTab"};
    const std::string tab_labels[4] = {game::tr("shop.tab.cash"), game::tr("shop.tab.gold"), game::tr("shop.tab.offers"),
                                       game::tr("shop.tab.items")};
    // As on the end screens, names, labels and fields are matched by index, so the order of the
    // four tabs must agree in all three arrays.
    Ref<Button>* tab_fields[4] = {&shop->CashBTN, &shop->GoldBTN, &shop->OfferBTN, &shop->ItemsBTN};
    for (int i = 0; i < 4; ++i) {
        // Tab centres run -330, -110, 110 and 330, so tabs 200 wide stand 20 apart.
        Button* b = button(t, tabs[i], Anchor::Top, Vec2(-330.0f + 220.0f * static_cast<float>(i), -45.0f),
                           Vec2(200.0f, 60.0f), tab_labels[i], Look::Tab);
        *tab_fields[i] = b;
    }
    using M = MissionShop_Manager;
    // Each row joins an object name, a product key and the method that makes the grant. The
    // compiler checks the method but not the key: a misspelt key loses the label, price and
    // picture from the table, while the click still calls the method.
    const Pack cash[4] = {{"ShopCashPack1", "CashBTN1", &M::CashBTN1},
                          {"ShopCashPack2", "CashBTN2", &M::CashBTN2},
                          {"ShopCashPack3", "CashBTN3", &M::CashBTN3},
                          {"ShopCashPack4", "CashBTN4", &M::CashBTN4}};
    const Pack gold[4] = {{"ShopGoldPack1", "GoldBTN1", &M::GoldBTN1},
                          {"ShopGoldPack2", "GoldBTN2", &M::GoldBTN2},
                          {"ShopGoldPack3", "GoldBTN3", &M::GoldBTN3},
                          {"ShopGoldPack4", "GoldBTN4", &M::GoldBTN4}};
    const Pack offers[4] = {{"ShopOffer1", "OfferBTN1", &M::OfferBTN1},
                            {"ShopOffer2", "OfferBTN2", &M::OfferBTN2},
                            {"ShopOffer3", "OfferBTN3", &M::OfferBTN3},
                            {"ShopOffer4", "OfferBTN4", &M::OfferBTN4}};
    const Pack items[4] = {{"ShopGrenades3", "ItemBTN1_Gernade1", &M::ItemBTN1_Gernade1},
                           {"ShopGrenades5", "ItemBTN2_Gernade2", &M::ItemBTN2_Gernade2},
                           {"ShopFirstAid1", "ItemBTN3_FirstAid1", &M::ItemBTN3_FirstAid1},
                           {"ShopFirstAid2", "ItemBTN4_FirstAid2", &M::ItemBTN4_FirstAid2}};
    shop->CashScreen = shop_page(t, "ShopCashPage", shop, cash, ui::colour(Colour::Cash));
    shop->GoldScreen = shop_page(t, "ShopGoldPage", shop, gold, ui::colour(Colour::Gold));
    shop->OfferScreen = shop_page(t, "ShopOfferPage", shop, offers, ui::colour(Colour::Danger));
    // Ads already removed: the page leaves out the pack that only removes them.
    auto* owned = shop->OfferScreen->add_component<GenericCheckPlayfabStatus>();
    owned->tag = std::string(game::profile::kPlayerIAPRemoveAds);
    // This looks up the first entry of the offers array by its object name, so the two names have
    // to change together. The page must already be built, as its buttons are created in shop_page.
    owned->objToDisable.emplace_back(shop->OfferScreen->transform()->find("ShopOffer1")->game_object());
    shop->ItemsScreen = shop_page(t, "ShopItemsPage", shop, items, ui::colour(Colour::Accent));
    // How the last purchase ended, under the packs.
    Text* message = text(t, "ShopMessage", Anchor::Bottom, Vec2(0.0f, 30.0f), Vec2(1100.0f, 44.0f), "", Type::Body);
    shop->PurchaseMessage = message;
    root->set_active(false);
    *out = shop;
    return root;
}

// ---- [SECTION] header and footer

void currency_icon(Transform* parent, const std::string& name, Vec2 offset, const char* icon) {
    // The offset is the icon's right edge: at -600, an icon 52 wide covers -652 to -600.
    GameObject* g = ui::image(parent, name, Anchor::Right, offset, Vec2(52.0f, 52.0f), Vec4(1.0f))->game_object();
    auto* img = g->get_component<Image>();
    img->sprite = icon;
    img->preserve_aspect = true;
    img->raycast_target = false;
}

GameObject* build_header(Transform* parent, MissionHeader_Manger** out) {
    // Flush with the top edge: a stretched edge's pivot sits on that edge.
    GameObject* root = panel_object(parent, kHeader, Anchor::StretchTop, Vec2(0.0f), Vec2(0.0f, 90.0f), Colour::Bar);
    auto* h = root->add_component<MissionHeader_Manger>();
    Transform* t = root->transform();
    // The bar's buttons keep the safe margin above them.
    const float m = ui::safe_margin(), tall = std::max(ui::kMinTouchTarget, 90.0f - 2.0f * m);
    // The height is the 90 unit bar less the margin above and below, but not less than the minimum
    // touch target. A margin of 10 gives 70, provided the minimum is no larger.
    h->BackToMainBTN = button(t, kHeaderBackToMain, Anchor::Left, Vec2(std::max(110.0f, m), 0.0f), Vec2(180.0f, tall), game::tr("button.menu"));
    h->BackToMPBTN = button(t, kHeaderBackToMP, Anchor::Left, Vec2(std::max(110.0f, m), 0.0f), Vec2(180.0f, tall), game::tr("button.back"));
    // Both back buttons occupy the same place, so only one should be visible at a time. The one to
    // the main menu is the one that starts active.
    h->BackToMPBTN->game_object()->set_active(false);

    // From the right edge: icon, balance, "+" for cash, then the same for gold (a
    // right-anchored rect's offset is its right edge).
    currency_icon(t, "HeaderCashIcon", Vec2(-600.0f, 0.0f), "icon/cash");
    // The text covers -594 to -414, 6 units right of its icon. If the buttons are 70 wide, the
    // cash button then covers -410 to -340. The gold group repeats this with its text from -264 to
    // -104, so widening any item means moving those to its left.
    h->CashTXT = text(t, kHeaderCashText, Anchor::Right, Vec2(-414.0f, 0.0f), Vec2(180.0f, 60.0f), "0", Type::Number,
                      engine::TextAlignment::MiddleLeft);
    h->CashBTN = button(t, kHeaderCashButton, Anchor::Right, Vec2(-340.0f, 0.0f), Vec2(tall), "+");
    currency_icon(t, "HeaderGoldIcon", Vec2(-270.0f, 0.0f), "icon/gold");
    h->GoldTXT = text(t, kHeaderGoldText, Anchor::Right, Vec2(-104.0f, 0.0f), Vec2(160.0f, 60.0f), "0", Type::Number,
                      engine::TextAlignment::MiddleLeft);
    h->GoldBTN = button(t, kHeaderGoldButton, Anchor::Right, Vec2(-std::max(30.0f, m), 0.0f), Vec2(tall), "+");
    for (Button* add : {h->CashBTN.get(), h->GoldBTN.get()}) {
        const std::string n = add->game_object()->name();
        // The "+" text made by button() is hidden rather than destroyed, and an icon child takes
        // its place. The icon ignores touches so that the button under it receives them.
        add->transform()->find(n + "Label")->game_object()->set_active(false);
        GameObject* g = ui::image(add->transform(), n + "Icon", Anchor::Center, Vec2(0.0f), Vec2(28.0f, 28.0f), Vec4(1.0f))->game_object();
        g->get_component<Image>()->sprite = "icon/plus";
        g->get_component<Image>()->raycast_target = false;
    }
    root->set_active(false);
    *out = h;
    return root;
}

// The two buttons are handed back without listeners because their clicks go to the header, which
// is built after the footer.
GameObject* build_footer(Transform* parent, Button** more_apps, Button** privacy) {
    GameObject* root = panel_object(parent, kFooter, Anchor::StretchBottom, Vec2(0.0f), Vec2(0.0f, 80.0f), Colour::Bar);
    // A finger wide, their bottoms on the safe margin.
    const float m = ui::safe_margin(), tall = std::max(ui::kMinTouchTarget, 80.0f - 2.0f * m);
    // A left or right anchor centres the button at 40, half the bar's height. When the bar has
    // room, the height is 80 less two margins and this lift is 0. If the minimum target is 48 and
    // the margin 20, the height is 48 and the lift 20 + 24 - 40 = 4, which puts the bottom edge at
    // 44 - 24 = 20, on the margin.
    const float up = std::max(0.0f, m + tall * 0.5f - 40.0f);
    *more_apps = button(root->transform(), "ShopMoreAppsBTN", Anchor::Left, Vec2(std::max(130.0f, m), up), Vec2(220.0f, tall),
                        game::tr("button.more_games"));
    *privacy = button(root->transform(), "ShopPrivacyBTN", Anchor::Right, Vec2(-std::max(130.0f, m), up), Vec2(220.0f, tall),
                      game::tr("button.privacy"));
    root->set_active(false);
    return root;
}

}  // namespace

MissionEndUi build_mission_end_ui() {
    MissionEndUi ui;
    Batch batch;
    ui.canvas = canvas(kEndCanvas, 20);
    Transform* t = ui.canvas->transform();
    // Sibling order is draw order: screens, then the shop over them, then the bars.
    ui.complete = end_screen(t, kCompleteScreen, game::tr("end.complete"), ui::colour(Colour::Good), true, &ui.complete_screen);
    ui.failed = end_screen(t, kFailedScreen, game::tr("end.failed"), ui::colour(Colour::Danger), false, &ui.failed_screen);
    ui.shop_screen = build_shop(t, &ui.shop);
    Button* more_apps = nullptr;
    Button* privacy = nullptr;
    ui.footer = build_footer(t, &more_apps, &privacy);
    ui.header_screen = build_header(t, &ui.header);
    // Taken once the header exists, and copied into both footer listeners, which do nothing if the
    // header has gone by the time of the click.
    Ref<MissionHeader_Manger> h = ui.header;
    more_apps->on_click().add_listener([h] {
        if (h) h->DoOnMoreAppsBTN();
    });
    privacy->on_click().add_listener([h] {
        if (h) h->DoOnPrivacyBTN();
    });
    // The same addresses as the menus' header and the splash.
    try {
        // A bad links table costs only the two addresses: loading throws before either is
        // assigned, the message is logged, and the rest of the end interface is still returned.
        const content::MenuLinks links = content::load_menu_links(game::data_path("links.json"));
        ui.header->MoreAppsURL = links.developerPage;
        ui.header->PrivacyPolicyURL = links.privacyPolicy;
    } catch (const game::DataError& e) {
        engine::log::error(e.what());
    }
    // The shop and footer are siblings of the header, not its children, so it is given them
    // explicitly.
    ui.header->ShopScreen = ui.shop_screen;
    ui.header->Footer = ui.footer;
    return ui;
}

// Only stores screens that are already built; it creates and shows nothing. It has to run before
// the score component needs to present a result.
void attach_to_score(const MissionEndUi& ui, Score_Script& score) {
    score.MissionSuccessScreen = ui.complete_screen;
    score.MissionFailScreen = ui.failed_screen;
    score.HeaderScreen = ui.header_screen;
    score.FooterScreen = ui.footer;
}

PauseMenu build_pause_menu(const PauseMenuInput& in) {
    PauseMenu m;
    Batch batch;
    // The higher sort order, 30 against the end canvas's 20, places the pause menu above the end
    // screens.
    m.canvas = canvas(kPauseCanvas, 30);
    GameObject* root = panel_object(m.canvas->transform(), kPauseScreen, Anchor::Stretch, Vec2(0.0f), Vec2(0.0f),
                                    Colour::Dim);
    m.screen = root;
    auto* p = root->add_component<PauseSettings_Manger>();
    m.settings = p;
    GameObject* box = panel_object(root->transform(), "PausePanel", Anchor::Center, Vec2(0.0f), Vec2(900.0f, 600.0f),
                                   Colour::Panel);
    ui::animate_in(box, ui::Motion::Rise);
    Transform* t = box->transform();
    text(t, "PauseTitle", Anchor::Top, Vec2(0.0f, -28.0f), Vec2(600.0f, 64.0f), game::tr("pause.title"), Type::Title);

    // Rows go down in steps of 70: sliders at 170, 100 and 30, then the controls row at -50 after
    // a step of 80, and vibration at -120. Labels share the x offset -250, so a new row should
    // keep to that column.
    p->MusicSlider = slider(t, "PauseMusicSlider", Vec2(0.0f, 170.0f), game::tr("pause.music"));
    p->SoundSlider = slider(t, "PauseSoundSlider", Vec2(0.0f, 100.0f), game::tr("pause.sound"));
    p->SenstivitySlider = slider(t, "PauseSensitivitySlider", Vec2(0.0f, 30.0f), game::tr("pause.sensitivity"));

    text(t, "PauseControlsLabel", Anchor::Center, Vec2(-250.0f, -50.0f), Vec2(220.0f, 48.0f), game::tr("pause.controls"), Type::Body,
         engine::TextAlignment::MiddleLeft);
    p->LeftScreenSetBTN = button(t, kPauseLeftSide, Anchor::Center, Vec2(-20.0f, -50.0f), Vec2(180.0f, 56.0f), game::tr("pause.left"));
    p->LeftScreenSetTick = panel_object(p->LeftScreenSetBTN->transform(), "PauseLeftSideTick", Anchor::Right,
                                        Vec2(-16.0f, 0.0f), Vec2(20.0f, 20.0f), Colour::Accent);
    p->RightScreenSetBTN =
        button(t, kPauseRightSide, Anchor::Center, Vec2(200.0f, -50.0f), Vec2(180.0f, 56.0f), game::tr("pause.right"));
    p->RighScreenSettTick = panel_object(p->RightScreenSetBTN->transform(), "PauseRightSideTick", Anchor::Right,
                                         Vec2(-16.0f, 0.0f), Vec2(20.0f, 20.0f), Colour::Accent);
    // The ticks are made as small accent panels and then turned into icons. White leaves the
    // picture's own colours untinted, and the size grows from 20 to 28. Each tick lies on its
    // button, so it must not take the touch meant for the choice.
    for (GameObject* tick : {p->LeftScreenSetTick.get(), p->RighScreenSettTick.get()}) {
        auto* img = tick->get_component<Image>();
        img->raycast_target = false;
        img->sprite = "icon/tick";
        img->color = Vec4(1.0f);
        tick->get_component<engine::RectTransform>()->size_delta = Vec2(28.0f, 28.0f);
    }
    ui::as_choice(p->LeftScreenSetBTN.get());
    ui::as_choice(p->RightScreenSetBTN.get());
    text(t, "PauseVibrationLabel", Anchor::Center, Vec2(-250.0f, -120.0f), Vec2(220.0f, 48.0f),
         game::tr("settings.vibration"), Type::Body, engine::TextAlignment::MiddleLeft);
    auto* vib = root->add_component<HapticsToggle>();
    vib->ToggleBTN = button(t, "PauseVibrationBTN", Anchor::Center, Vec2(-20.0f, -120.0f), Vec2(180.0f, 56.0f),
                            game::tr("settings.on"));
    // The text showing the state is the button's own label, found as the button's name plus
    // "Label". Renaming the button means changing this lookup too.
    vib->StateText = vib->ToggleBTN->transform()->find("PauseVibrationBTNLabel")->game_object()->get_component<Text>();

    // The same row as on the complete screen: centres 220 apart for buttons 200 wide, with the
    // primary action on the right.
    p->ResumeBTN = button(t, kPauseResume, Anchor::Bottom, Vec2(220.0f, 70.0f), kButtonSize, game::tr("button.resume"), Look::Primary);
    p->RestartBTN = button(t, kPauseRestart, Anchor::Bottom, Vec2(0.0f, 70.0f), kButtonSize, game::tr("button.restart"));
    p->HomeBTN = button(t, kPauseHome, Anchor::Bottom, Vec2(-220.0f, 70.0f), kButtonSize, game::tr("button.home"));

    p->FPSScreen = in.fps_screen;
    // The control sets and rage buttons belong to the caller's display. The menu only keeps
    // references to them, so that it can work on objects outside its own tree.
    for (GameObject* g : in.right_set) p->RightControlSetOBJs.emplace_back(g);
    for (GameObject* g : in.left_set) p->LeftControlSetOBJs.emplace_back(g);
    p->RageLeftBTN = in.rage_left;
    p->RageRightBTN = in.rage_right;
    // Audio is optional. When it is given, it shares the music and sound sliders with the pause
    // controller; the sensitivity slider goes to the controller alone.
    if (in.audio) {
        in.audio->MusicSlider = p->MusicSlider;
        in.audio->SoundSlider = p->SoundSlider;
    }
    root->set_active(false);
    return m;
}

// Takes the pause menu after it is built, as its screen is stored here. A button passed in as
// existing keeps its position, size and picture; with null, one is created on the display's
// canvas.
MissionCanves_Manager_script* add_pause_button(GameObject* hud_canvas, const PauseMenu& pause, GameObject* fps_screen,
                                               Button* existing) {
    Button* b = existing;
    // In the corner, right of the counters a mission's heads-up display stacks there.
    if (!b) {
        // The offset is the button's top right corner, so one negative margin keeps it clear of
        // both screen edges.
        b = button(hud_canvas->transform(), kPauseButton, Anchor::TopRight, Vec2(-ui::safe_margin()), Vec2(64.0f, 64.0f),
                   game::tr("hud.pause_label"), Look::Hud);
        // The label is kept but hidden, and the pause icon is drawn in its place.
        b->transform()->find(std::string(kPauseButton) + "Label")->game_object()->set_active(false);
        GameObject* bars = ui::image(b->transform(), std::string(kPauseButton) + "Icon", Anchor::Center, Vec2(0.0f),
                                 Vec2(36.0f, 36.0f), Vec4(1.0f, 1.0f, 1.0f, 0.95f))->game_object();
        bars->get_component<Image>()->sprite = "icon/pad_pause";
        bars->get_component<Image>()->raycast_target = false;
    }
    // The manager goes on the display's canvas and not on the pause screen, which starts inactive.
    // It receives the button through its field, as no listener is attached here.
    auto* m = hud_canvas->add_component<MissionCanves_Manager_script>();
    m->PauseBTN = b;
    m->PauseScreen = pause.screen;
    m->FPSScreen = fps_screen;
    return m;
}

}  // namespace content::mission_ui
