#include "content/levels/level_kit.h"

#include <algorithm>
#include <memory>

#include "content/controller/cover_control.h"
#include "content/ui/ui_kit.h"
#include "content/zombies/zombie_prefabs.h"
#include "engine/audio/sounds.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_effect.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/common/balance_table.h"
#include "game/common/profile_keys.h"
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

Quality quality() {
    const int q = game::profile::get_int(game::profile::kQuality, game::profile::kQualityDefault);
    return static_cast<Quality>(std::clamp(q, 0, kQualityCount - 1));
}

MaterialRef textured(const char* name, const char* tex, float metres, Vec3 c) {
    auto m = std::make_shared<Material>(name, Vec4(c, 1.0f));
    RenderSettings preset;
    apply_quality(preset, quality());
    const int size = preset.texture_size;
    TextureRef albedo = textures::asset(std::string(tex) + "_albedo.png", size);
    if (!albedo) return m;  // a build without painted textures keeps the flat colour
    m->texture = albedo;
    m->normal_texture = textures::asset(std::string(tex) + "_normal.png", size);
    m->world_uv = 1.0f / metres;
    if (c != Vec3(1.0f)) {
        // Tint so the painted texture averages the level's chosen colour.
        const Vec4 mean = textures::mean_colour(*albedo);
        for (int i = 0; i < 3; ++i) m->color[i] = std::clamp(c[i] / std::max(mean[i], 0.02f), 0.2f, 2.5f);
    }
    return m;
}

MaterialRef material(const char* name, Vec3 c, bool unlit) {
    // Which painted texture each level material wears, and its tile size in metres.
    struct Look {
        const char* name;
        const char* tex;
        float metres;
    };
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
    if (!unlit)
        for (const Look& l : kLooks)
            if (std::string_view(name) == l.name) return textured(name, l.tex, l.metres, c);
    auto m = std::make_shared<Material>(name, Vec4(c, 1.0f));
    m->unlit = unlit;
    return m;
}

GameObject* box(Transform* parent, const std::string& name, Vec3 centre, Vec3 size, const MaterialRef& m, bool solid,
                float yaw, std::string_view surface) {
    GameObject* g = GameObject::create(name, parent);
    g->transform()->set_position(centre);
    g->transform()->set_rotation(math::euler(0.0f, yaw, 0.0f));
    g->transform()->set_local_scale(size);
    g->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Box), m);
    if (solid) {
        g->add_component<BoxCollider>();
        g->set_tag(std::string(surface));
    }
    return g;
}

GameObject* part(Transform* parent, const std::string& name, PrimitiveType type, Vec3 local, Vec3 scale,
                 const MaterialRef& m, Vec3 euler) {
    GameObject* g = GameObject::create(name, parent);
    g->transform()->set_local_position(local);
    g->transform()->set_local_rotation(math::euler(euler));
    g->transform()->set_local_scale(scale);
    g->add_component<MeshRenderer>(Mesh::primitive(type), m);
    return g;
}

float hash01(int i, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u ^ static_cast<std::uint32_t>(salt) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

GameObject* apply_lighting(const LevelLighting& t, Transform* parent) {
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

Player build_player(Vec3 position, float yaw, const GameManager& gm) {
    PlayerRigOptions o;
    o.position = position;
    o.yaw = yaw;
    o.game_manager = gm.root;
    Player p;
    p.rig = build_player_rig(o);
    PlayerRig& rig = p.rig;
    if (!rig.root->get_component<Player_manager_script>())
        rig.root->add_component<Player_manager_script>()->PlayerOBJ = rig.root;
    rig.root->set_active(false);
    if (rig.hud) rig.hud->set_active(false);
    gm.score->FPSController = rig.root;

    // Rage turns the view (the camera that carries camerarotate and the bullets' origin).
    if (rig.pitch) {
        auto* rage = rig.pitch->game_object()->add_component<RageMode_Script>();
        rage->PlayerObj = rig.root;
        rage->CameraObj = rig.pitch->game_object();
        rage->PlayerController = rig.controller;
        rage->FrezeTimeDelay = 8;
        // The two camera filters of rage, off until it runs.
        GameObject* fx = GameObject::create("RageEffectsCamera", rig.pitch->transform());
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
    const float m = right ? -1.0f : 1.0f;
    GameObject* set = node(std::string("RageSet") + side, parent);
    Transform* t = set->transform();
    // Under the button: the flare glows round it.
    rage.RageFlare[i] = image(t, std::string("RageFlare") + side, corner, Vec2(m * 30.0f, 400.0f), Vec2(92.0f, 92.0f),
                              Vec4(1, 0.4f, 0.0f, 0.4f));
    rage.RageFlare[i]->sprite = "circle";
    Button* b = button(t, std::string("RageButton") + side, corner, Vec2(m * 40.0f, 410.0f), Vec2(72.0f, 72.0f), game::tr("hud.rage"));
    b->get_component<Image>()->sprite = "circle";
    b->get_component<Image>()->color = Vec4(0.45f, 0.08f, 0.03f, 0.7f);
    // The flame says it; the label stays hidden for whoever reads labels.
    b->transform()->find(std::string("RageButton") + side + "Label")->game_object()->set_active(false);
    Image* flame = image(b->transform(), std::string("RageButtonIcon") + side, Anchor::Center, Vec2(0.0f), Vec2(44.0f),
                         Vec4(1.0f, 0.85f, 0.6f, 0.95f));
    flame->sprite = "icon/pad_rage";
    flame->preserve_aspect = true;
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
    for (Image* img : {rage.RageTEXT[i].get(), rage.RageFlare[i].get(), decor}) {
        img->game_object()->set_active(false);
        img->raycast_target = false;
    }
    return set;
}

}  // namespace

MissionHud build_mission_hud(Score_Script& s, RageMode_Script* rage, GameObject* player_hud) {
    using namespace ui;
    MissionHud h;
    h.fps_screen = GameObject::create("FPSScreen");
    h.fps_screen->set_layer(kUiLayer);
    if (player_hud) player_hud->transform()->set_parent(h.fps_screen->transform(), false);
    GameObject* root = canvas("MissionHUD", 12);
    root->set_tag("HITCanves");  // the streak and head-shot pop-ups land here
    root->transform()->set_parent(h.fps_screen->transform(), false);
    root->set_active(false);
    Transform* r = root->transform();
    // The counters stack down the top right, left of the pause button's corner.
    const Vec2 counter(240.0f, 34.0f);
    s.ScoreText = text(r, "KillsText", Anchor::TopRight, Vec2(-100.0f, -16.0f), counter, game::strings::format("hud.kills", {{"n", "0"}}), ui::Type::Number);
    s.WaveText = text(r, "WaveText", Anchor::TopRight, Vec2(-100.0f, -52.0f), counter, game::strings::format("hud.wave", {{"n", "1"}}), ui::Type::Number);
    s.ZombiesToKill = text(r, "ZombiesToKillText", Anchor::TopRight, Vec2(-100.0f, -88.0f), counter, game::strings::format("hud.zombies", {{"killed", "0"}, {"total", "0"}}), ui::Type::Number);
    // The mission's elapsed time, counting from the hand-over to play.
    auto* timer = root->add_component<Timer_Script>();
    timer->Timee = text(r, "TimerText", Anchor::TopRight, Vec2(-100.0f, -124.0f), counter, game::strings::format("hud.time", {{"n", "0"}}), ui::Type::Number);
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
    for (int i = 0; i < 2; ++i) {
        auto& set = i ? h.right_set : h.left_set;
        if (player_sets[i]) set.push_back(player_sets[i]->game_object());
    }
    if (rage) {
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
        sets[0]->set_active(!right);
        sets[1]->set_active(right);
    }
    h.root = root;
    return h;
}

EndAndPause build_end_and_pause(Score_Script& score, const MissionHud& hud, Audio_Manager* audio) {
    EndAndPause out;
    out.end = mission_ui::build_mission_end_ui();
    mission_ui::attach_to_score(out.end, score);
    mission_ui::PauseMenuInput in;
    in.fps_screen = hud.fps_screen;
    in.left_set = hud.left_set;
    in.right_set = hud.right_set;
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
GameObject* place_zombie(const engine::Prefab& kind, Vec3 at, Transform* parent, int health) {
    GameObject* z = World::current().instantiate(kind, at, math::euler(0, 180, 0), parent);
    if (auto* st = z->get_component<Enmy_Stats_Script>())
        st->Health = st->MaxHealth = static_cast<float>(health) * game::current_difficulty_level().ZombieHealth;
    return z;
}
}  // namespace

GameObject* build_mission_extras(const game::MissionSetupRow& row, const ExtrasPlace& at, const std::string& name,
                                 Transform* parent, Mission_manager* mm, bool always) {
    const MissionDeitalsVariable& d = row.record;
    if (!always && d.NumberOfVenoms == 0 && !d.BossFight && d.OffsetZombies <= 0) return nullptr;
    GameObject* group = GameObject::create("Extras_" + name, parent);
    group->set_active(false);
    const auto boxes = static_cast<int>(at.ground_boxes.size());
    for (int i = 0; i < d.OffsetZombies && boxes > 0; ++i) {
        // At the ground boxes, a step in front of them, homeless and mech in turn.
        const Vec2 spot = at.ground_boxes[static_cast<std::size_t>(i % boxes)];
        const float row_back = 1.5f * static_cast<float>(i / boxes + 1);
        const bool homeless = i % 2 == 0;
        place_zombie(homeless ? homeless_zombie() : mech_zombie(), at.origin + Vec3(spot.x, 0.0f, spot.y - row_back),
                     group->transform(), homeless ? d.HomelessZombieHealth : d.MechZombieHealth);
    }
    for (int i = 0; i < d.NumberOfVenoms; ++i) {
        const Vec3 spot(-4.0f + 8.0f * static_cast<float>(i % 2), 0.0f, at.depth - at.venom_back - 2.0f * i);
        place_zombie(venom_zombie(), at.origin + spot, group->transform(), d.VenomHealth);
    }
    if (d.BossFight) {
        GameObject* boss = place_zombie(boss_zombie(), at.origin + Vec3(0.0f, 0.0f, at.depth - 4.0f),
                                        group->transform(), row.BossHealth);
        boss->set_active(false);
        mm->BossObj = boss;
    }
    return group;
}

Mission_manager* add_mission_entry(GameObject* bootstrap, int mission, const game::MissionSetupRow& row,
                                   const std::vector<Ref<GameObject>>& boxes, const MissionTargets& targets) {
    GameObject* g = GameObject::create("Mission_" + std::to_string(mission), bootstrap->transform());
    GameObject* start = GameObject::create("PlayerStart", g->transform());
    start->transform()->set_position(row.PlayerPosition);
    start->transform()->set_rotation(math::euler(row.PlayerRotation));
    auto* mm = g->add_component<Mission_manager>();
    mm->MissionData = row.record;
    mm->MissionData.PlayerPos = start->transform();
    mm->MissionData.ZombieBoxs = boxes;
    mm->ZombieSpawner = targets.spawner;
    mm->PlayerObj = targets.player;
    mm->PlayerOBJ = targets.look;
    mm->BossActivateDelay = row.BossActivateDelay;
    return mm;
}

AnimationClipRef add_camera_flight(AnimatorController& c, const std::string& flag, const std::string& clip_name,
                                   float length, const std::vector<RunInKey>& keys, Vec3 origin) {
    auto clip = make_clip(clip_name, length);
    TransformTrack& track = clip->track("").smooth();
    for (const RunInKey& k : keys) {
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
    camera->background = Vec4(fog_colour, 1.0f);
    c.anim = c.root->add_component<Animator>();
    c.anim->set_controller(std::move(controller));
    return c;
}

}  // namespace content::level
