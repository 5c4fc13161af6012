/*
 * Turns mission tables and area descriptions into scene objects: materials, props and lighting,
 * the player, HUD, menus and mission entries. A level collects the results in one LevelParts, and
 * later steps read what earlier ones stored there. The usual path is begin_level, the areas and
 * their props, the game manager, player and HUD, missions, cut-scene camera, then the loader.
 * Gameplay objects, cut-scene objects and most overlays are built switched off, so nothing plays
 * until another behaviour activates them. The small helpers at the top (material, box, part) are
 * the base of the props further down.
 */
#include "content/levels/level_kit.h"

#include <algorithm>
#include <memory>

#include "content/controller/cover_control.h"
#include "content/levels/minimap.h"
#include "content/ui/ui_kit.h"
#include "content/zombies/zombie_prefabs.h"
#include "engine/audio/sounds.h"
#include "engine/core/world.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/point_light.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_effect.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/common/balance_table.h"
#include "game/common/profile_keys.h"
#include "game/cutscenes/level_intro.h"
#include "game/mission/GameMission_DataManger_Script.h"
#include "game/mission/MissionCanves_Manager_script.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "game/mission/Mission_manager.h"
#include "game/mission/mission_tables.h"
#include "game/player/Player_manager_script.h"
#include "game/mission/RageMode_Script.h"
#include "game/mission/Timer_Script.h"
#include "game/mission/Score_Script.h"
#include "game/player/camerarotate.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/Zombie_Spawner.h"
#include "shell/AdditiveSceneLoader_Script.h"
#include "shell/Audio_Manager.h"
#include "shell/LeverLoader_Script.h"
#include "game/common/strings.h"

namespace content::level {

using namespace engine;

// The stored number is clamped before the cast, so a profile value such as -1 or 99 still yields a
// valid Quality: the lowest or the highest one.
Quality quality() {
    const int q = game::profile::get_int(game::profile::kQuality, game::profile::kQualityDefault);
    return static_cast<Quality>(std::clamp(q, 0, kQualityCount - 1));
}

// Loads the painted albedo and normal map at the size the quality preset asks for. The preset is
// filled into a local RenderSettings, so looking up the size leaves the renderer's live settings
// alone.
MaterialRef textured(const char* name, const char* tex, float metres, Vec3 c) {
    auto m = std::make_shared<Material>(name, Vec4(c, 1.0f));
    RenderSettings preset;
    apply_quality(preset, quality());
    const int size = preset.texture_size;
    TextureRef albedo = textures::asset(std::string(tex) + "_albedo.png", size);
    if (!albedo) return m;  // a build without painted textures keeps the flat colour
    m->texture = albedo;
    m->normal_texture = textures::asset(std::string(tex) + "_normal.png", size);
    // The tile size is stored as its inverse, so a texture that spans 4 metres gives 0.25. Callers
    // must pass a size above zero.
    m->world_uv = 1.0f / metres;
    if (c != Vec3(1.0f)) {
        // Tint so the painted texture averages the level's chosen colour.
        const Vec4 mean = textures::mean_colour(*albedo);
        // Dividing the wanted colour by the texture's mean makes the product average out at the
        // wanted colour. With c = 0.3 and a mean of 0.5 the factor is 0.6; with c = 0.9 and a mean
        // of 0.3 it would be 3.0 and is cut to 2.5. The 0.02 floor avoids dividing by zero on a
        // black channel. Alpha is left at 1, and pure white skips the step so the paint shows as
        // it is.
        for (int i = 0; i < 3; ++i) m->color[i] = std::clamp(c[i] / std::max(mean[i], 0.02f), 0.2f, 2.5f);
    }
    return m;
}

// The name picks the look: a listed name goes to textured(), while an unlisted or unlit one
// becomes a flat colour. Each call makes a new Material, so a caller that wants boxes to share one
// has to keep the returned reference.
MaterialRef material(const char* name, Vec3 c, bool unlit) {
    // Which painted texture each level material wears, and its tile size in metres.
    struct Look {
        const char* name;
        const char* tex;
        float metres;
    };
    // Several names share one texture and differ only in tile size, as Rust (2 m) and Rail (1 m)
    // do. A new level material stays flat until it has a row here, and the spelling must match
    // exactly.
    static const Look kLooks[] = {
        {"Ground", "ground", 4.0f},        {"Asphalt", "asphalt", 8.0f},       {"Pavement", "pavement", 2.0f},
        {"Concrete", "concrete", 4.0f},    {"YardConcrete", "concrete", 4.0f}, {"BridgeDeck", "concrete", 4.0f},
        {"Roof", "concrete", 4.0f},        {"WardPlaster", "concrete", 4.0f},  {"BrickRed", "brick", 2.0f},
        {"BrickGrey", "brick", 2.0f},      {"Plaster", "concrete", 4.0f},      {"Soot", "brick", 2.0f},
        {"Rust", "rust", 2.0f},            {"Charred", "rust", 2.0f},          {"Metal", "rust", 2.0f},
        {"Rail", "rust", 1.0f},            {"GarageShutter", "rust", 2.0f},    {"CrateWood", "wood", 2.0f},
        {"Sleeper", "wood", 2.0f},         {"WardDoor", "wood", 2.0f},         {"Sandbag", "cloth", 1.0f},
        {"Rags", "cloth", 1.0f},           {"Olive", "cloth", 1.0f},           {"Ballast", "ground", 2.0f},
        {"WardTiles", "pavement", 1.0f},
    };
    // Going through string_view compares the characters; comparing the two char pointers would
    // only compare addresses.
    if (!unlit)
        for (const Look& l : kLooks)
            if (std::string_view(name) == l.name) return textured(name, l.tex, l.metres, c);
    auto m = std::make_shared<Material>(name, Vec4(c, 1.0f));
    m->unlit = unlit;
    return m;
}

// Centre and yaw are set in world space, but the size is a local scale. Under a scaled parent the
// box would therefore stand in the right place with the wrong size, so parents should be unscaled,
// as the area roots are.
GameObject* box(Transform* parent, const std::string& name, Vec3 centre, Vec3 size, const MaterialRef& m, bool solid,
                float yaw, std::string_view surface) {
    GameObject* g = GameObject::create(name, parent);
    g->transform()->set_position(centre);
    g->transform()->set_rotation(math::euler(0.0f, yaw, 0.0f));
    g->transform()->set_local_scale(size);
    g->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Box), m);
    // The surface tag goes on together with the collider; for a box that is not solid the surface
    // argument has no effect.
    if (solid) {
        g->add_component<BoxCollider>();
        g->set_tag(std::string(surface));
    }
    return g;
}

// Unlike box(), everything here is relative to the parent and no collider is added. When the
// parent is itself a box(), its size multiplies these offsets and scales, so they are fractions of
// that box and not metres.
GameObject* part(Transform* parent, const std::string& name, PrimitiveType type, Vec3 local, Vec3 scale,
                 const MaterialRef& m, Vec3 euler) {
    GameObject* g = GameObject::create(name, parent);
    g->transform()->set_local_position(local);
    g->transform()->set_local_rotation(math::euler(euler));
    g->transform()->set_local_scale(scale);
    g->add_component<MeshRenderer>(Mesh::primitive(type), m);
    return g;
}

// Repeatable pseudo-random number for index i, with salt separating one series from another. The
// arithmetic is unsigned, so it wraps without undefined behaviour. The low 16 bits are divided by
// 65535, so both 0 and 1 can come out: hash01(0, 0) is exactly 0, and code that scales the result
// to an array index must allow for the 1.
float hash01(int i, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u ^ static_cast<std::uint32_t>(salt) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

GameObject* apply_lighting(const LevelLighting& t, Transform* parent) {
    // The quality preset is applied before the level's values, so the ambient and fog assigned
    // below have the last word over anything the preset writes to the same settings. These
    // settings belong to the render system, not to the scene objects made here.
    apply_quality(RenderSystem::get().settings, quality());
    GameObject* sun = GameObject::create("Sun", parent);
    sun->transform()->set_rotation(math::euler(t.sun_euler));
    auto* light = sun->add_component<Light>();
    light->color = t.sun_color;
    light->intensity = t.sun_intensity;

    RenderSettings& rs = RenderSystem::get().settings;
    rs.ambient = t.ambient;
    rs.fog = t.fog;
    rs.fog_color = t.fog_color;
    rs.fog_start = t.fog_start;
    rs.fog_end = t.fog_end;
    return sun;
}

// Each row's clip name is resolved to a clip here, at build time, and the rows keep their order in
// Audios.
Audio_Manager* build_audio(const std::vector<StreetSound>& rows) {
    GameObject* g = GameObject::create("AudioManager");
    auto* am = g->add_component<Audio_Manager>();
    for (auto& s : rows) {
        Audio_Variables row;
        row.name = s.name;
        row.clip = Sounds::get(s.clip);
        row.vloume = s.volume;
        row.loop = s.loop;
        row.Settings = s.settings;
        am->Audios.push_back(std::move(row));
    }
    return am;
}

GameManager build_game_manager() {
    GameObject* gm = GameObject::create("GameManager");
    // The root is switched off before any behaviour is added, so the spawner and the score receive
    // their prefabs, clips and cross references while inactive. Whoever starts play activates this
    // object.
    gm->set_active(false);
    auto* sp = gm->add_component<Zombie_Spawner>();
    sp->HomelessZombies = homeless_zombie();
    sp->MechZombies = mech_zombie();
    sp->DogZombies = dog_zombie();
    sp->BatZombies = bat_zombie();
    sp->VenomZombies = venom_zombie();
    sp->EnemyAdding = 2;
    sp->ReseterSpwaneDelay = 2.0f;
    auto* score = gm->add_component<Score_Script>();
    score->ZombieSpawner = sp;
    score->SoundGameWon = Sounds::get("Game_Won");
    score->SoundGameLost = Sounds::get("Game_Lost");
    // The streak sounds name two clips each: the spoken one is asked for first, and the second
    // name is the fallback.
    score->SoundSocreG3 = Sounds::get_or("Voice_Streak_3", "Streak_3");
    score->SoundSocreG5 = Sounds::get_or("Voice_Streak_5", "Streak_5");
    score->SoundSocreG7 = Sounds::get_or("Voice_Streak_7", "Streak_7");
    score->SoundSocreG10 = Sounds::get_or("Voice_Streak_10", "Streak_10");
    score->SoundSocreG13 = Sounds::get_or("Voice_Streak_13", "Streak_13");
    score->SoundSocreG15 = Sounds::get_or("Voice_Streak_15", "Streak_15");
    score->SoundSocreG17 = Sounds::get_or("Voice_Streak_17", "Streak_17");
    score->UITEXT = floating_text_prefab();
    return {gm, sp, score};
}

// Builds the rig and ties it to the game manager. gm.score must be set, since the score is given
// the player here. The player root and its HUD are left inactive for the hand-over to play.
Player build_player(Vec3 position, float yaw, const GameManager& gm) {
    PlayerRigOptions o;
    o.position = position;
    o.yaw = yaw;
    o.game_manager = gm.root;
    Player p;
    p.rig = build_player_rig(o);
    PlayerRig& rig = p.rig;
    // The rig may already bring its own manager; adding another only when none is found keeps it
    // to one per player.
    if (!rig.root->get_component<Player_manager_script>())
        rig.root->add_component<Player_manager_script>()->PlayerOBJ = rig.root;
    rig.root->set_active(false);
    if (rig.hud) rig.hud->set_active(false);
    gm.score->FPSController = rig.root;

    // Rage turns the view (the camera that carries camerarotate and the bullets' origin).
    if (rig.pitch) {
        // Rage sits on the pitch object, so a rig without one gets no rage behaviour.
        // build_mission_hud accepts that case and leaves out the rage controls.
        auto* rage = rig.pitch->game_object()->add_component<RageMode_Script>();
        rage->PlayerObj = rig.root;
        rage->CameraObj = rig.pitch->game_object();
        rage->PlayerController = rig.controller;
        rage->FrezeTimeDelay = 8;
        // The two camera filters of rage, off until it runs.
        GameObject* fx = GameObject::create("RageEffectsCamera", rig.pitch->transform());
        // Only the two effect components are disabled; their object stays active, so enabling a
        // component is enough to show its filter.
        fx->add_component<ScreenEffect>(ScreenEffectKind::Ghosting, 0.7f)->set_enabled(false);
        fx->add_component<ScreenEffect>(ScreenEffectKind::BloodVision, 0.8f)->set_enabled(false);
        rage->RageEffectsCamera = fx;
        p.rage = rage;
    }
    return p;
}

namespace {

// One side's rage parts with the stick on that side: the button above the heal kit, the
// meter over it, and the ready sign in the meter's place once rage can start.
GameObject* rage_set(Transform* parent, RageMode_Script& rage, int i) {
    using namespace ui;
    const bool right = i == 1;
    const char* side = right ? "R" : "L";
    const Anchor corner = right ? Anchor::BottomRight : Anchor::BottomLeft;
    // Mirrors the horizontal offsets: the same 40 units become +40 from the left corner and -40
    // from the right one, so both sides share one set of numbers.
    const float m = right ? -1.0f : 1.0f;
    GameObject* set = node(std::string("RageSet") + side, parent);
    Transform* t = set->transform();
    // Under the button: the flare glows round it.
    rage.RageFlare[i] = image(t, std::string("RageFlare") + side, corner, Vec2(m * 30.0f, 400.0f), Vec2(92.0f, 92.0f),
                              Vec4(1, 0.4f, 0.0f, 0.4f));
    rage.RageFlare[i]->sprite = "circle";
    // The offsets are 10 more than the flare's on both axes, half the difference between their
    // sizes (92 - 72 = 20), which puts button and flare on the same centre.
    Button* b = button(t, std::string("RageButton") + side, corner, Vec2(m * 40.0f, 410.0f), Vec2(72.0f, 72.0f), game::tr("hud.rage"));
    b->get_component<Image>()->sprite = "circle";
    b->get_component<Image>()->color = Vec4(0.45f, 0.08f, 0.03f, 0.7f);
    // The flame says it; the label stays hidden for whoever reads labels.
    b->transform()->find(std::string("RageButton") + side + "Label")->game_object()->set_active(false);
    Image* flame = image(b->transform(), std::string("RageButtonIcon") + side, Anchor::Center, Vec2(0.0f), Vec2(44.0f),
                         Vec4(1.0f, 0.85f, 0.6f, 0.95f));
    flame->sprite = "icon/pad_rage";
    flame->preserve_aspect = true;
    // The icon lies over the button, so it must not take the touch itself.
    flame->raycast_target = false;
    (right ? rage.RageRightSetBTN : rage.RageLeftSetBTN) = b;
    rage.RageFiller[i] = bar(t, std::string("RageMeter") + side, std::string("RageMeter") + side + "Fill", corner, Vec2(m * 40.0f, 490.0f), Vec2(72.0f, 12.0f),
                             Vec4(0.9f, 0.3f, 0.05f, 1.0f), 0.0f);
    rage.RageTEXT[i] = image(t, std::string("RageReady") + side, corner, Vec2(m * 40.0f, 488.0f), Vec2(72.0f, 24.0f),
                             Vec4(1, 0.5f, 0.1f, 1));
    set_look(rage.RageTEXT[i].get(), Slice::Shape);
    text(rage.RageTEXT[i]->transform(), std::string("RageReadyLabel") + side, Anchor::Stretch, Vec2(0.0f), Vec2(0.0f),
         game::tr("hud.rage_ready"), ui::Type::Tiny)
        ->bold = true;
    // Round the fire button (another scene's control) while rage runs.
    Image* decor = image(t, std::string("RageFireDecor") + side, Anchor::Center, Vec2(0.0f), Vec2(160.0f),
                         Vec4(1.0f, 0.35f, 0.05f, 0.9f));
    decor->sprite = "ring";
    auto* cover = decor->game_object()->add_component<CoverControl>();
    cover->button_name = "Fire1";
    cover->margin = 16.0f;
    rage.FireButtonIMGs.push_back(decor->game_object());
    // These three start hidden until rage needs them. With raycast_target off they also cannot
    // swallow touches meant for the controls they overlap, the rage button and the fire button.
    for (Image* img : {rage.RageTEXT[i].get(), rage.RageFlare[i].get(), decor}) {
        img->game_object()->set_active(false);
        img->raycast_target = false;
    }
    return set;
}

}  // namespace

// Creates the HUD texts and writes them into the score, timer and rage behaviours, which update
// them later. Both rage and player_hud may be null; the matching controls are then left out. The
// returned left and right sets are what the pause menu switches between.
MissionHud build_mission_hud(Score_Script& s, RageMode_Script* rage, GameObject* player_hud) {
    using namespace ui;
    MissionHud h;
    h.fps_screen = GameObject::create("FPSScreen");
    h.fps_screen->set_layer(kUiLayer);
    // With the player's HUD and the mission HUD both under FPSScreen, the pause menu can be handed
    // one object that covers the two.
    if (player_hud) player_hud->transform()->set_parent(h.fps_screen->transform(), false);
    GameObject* root = canvas("MissionHUD", 12);
    root->set_tag("HITCanves");  // the streak and head-shot pop-ups land here
    root->transform()->set_parent(h.fps_screen->transform(), false);
    root->set_active(false);
    Transform* r = root->transform();
    // The counters stack down the top right, left of the pause button's corner.
    const Vec2 counter(240.0f, 34.0f);
    // The counters are 34 high and 36 apart (-16, -52, -88, -124), which leaves a gap of 2 between
    // rows. A further counter would go at -160.
    s.ScoreText = text(r, "KillsText", Anchor::TopRight, Vec2(-100.0f, -16.0f), counter, game::strings::format("hud.kills", {{"n", "0"}}), ui::Type::Number);
    s.WaveText = text(r, "WaveText", Anchor::TopRight, Vec2(-100.0f, -52.0f), counter, game::strings::format("hud.wave", {{"n", "1"}}), ui::Type::Number);
    s.ZombiesToKill = text(r, "ZombiesToKillText", Anchor::TopRight, Vec2(-100.0f, -88.0f), counter, game::strings::format("hud.zombies", {{"killed", "0"}, {"total", "0"}}), ui::Type::Number);
    // The mission's elapsed time, counting from the hand-over to play.
    auto* timer = root->add_component<Timer_Script>();
    timer->Timee = text(r, "TimerText", Anchor::TopRight, Vec2(-100.0f, -124.0f), counter, game::strings::format("hud.time", {{"n", "0"}}), ui::Type::Number);
    // The column hangs from the right edge, so right alignment keeps the numbers in line there as
    // they grow more digits.
    for (Text* t : {s.ScoreText.get(), s.WaveText.get(), s.ZombiesToKill.get(), timer->Timee.get()})
        t->alignment = TextAlignment::MiddleRight;
    s.KillStreakText = text(r, "KillStreakText", Anchor::Top, Vec2(200.0f, -20.0f), Vec2(240.0f, 40.0f), "", ui::Type::Heading);
    s.NextWaveText =
        text(r, "NextWaveBanner", Anchor::Center, Vec2(0.0f, 140.0f), Vec2(520.0f, 70.0f), game::tr("hud.next_wave"), ui::Type::Title)->game_object();
    GameObject* won = text(r, "MissionSuccessBanner", Anchor::Center, Vec2(0.0f, 60.0f), Vec2(640.0f, 90.0f),
                           game::tr("hud.mission_complete"), ui::Type::Title)
                          ->game_object();
    GameObject* lost =
        text(r, "MissionFailedBanner", Anchor::Center, Vec2(0.0f, 60.0f), Vec2(640.0f, 90.0f), game::tr("hud.mission_failed"), ui::Type::Title)
            ->game_object();
    won->set_active(false);
    lost->set_active(false);
    s.MissionSuccessIMG = won;
    s.MissionFailedIMG = lost;

    // A control set is the player HUD's part for that side and the rage part here; the
    // pause menu shows one and hides the other. Both rage buttons start the same rage.
    Transform* player_sets[2] = {nullptr, nullptr};
    if (player_hud) {
        player_sets[0] = player_hud->transform()->find("ControlSetL");
        player_sets[1] = player_hud->transform()->find("ControlSetR");
    }
    // A side whose ControlSet was not found is skipped, so the lists hold no null from here and
    // may still be empty when there is no rage either.
    for (int i = 0; i < 2; ++i) {
        auto& set = i ? h.right_set : h.left_set;
        if (player_sets[i]) set.push_back(player_sets[i]->game_object());
    }
    if (rage) {
        // Braced initialisers are evaluated left to right, so the left side is built first and
        // FireButtonIMGs ends up holding left, then right, matching the index used for the other
        // rage arrays.
        GameObject* sets[2] = {rage_set(r, *rage, 0), rage_set(r, *rage, 1)};
        rage->RageTimeTXT = text(r, "RageTimeText", Anchor::Top, Vec2(0.0f, -130.0f), Vec2(200.0f, 48.0f), "", ui::Type::Title);
        rage->RageTimeTXT->game_object()->set_active(false);
        h.rage_left = rage->RageLeftSetBTN.get();
        h.rage_right = rage->RageRightSetBTN.get();
        h.left_set.push_back(sets[0]);
        h.right_set.push_back(sets[1]);
        // Until the pause menu applies the saved side, show the side the player's HUD shows.
        const bool right = player_sets[1] ? player_sets[1]->game_object()->active_self()
                                          : game::profile::get_int(game::profile::kPlayerControlSet, 0) == 1;
        // Exactly one side is shown. The choice reads active_self, the set's own flag, because
        // build_player has already switched off the HUD above it and a test that included the
        // parents would report both sides hidden. Without a right-hand player set the saved
        // profile value decides, with 1 meaning right.
        sets[0]->set_active(!right);
        sets[1]->set_active(right);
    }
    h.root = root;
    return h;
}

// The pause menu is built before the pause button because the button is wired to it. The end
// screens are attached to the score, which therefore has to exist already.
EndAndPause build_end_and_pause(Score_Script& score, const MissionHud& hud, Audio_Manager* audio) {
    EndAndPause out;
    out.end = mission_ui::build_mission_end_ui();
    mission_ui::attach_to_score(out.end, score);
    mission_ui::PauseMenuInput in;
    in.fps_screen = hud.fps_screen;
    in.left_set = hud.left_set;
    in.right_set = hud.right_set;
    // A HUD built without rage has no rage buttons, so null is passed on in place of their game
    // objects.
    in.rage_left = hud.rage_left ? hud.rage_left->game_object() : nullptr;
    in.rage_right = hud.rage_right ? hud.rage_right->game_object() : nullptr;
    in.audio = audio;
    out.pause = mission_ui::build_pause_menu(in);
    out.canvas_manager = mission_ui::add_pause_button(hud.root, out.pause, hud.fps_screen);
    out.pause_button = out.canvas_manager->PauseBTN.get();
    return out;
}

Loader build_loader() {
    using namespace ui;
    GameObject* screen = canvas("LoadingScreen", 60);
    Transform* r = screen->transform();
    image(r, "LoadingBackdrop", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), colour(Colour::Backdrop));
    panel(r, "LoadingCard", Anchor::Center, Vec2(0.0f, 0.0f), Vec2(680.0f, 260.0f), Colour::Panel)->raycast_target = false;
    text(r, "LoadingTitle", Anchor::Center, Vec2(0.0f, 60.0f), Vec2(600.0f, 60.0f), game::tr("hud.loading"), ui::Type::Title);
    Image* fill = bar(r, "LoadingBar", "LoadingBarFill", Anchor::Center, Vec2(0.0f, -10.0f), Vec2(560.0f, 28.0f),
                      colour(Colour::Fill), 0.0f);
    Text* pct = text(r, "LoadingText", Anchor::Center, Vec2(0.0f, -60.0f), Vec2(200.0f, 40.0f), "0%", ui::Type::Heading);
    screen->set_active(false);

    // The loader lives on an object of its own, because the screen is switched off at the end of
    // its setup and would take a loader placed on it out of action too.
    GameObject* g = GameObject::create("LevelLoader");
    auto* loader = g->add_component<LeverLoader_Script>();
    loader->LoadingScreen = screen;
    loader->LoadingBar = fill;
    loader->LoadingTxt = pct;
    g->add_component<AdditiveSceneLoader_Script>();
    return {loader, screen};
}

MissionData_Loader_Script* build_catalogue_holder(const game::MissionTables& missions) {
    GameObject* g = GameObject::create("MissionCatalogue");
    auto* holder = g->add_component<MissionData_Loader_Script>();
    holder->AllMissions = missions.catalogue;
    return holder;
}

// [SECTION] mission entries and their extras

namespace {
// Places one zombie turned 180 degrees and replaces the prefab's health. The row's figure is
// scaled by the difficulty current at build time: 100 with a factor of 1.5 gives 150, set as both
// current and maximum health. A prefab without Enmy_Stats_Script keeps its own values.
GameObject* place_zombie(const engine::Prefab& kind, Vec3 at, Transform* parent, int health) {
    GameObject* z = World::current().instantiate(kind, at, math::euler(0, 180, 0), parent);
    if (auto* st = z->get_component<Enmy_Stats_Script>())
        st->Health = st->MaxHealth = static_cast<float>(health) * game::current_difficulty_level().ZombieHealth;
    return z;
}
}  // namespace

// Builds a mission's hand-placed zombies in an inactive group. The result is null when the row
// asks for none, unless always is set, in which case the group may be empty. mm is used only for a
// boss fight and must not be null then.
GameObject* build_mission_extras(const game::MissionSetupRow& row, const ExtrasPlace& at, const std::string& name,
                                 Transform* parent, Mission_manager* mm, bool always) {
    const MissionDeitalsVariable& d = row.record;
    if (!always && d.NumberOfVenoms == 0 && !d.BossFight && d.OffsetZombies <= 0) return nullptr;
    GameObject* group = GameObject::create("Extras_" + name, parent);
    group->set_active(false);
    const auto boxes = static_cast<int>(at.ground_boxes.size());
    // The boxes > 0 test also guards the modulo and the division below: an area without ground
    // boxes gets no offset zombies instead of a division by zero.
    for (int i = 0; i < d.OffsetZombies && boxes > 0; ++i) {
        // At the ground boxes, a step in front of them, homeless and mech in turn.
        const Vec2 spot = at.ground_boxes[static_cast<std::size_t>(i % boxes)];
        // Integer division starts a new row once every box has been used. With 3 boxes, zombies 0
        // to 2 stand 1.5 in front of their boxes and zombies 3 to 5 stand 3.0 in front, so they do
        // not overlap.
        const float row_back = 1.5f * static_cast<float>(i / boxes + 1);
        const bool homeless = i % 2 == 0;
        place_zombie(homeless ? homeless_zombie() : mech_zombie(), at.origin + Vec3(spot.x, 0.0f, spot.y - row_back),
                     group->transform(), homeless ? d.HomelessZombieHealth : d.MechZombieHealth);
    }
    for (int i = 0; i < d.NumberOfVenoms; ++i) {
        // Venoms alternate between x = -4 and x = 4, each 2 nearer than the one before. With depth
        // 60 and venom_back 10 they stand at z = 50, 48, 46 and so on.
        const Vec3 spot(-4.0f + 8.0f * static_cast<float>(i % 2), 0.0f, at.depth - at.venom_back - 2.0f * i);
        place_zombie(venom_zombie(), at.origin + spot, group->transform(), d.VenomHealth);
    }
    if (d.BossFight) {
        GameObject* boss = place_zombie(boss_zombie(), at.origin + Vec3(0.0f, 0.0f, at.depth - 4.0f),
                                        group->transform(), row.BossHealth);
        // The boss has its own switch inside the group: waking the group leaves it asleep, and the
        // mission manager holds it as BossObj to wake it separately.
        boss->set_active(false);
        mm->BossObj = boss;
    }
    return group;
}

// Makes one mission's entry under the bootstrap object. The start pose is kept as a child
// transform, since the mission record refers to a Transform and the table row holds plain numbers.
Mission_manager* add_mission_entry(GameObject* bootstrap, int mission, const game::MissionSetupRow& row,
                                   const std::vector<Ref<GameObject>>& boxes, const MissionTargets& targets) {
    GameObject* g = GameObject::create("Mission_" + std::to_string(mission), bootstrap->transform());
    GameObject* start = GameObject::create("PlayerStart", g->transform());
    start->transform()->set_position(row.PlayerPosition);
    start->transform()->set_rotation(math::euler(row.PlayerRotation));
    auto* mm = g->add_component<Mission_manager>();
    // The whole record is assigned first and the scene references after it; the other way round,
    // the assignment would overwrite PlayerPos and ZombieBoxs.
    mm->MissionData = row.record;
    mm->MissionData.PlayerPos = start->transform();
    mm->MissionData.ZombieBoxs = boxes;
    mm->ZombieSpawner = targets.spawner;
    mm->PlayerObj = targets.player;
    // PlayerObj and PlayerOBJ differ only in case but are two fields: the first takes the player's
    // root, this one the look object.
    mm->PlayerOBJ = targets.look;
    mm->BossActivateDelay = row.BossActivateDelay;
    return mm;
}

// Adds one camera move to a controller that must already have an Idle state. The flag string
// serves as both parameter and state name, so it has to be unique in the controller. Setting it
// leaves Idle for the flight, and clearing it goes back.
AnimationClipRef add_camera_flight(AnimatorController& c, const std::string& flag, const std::string& clip_name,
                                   float length, const std::vector<RunInKey>& keys, Vec3 origin) {
    auto clip = make_clip(clip_name, length);
    TransformTrack& track = clip->track("").smooth();
    for (const RunInKey& k : keys) {
        // Key times are fractions of the clip, so t = 0.5 in a 6 second flight lands at 3 seconds.
        // Positions are offsets from origin, which lets one list of keys serve areas in different
        // places.
        track.position_key(k.t * length, origin + k.position);
        track.euler_key(k.t * length, Vec3(k.pitch, k.yaw, 0.0f));
    }
    c.add_bool(flag);
    c.add_state(flag, clip);
    c.add_transition("Idle", flag).when(ConditionMode::If, flag);
    c.add_transition(flag, "Idle").when(ConditionMode::IfNot, flag);
    return clip;
}

Bootstrap build_bootstrap() {
    Bootstrap b;
    b.root = GameObject::create("GameMissionData");
    b.boot = b.root->add_component<GameMission_DataManger_Script>();
    // The list gets its full length now because add_missions writes entries by mission number.
    // Slots of missions this level does not build stay at their default.
    b.boot->Missions.resize(game::kMissionCount);
    return b;
}

CutSceneCamera build_cut_scene_camera(Vec3 fog_colour, AnimatorControllerRef controller) {
    CutSceneCamera c;
    c.root = GameObject::create("CutSceneCamera");
    c.root->set_active(false);
    auto* camera = c.root->add_component<Camera>();
    camera->depth = 5.0f;
    camera->field_of_view = 55.0f;
    // Clearing to the fog colour lets distant geometry fade into the background without a visible
    // edge.
    camera->background = Vec4(fog_colour, 1.0f);
    c.anim = c.root->add_component<Animator>();
    c.anim->set_controller(std::move(controller));
    return c;
}

// [SECTION] what both levels build and hand back

Vec3 area_origin(const game::MissionTables& missions, int mission) {
    // Keeps the start's x and z and drops its height: a start at (12, 1.5, 300) gives the origin
    // (12, 0, 300). The mission number indexes the setups directly, so it must be in range.
    return missions.setups[static_cast<std::size_t>(mission)].PlayerPosition * Vec3(1.0f, 0.0f, 1.0f);
}

GameObject* begin_level(LevelParts& out, const LevelLighting& lighting) {
    GameObject* env = GameObject::create("Environment");
    out.environment = env;
    // The navigation mesh is built from this scene's static colliders once the builder is
    // done; the system has to be there by then for the zombies to find their way.
    World::current().system<NavSystem>();
    out.sun = apply_lighting(lighting, env->transform());
    return env;
}

// Needs the environment made by begin_level. The root is moved to origin but not turned or scaled,
// which is what lets children use either world positions or plain offsets from it.
GameObject* area_root(LevelParts& out, const std::string& name, Vec3 origin) {
    GameObject* root = GameObject::create("Area_" + name, out.environment->transform());
    root->transform()->set_position(origin);
    out.areas.push_back(root);
    return root;
}

namespace {

void barricade(const PropLook& m, Transform* parent, Vec3 at, float yaw, float length) {
    // Waist high: cover to crouch behind and shoot over.
    GameObject* g =
        box(parent, "Barricade", at + Vec3(0.0f, 0.45f, 0.0f), Vec3(length, 0.9f, 0.6f), m.concrete, true, yaw);
    // The offset counts in barricade heights: 0.62 x 0.9 is about 0.56 above the centre at 0.45,
    // so the bags lie at about 1.0, just over the block's top at 0.9. They have no collider, so
    // the solid height stays 0.9.
    part(g->transform(), "Sandbags", PrimitiveType::Capsule, Vec3(0.0f, 0.62f, 0.0f), Vec3(0.45f / length, 0.12f, 0.7f),
         m.sandbag, Vec3(0.0f, 0.0f, 90.0f));
}

// The y of at_and_height has two meanings. Unstacked, it is the height of the crate's underside,
// and half a metre is added to reach the centre. Stacked, it is the number of crates, piled up
// from height 0.
void crates(const PropLook& m, Transform* parent, Vec3 at_and_height, bool stacked) {
    const auto crate = [&](float y) {
        box(parent, "Crate", Vec3(at_and_height.x, y, at_and_height.z), Vec3(1.0f), m.wood, true, 0.0f,
            game::tags::kWood);
    };
    if (!stacked) return crate(at_and_height.y + 0.5f);
    // The count is cut to a whole number and is at least one: 2.7 gives two crates, centred at 0.5
    // and 1.5. The caller has already added the area origin, so that origin's y must be 0 or the
    // count changes.
    const int n = std::max(1, static_cast<int>(at_and_height.y));
    for (int i = 0; i < n; ++i) crate(0.5f + static_cast<float>(i));
}

}  // namespace

void burnt_car(const PropLook& m, Transform* parent, Vec3 at, float yaw) {
    // The body carries the collider; cabin and wheels are dressing.
    GameObject* car = box(parent, "BurntCar", at + Vec3(0.0f, 0.7f, 0.0f), Vec3(4.2f, 1.0f, 1.9f), m.charred, true,
                          yaw, game::tags::kMetal);
    Transform* c = car->transform();
    // Sizes and offsets are fractions of the 4.2 x 1.0 x 1.9 body: a cabin length of 0.55 comes to
    // 2.31 metres.
    part(c, "Cabin", PrimitiveType::Box, Vec3(-0.06f, 0.85f, 0.0f), Vec3(0.55f, 0.7f, 0.9f), m.rust);
    part(c, "Windscreen", PrimitiveType::Box, Vec3(0.22f, 0.85f, 0.0f), Vec3(0.02f, 0.55f, 0.85f), m.glass_dark);
    for (int i = 0; i < 4; ++i) {
        // The index gives the four corners: 0 and 1 are at the +x end, 2 and 3 at the other, and
        // odd ones are on the +z side. In metres a wheel sits 0.3 x 4.2 = 1.26 along and 0.5 x 1.9
        // = 0.95 out, flush with the side of the body.
        const float sx = i < 2 ? 0.3f : -0.3f, sz = i % 2 ? 0.5f : -0.5f;
        part(c, "Wheel", PrimitiveType::Cylinder, Vec3(sx, -0.45f, sz), Vec3(0.16f, 0.07f, 0.36f), m.charred,
             Vec3(90.0f, 0.0f, 0.0f));
    }
}

GameObject* lamp_post(const PropLook& m, Transform* parent, Vec3 at, bool lit) {
    GameObject* pole = box(parent, "LampPost", at + Vec3(0.0f, 3.0f, 0.0f), Vec3(0.18f, 6.0f, 0.18f), m.metal, true,
                           0.0f, game::tags::kMetal);
    // The pole is scaled to 0.18 x 6 x 0.18, hence the uneven numbers: 0.48 x 6 puts the arm 2.88
    // above the pole's centre, and a length of 6 x 0.18 makes it 1.08 long.
    part(pole->transform(), "LampArm", PrimitiveType::Box, Vec3(0.0f, 0.48f, 0.0f), Vec3(1.0f, 0.01f, 6.0f), m.metal);
    GameObject* head = part(pole->transform(), "LampHead", PrimitiveType::Sphere, Vec3(0.0f, 0.47f, 2.6f),
                            Vec3(2.2f, 0.06f, 2.2f), m.lamp);
    if (lit) {
        // Warm sodium light on the road under it.
        GameObject* glow = GameObject::create("LampLight", head->transform());
        // The position is set in world space so the 0.4 drop is in metres. As a local offset it
        // would shrink with the scales of head and pole, 0.06 x 6 = 0.36, to about 0.14.
        glow->transform()->set_position(head->transform()->position() + Vec3(0.0f, -0.4f, 0.0f));
        auto* light = glow->add_component<PointLight>();
        light->range = 11.0f;
        light->intensity = 2.2f;
    }
    return pole;
}

// Places an area's props. box() takes world positions, so the origin o is added for the props
// built on it; r must be the area's root, standing at that same o.
void dress_area(const PropLook& m, Transform* r, Vec3 o, const AreaDressing& d, const DressingStyle& style) {
    for (auto& c : d.cars) burnt_car(m, r, o + Vec3(c.x, 0.0f, c.z), c.yaw);
    for (auto& k : d.barricades) barricade(m, r, o + Vec3(k.x, 0.0f, k.z), k.yaw, k.length);
    for (auto& c : d.crates) crates(m, r, o + c, style.stacked_crates);
    for (auto& l : d.lamp_posts) lamp_post(m, r, o + Vec3(l.x, 0.0f, l.y), style.lit_lamps);
    // Manholes are made with part(), which is relative to r, so o is not added here; adding it
    // would count the origin twice. The underground spawn boxes use the same x and z, which puts
    // each one beneath its cover.
    for (auto& u : d.underground_boxes)
        part(r, "Manhole", PrimitiveType::Cylinder, Vec3(u.x, 0.02f, u.y), Vec3(1.1f, 0.01f, 1.1f), m.metal);
}

// Here hw is half the width, wz the distance along z and wy the height of the deck's centre. The
// deck is 0.4 thick, so its top is at wy + 0.2.
void walkway(const PropLook& m, Transform* r, Vec3 o, float hw, float wz, float wy) {
    box(r, "Walkway", o + Vec3(0.0f, wy, wz), Vec3(hw * 2.0f, 0.4f, 3.5f), m.concrete);
    // The rail is 1.0 high and centred at wy + 0.7, so it stands exactly on the deck's top. Its
    // outer face, 1.7 + 0.05 from the middle, is flush with the edge of the 3.5 deep deck.
    box(r, "WalkwayRail", o + Vec3(0.0f, wy + 0.7f, wz - 1.7f), Vec3(hw * 2.0f, 1.0f, 0.1f), m.metal, true, 0.0f,
        game::tags::kMetal);
    // Pillars stand one metre in from each end and reach from the ground to the deck's centre, so
    // their tops are sunk 0.2 into the deck and leave no gap.
    for (float sx : {-1.0f, 1.0f})
        box(r, "WalkwayPillar", o + Vec3(sx * (hw - 1.0f), wy * 0.5f, wz), Vec3(0.6f, wy, 0.6f), m.concrete);
}

// Each box is recorded twice: in the level-wide list and in the area's own list, which becomes the
// spawn points of that area's mission. Barrels are handed out.game_manager, so add_game_manager
// has to run first.
void place_spawn_boxes_and_barrels(LevelParts& out, const AreaDressing& d, Vec3 o, Transform* r,
                                   std::vector<Ref<GameObject>>& area_boxes) {
    auto add = [&](Vec3 at, SpawnBoxKind kind) {
        GameObject* g = spawn_box(o + at, kind, r);
        out.spawn_boxes.push_back(g);
        area_boxes.push_back(g);
    };
    for (auto& p : d.ground_boxes) add(Vec3(p.x, 0.0f, p.y), SpawnBoxKind::Ground);
    // A ceiling box marks where a zombie dropping from the walkway's underside lands (its
    // entry clip is the drop): low enough that the zombie is placed on the ground's mesh,
    // not on the walkway top above, which no path joins to the ground.
    constexpr float kCeilingDropLanding = 0.5f;
    for (auto& p : d.ceiling_boxes) add(Vec3(p.x, kCeilingDropLanding, p.y), SpawnBoxKind::Ceiling);
    for (auto& p : d.underground_boxes) add(Vec3(p.x, -0.6f, p.y), SpawnBoxKind::UnderGround);
    for (auto& p : d.barrels) out.barrels.push_back(exploding_barrel(o + Vec3(p.x, 0.45f, p.y), out.game_manager, r));
}

GameManager add_game_manager(LevelParts& out) {
    const GameManager gm = build_game_manager();
    out.game_manager = gm.root;
    out.spawner = gm.spawner;
    out.score = gm.score;
    return gm;
}

// Fills the player, HUD, pause and end-screen fields of out. It dereferences out.score, so the
// game manager must be there, and out.audio has to be set beforehand for the pause menu to receive
// it.
PlayerAndHud add_player_and_hud(LevelParts& out, const game::MissionSetupRow& first) {
    PlayerAndHud p;
    // Only the yaw of the starting rotation is used, so the body stays upright whatever pitch or
    // roll the row holds.
    p.player = build_player(first.PlayerPosition, first.PlayerRotation.y, {out.game_manager, out.spawner, out.score});
    out.player = p.player.rig.root;
    out.look = p.player.rig.look;
    out.hud = p.player.rig.hud;
    p.hud = build_mission_hud(*out.score, p.player.rage, out.hud);
    build_minimap(p.hud.root, out.player->transform());
    out.mission_hud = p.hud.root;
    out.fps_screen = p.hud.fps_screen;
    const EndAndPause ep = build_end_and_pause(*out.score, p.hud, out.audio);
    out.end_screens = ep.end.canvas;
    out.end_ui = ep.end;
    out.pause = ep.pause;
    out.pause_button = ep.pause_button;
    return p;
}

// Creates an entry for each area's mission and stores it under its mission number. The spawner,
// player and look object are read from out once at the start, and each area's box list must exist
// and be filled by then.
std::vector<GameObject*> add_missions(LevelParts& out, const game::MissionTables& missions,
                                      const std::vector<MissionArea>& areas) {
    const Bootstrap bootstrap = build_bootstrap();
    const MissionTargets targets{out.spawner, out.player, out.look};
    std::vector<GameObject*> extras;
    for (const MissionArea& a : areas) {
        const auto& row = missions.setups[static_cast<std::size_t>(a.mission)];
        Mission_manager* mm = add_mission_entry(bootstrap.root, a.mission, row, *a.boxes, targets);
        // The extras wake with the game manager when the intro or run-in ends.
        GameObject* group = build_mission_extras(row, a.at, a.name, out.game_manager->transform(), mm, a.always_extras);
        if (group) mm->ExtraOBJs = group;
        // Null is pushed as well when a mission has no extras, so the returned list has one item
        // per area in the same order and can be indexed alongside areas.
        extras.push_back(group);
        bootstrap.boot->Missions[static_cast<std::size_t>(a.mission)] = mm;
        out.missions[a.mission] = mm;
    }
    out.bootstrap = bootstrap.boot;
    return extras;
}

// Writes to out.bootstrap, which add_missions sets, so it has to be called after that.
CutSceneCamera add_cut_scene_camera(LevelParts& out, Vec3 fog_colour, AnimatorControllerRef controller) {
    const CutSceneCamera cut = build_cut_scene_camera(fog_colour, std::move(controller));
    out.bootstrap->CutSceneCamera = cut.root;
    out.cut_scene_camera = cut.root;
    out.camera_anim = cut.anim;
    return cut;
}

GameObject* build_letterbox() {
    using namespace ui;
    // A stretched edge's pivot sits on that edge, so the bars sit flush with it.
    GameObject* letterbox = node("Letterbox", nullptr);
    letterbox->add_component<Canvas>()->sort_order = 29;
    // The width of 0 means no extra width beyond the stretched edge, so the bar spans the whole
    // screen at any aspect ratio; only the height of 80 is fixed.
    Image* top = image(letterbox->transform(), "BarTop", Anchor::StretchTop, Vec2(0.0f), Vec2(0.0f, 80.0f),
                       Vec4(0, 0, 0, 1));
    Image* bottom = image(letterbox->transform(), "BarBottom", Anchor::StretchBottom, Vec2(0.0f),
                          Vec2(0.0f, 80.0f), Vec4(0, 0, 0, 1));
    // The skip button sits in the top right corner, where the upper bar may cover it, so the bars
    // let touches through.
    top->raycast_target = bottom->raycast_target = false;
    letterbox->set_active(false);
    return letterbox;
}

Button* skip_button(Transform* canvas, const std::string& name) {
    return ui::button(canvas, name, Anchor::TopRight, Vec2(-30.0f, -30.0f), Vec2(140.0f, 64.0f),
                      game::tr("button.skip"));
}

// Gives a cut scene its two groups: GameOBJs, the gameplay objects, and CutSOBJs, the ones passed
// in as shown. The player, game manager and mission HUD are copied from out as they are now, so
// they must have been built already.
void wire_cut_scene(intro::CutScene& s, const LevelParts& out, const CutSceneCamera& camera, GameObject* canvas,
                    Button* skip, std::vector<GameObject*> shown, const ClipRef& music) {
    s.set_enabled(false);  // the bootstrap switches on the current mission's
    s.GameOBJs = {out.player, out.game_manager, out.mission_hud};
    // The player's HUD is optional in the rig, and the test keeps a null entry out of the list.
    if (out.hud) s.GameOBJs.push_back(out.hud);
    s.CutSOBJs.assign(shown.begin(), shown.end());
    s.SkipBTN = skip;
    s.CameraAnim = camera.anim;
    s.CutSceneCamera = camera.root;
    s.CutSceneCanves = canvas;
    s.CutSceneSound = music;
}

// The loader and catalogue depend on nothing built earlier in the level; only the loader and its
// screen are stored in out, while the catalogue holder simply stays in the scene.
void finish_level(LevelParts& out, const game::MissionTables& missions) {
    const Loader l = build_loader();
    out.loader = l.loader;
    out.loading_screen = l.screen;
    build_catalogue_holder(missions);
}

}  // namespace content::level
