// The menu scene "UI_Screen": every screen on the 1280 x 720 reference canvas, the gun
// view, the catalogue holder and the audio table. Object names are listed in
// menu_scenes.h.

#include <algorithm>
#include <string>
#include <tuple>

#include "content/menu/ad_services.h"
#include "content/menu/ad_places.h"
#include "content/menu/controls_page.h"
#include "content/menu/cross_promo_panels.h"
#include "content/menu/menu_scenes.h"
#include "content/menu/menu_tables.h"
#include "engine/audio/sounds.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui.h"
#include "game/common/data_path.h"
#include "game/common/layers_and_tags.h"
#include "game/common/table_reader.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "game/mission/mission_tables.h"
#include "menus/Canves_Manager.h"
#include "menus/Footer_manager.h"
#include "content/player/gun_table.h"
#include "content/player/gun_models.h"
#include "menus/GunButton_Handler.h"
#include "menus/Gun_Selection_manager.h"
#include "menus/Gun_parts_Script.h"
#include "menus/Header_manager.h"
#include "menus/Main_Menu_manager.h"
#include "menus/Mission_Selection_manager.h"
#include "menus/Mode_Selection_manager.h"
#include "menus/Gyro_Settings.h"
#include "menus/Palette_Settings.h"
#include "menus/Press_Mode_Settings.h"
#include "menus/Progress_Backup.h"
#include "menus/Settings_manager.h"
#include "menus/Difficulty_Settings.h"
#include "menus/Quality_Settings.h"
#include "menus/Shop_manager.h"
#include "menus/itemInfo_Script.h"
#include "shell/Audio_Manager.h"
#include "shell/HapticsToggle.h"
#include "shell/ExitingGame_script.h"
#include "content/menu/menu_map.h"
#include "content/ui/ui_kit.h"
#include "game/cutscenes/CameraRotate.h"
#include "game/cutscenes/PanAndZoom.h"
#include "game/common/strings.h"

namespace content {

using namespace engine;
using ui::button;
using ui::Colour;
using ui::image;
using ui::Look;
using ui::node;
using ui::panel;
using ui::text;
using ui::Type;

namespace {

// The header and footer bars' height on the reference canvas.
constexpr float kBarHeight = 90.0f;

// The gun view sits far from the origin so it never shares a frame with anything else.
const Vec3 kGunStage{0.0f, -500.0f, 0.0f};
// Models, their parts and the gun camera's culling mask must agree on this layer; a part left on
// another one would not be drawn in the showcase.
constexpr int kGunLayer = game::layers::kMenuGunModel;
// The gun view's frame on the reference canvas (left, bottom, width, height in pixels); the
// gun camera draws into the same rect.
constexpr float kGunFrame[4] = {20.0f, 155.0f, 760.0f, 470.0f};
// The frame as fractions of the canvas: 20 / 1280 is about 0.016 from the left and 760 / 1280
// about 0.594 wide. It is the camera's starting rect; FrameCamera later follows the frame object
// itself.
const ViewRect kGunViewRect{kGunFrame[0] / kReferenceWidth, kGunFrame[1] / kReferenceHeight,
                            kGunFrame[2] / kReferenceWidth, kGunFrame[3] / kReferenceHeight};

// The canvas is drawn over every camera: a screen that shows a camera's view (the gun
// showcase, the map) keeps a clear backdrop, and the menu camera's own colour shows around it.
const Vec4 kClearBack{0.0f, 0.0f, 0.0f, 0.0f};

// Takes the palette colour but forces alpha to 1, for places where nothing may shine through: the
// menu camera's background and the upgrade panel over the gun.
Vec4 opaque(Colour c) {
    const Vec4 v = ui::colour(c);
    return Vec4(v.r, v.g, v.b, 1.0f);
}

// Common start of the menu screens: a full-width backdrop with the manager component T on it and
// its title set. T has to offer SetScreenName. The caller gets the component back and hangs its
// controls under the component's transform.
template <class T>
T* screen(Transform* canvas, const std::string& name, const std::string& title, bool clear = false) {
    // The stretch is 90 shorter than the canvas and its centre 45 lower, so on 720 units it covers
    // 0 to 630 and leaves the top for the header. These numbers repeat kBarHeight and must change
    // along with it.
    Image* back = clear ? image(canvas, name, Anchor::Stretch, Vec2(0.0f, -45.0f), Vec2(0.0f, -90.0f), kClearBack)
                        : panel(canvas, name, Anchor::Stretch, Vec2(0.0f, -45.0f), Vec2(0.0f, -90.0f), Colour::Backdrop);
    GameObject* g = back->game_object();
    ui::animate_in(g, ui::Motion::Fade);
    auto* s = g->add_component<T>();
    s->SetScreenName(title);
    // Screens start hidden: the manager shows the first one, and a screen's own awake and
    // first frame come when it is first shown.
    g->set_active(false);
    return s;
}

// An icon in the middle of a button in place of its label (kept, hidden, for whoever reads labels).
void icon_for(Button* b, const char* icon, float size) {
    // Finds the label by name, the button's own name plus "Label". A button without such a child
    // simply gets the icon.
    if (auto* label = b->transform()->find(b->game_object()->name() + "Label")) label->game_object()->set_active(false);
    Image* i = image(b->transform(), b->game_object()->name() + "Icon", Anchor::Center, Vec2(0.0f), Vec2(size), Vec4(1.0f));
    i->sprite = icon;
    i->preserve_aspect = true;
    // The icon lies over the button, so it has to let the finger through.
    i->raycast_target = false;
}

// Builds the top bar and returns its manager through out, because the gun screen and the footer
// need it as well. The manager cm receives the title text, the back and exit groups and the
// settings button.
void build_header(Transform* canvas, Canves_Manager* cm, const MenuLinks& links, Header_manager*& out) {
    Image* bar = panel(canvas, "Header", Anchor::StretchTop, Vec2(0.0f), Vec2(0.0f, kBarHeight), Colour::Bar);
    auto* h = bar->game_object()->add_component<Header_manager>();
    h->SetScreenName("Header");
    h->MoreAppsURL = links.developerPage;
    h->PrivacyPolicyURL = links.privacyPolicy;
    Transform* t = bar->transform();
    // Controls keep the safe margin from the screen's edges: the bar's buttons are as tall as
    // its height less the margin above and below.
    const float m = ui::safe_margin();
    // The touch target wins over the margin: a margin of 20 would give 90 - 40 = 50 units, unless
    // kMinTouchTarget is larger.
    const float tall = std::max(ui::kMinTouchTarget, kBarHeight - 2.0f * m);

    GameObject* back_group = node("HeaderBackGroup", t);
    ui::place(back_group, Anchor::Left, Vec2(m, 0.0f), Vec2(120.0f, tall));
    h->BackBTN = button(back_group->transform(), "HeaderBackBTN", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), game::tr("button.back"));
    // Exit takes the same rectangle as the back group, so the two are meant to show one at a time;
    // cm gets both groups below.
    GameObject* exit_group = node("HeaderExitGroup", t);
    ui::place(exit_group, Anchor::Left, Vec2(m, 0.0f), Vec2(120.0f, tall));
    Button* exit = button(exit_group->transform(), "HeaderExitBTN", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), game::tr("button.exit"));
    ui::icon_beside_label(h->BackBTN.get(), "icon/menu_back", 26.0f);
    ui::icon_beside_label(exit, "icon/menu_exit", 26.0f);

    cm->ScreenNameTXT = text(t, "ScreenTitle", Anchor::Left, Vec2(m + 140.0f, 0.0f), Vec2(300.0f, 64.0f), "", Type::Heading);
    cm->ScreenNameTXT->alignment = TextAlignment::MiddleLeft;
    cm->BackBTNitems = back_group;
    cm->ExitBTNitems = exit_group;

    // Right to left from the margin: settings, privacy, more apps, then gold and cash.
    const float r = -m;
    // The offsets count from the right edge, so a more negative x stands further left: the cash
    // icon at r - 636 comes before the gold icon at r - 356.
    for (auto [name, icon, x] : {std::tuple{"CashIcon", "icon/cash", r - 636.0f}, {"GoldIcon", "icon/gold", r - 356.0f}}) {
        Image* i = image(t, name, Anchor::Right, Vec2(x, 0.0f), Vec2(48.0f, 48.0f), Vec4(1.0f));
        i->sprite = icon;
        i->preserve_aspect = true;
        i->raycast_target = false;
    }
    h->CashTXT = text(t, "CashTXT", Anchor::Right, Vec2(r - 520.0f, 0.0f), Vec2(150.0f, 56.0f), "0", Type::Number);
    h->AddCashBTN = button(t, "AddCashBTN", Anchor::Right, Vec2(r - 420.0f, 0.0f), Vec2(tall), "+");
    h->GoldTXT = text(t, "GoldTXT", Anchor::Right, Vec2(r - 260.0f, 0.0f), Vec2(120.0f, 56.0f), "0", Type::Number);
    h->AddGoldBTN = button(t, "AddGoldBTN", Anchor::Right, Vec2(r - 180.0f, 0.0f), Vec2(tall), "+");
    h->MoreAppsBTN = button(t, "MoreAppsBTN", Anchor::Right, Vec2(r - 120.0f, 0.0f), Vec2(tall), "...");
    h->PrivacyBTN = button(t, "PrivacyBTN", Anchor::Right, Vec2(r - 60.0f, 0.0f), Vec2(tall), "i");
    h->SettingsBTN = button(t, "SettingsBTN", Anchor::Right, Vec2(r, 0.0f), Vec2(tall), game::tr("menu.settings_short"));
    cm->SettingsBTN = h->SettingsBTN;
    // Icons say what the small buttons do; their labels stay, hidden.
    for (auto [b, icon] : {std::pair{h->AddCashBTN.get(), "icon/plus"}, {h->AddGoldBTN.get(), "icon/plus"},
                           {h->MoreAppsBTN.get(), "icon/more"}, {h->PrivacyBTN.get(), "icon/info"},
                           {h->SettingsBTN.get(), "icon/gear"}})
        icon_for(b, icon, b == h->AddCashBTN.get() || b == h->AddGoldBTN.get() ? 26.0f : 34.0f);
    cm->Header_Screen = h;
    // Later builders put the settings' back button into this same manager, so it must be handed
    // out before they run.
    out = h;

    // The exit button group asks before leaving, like Back on an empty history.
    exit->on_click().add_listener([] { Canves_Manager::ShowLast(); });
    bar->game_object()->set_active(false);
}

// The map lives far from the gun stage; its picture is 2000 x 1300 world units and the
// camera shows 880 to 1080 of its height (PanAndZoom's zoom range).
const Vec3 kMapStage{0.0f, 500.0f, 0.0f};
// Shared by the picture and the map camera's mask, which keeps the map out of the gun view and the
// gun out of the map.
constexpr int kMapLayer = game::layers::kMenuMap;

// Makes the map picture and its camera as world objects, outside the canvas. The camera comes back
// through camera_out, switched off, and is not a child of the returned root, so moving or hiding
// the root leaves the camera as it is.
GameObject* build_map_world(GameObject*& camera_out) {
    GameObject* root = GameObject::create("MenuMap");
    root->transform()->set_position(kMapStage);
    // A unit quad scaled to the wanted size, so the scale is the picture's width and height in
    // world units.
    auto block = [&](const std::string& name, Vec3 pos, Vec3 size, Vec4 colour) {
        GameObject* g = GameObject::create(name, root->transform());
        g->set_layer(kMapLayer);
        g->transform()->set_local_position(pos);
        g->transform()->set_local_scale(size);
        return g->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Quad),
                                             std::make_shared<Material>(name, colour));
    };
    // The city drawn by tools/icongen (roads, blocks, the river, the mission plots and the
    // route between them), put on when the map is first shown on a screen.
    MeshRenderer* picture = block("MapPicture", Vec3(0.0f, 0.0f, 1.0f), Vec3(2000.0f, 1300.0f, 1.0f),
                                  Vec4(1.0f));
    // Unlit, so the drawing keeps its own colours whatever lights the scene has.
    picture->material().unlit = true;

    GameObject* cam_go = GameObject::create("MapCamera");
    // The camera stands 50 in front of the stage and the picture 1 behind it. That distance of 51
    // has to stay between the near clip of 1 and the far clip of 200.
    cam_go->transform()->set_position(kMapStage + Vec3(0.0f, 0.0f, -50.0f));
    auto* cam = cam_go->add_component<Camera>();
    cam->orthographic = true;
    cam->depth = 1.0f;
    cam->clear_flags = ClearFlags::Color;
    cam->background = Vec4(0.1f, 0.12f, 0.1f, 1.0f);
    cam->culling_mask = 1u << kMapLayer;
    cam->near_clip = 1.0f;
    cam->far_clip = 200.0f;
    cam->set_aspect(1.5f);  // the map frame's shape, until a frame is drawn
    auto* pz = cam_go->add_component<PanAndZoom>();
    pz->MapCam = cam;
    pz->MapRender = picture;
    // Starts zoomed out as far as PanAndZoom allows, so the first view shows as much of the map as
    // possible.
    cam->orthographic_size = pz->ZoomOutMax;
    cam_go->set_active(false);  // on with the main menu
    camera_out = cam_go;
    return root;
}

// A mission's building on the map: the drawing of its kind of mission, the name on a
// plate under it.
void dress_building(Button* b, const std::string& name, const std::string& type_icon) {
    // Mission types outside this table keep the plain block drawing, so a new type works without
    // an entry. The comparison is by the icon's full name.
    static const std::pair<const char*, const char*> kBuildings[] = {{"icon/mission_tutorial", "icon/building_clinic"},
                                                                     {"icon/mission_boss", "icon/building_factory"},
                                                                     {"icon/mission_survival", "icon/building_depot"}};
    const char* drawing = "icon/building_block";
    for (const auto& [type, building] : kBuildings)
        if (type_icon == type) drawing = building;
    auto* img = b->get_component<Image>();
    img->sprite = drawing;
    // White leaves the drawing's colours untinted, in place of the button's own look.
    img->color = Vec4(1.0f);
    img->preserve_aspect = true;
    Transform* label = b->transform()->find(name + "Label");
    // Without a label there is nothing to put a plate under, and the building keeps just its
    // drawing.
    if (!label) return;
    Image* plate = image(b->transform(), name + "Plate", Anchor::Bottom, Vec2(0.0f, -14.0f), Vec2(150.0f, 30.0f),
                         Vec4(0.06f, 0.07f, 0.09f, 0.85f));
    plate->sprite = "rounded";
    plate->raycast_target = false;
    // Later siblings draw on top. The plate was added last; taking the label's index pushes the
    // label one place up, so the name stays readable over the plate.
    plate->transform()->set_sibling_index(label->sibling_index());  // under the name
    label->game_object()->get_component<RectTransform>()->place(Anchor::Bottom, Vec2(0.0f, -14.0f), Vec2(150.0f, 30.0f));
    if (auto* t = label->game_object()->get_component<Text>()) {
        t->font_size = 17;
        t->bold = true;
    }
}

// Builds the map, its pins and the main actions. The catalogue must match tables.catalogue in
// length and order: the loop reads a mission from one and writes the marker objects into the same
// index of the other.
void build_main_menu(Transform* canvas, Canves_Manager* cm, const game::MissionTables& tables,
                     std::vector<MissionData_variables>& catalogue) {
    // Clear backdrop, because the map camera's picture lies behind the canvas and a filled one
    // would cover it.
    auto* mm = screen<Main_Menu_manager>(canvas, "MainMenu", game::tr("screen.main"), true);
    Transform* t = mm->transform();
    // The frame the map camera draws into; it takes the map's touches.
    Image* map = panel(t, "Map", Anchor::Left, Vec2(ui::safe_margin(), 0.0f), Vec2(900.0f, 600.0f), kClearBack);
    GameObject* map_cam = nullptr;
    build_map_world(map_cam);
    // It sits on the screen's own object, so showing or hiding the screen also enables or disables
    // the view, and with it the map camera.
    auto* view = mm->game_object()->add_component<MenuMapView>();
    view->MapCam = map_cam->get_component<Camera>();
    view->MapFrame = map->game_object();
    if (auto* pz = map_cam->get_component<PanAndZoom>()) view->Picture = pz->MapRender;
    map_cam->add_component<FrameCamera>()->Frame = map->game_object();
    // Mission 7, for example, gets column 7 % 5 = 2 and the lower row, so it stands at x -600 +
    // 600 = 0 and y -250. The layout has ten places: index 10 would fall on the same spot as index
    // 5.
    for (std::size_t i = 0; i < tables.catalogue.size(); ++i) {
        // Two rows of five across the middle of the map.
        const Vec3 place = kMapStage + Vec3(-600.0f + 300.0f * static_cast<float>(i % 5), i < 5 ? 250.0f : -250.0f, 0.0f);
        const std::string n = std::to_string(i);
        Button* b = button(map->transform(), "Building_" + n, Anchor::BottomLeft, Vec2(0.0f), Vec2(120.0f, 120.0f),
                           tables.catalogue[i].MissionName);
        // The pin keeps the world position and MenuMapView turns it into a place in the frame, so
        // the zero offset given to the button above is provisional. Pins and BuildingBTN both
        // follow the mission order.
        view->Pins.push_back({b, place});
        mm->BuildingBTN.push_back(b);
        dress_building(b, "Building_" + n, tables.catalogue[i].MissionTypeSripte);
        Image* marker = panel(b->transform(), "MissionMarker_" + n, Anchor::Top, Vec2(0.0f, 50.0f),
                              Vec2(110.0f, 48.0f), Vec4(0.85f, 0.35f, 0.06f, 0.95f));
        marker->sprite = "rounded";
        // The marker hangs over the building's button and must not block its touches.
        marker->raycast_target = false;
        text(marker->transform(), "MissionMarkerText_" + n, Anchor::Right, Vec2(-4.0f, 0.0f), Vec2(70.0f, 44.0f), "", Type::Small);
        Image* icon = image(marker->transform(), "MissionMarkerIcon_" + n, Anchor::Left, Vec2(4.0f, 0.0f),
                            Vec2(36.0f, 36.0f), Vec4(1.0f));
        icon->raycast_target = false;
        // Markers start hidden. The catalogue entry below holds the references through which one
        // can be shown later and given its icon.
        marker->game_object()->set_active(false);
        catalogue[i].MissionBuildingOnMap = marker->game_object();
        catalogue[i].MissionBuildingIconOnMap = icon;
    }
    // The card the main actions stand on; drawn under them, it takes no touches.
    panel(t, "MenuActionsCard", Anchor::Right, Vec2(-ui::safe_margin(), 24.0f), Vec2(320.0f, 380.0f), Colour::Panel)->raycast_target =
        false;
    // The card is 320 wide and the buttons 280, inset 20 from its right edge, so they sit centred
    // on it. Vertically Play covers 92 to 188, Weapons -20 to 60 and Shop -140 to -60, inside the
    // card's -166 to 214.
    mm->PlayBTN = button(t, "PlayBTN", Anchor::Right, Vec2(-ui::safe_margin() - 20.0f, 140.0f), Vec2(280.0f, 96.0f), game::tr("menu.play"), Look::Primary);
    mm->WeaponBTN = button(t, "WeaponBTN", Anchor::Right, Vec2(-ui::safe_margin() - 20.0f, 20.0f), Vec2(280.0f, 80.0f), game::tr("menu.weapons"));
    mm->ShopBTN = button(t, "ShopBTN", Anchor::Right, Vec2(-ui::safe_margin() - 20.0f, -100.0f), Vec2(280.0f, 80.0f), game::tr("menu.shop"));
    ui::icon_beside_label(mm->PlayBTN.get(), "icon/menu_play", 44.0f);
    ui::icon_beside_label(mm->WeaponBTN.get(), "icon/menu_weapons", 40.0f);
    ui::icon_beside_label(mm->ShopBTN.get(), "icon/menu_shop", 40.0f);
    // A gun came from the shop (or a restore, or a mission) and waits to be seen.
    Image* badge = image(mm->WeaponBTN->transform(), "WeaponNewBadge", Anchor::TopRight, Vec2(12.0f, 14.0f), Vec2(44.0f),
                         Vec4(1.0f));
    // As a child of the weapons button the badge moves and hides together with it; its offset lets
    // it stick out over the corner.
    badge->sprite = "icon/new";
    badge->preserve_aspect = true;
    badge->raycast_target = false;
    badge->game_object()->set_active(false);
    mm->WeaponNewBadge = badge->game_object();
    cm->Main_Screen = mm;
}

// Makes the mode screen and the mission screen. The loading overlay may still be null at this
// point; build_menu_scene sets the mission screen's LoadingScreen again once the overlay exists.
void build_mode_and_mission(Transform* canvas, Canves_Manager* cm, GameObject* loading) {
    auto* mode = screen<Mode_Selection_manager>(canvas, "ModeSelection", game::tr("screen.mode"));
    mode->SelectBTN = button(mode->transform(), "ModeSelectBTN", Anchor::Center, Vec2(0.0f), Vec2(360.0f, 96.0f), game::tr("menu.story"), Look::Primary);

    auto* ms = screen<Mission_Selection_manager>(canvas, "MissionSelection", game::tr("screen.mission"));
    Transform* t = ms->transform();
    // The card the rewards sit on; drawn under them, it takes no touches.
    panel(t, "MissionRewardsCard", Anchor::Center, Vec2(0.0f, 40.0f), Vec2(640.0f, 380.0f), Colour::Card)->raycast_target =
        false;
    text(t, "RewardsLabel", Anchor::Center, Vec2(0.0f, 180.0f), Vec2(600.0f, 60.0f), game::tr("menu.mission_rewards"), Type::Heading);
    text(t, "RewardCashLabel", Anchor::Center, Vec2(-120.0f, 80.0f), Vec2(200.0f, 56.0f), game::tr("menu.cash"), Type::Body);
    ms->RewardCashTEXT = text(t, "RewardCashTEXT", Anchor::Center, Vec2(120.0f, 80.0f), Vec2(240.0f, 56.0f), "0", Type::Number);
    // The amounts take the same palette entries for cash and gold, so a change of palette needs no
    // edit here.
    ms->RewardCashTEXT->color = ui::colour(Colour::Cash);
    text(t, "RewardGoldLabel", Anchor::Center, Vec2(-120.0f, 10.0f), Vec2(200.0f, 56.0f), game::tr("menu.gold"), Type::Body);
    ms->RewardGoldTEXT = text(t, "RewardGoldTEXT", Anchor::Center, Vec2(120.0f, 10.0f), Vec2(240.0f, 56.0f), "0", Type::Number);
    ms->RewardGoldTEXT->color = ui::colour(Colour::Gold);
    ms->SelectBTN = button(t, "MissionSelectBTN", Anchor::Center, Vec2(0.0f, -140.0f), Vec2(360.0f, 96.0f), game::tr("menu.start"), Look::Primary);
    ms->LoadingScreen = loading;
    (void)cm;
}

// Makes the showcase in the world: a camera, a light and one model per gun with a child for each
// paint. Models go into WeaponsPlayers in the order of guns, the same order in which the roster
// buttons fill WeaponsX, so one index fits both lists.
void build_gun_view(Canves_Manager* cm, Gun_Selection_manager* gs, const std::vector<GunCatalogueRow>& guns) {
    GameObject* cam = GameObject::create("GunCamera");
    cam->transform()->set_position(kGunStage + Vec3(0.0f, 0.03f, -1.3f));
    auto* c = cam->add_component<Camera>();
    c->depth = 5.0f;
    c->field_of_view = 35.0f;
    c->clear_flags = ClearFlags::Color;
    c->background = Vec4(0.42f, 0.45f, 0.5f, 1.0f);  // light enough for dark gun metal to stand out
    // Draws the gun layer alone, so nothing else in the scene can appear in the showcase.
    c->culling_mask = 1u << kGunLayer;
    c->rect = kGunViewRect;  // the frame on the left of the gun screen
    cam->add_component<Light>()->intensity = 1.1f;
    // Camera and roster both start off; cm holds them so they can be switched on with the gun
    // screen.
    cam->set_active(false);

    GameObject* roster = GameObject::create("WeaopnRoster");
    roster->transform()->set_position(kGunStage);
    // The showcase turns about the gun by itself, or under one finger.
    auto* orbit = cam->add_component<CameraRotate>();
    // The orbit turns about the roster's origin, where the models stand, so they stay in the
    // middle of the view.
    orbit->vehicleRoot = roster->transform();
    orbit->ToSetCanRotate(true);
    for (const GunCatalogueRow& g : guns) {
        GameObject* model = GameObject::create("GunModel_" + std::to_string(g.GunID), roster->transform());
        model->set_layer(kGunLayer);
        // The guns are long in z, which is also the direction the camera looks along. A quarter
        // turn about y lays that length across the picture.
        model->transform()->set_local_euler_angles(Vec3(0.0f, 90.0f, 0.0f));  // side view
        auto* parts = model->add_component<Gun_parts_Script>();
        parts->GunName = g.GunName;
        // One complete variant per paint, each with its own material, so changing the skin means
        // switching objects and not recolouring a shared one.
        for (std::size_t k = 0; k < g.Paints.size(); ++k) {
            const PaintRow& p = g.Paints[k];
            GameObject* variant = GameObject::create("GunModel_" + std::to_string(g.GunID) + "_Paint_" + std::to_string(k),
                                                     model->transform());
            variant->set_layer(kGunLayer);
            auto* item = variant->add_component<itemInfo_Script>();
            item->ItemName = p.ItemName;
            item->ItemPrice = p.ItemPrice;
            // The first paint starts unlocked and, further down, is the one variant left active;
            // the others start locked.
            item->IS_Unlocked = k == 0;
            item->Ispaint = true;
            // The weapon's own model when the build made it; its painted parts take the paint.
            if (const engine::ModelRef gm = content::gun_model(g.GunID)) {
                content::GunCopy copy =
                    content::instantiate_gun(*gm, g.GunID, static_cast<int>(k), p.Colour, variant->transform(), kGunLayer);
                // Turns about its middle; a pistol or knife is shown larger than life to fill the frame.
                const float zoom = std::clamp(0.6f / std::max(g.Size.z, 0.05f), 1.0f, 2.6f);
                // With a length of 0.2 the zoom would be 0.6 / 0.2 = 3 and is held at 2.6, and the
                // shift is -0.2 * 0.1 * 2.6 = -0.052. A length of 0.9 gives 0.67, raised to 1. The
                // floor of 0.05 keeps a zero length from dividing by zero. The shift includes the
                // zoom because it is applied outside the scaled root.
                copy.root->transform()->set_local_position(Vec3(0.0f, 0.0f, -g.Size.z * 0.1f * zoom));
                copy.root->transform()->set_local_scale(Vec3(zoom));
                item->PaintMat = copy.paint;
                // The paint material and the parts that wear it are recorded here just as in the
                // box version below, so the item looks alike to its user either way.
                for (GameObject* part : copy.painted) item->PaintParts.push_back(part);
            } else {
                item->PaintMat = std::make_shared<Material>(g.GunName + " " + p.ItemName, Vec4(p.Colour, 1.0f));
                // Each part is also listed in PaintParts and put on the gun layer; a part that
                // missed the layer would be invisible to the gun camera.
                auto add_part = [&](const std::string& part, Vec3 pos, Vec3 size) {
                    GameObject* go = GameObject::create(part, variant->transform());
                    go->set_layer(kGunLayer);
                    go->transform()->set_local_position(pos);
                    go->transform()->set_local_scale(size);
                    go->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Box), item->PaintMat);
                    item->PaintParts.push_back(go);
                };
                // The grip is placed in proportion to the body and overlaps it. With a height of
                // 0.2 the body ends at -0.1, while the grip is centred at -0.18 and 0.22 high, so
                // it reaches up to -0.07 and leaves no gap.
                add_part("Body", Vec3(0.0f), g.Size);
                add_part("Grip", Vec3(0.0f, -g.Size.y * 0.9f, -g.Size.z * 0.25f),
                         Vec3(g.Size.x * 0.9f, g.Size.y * 1.1f, std::min(0.08f, g.Size.z * 0.3f)));
            }
            variant->set_active(k == 0);
            parts->Paints.push_back(variant);
        }
        // All models start hidden, so the one on show has to be switched on by whoever picks the
        // gun.
        model->set_active(false);
        gs->WeaponsPlayers.push_back(model);
    }
    roster->set_active(false);

    cm->GunCamera = cam;
    cm->WeaopnRoster = roster;
    gs->GunCamera = cam;
    // The close-up position is 0.8 from the gun in place of 1.3, on the same line, so zooming in
    // does not shift the view sideways.
    gs->ZoomedVals = kGunStage + Vec3(0.0f, 0.03f, -0.8f);
}

// Over the gun view, so the stats panel beside it shows the ratings move as levels are bought.
void build_upgrade_panel(Transform* t, Gun_Selection_manager* gs) {
    // The screen is shortened at its top alone, so its bottom-left corner is the canvas's own.
    // That is why kGunFrame fits here as well as for the frame placed directly on the canvas.
    Image* up = panel(t, "UpgradePanal", Anchor::BottomLeft, Vec2(kGunFrame[0], kGunFrame[1]),
                      Vec2(kGunFrame[2], kGunFrame[3]), opaque(Colour::Card));  // opaque: the gun stays behind
    Transform* p = up->transform();
    gs->UpgradeTitle = text(p, "UpgradeTitle", Anchor::Top, Vec2(0.0f, -16.0f), Vec2(700.0f, 50.0f), game::tr("gun.upgrade"), Type::Heading);
    const char* names[] = {"MagCap", "Damage", "FireRate"};
    const char* labels[] = {"gun.magazine", "gun.damage", "gun.fire_rate"};
    float y = 110.0f;
    // The rows stand at y 110, 0 and -110. Index 0 is magazine, 1 damage and 2 fire rate, the
    // order in which GunBaseStats is filled below, so the two must be changed together.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string n = names[i];
        Gun_Selection_manager::UpgradeRow& row = gs->UpgradeRows[i];
        text(p, "Upgrade" + n + "Label", Anchor::Left, Vec2(20.0f, y + 16.0f), Vec2(200.0f, 36.0f), game::tr(labels[i]), Type::Body)
            ->alignment = TextAlignment::MiddleLeft;
        row.LevelText = text(p, "Upgrade" + n + "Level", Anchor::Left, Vec2(20.0f, y - 20.0f), Vec2(220.0f, 32.0f), "", Type::Small);
        row.LevelText->alignment = TextAlignment::MiddleLeft;
        row.ValueText = text(p, "Upgrade" + n + "Value", Anchor::Left, Vec2(240.0f, y), Vec2(300.0f, 40.0f), "", Type::Body);
        row.BuyBTN = button(p, "Upgrade" + n + "BTN", Anchor::Right, Vec2(-20.0f, y), Vec2(180.0f, 64.0f), game::tr("gun.buy"));
        // The price goes into the buy button's own label, so writing it replaces the word shown at
        // first.
        row.PriceText = row.BuyBTN->game_object()->get_component_in_children<Text>(true);
        y -= 110.0f;
    }
    gs->UpgradeCloseBTN = button(p, "UpgradeCloseBTN", Anchor::Bottom, Vec2(0.0f, 16.0f), Vec2(200.0f, 56.0f), game::tr("button.close"));
    up->game_object()->set_active(false);
    gs->UpgradePanal = up->game_object();
    // Entries follow the order of gun_table, not that of the shop catalogue. The third value is
    // playing speed divided by clip length: a fire clip of 0.3 seconds played at 1.5 gives 5 shots
    // a second. The clip length must not be zero.
    for (const content::GunStats& g : content::gun_table().guns)
        // A knife swings at its clip's own pace; the others play the fire clip at fireAnimSpeed.
        gs->GunBaseStats.push_back({g.magazine, g.damage,
                                    (g.kind == content::GunKind::Knife ? 1.0f : g.fireAnimSpeed) / g.fireClip});
}

// A frame around the 3D view, on the canvas itself; it takes no touches.
void build_gun_frame(Transform* canvas, Canves_Manager* cm) {
    // Belongs to the canvas and not to the gun screen, so it needs its own switch through cm. It
    // is more than decoration: the gun camera's FrameCamera reads its rectangle to decide where to
    // draw.
    Image* frame = image(canvas, "GunCanves", Anchor::BottomLeft, Vec2(kGunFrame[0], kGunFrame[1]),
                         Vec2(kGunFrame[2], kGunFrame[3]), Vec4(1.0f, 1.0f, 1.0f, 0.04f));
    frame->raycast_target = false;
    frame->game_object()->set_active(false);
    cm->GunCanves = frame->game_object();

}

// One button per gun along the bottom, with its lock, its selected tick and its highlight.
void build_gun_roster_buttons(Transform* t, Gun_Selection_manager* gs, const std::vector<GunCatalogueRow>& guns) {
    GameObject* scroller = node("WeaponScroller", t);
    ui::place(scroller, Anchor::StretchBottom, Vec2(0.0f, 50.0f), Vec2(-2.0f * ui::safe_margin(), 90.0f));
    gs->WeaponScroller = scroller;
    // Ten guns would give a step of 124 and buttons 120 wide with 4 between them. An empty list
    // makes the division meaningless, but then the loop below does not run and step goes unused.
    const float step = 1240.0f / static_cast<float>(guns.size());
    for (const GunCatalogueRow& g : guns) {
        const std::string n = std::to_string(g.GunID);
        // The place comes from GunID and not from the loop's count, so the ids have to run from 0
        // without gaps or repeats for the row to be even.
        Button* b = button(scroller->transform(), "GunButton_" + n, Anchor::Left,
                           Vec2(step * static_cast<float>(g.GunID) + 2.0f, 0.0f), Vec2(step - 4.0f, 84.0f), "");
        // The handler carries the gun's catalogue data and references to its marks, so one button
        // is all that is needed to describe a gun to the selection screen.
        auto* h = b->game_object()->add_component<GunButton_Handler>();
        h->GunName = g.GunName;
        h->GunID = g.GunID;
        h->Price = g.Price;
        h->IS_Special_GUN = g.IS_Special_GUN;
        h->IS_GUN_Purchased = g.IS_GUN_Purchased;
        h->MagCap = g.MagCap;
        h->Damage = g.Damage;
        h->FireRate = g.FireRate;
        h->WeaponsBTN = b;
        // The button was made with an empty label; this keeps a reference to it, restyled and
        // moved to the bottom to leave room for the picture.
        h->GunNameText = b->game_object()->get_component_in_children<Text>(true);
        ui::set_type(h->GunNameText.get(), Type::Small);
        // The gun's picture above its name (two lines where it needs them).
        h->GunNameText->game_object()->get_component<RectTransform>()->place(Anchor::Bottom, Vec2(0.0f, 1.0f),
                                                                             Vec2(step - 6.0f, 38.0f));
        h->GunNameText->alignment = TextAlignment::LowerCenter;
        Image* gun = image(b->transform(), "GunIcon_" + n, Anchor::Top, Vec2(0.0f, -3.0f), Vec2(step - 10.0f, 42.0f),
                           Vec4(1.0f));
        gun->sprite = "icon/gun_" + n;
        gun->preserve_aspect = true;
        gun->raycast_target = false;
        h->LockedBackPanal = panel(b->transform(), "GunLockedBack_" + n, Anchor::Stretch, Vec2(0.0f), Vec2(0.0f),
                                   Vec4(0.0f, 0.0f, 0.0f, 0.45f))->game_object();  // dims a locked gun
        // It covers the whole button, so a locked gun could not be tapped if this took the finger.
        h->LockedBackPanal->get_component<Image>()->raycast_target = false;
        Image* lock = image(b->transform(), "GunLock_" + n, Anchor::TopRight, Vec2(-2.0f, -2.0f), Vec2(28.0f, 28.0f),
                            Vec4(1.0f));
        lock->sprite = "icon/locked";
        lock->raycast_target = false;
        h->LockIMG = lock->game_object();
        // Shares the top-right corner with the lock, and being made later it would draw over it.
        // It starts hidden.
        Image* fresh = image(b->transform(), "GunNew_" + n, Anchor::TopRight, Vec2(-2.0f, -2.0f), Vec2(30.0f, 30.0f),
                             Vec4(1.0f));
        fresh->sprite = "icon/new";
        fresh->preserve_aspect = true;
        fresh->raycast_target = false;
        fresh->game_object()->set_active(false);
        h->NewIMG = fresh->game_object();
        Image* sel = image(b->transform(), "GunSelected_" + n, Anchor::TopLeft, Vec2(2.0f, -2.0f), Vec2(24.0f, 24.0f),
                           Vec4(1.0f));
        sel->sprite = "icon/tick";
        sel->raycast_target = false;
        h->SelectedIMG = sel->game_object();
        sel->game_object()->set_active(false);
        // Stretched 6 larger than the button, so it stands out 3 on each side. The accent colour
        // is multiplied down to about a third of its alpha to leave picture and name visible.
        Image* box = panel(b->transform(), "GunSelectbox_" + n, Anchor::Stretch, Vec2(0.0f), Vec2(6.0f),
                           ui::colour(Colour::Accent) * Vec4(1.0f, 1.0f, 1.0f, 0.35f));
        box->raycast_target = false;
        h->Selectbox = box->game_object();
        box->game_object()->set_active(false);
        // Pushed once the handler is complete and in the order of guns, which keeps this list in
        // step with WeaponsPlayers.
        gs->WeaponsX.push_back(h);
    }

}

// The ratings of the gun on show, bars and percentages, and its price.
void build_gun_stats_panel(Transform* t, Gun_Selection_manager* gs) {
    // Covers -80 to 220 in height around the screen's middle. The buttons under it end at -88 and
    // the upgrade button above it starts at 230, so a taller panel would run into one of them.
    Image* stats_panel = panel(t, "GunSpecsPanal", Anchor::Right, Vec2(-ui::safe_margin(), 70.0f), Vec2(460.0f, 300.0f),
                         Colour::Card);
    gs->GunSpecsPanal = stats_panel->game_object();
    // The gun's name in large type: the roster's labels are small on an upright phone.
    gs->GunNameTitle = text(stats_panel->transform(), "GunNameTitle", Anchor::Top, Vec2(0.0f, -8.0f), Vec2(428.0f, 44.0f), "",
                            Type::Heading);
    gs->GunNameTitle->alignment = TextAlignment::MiddleLeft;
    // The last two members point at fields of gs, so the loop fills the right bar and percentage
    // for each rating without a case for each one.
    struct Row {
        const char* label;  // names the object, whatever the language
        const char* id;
        const char* bar;
        const char* pct;
        Ref<Image>* s;
        Ref<Text>* tx;
    } rows[] = {{"Magazine", "gun.magazine", "MagCapS", "MagCapT", &gs->MagCapS, &gs->MagCapT},
                {"Damage", "gun.damage", "DamageS", "DamageT", &gs->DamageS, &gs->DamageT},
                {"Fire rate", "gun.fire_rate", "FireRateS", "FireRateT", &gs->FireRateS, &gs->FireRateT}};
    float y = 78.0f;
    // The three rows land at y 78, 22 and -34, which leaves the line at -100 for the price. A
    // fourth rating at -90 would run into it.
    for (Row& r : rows) {
        text(stats_panel->transform(), std::string(r.label) + "Label", Anchor::Left, Vec2(16.0f, y), Vec2(130.0f, 40.0f),
             game::tr(r.id), Type::Body)->alignment = TextAlignment::MiddleLeft;
        *r.s = ui::bar(stats_panel->transform(), std::string(r.bar) + "Back", r.bar, Anchor::Left, Vec2(150.0f, y), Vec2(200.0f, 24.0f),
                            ui::colour(Colour::Fill), 0.0f);
        *r.tx = text(stats_panel->transform(), r.pct, Anchor::Right, Vec2(-10.0f, y), Vec2(90.0f, 40.0f), "0%", Type::Body);
        y -= 56.0f;
    }
    text(stats_panel->transform(), "GunPriceLabel", Anchor::Left, Vec2(16.0f, -100.0f), Vec2(130.0f, 40.0f), game::tr("gun.price"), Type::Body)
        ->alignment = TextAlignment::MiddleLeft;
    gs->GunPriceText = text(stats_panel->transform(), "GunPriceText", Anchor::Left, Vec2(150.0f, -100.0f), Vec2(200.0f, 40.0f),
                            "0", Type::Number);

}

// Play or buy the gun, paint it, upgrade it; the "locked" sign over the view.
void build_gun_actions(Transform* t, Gun_Selection_manager* gs) {
    // Play and Buy take the same rectangle, and Buy starts hidden. Whoever switches one on has to
    // switch the other off, since Buy would otherwise draw over Play.
    gs->SelectBTN = button(t, "GunSelectBTN", Anchor::Right, Vec2(-ui::safe_margin(), -128.0f), Vec2(220.0f, 80.0f), game::tr("menu.play"), Look::Primary);
    gs->BuyGUNBTN = button(t, "BuyGUNBTN", Anchor::Right, Vec2(-ui::safe_margin(), -128.0f), Vec2(220.0f, 80.0f), game::tr("gun.buy"), Look::Primary);
    ui::icon_beside_label(gs->SelectBTN.get(), "icon/menu_play", 34.0f);
    gs->BuyGUNBTN->game_object()->set_active(false);
    gs->PaintBTN = button(t, "PaintBTN", Anchor::Right, Vec2(-ui::safe_margin() - 240.0f, -128.0f), Vec2(180.0f, 80.0f), game::tr("gun.paint"));
    // Above the stats panel, clear of Paint and Play: on their row it covered Paint.
    gs->UpgradeBTN = button(t, "UpgradeBTN", Anchor::Right, Vec2(-ui::safe_margin(), 262.0f), Vec2(200.0f, 64.0f), game::tr("gun.upgrade"));
    gs->UpgradeBTN->game_object()->set_active(false);
    // 200 wide from x 300, so its middle at 400 is also the middle of the gun frame (20 + 760 /
    // 2).
    Image* locked = panel(t, "LockedSystem", Anchor::Left, Vec2(300.0f, -150.0f), Vec2(200.0f, 56.0f),
                          Colour::Danger);
    locked->raycast_target = false;
    text(locked->transform(), "LockedSystemText", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), game::tr("gun.locked"), Type::Body);
    locked->game_object()->set_active(false);
    gs->LockedSystem = locked->game_object();

}

// The paint panel's controls, hidden on the weapon panel.
void build_paint_controls(Transform* t, Gun_Selection_manager* gs) {
    // These reuse the places of the weapon panel's buttons: Weapons lies where Play and Buy are,
    // and Use and Buy lie where Paint is. The two sets must therefore not show together.
    gs->WeaponBTN = button(t, "PaintWeaponBTN", Anchor::Right, Vec2(-ui::safe_margin(), -128.0f), Vec2(220.0f, 80.0f), game::tr("menu.weapons"));
    ui::icon_beside_label(gs->WeaponBTN.get(), "icon/menu_weapons", 30.0f);
    gs->UseSkinBTN = button(t, "UseSkinBTN", Anchor::Right, Vec2(-ui::safe_margin() - 240.0f, -128.0f), Vec2(180.0f, 80.0f), game::tr("gun.use"));
    gs->BuyBTN = button(t, "PaintBuyBTN", Anchor::Right, Vec2(-ui::safe_margin() - 240.0f, -128.0f), Vec2(180.0f, 80.0f), game::tr("gun.buy"));
    // A child of the buy button, so the price disappears along with it when the paint is not for
    // sale.
    gs->PaintPriceText = text(gs->BuyBTN->transform(), "PaintPriceText", Anchor::Bottom, Vec2(0.0f, -30.0f),
                              Vec2(180.0f, 30.0f), "0", Type::Small);
    // The arrows stand inside the gun frame at its left and right, so they depend on kGunFrame by
    // eye; moving the frame means moving them too.
    gs->LeftSkinBTN = button(t, "LeftSkinBTN", Anchor::Left, Vec2(30.0f, 40.0f), Vec2(80.0f, 80.0f), "<");
    gs->RightSkinBTN = button(t, "RightSkinBTN", Anchor::Left, Vec2(680.0f, 40.0f), Vec2(80.0f, 80.0f), ">");
    // The list holds addresses of the reference fields, which is why each one is dereferenced
    // before use.
    for (auto* b : {&gs->WeaponBTN, &gs->UseSkinBTN, &gs->BuyBTN, &gs->LeftSkinBTN, &gs->RightSkinBTN})
        (*b)->game_object()->set_active(false);

}

// The buy question and the "not enough" notice; built last, so they cover the screen.
void build_gun_dialogs(Transform* t, Gun_Selection_manager* gs) {
    // Fills the whole screen, so while the question is open the dimmed backdrop takes the touches
    // meant for the buttons behind it.
    Image* buy = panel(t, "BuyPanal", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), Colour::Dim);
    Image* box = panel(buy->transform(), "BuyBox", Anchor::Center, Vec2(0.0f), Vec2(620.0f, 320.0f), Colour::Panel);
    ui::animate_in(box->game_object(), ui::Motion::Rise);
    // Left empty, since the wording depends on what is being bought; the text has to be set before
    // the panel is shown.
    gs->BuyText = text(box->transform(), "BuyText", Anchor::Top, Vec2(0.0f, -20.0f), Vec2(580.0f, 180.0f), "", Type::Body);
    gs->YesBTN = button(box->transform(), "YesBTN", Anchor::Bottom, Vec2(-130.0f, 20.0f), Vec2(200.0f, 72.0f), game::tr("button.yes"));
    gs->NoBTN = button(box->transform(), "NoBTN", Anchor::Bottom, Vec2(130.0f, 20.0f), Vec2(200.0f, 72.0f), game::tr("button.no"));
    buy->game_object()->set_active(false);
    gs->BuyPanal = buy->game_object();

    Image* short_panel = panel(t, "NotEounghPanal", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), Colour::Dim);
    Image* sbox = panel(short_panel->transform(), "NotEounghBox", Anchor::Center, Vec2(0.0f), Vec2(560.0f, 260.0f), Colour::Panel);
    ui::animate_in(sbox->game_object(), ui::Motion::Rise);
    text(sbox->transform(), "NotEounghText", Anchor::Top, Vec2(0.0f, -30.0f), Vec2(520.0f, 100.0f),
         game::tr("shop.not_enough"), Type::Body);
    Button* ok = button(sbox->transform(), "NotEounghOkBTN", Anchor::Bottom, Vec2(0.0f, 24.0f), Vec2(200.0f, 72.0f), game::tr("button.ok"));
    GameObject* sp = short_panel->game_object();
    // Holding the plain pointer works because the OK button is inside this panel: the listener
    // cannot outlast the object it hides.
    ok->on_click().add_listener([sp] { sp->set_active(false); });
    sp->set_active(false);
    gs->NotEounghPanal = sp;

}

// Puts the gun screen together from its parts. Siblings draw in the order they are made, so the
// upgrade panel comes after the paint controls it covers, and the dialogs come after everything
// else on the screen.
void build_gun_screen(Transform* canvas, Canves_Manager* cm, Header_manager* header,
                      const std::vector<GunCatalogueRow>& guns) {
    auto* gs = screen<Gun_Selection_manager>(canvas, "GunSelection", game::tr("screen.weapons"), true);
    Transform* t = gs->transform();
    // May be null while the menu is being put together; build_menu_scene stores the real header
    // once it has been built.
    gs->Header = header;
    build_gun_frame(canvas, cm);
    build_gun_roster_buttons(t, gs, guns);
    build_gun_stats_panel(t, gs);
    build_gun_actions(t, gs);
    build_paint_controls(t, gs);
    build_upgrade_panel(t, gs);
    build_gun_dialogs(t, gs);
    // Sets gs->GunCamera, so it has to run before the next line uses it. The frame it is tied to
    // was made by build_gun_frame.
    build_gun_view(cm, gs, guns);
    // From here on the frame decides the camera's view rect, which keeps the gun inside it on
    // screens that are not 16:9.
    gs->GunCamera->add_component<FrameCamera>()->Frame = cm->GunCanves;
    cm->Gun_Screen = gs;
}

// Builds the four pages with their tabs and one button per pack. The operation string of a pack is
// at once its button's name, the prefix of its child objects and the argument of the call a tap
// makes, so it has to be unique.
void build_shop(Transform* canvas, const std::vector<ShopPackRow>& packs) {
    auto* shop = screen<Shop_manager>(canvas, "Shop", game::tr("screen.shop"));
    Transform* t = shop->transform();
    // One picture for the tab in use and one for the others; the manager needs both to swap them
    // when the page changes.
    shop->SelectedIMG = ui::sprite_of(ui::style().selected);
    shop->DisableIMG = ui::sprite_of(ui::Slice::Button);
    // Ties the page key in the shop table to a tab, a page object and the manager's fields for
    // both. The order of the entries is the order of the tabs on screen.
    struct Tab {
        const char* page;
        const char* tab;
        const char* label;
        const char* page_name;
        Ref<Button>* btn;
        Ref<GameObject>* screen;
    } tabs[] = {{"cash", "ShopCashTab", "shop.tab.cash", "CashPage", &shop->CashBTN, &shop->CashScreen},
                {"gold", "ShopGoldTab", "shop.tab.gold", "GoldPage", &shop->GoldBTN, &shop->GoldScreen},
                {"offers", "ShopOfferTab", "shop.tab.offers", "OfferPage", &shop->OfferBTN, &shop->OfferScreen},
                {"items", "ShopItemsTab", "shop.tab.items", "ItemsPage", &shop->ItemsBTN, &shop->ItemsScreen}};
    float x = ui::safe_margin();
    for (Tab& tab : tabs) {
        *tab.btn = button(t, tab.tab, Anchor::TopLeft, Vec2(x, -16.0f), Vec2(220.0f, 64.0f), game::tr(tab.label), Look::Tab);
        x += 240.0f;
        // On the 630 high screen the page is 514 high and reaches from 10 to 524. The tabs end at
        // 550, so 26 stay free between them and the page.
        Image* page = panel(t, tab.page_name, Anchor::Stretch, Vec2(0.0f, -48.0f), Vec2(-40.0f, -116.0f),
                            Colour::Panel);
        *tab.screen = page->game_object();
        // Counts the packs of this page alone, so skipped packs of other pages leave no holes in
        // the row.
        int slot = 0;
        for (const ShopPackRow& p : packs) {
            // A pack whose page key matches none of the tabs gets no button at all and no message.
            if (p.page != tab.page) continue;
            // Packs start at 20, 325, 630 and 935, and the fourth ends at 1225 on a page 1240
            // wide. A fifth would start at 1240, outside the page.
            const float px = 20.0f + 305.0f * static_cast<float>(slot++);
            Button* b = button(page->transform(), p.operation, Anchor::Left, Vec2(px, 0.0f), Vec2(290.0f, 300.0f),
                               game::strings::name("pack", p.operation, p.label));
            text(b->transform(), p.operation + "PriceLabel", Anchor::Bottom, Vec2(0.0f, 30.0f), Vec2(270.0f, 44.0f), p.price, Type::Heading);
            // A pack without a picture keeps the label where the button put it; with one, the
            // label moves up to make room.
            if (!p.icon.empty()) {
                // The pack's picture in the middle, its name above it.
                b->transform()->find(p.operation + "Label")->game_object()->get_component<RectTransform>()->place(
                    Anchor::Top, Vec2(0.0f, -10.0f), Vec2(270.0f, 64.0f));
                Image* icon = image(b->transform(), p.operation + "Icon", Anchor::Center, Vec2(0.0f, 10.0f),
                                    Vec2(150.0f, 150.0f), Vec4(1.0f));
                icon->sprite = p.icon;
                icon->preserve_aspect = true;
                icon->raycast_target = false;
            }
            Shop_manager* s = shop;
            // A copy, since the listener lives as long as the button while the pack list belongs
            // to the caller and goes when the scene is built.
            const std::string op = p.operation;
            b->on_click().add_listener([s, op] { s->call(op); });
        }
        // All pages start hidden; the manager has to open one when the shop is shown.
        page->game_object()->set_active(false);
    }
    // How the last purchase ended, under the packs.
    shop->PurchaseMessage = text(t, "ShopMessage", Anchor::Bottom, Vec2(0.0f, 24.0f), Vec2(1100.0f, 48.0f), "", Type::Body);
}

// Adds the save and restore dialogs to the settings screen, whose transform is t. The component
// sits on that screen's object and gets references to the widgets, which start with both dialogs
// closed.
void build_progress_backup(Transform* t) {
    auto* pb = t->game_object()->add_component<Progress_Backup>();
    // The right-hand column, under the press modes.
    // One button on the top row, between the vibration switch and the difficulty, opens the
    // two; what they did is said in their dialog.
    pb->OpenBTN = button(t, "ProgressBTN", Anchor::Center, Vec2(205.0f, 266.0f), Vec2(290.0f, 60.0f), game::tr("progress.open"));
    // The choice between backup and restore. It stretches over the whole settings screen, so the
    // rows under it cannot be pressed while it is open.
    Image* choice = panel(t, "ProgressPanal", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), Colour::Dim);
    Image* cbox = panel(choice->transform(), "ProgressBox", Anchor::Center, Vec2(0.0f), Vec2(720.0f, 300.0f), Colour::Panel);
    ui::animate_in(cbox->game_object(), ui::Motion::Rise);
    text(cbox->transform(), "ProgressText", Anchor::Top, Vec2(0.0f, -20.0f), Vec2(680.0f, 60.0f), game::tr("progress.title"), Type::Body);
    pb->BackupBTN = button(cbox->transform(), "BackupBTN", Anchor::Center, Vec2(-170.0f, 0.0f), Vec2(300.0f, 72.0f), game::tr("progress.backup"));
    pb->RestoreBTN = button(cbox->transform(), "RestoreBTN", Anchor::Center, Vec2(170.0f, 0.0f), Vec2(300.0f, 72.0f), game::tr("progress.restore"));
    pb->CloseBTN = button(cbox->transform(), "ProgressCloseBTN", Anchor::Bottom, Vec2(0.0f, 16.0f), Vec2(200.0f, 60.0f), game::tr("button.close"));
    choice->game_object()->set_active(false);
    pb->ProgressPanal = choice->game_object();
    // Made after the choice dialog and so drawn over it, which matters when the question follows a
    // press on Restore.
    Image* ask = panel(t, "RestorePanal", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), Colour::Dim);
    Image* box = panel(ask->transform(), "RestoreBox", Anchor::Center, Vec2(0.0f), Vec2(900.0f, 340.0f), Colour::Panel);
    ui::animate_in(box->game_object(), ui::Motion::Rise);
    pb->RestoreText = text(box->transform(), "RestoreText", Anchor::Top, Vec2(0.0f, -20.0f), Vec2(860.0f, 200.0f), "", Type::Body);
    pb->RestoreYesBTN = button(box->transform(), "RestoreYesBTN", Anchor::Bottom, Vec2(-130.0f, 20.0f), Vec2(200.0f, 72.0f), game::tr("button.yes"));
    pb->RestoreNoBTN = button(box->transform(), "RestoreNoBTN", Anchor::Bottom, Vec2(130.0f, 20.0f), Vec2(200.0f, 72.0f), game::tr("button.no"));
    // OK covers -100 to 100 and overlaps Yes (-230 to -30) and No (30 to 230). The panel can
    // therefore show either the pair, for a question, or OK alone, for a message.
    pb->MessageOkBTN = button(box->transform(), "BackupOkBTN", Anchor::Bottom, Vec2(0.0f, 20.0f), Vec2(200.0f, 72.0f), game::tr("button.ok"));
    ask->game_object()->set_active(false);
    pb->RestorePanal = ask->game_object();
}

// Builds the settings screen, the footer that carries its Done button, and last the controls page.
// header and audio must already exist, because both are given widgets here; neither is checked for
// null.
void build_settings_and_footer(Transform* canvas, Canves_Manager* cm, Header_manager* header, Audio_Manager* audio) {
    auto* st = screen<Settings_manager>(canvas, "Settings", game::tr("screen.settings"));
    Transform* t = st->transform();
    // Makes a label and a slider at the same height. The label's object is named after the slider
    // plus "Label". The text pointer is used during the call and not kept, so passing the c_str of
    // a temporary works.
    auto slider = [&](const char* name, const char* label, float y) {
        text(t, (std::string(name) + "Label").c_str(), Anchor::Center, Vec2(-330.0f, y), Vec2(240.0f, 56.0f), label, Type::Body);
        return ui::slider(t, name, Anchor::Center, Vec2(80.0f, y), Vec2(480.0f, 48.0f), false);
    };
    st->MusicSlider = slider("MusicSlider", game::tr("settings.music").c_str(), 190.0f);
    st->SoundSlider = slider("SoundSlider", game::tr("settings.sounds").c_str(), 100.0f);
    st->SenstivitySlider = slider("SenstivitySlider", game::tr("settings.sensitivity").c_str(), 10.0f);
    text(t, "ControlsLabel", Anchor::Center, Vec2(-330.0f, -110.0f), Vec2(240.0f, 56.0f), game::tr("settings.controls"), Type::Body);
    st->LeftScreenSetBTN =
        button(t, "LeftScreenSetBTN", Anchor::Center, Vec2(-60.0f, -110.0f), Vec2(220.0f, 72.0f), game::tr("settings.left"));
    st->RightScreenSetBTN =
        button(t, "RightScreenSetBTN", Anchor::Center, Vec2(220.0f, -110.0f), Vec2(220.0f, 72.0f), game::tr("settings.right"));
    // Vibration on hits and blasts, stored in the profile: the top row, above the volumes.
    text(t, "VibrationLabel", Anchor::Center, Vec2(-330.0f, 266.0f), Vec2(240.0f, 56.0f), game::tr("settings.vibration"), Type::Body);
    // The components for vibration, gyro, press modes, colours, difficulty and quality all sit on
    // the screen's own object, so they are enabled and disabled together with it.
    auto* vib = st->game_object()->add_component<HapticsToggle>();
    vib->ToggleBTN = button(t, "VibrationBTN", Anchor::Center, Vec2(-60.0f, 266.0f), Vec2(220.0f, 64.0f), game::tr("settings.on"));
    // Relies on the button naming its label after itself plus "Label". The result is used without
    // a check, so renaming the button means changing this string as well.
    vib->StateText = vib->ToggleBTN->transform()->find("VibrationBTNLabel")->game_object()->get_component<Text>();
    Image* lt = image(st->LeftScreenSetBTN->transform(), "LeftScreenSetTick", Anchor::Right, Vec2(-8.0f, 0.0f),
                      Vec2(32.0f, 32.0f), Vec4(1.0f));
    Image* rt = image(st->RightScreenSetBTN->transform(), "RighScreenSettTick", Anchor::Right, Vec2(-8.0f, 0.0f),
                      Vec2(32.0f, 32.0f), Vec4(1.0f));
    // Both ticks are made and left on; the manager holds them so that it can leave just the chosen
    // side ticked.
    lt->sprite = rt->sprite = "icon/tick";
    lt->raycast_target = rt->raycast_target = false;
    ui::as_choice(st->LeftScreenSetBTN.get());
    ui::as_choice(st->RightScreenSetBTN.get());
    st->LeftScreenSetTick = lt->game_object();
    st->RighScreenSettTick = rt->game_object();
    // Gyro aim: a switch and its sensitivity on one row under the control side.
    text(t, "GyroLabel", Anchor::Center, Vec2(-330.0f, -200.0f), Vec2(240.0f, 56.0f), game::tr("settings.gyro_aim"), Type::Body);
    auto* gyro = st->game_object()->add_component<Gyro_Settings>();
    gyro->GyroAimBTN = button(t, "GyroAimBTN", Anchor::Center, Vec2(-130.0f, -200.0f), Vec2(140.0f, 64.0f), game::tr("settings.off"));
    // The reference is to the button's own label, so the component can write the state where the
    // first text stood. The mode, colour, difficulty and quality buttons below work the same way.
    gyro->GyroAimText = gyro->GyroAimBTN->game_object()->get_component_in_children<Text>(true);
    gyro->GyroSensitivitySlider =
        ui::slider(t, "GyroSensitivitySlider", Anchor::Center, Vec2(170.0f, -200.0f), Vec2(380.0f, 48.0f), false);
    // Hold or toggle for aim and crouch, right of the sliders.
    auto* modes = st->game_object()->add_component<Press_Mode_Settings>();
    modes->AimModeBTN = button(t, "AimModeBTN", Anchor::Center, Vec2(480.0f, 100.0f), Vec2(240.0f, 64.0f), game::tr("settings.aim_hold"));
    modes->AimModeText = modes->AimModeBTN->game_object()->get_component_in_children<Text>(true);
    modes->CrouchModeBTN =
        button(t, "CrouchModeBTN", Anchor::Center, Vec2(480.0f, 10.0f), Vec2(240.0f, 64.0f), game::tr("settings.crouch_toggle"));
    modes->CrouchModeText = modes->CrouchModeBTN->game_object()->get_component_in_children<Text>(true);
    // The HUD's colours, standard or colour-blind safe.
    auto* palette = st->game_object()->add_component<Palette_Settings>();
    palette->ColoursBTN =
        button(t, "ColoursBTN", Anchor::Center, Vec2(480.0f, 190.0f), Vec2(240.0f, 64.0f), game::tr("settings.colours_standard"));
    palette->ColoursText = palette->ColoursBTN->game_object()->get_component_in_children<Text>(true);
    // Restore purchases, right of the control side, with how it ended under it: room for
    // four lines down to the footer (it names every pack it gave back).
    st->RestorePurchasesBTN =
        button(t, "RestorePurchasesBTN", Anchor::Center, Vec2(480.0f, -100.0f), Vec2(240.0f, 64.0f), game::tr("settings.restore_purchases"));
    st->RestorePurchasesText =
        text(t, "RestorePurchasesText", Anchor::Center, Vec2(480.0f, -180.0f), Vec2(300.0f, 84.0f), "", Type::Small);
    st->RestorePurchasesText->alignment = TextAlignment::UpperCenter;
    // st is the screen that contains this button, so the pointer held by the listener stays good
    // for as long as the button can be pressed.
    st->RestorePurchasesBTN->on_click().add_listener([st] { st->RestorePurchases(); });
    // Easy / Normal / Hard, at the top of the right-hand column.
    auto* diff = st->game_object()->add_component<Difficulty_Settings>();
    diff->DifficultyBTN =
        button(t, "DifficultyBTN", Anchor::Center, Vec2(480.0f, 270.0f), Vec2(240.0f, 64.0f),
               game::strings::format("settings.difficulty", {{"level", game::tr("difficulty.normal")}}));
    diff->DifficultyText = diff->DifficultyBTN->game_object()->get_component_in_children<Text>(true);
    // Graphics quality: one cycling button in the right-hand column, above restore.
    auto* quality = st->game_object()->add_component<Quality_Settings>();
    quality->QualityBTN =
        button(t, "QualityBTN", Anchor::Center, Vec2(480.0f, -26.0f), Vec2(240.0f, 64.0f),
               game::strings::format("settings.graphics", {{"level", game::tr("quality.medium")}}));
    quality->QualityText = quality->QualityBTN->game_object()->get_component_in_children<Text>(true);
    // Comes after the settings rows, so the dialogs it makes draw over them.
    build_progress_backup(t);
    // The audio manager and the settings screen share the same two sliders, not copies, so both
    // see one position.
    audio->MusicSlider = st->MusicSlider;
    audio->SoundSlider = st->SoundSlider;
    cm->Settings_Screen = st;

    Image* bar = panel(canvas, "Footer", Anchor::StretchBottom, Vec2(0.0f), Vec2(0.0f, kBarHeight), Colour::Bar);
    auto* footer = bar->game_object()->add_component<Footer_manager>();
    footer->SetScreenName("Footer");
    // The button stands in the footer but belongs to the header's manager, which is why
    // build_header has to run before this function.
    header->SettingsBackBTN =
        button(bar->transform(), "SettingsBackBTN", Anchor::Center, Vec2(0.0f),
               Vec2(240.0f, std::max(ui::kMinTouchTarget, kBarHeight - 2.0f * ui::safe_margin())), game::tr("settings.done"));
    bar->game_object()->set_active(false);
    cm->Footer_Screen = footer;
    // Has to follow the rows above, since it moves several of them onto its own page and can move
    // just what has already been built.
    build_controls_page(st->game_object(), canvas);
}

// Makes the loading overlay and the exit question directly on the canvas. They come after the
// screens, and so draw over them. The loading object is returned because the mission screen, the
// promotion panel and the ads all need it.
GameObject* build_overlays(Transform* canvas, Canves_Manager* cm) {
    // Opaque backdrop and full size: while it shows, the menu under it is neither seen nor
    // touched.
    Image* loading = panel(canvas, "LoadingScreen", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), Colour::Backdrop);
    text(loading->transform(), "LoadingText", Anchor::Center, Vec2(0.0f), Vec2(600.0f, 80.0f), game::tr("menu.loading"), Type::Title);
    loading->game_object()->set_active(false);
    cm->LoadingScreen = loading->game_object();

    Image* exitp = panel(canvas, "ExitPanel", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), Colour::Dim);
    Image* box = panel(exitp->transform(), "ExitBox", Anchor::Center, Vec2(0.0f), Vec2(560.0f, 260.0f), Colour::Panel);
    ui::animate_in(box->game_object(), ui::Motion::Rise);
    text(box->transform(), "ExitText", Anchor::Top, Vec2(0.0f, -30.0f), Vec2(520.0f, 100.0f), game::tr("exit.question"), Type::Heading);
    // The script sits on the dimmed panel itself, so it is inactive until cm opens the question.
    auto* ex = exitp->game_object()->add_component<ExitingGame_script>();
    ex->YesBTN = button(box->transform(), "ExitYesBTN", Anchor::Bottom, Vec2(-130.0f, 24.0f), Vec2(200.0f, 72.0f), game::tr("button.yes"));
    ex->NoBTN = button(box->transform(), "ExitNoBTN", Anchor::Bottom, Vec2(130.0f, 24.0f), Vec2(200.0f, 72.0f), game::tr("button.no"));
    exitp->game_object()->set_active(false);
    cm->Exiting_Panal = exitp->game_object();
    return loading->game_object();
}

// Creates the audio manager and its table before any screen is built, so that the settings can
// later attach their volume sliders to it.
Audio_Manager* build_audio() {
    GameObject* g = GameObject::create("AudioManager");
    auto* am = g->add_component<Audio_Manager>();
    auto row = [](const char* name, const char* clip, float vol, bool loop, bool settings) {
        Audio_Variables r;
        r.name = name;
        r.clip = Sounds::get(clip);
        r.vloume = vol;
        r.loop = loop;
        r.Settings = settings;
        return r;
    };
    // The name in front is separate from the clip's, so a sound file can be replaced without
    // touching the code that asks for the name. The theme loops at full volume; the two clicks
    // play once at 0.9.
    am->Audios = {row("Theme", "Menu_Music", 1.0f, true, false),
                  row("Button_click_Audio_1", "Button_Click_1", 0.9f, false, true),
                  row("Button_click_Audio_2", "Button_Click_2", 0.9f, false, true)};
    return am;
}

}  // namespace

// Loads the tables, builds the screens and then ties up what could not be linked on the way. The
// order of the builders is also the drawing order on the canvas, and the header has to come before
// the settings and footer that use it.
void build_menu_scene() {
    ensure_ad_services();  // started here directly (tests, --scene): no splash brought them
    const game::MissionTables missions = game::load_mission_tables();
    const auto guns = load_gun_catalogue(game::data_path("guns.json"));
    const auto packs = load_shop_packs(game::data_path("shop.json"));
    const MenuLinks links = load_menu_links(game::data_path("links.json"));

    GameObject* menu_camera = GameObject::create("MenuCamera");
    auto* mc = menu_camera->add_component<Camera>();
    // It still clears the picture, so its background is what shows around the gun and map views.
    mc->culling_mask = 0;  // the menus are all canvas
    mc->background = opaque(Colour::Backdrop);

    Audio_Manager* audio = build_audio();

    GameObject* cm_go = GameObject::create("CanvesManager");
    auto* cm = cm_go->add_component<Canves_Manager>();

    GameObject* canvas_go = ui::canvas("MenuCanvas", 0);
    Transform* canvas = canvas_go->transform();

    // A copy to work on: build_main_menu writes the map markers into it while it reads the loaded
    // table.
    std::vector<MissionData_variables> catalogue = missions.catalogue;
    Header_manager* header = nullptr;
    build_main_menu(canvas, cm, missions, catalogue);
    GameObject* loading = nullptr;
    // The overlay does not exist yet, since it must be built later to draw on top. The null is
    // replaced near the end of this function, and the gun screen's null header likewise.
    build_mode_and_mission(canvas, cm, nullptr);
    build_gun_screen(canvas, cm, nullptr, guns);
    build_shop(canvas, packs);
    build_header(canvas, cm, links, header);
    build_settings_and_footer(canvas, cm, header, audio);
    loading = build_overlays(canvas, cm);
    // Needs both the main menu and the overlay as parents, so it cannot run earlier.
    if (cm->Main_Screen) build_cross_promo_panels(cm->Main_Screen->transform(), loading->transform());
    build_menu_ad_places(cm->Main_Screen ? cm->Main_Screen->transform() : nullptr, loading->transform());
    // The screens are inactive by now, hence the true, which lets the search look at hidden
    // objects too.
    if (auto* ms = canvas_go->get_component_in_children<Mission_Selection_manager>(true)) ms->LoadingScreen = loading;
    if (auto* gs = canvas_go->get_component_in_children<Gun_Selection_manager>(true)) gs->Header = header;

    // The catalogue holder survives loads. A second visit to the menus finds the first one
    // still alive: it takes this scene's map markers, or it would point at the buildings
    // of a scene that is gone.
    if (MissionData_Loader_Script* live = MissionData_Loader_Script::MissionData_instance.get()) {
        // Stops at the shorter list. Just the two marker references are replaced, so the rest of
        // what the living holder knows about each mission is left as it was.
        for (std::size_t i = 0; i < live->AllMissions.size() && i < catalogue.size(); ++i) {
            live->AllMissions[i].MissionBuildingOnMap = catalogue[i].MissionBuildingOnMap;
            live->AllMissions[i].MissionBuildingIconOnMap = catalogue[i].MissionBuildingIconOnMap;
        }
        cm->MDL_S = live;
    } else {
        GameObject* holder = GameObject::create("MissionCatalogue");
        auto* loader = holder->add_component<MissionData_Loader_Script>();
        // The markers have been written into the catalogue by now, so it can be moved out; nothing
        // below may read it again.
        loader->AllMissions = std::move(catalogue);
        cm->MDL_S = loader;
    }

    // Every screen, header and footer included, in the order the manager initialises them.
    for (Transform* child : canvas->children())
        if (auto* s = child->game_object()->get_component<Canves_variables>()) cm->Screens.push_back(s);
}

}  // namespace content
