// Index of this file
//  [SECTION] shared state and small makers
//  [SECTION] light and fog
//  [SECTION] the avenue: ground, road, pavements, building rows, street lamps
//  [SECTION] a yard: walkway, cover, burnt cars, crates, lamp posts, manholes
//  [SECTION] spawn boxes and barrels
//  [SECTION] sound table
//  [SECTION] game manager, player rig, mission heads-up display, end screens and pause
//  [SECTION] missions and the bootstrap
//  [SECTION] run-in camera and its canvas
//  [SECTION] touch-controls loader
//  [SECTION] the whole level

#include "content/levels/street_level.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/ui/ui_kit.h"
#include "content/levels/level_kit.h"
#include "content/levels/minimap.h"
#include "content/player/player_prefabs.h"
#include "content/zombies/zombie_prefabs.h"
#include "engine/anim/animation_clip.h"
#include "engine/audio/sounds.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/point_light.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/common/layers_and_tags.h"
#include "game/cutscenes/RunIN_CutScene_ForAll_Script.h"
#include "game/mission/GameMission_DataManger_Script.h"
#include "game/mission/Mission_manager.h"
#include "game/player/Player_manager_script.h"
#include "game/mission/RageMode_Script.h"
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

namespace content {

using namespace engine;

// [SECTION] shared state and small makers

namespace {

// Height of a ceiling box above the ground (see build_spawn_boxes).
constexpr float kCeilingDropLanding = 0.5f;

struct Materials {
    MaterialRef ground, asphalt, marking, pavement, kerb, concrete, brick[4], facade[4], shopfront[2], window, roof,
        charred, rust, glass_dark, wood, metal, lamp, sandbag, yard;
};

MaterialRef mat(const char* name, Vec3 c, bool unlit = false) { return level::material(name, c, unlit); }

Materials make_materials() {
    Materials m;
    m.ground = mat("Ground", Vec3(0.22f, 0.21f, 0.19f));
    m.asphalt = mat("Asphalt", Vec3(0.12f, 0.12f, 0.13f));
    m.marking = mat("RoadMarking", Vec3(0.75f, 0.72f, 0.6f));
    m.pavement = mat("Pavement", Vec3(0.42f, 0.41f, 0.39f));
    m.concrete = mat("Concrete", Vec3(0.55f, 0.54f, 0.5f));
    m.brick[0] = mat("BrickRed", Vec3(0.45f, 0.22f, 0.17f));
    m.brick[1] = mat("BrickGrey", Vec3(0.38f, 0.37f, 0.36f));
    m.brick[2] = mat("Plaster", Vec3(0.56f, 0.5f, 0.4f));
    m.brick[3] = mat("Soot", Vec3(0.25f, 0.23f, 0.22f));
    // Building walls: two floors of windows a tile; the painted colours, lightly varied.
    m.facade[0] = level::textured("FacadeBrick", "facade_brick", 6.4f, Vec3(1.0f));
    m.facade[1] = level::textured("FacadePlaster", "facade_plaster", 6.4f, Vec3(1.0f));
    m.facade[2] = level::textured("FacadeBrickDark", "facade_brick", 6.4f, Vec3(0.3f, 0.24f, 0.22f));
    m.facade[3] = level::textured("FacadePlasterGrey", "facade_plaster", 6.4f, Vec3(0.42f, 0.42f, 0.41f));
    m.shopfront[0] = level::textured("Shopfront", "shopfront", 6.4f, Vec3(1.0f));
    m.shopfront[1] = level::textured("ShopfrontDark", "shopfront", 6.4f, Vec3(0.22f, 0.21f, 0.21f));
    m.kerb = level::textured("Kerb", "concrete", 1.0f, Vec3(0.5f, 0.49f, 0.46f));
    m.window = mat("Window", Vec3(0.07f, 0.08f, 0.1f));
    m.roof = mat("Roof", Vec3(0.18f, 0.17f, 0.17f));
    m.charred = mat("Charred", Vec3(0.09f, 0.08f, 0.08f));
    m.rust = mat("Rust", Vec3(0.36f, 0.18f, 0.08f));
    m.glass_dark = mat("SmashedGlass", Vec3(0.05f, 0.05f, 0.06f));
    m.wood = mat("CrateWood", Vec3(0.52f, 0.38f, 0.2f));
    m.metal = mat("Metal", Vec3(0.3f, 0.31f, 0.33f));
    m.lamp = mat("LampGlow", Vec3(1.0f, 0.85f, 0.55f), true);
    m.sandbag = mat("Sandbag", Vec3(0.46f, 0.42f, 0.3f));
    m.yard = mat("YardConcrete", Vec3(0.3f, 0.3f, 0.29f));
    return m;
}

struct Builder {
    const StreetLevelTable& table;
    const game::MissionTables& missions;
    Materials m;
    StreetLevel out;
    GameObject* env = nullptr;
    std::vector<std::vector<Ref<GameObject>>> area_boxes;  // per area, for its mission
    RageMode_Script* rage = nullptr;
    level::MissionHud hud;
};

Vec3 area_origin(const Builder& b, const StreetArea& a) {
    return b.missions.setups[static_cast<std::size_t>(a.mission)].PlayerPosition * Vec3(1.0f, 0.0f, 1.0f);
}

using level::box;
using level::hash01;
using level::part;

// [SECTION] light and fog

void build_lighting(Builder& b) { b.out.sun = level::apply_lighting(b.table.lighting, b.env->transform()); }

// [SECTION] the avenue: ground, road, pavements, building rows, street lamps

void building(Builder& b, Transform* parent, int index, float x0, float x1, float z0, float z1, bool faces_south) {
    const StreetLevelTable& t = b.table;
    const float h = t.min_height + (t.max_height - t.min_height) * hash01(index, 7);
    const float w = x1 - x0, d = z1 - z0;
    const Vec3 centre((x0 + x1) * 0.5f, h * 0.5f, (z0 + z1) * 0.5f);
    const bool painted = b.m.facade[0]->texture != nullptr;
    GameObject* g = box(parent, "Building", centre, Vec3(w, h, d), painted ? b.m.facade[index % 4] : b.m.brick[index % 4]);
    Transform* gt = g->transform();
    // Facade details in the block's unit space: window rows on the street side, a roof
    // ledge, a soot-dark ground floor with a boarded door.
    const float face = faces_south ? -0.5f : 0.5f;
    const int floors = std::max(2, static_cast<int>(h / 3.2f));
    // Painted walls carry their windows; flat ones get dark window bands.
    for (int f = 1; f < floors && !painted; ++f) {
        const float y = -0.5f + (static_cast<float>(f) * 3.2f + 1.2f) / h;
        if (y > 0.45f) break;
        part(gt, "Windows", PrimitiveType::Box, Vec3(0.0f, y, face), Vec3(0.8f, 1.3f / h, 0.04f / d), b.m.window);
    }
    part(gt, "RoofLedge", PrimitiveType::Box, Vec3(0.0f, 0.5f, 0.0f), Vec3(1.02f, 0.4f / h, 1.02f), b.m.roof);
    part(gt, "GroundFloor", PrimitiveType::Box, Vec3(0.0f, -0.5f + 1.5f / h, face), Vec3(1.0f, 3.0f / h, 0.03f / d),
         painted ? b.m.shopfront[index % 2] : b.m.brick[3]);
    // A cornice band between the ground floor and the floors above.
    part(gt, "Cornice", PrimitiveType::Box, Vec3(0.0f, -0.5f + 3.1f / h, face), Vec3(1.0f, 0.22f / h, 0.12f / d), b.m.concrete);
    part(gt, "BoardedDoor", PrimitiveType::Box, Vec3(0.1f, -0.5f + 1.1f / h, face), Vec3(1.6f / w, 2.2f / h, 0.06f / d),
         b.m.wood);
}

void street_lamp(Builder& b, Transform* parent, Vec3 at) {
    GameObject* pole = box(parent, "LampPost", at + Vec3(0.0f, 3.0f, 0.0f), Vec3(0.18f, 6.0f, 0.18f), b.m.metal, true,
                           0.0f, game::tags::kMetal);
    part(pole->transform(), "LampArm", PrimitiveType::Box, Vec3(0.0f, 0.48f, 0.0f), Vec3(1.0f, 0.01f, 6.0f), b.m.metal);
    GameObject* head = part(pole->transform(), "LampHead", PrimitiveType::Sphere, Vec3(0.0f, 0.47f, 2.6f),
                            Vec3(2.2f, 0.06f, 2.2f), b.m.lamp);
    // Warm sodium light on the road under it.
    GameObject* glow = GameObject::create("LampLight", head->transform());
    glow->transform()->set_position(head->transform()->position() + Vec3(0.0f, -0.4f, 0.0f));
    auto* light = glow->add_component<PointLight>();
    light->range = 11.0f;
    light->intensity = 2.2f;
}

void build_avenue(Builder& b) {
    const StreetLevelTable& t = b.table;
    Transform* e = b.env->transform();
    const float west = t.west_x, east = t.east_x, len = east - west, mid = (west + east) * 0.5f;
    float deepest = 0.0f;
    for (auto& a : t.areas) deepest = std::max(deepest, a.yard_depth);
    const float front = t.road_half_width + t.pavement_width;  // where the building rows start
    const float north_end = front + deepest + t.block_depth + 10.0f;
    const float south_end = front + t.block_depth + 10.0f;

    // One slab under everything, top at y = 0: the walkable ground.
    box(e, "Ground", Vec3(mid, -0.5f, (north_end - south_end) * 0.5f), Vec3(len + 40.0f, 1.0f, north_end + south_end),
        b.m.ground);
    box(e, "Road", Vec3(mid, 0.005f, 0.0f), Vec3(len, 0.01f, t.road_half_width * 2.0f), b.m.asphalt, false);
    for (float x = west + 2.0f; x < east; x += 8.0f)
        box(e, "RoadMarking", Vec3(x, 0.012f, 0.0f), Vec3(3.0f, 0.005f, 0.18f), b.m.marking, false);
    for (float side : {-1.0f, 1.0f})
        box(e, "RoadEdgeLine", Vec3(mid, 0.012f, side * (t.road_half_width - 0.5f)), Vec3(len, 0.005f, 0.12f), b.m.marking,
            false);
    const float pz = t.road_half_width + t.pavement_width * 0.5f;
    box(e, "Pavement", Vec3(mid, 0.075f, pz), Vec3(len, 0.15f, t.pavement_width), b.m.pavement);
    box(e, "Pavement", Vec3(mid, 0.075f, -pz), Vec3(len, 0.15f, t.pavement_width), b.m.pavement);
    // Kerb stones along both edges of the road, a little proud of the pavement.
    for (float side : {-1.0f, 1.0f})
        box(e, "Kerb", Vec3(mid, 0.085f, side * (t.road_half_width + 0.12f)), Vec3(len, 0.17f, 0.24f), b.m.kerb, false);

    // South row: unbroken but for alleys, each fenced at its mouth; it closes the player's
    // back. Open alleys let the player out behind the row, where the ground ends and the
    // zombies that follow wedge in the alley.
    int index = 0;
    for (float x = west; x < east; ++index) {
        const float w = 10.0f + 8.0f * hash01(index, 3);
        const float x1 = std::min(east, x + w);
        const float alley = hash01(index, 5) > 0.7f ? 2.5f : 0.0f;
        building(b, e, index, x, x1 - alley, -front - t.block_depth, -front, false);
        if (alley > 0.0f)
            box(e, "AlleyFence", Vec3(x1 - alley * 0.5f, 1.5f, -front - 0.3f), Vec3(alley, 3.0f, 0.1f),
                b.m.metal, true, 0.0f, game::tags::kMetal);
        x = x1;
    }
    // The avenue's two ends are closed too: past them the ground runs out.
    for (float end_x : {west - 0.25f, east + 0.25f})
        box(e, "StreetEnd", Vec3(end_x, 3.0f, 0.0f), Vec3(0.5f, 6.0f, front * 2.0f), b.m.concrete);
    // North row, cut where each yard opens (its side blocks are built with the yard).
    for (float x = west; x < east; ++index) {
        const float w = 10.0f + 8.0f * hash01(index, 3);
        float x1 = std::min(east, x + w);
        bool blocked = false;
        for (auto& a : t.areas) {
            const float ox = area_origin(b, a).x, half = a.yard_half_width + 12.0f;
            if (x1 > ox - half && x < ox + half) {
                // Stop at the yard's side block, or skip past it.
                if (x < ox - half) x1 = ox - half;
                else {
                    x = ox + half;
                    blocked = true;
                }
                break;
            }
        }
        if (blocked) continue;
        building(b, e, index, x, x1, front, front + t.block_depth, true);
        x = x1;
    }
    for (float x = west + 6.0f; x < east; x += 24.0f) {
        street_lamp(b, e, Vec3(x, 0.15f, -(t.road_half_width + 0.6f)));
    }
}

// [SECTION] a yard: walkway, cover, burnt cars, crates, lamp posts, manholes

void burnt_car(Builder& b, Transform* parent, Vec3 at, float yaw) {
    // The body carries the collider; cabin and wheels are dressing.
    GameObject* car = box(parent, "BurntCar", at + Vec3(0.0f, 0.7f, 0.0f), Vec3(4.2f, 1.0f, 1.9f), b.m.charred, true, yaw,
                          game::tags::kMetal);
    Transform* c = car->transform();
    part(c, "Cabin", PrimitiveType::Box, Vec3(-0.06f, 0.85f, 0.0f), Vec3(0.55f, 0.7f, 0.9f), b.m.rust);
    part(c, "Windscreen", PrimitiveType::Box, Vec3(0.22f, 0.85f, 0.0f), Vec3(0.02f, 0.55f, 0.85f), b.m.glass_dark);
    for (int i = 0; i < 4; ++i) {
        const float sx = i < 2 ? 0.3f : -0.3f, sz = i % 2 ? 0.5f : -0.5f;
        part(c, "Wheel", PrimitiveType::Cylinder, Vec3(sx, -0.45f, sz), Vec3(0.16f, 0.07f, 0.36f), b.m.charred,
             Vec3(90.0f, 0.0f, 0.0f));
    }
}

void barricade(Builder& b, Transform* parent, Vec3 at, float yaw, float length) {
    // Waist high: cover to crouch behind and shoot over.
    GameObject* g = box(parent, "Barricade", at + Vec3(0.0f, 0.45f, 0.0f), Vec3(length, 0.9f, 0.6f), b.m.concrete, true, yaw);
    part(g->transform(), "Sandbags", PrimitiveType::Capsule, Vec3(0.0f, 0.62f, 0.0f), Vec3(0.45f / length, 0.12f, 0.7f),
         b.m.sandbag, Vec3(0.0f, 0.0f, 90.0f));
}

void crate(Builder& b, Transform* parent, Vec3 at) {
    box(parent, "Crate", at + Vec3(0.0f, 0.5f, 0.0f), Vec3(1.0f), b.m.wood, true, 0.0f, game::tags::kWood);
}

void build_yard(Builder& b, const StreetArea& a) {
    const Vec3 o = area_origin(b, a);
    const StreetLevelTable& t = b.table;
    GameObject* root = GameObject::create("Area_" + a.name, b.env->transform());
    root->transform()->set_position(o);
    b.out.areas.push_back(root);
    Transform* r = root->transform();
    const float front = t.road_half_width + t.pavement_width;
    const float hw = a.yard_half_width;

    box(r, "YardFloor", o + Vec3(0.0f, 0.01f, (front + a.yard_depth) * 0.5f), Vec3(hw * 2.0f, 0.02f, a.yard_depth - front),
        b.m.yard, false);
    // Side and back blocks close the yard: zombies come from its far end, the walkway and
    // the manholes, not round the back.
    const float side_d = a.yard_depth + t.block_depth - front;
    building(b, r, 1000 + a.mission * 3, o.x - hw - 12.0f, o.x - hw, front, front + side_d, true);
    building(b, r, 1001 + a.mission * 3, o.x + hw, o.x + hw + 12.0f, front, front + side_d, true);
    building(b, r, 1002 + a.mission * 3, o.x - hw, o.x + hw, a.yard_depth, a.yard_depth + t.block_depth, true);

    // The walkway across the yard: its underside is the ceiling the ceiling boxes hang in.
    const float wz = a.walkway_z, wy = a.walkway_height;
    box(r, "Walkway", o + Vec3(0.0f, wy, wz), Vec3(hw * 2.0f, 0.4f, 3.5f), b.m.concrete);
    box(r, "WalkwayRail", o + Vec3(0.0f, wy + 0.7f, wz - 1.7f), Vec3(hw * 2.0f, 1.0f, 0.1f), b.m.metal, true, 0.0f,
        game::tags::kMetal);
    for (float sx : {-1.0f, 1.0f})
        box(r, "WalkwayPillar", o + Vec3(sx * (hw - 1.0f), wy * 0.5f, wz), Vec3(0.6f, wy, 0.6f), b.m.concrete);

    for (auto& c : a.cars) burnt_car(b, r, o + Vec3(c.x, 0.0f, c.z), c.yaw);
    for (auto& k : a.barricades) barricade(b, r, o + Vec3(k.x, 0.0f, k.z), k.yaw, k.length);
    for (auto& c : a.crates) crate(b, r, o + c);
    for (auto& l : a.lamp_posts) street_lamp(b, r, o + Vec3(l.x, 0.0f, l.y));
    for (auto& u : a.underground_boxes)
        part(r, "Manhole", PrimitiveType::Cylinder, Vec3(u.x, 0.02f, u.y), Vec3(1.1f, 0.01f, 1.1f), b.m.metal);
}

// [SECTION] spawn boxes and barrels

void build_spawn_boxes(Builder& b, const StreetArea& a, std::size_t area_index) {
    const Vec3 o = area_origin(b, a);
    Transform* r = b.out.areas[area_index]->transform();
    auto& list = b.area_boxes[area_index];
    auto add = [&](Vec3 at, SpawnBoxKind kind) {
        GameObject* g = spawn_box(o + at, kind, r);
        b.out.spawn_boxes.push_back(g);
        list.push_back(g);
    };
    for (auto& p : a.ground_boxes) add(Vec3(p.x, 0.0f, p.y), SpawnBoxKind::Ground);
    // A ceiling box marks where a zombie dropping from the walkway's underside lands (its
    // entry clip is the drop): low enough that the zombie is placed on the ground's mesh,
    // not on the walkway top above, which no path joins to the ground.
    for (auto& p : a.ceiling_boxes) add(Vec3(p.x, kCeilingDropLanding, p.y), SpawnBoxKind::Ceiling);
    for (auto& p : a.underground_boxes) add(Vec3(p.x, -0.6f, p.y), SpawnBoxKind::UnderGround);
}

void build_barrels(Builder& b, const StreetArea& a, std::size_t area_index) {
    const Vec3 o = area_origin(b, a);
    for (auto& p : a.barrels)
        b.out.barrels.push_back(
            exploding_barrel(o + Vec3(p.x, 0.45f, p.y), b.out.game_manager, b.out.areas[area_index]->transform()));
}

// [SECTION] sound table

void build_audio(Builder& b) { b.out.audio = level::build_audio(b.table.sounds); }

// [SECTION] game manager, player rig, mission heads-up display, end screens and pause

void build_game_manager(Builder& b) {
    const level::GameManager gm = level::build_game_manager();
    b.out.game_manager = gm.root;
    b.out.spawner = gm.spawner;
    b.out.score = gm.score;
}

void build_player(Builder& b) {
    const StreetArea& first = b.table.areas.front();
    const auto& row = b.missions.setups[static_cast<std::size_t>(first.mission)];
    const level::Player p =
        level::build_player(row.PlayerPosition, row.PlayerRotation.y, {b.out.game_manager, b.out.spawner, b.out.score});
    b.out.player = p.rig.root;
    b.out.look = p.rig.look;
    b.out.hud = p.rig.hud;
    b.rage = p.rage;
}

void build_mission_hud(Builder& b) {
    b.hud = level::build_mission_hud(*b.out.score, b.rage, b.out.hud);
    level::build_minimap(b.hud.root, b.out.player->transform());
    b.out.mission_hud = b.hud.root;
    b.out.fps_screen = b.hud.fps_screen;
}

void build_end_screens(Builder& b) {
    const level::EndAndPause ep = level::build_end_and_pause(*b.out.score, b.hud, b.out.audio);
    b.out.end_screens = ep.end.canvas;
    b.out.end_ui = ep.end;
    b.out.pause = ep.pause;
    b.out.pause_button = ep.pause_button;
}

// [SECTION] missions and the bootstrap

void build_missions(Builder& b) {
    const level::Bootstrap bootstrap = level::build_bootstrap();
    GameObject* boot_go = bootstrap.root;
    GameMission_DataManger_Script* boot = bootstrap.boot;
    const level::MissionTargets targets{b.out.spawner, b.out.player, b.out.look};
    for (std::size_t i = 0; i < b.table.areas.size(); ++i) {
        const StreetArea& a = b.table.areas[i];
        const auto& row = b.missions.setups[static_cast<std::size_t>(a.mission)];
        Mission_manager* mm = level::add_mission_entry(boot_go, a.mission, row, b.area_boxes[i], targets);
        // The extras wake with the game manager when the run-in ends.
        const level::ExtrasPlace at{area_origin(b, a), a.ground_boxes, a.yard_depth, 6.0f};
        if (GameObject* extras = level::build_mission_extras(row, at, a.name, b.out.game_manager->transform(), mm))
            mm->ExtraOBJs = extras;
        boot->Missions[static_cast<std::size_t>(a.mission)] = mm;
        b.out.missions[a.mission] = mm;
    }
    b.out.bootstrap = boot;
}

// [SECTION] run-in camera and its canvas

std::string run_in_flag(int mission) { return "RLV" + std::to_string(mission - 4); }

void build_run_in_canvas(Builder& b, Button*& skip, GameObject*& letterbox) {
    using namespace ui;
    GameObject* root = canvas("RunInCanvas", 30);
    root->set_active(false);
    skip = button(root->transform(), "SkipButton", Anchor::TopRight, Vec2(-30.0f, -30.0f), Vec2(140.0f, 64.0f), game::tr("button.skip"));
    // Letterbox bars flush with the screen's top and bottom edges (a stretched edge's
    // pivot sits on that edge): shown only during the run-in.
    letterbox = node("Letterbox", nullptr);
    letterbox->add_component<Canvas>()->sort_order = 29;
    Image* top = image(letterbox->transform(), "BarTop", Anchor::StretchTop, Vec2(0.0f), Vec2(0.0f, 80.0f),
                       Vec4(0, 0, 0, 1));
    Image* bottom = image(letterbox->transform(), "BarBottom", Anchor::StretchBottom, Vec2(0.0f),
                          Vec2(0.0f, 80.0f), Vec4(0, 0, 0, 1));
    top->raycast_target = bottom->raycast_target = false;
    letterbox->set_active(false);
    b.out.run_in_canvas = root;
}

void build_cut_scene_camera(Builder& b) {
    Button* skip = nullptr;
    GameObject* letterbox = nullptr;
    build_run_in_canvas(b, skip, letterbox);

    const level::CutSceneCamera cut = level::build_cut_scene_camera(b.table.lighting.fog_color, run_in_controller(b.table, b.missions));
    GameObject* cam = cut.root;
    Animator* anim = cut.anim;
    // The bootstrap looks for the intro behaviours on this object; only the run-in plays here.
    auto* ri = cam->add_component<RunIN_CutScene_ForAll_Script>();
    ri->set_enabled(false);
    ri->GameOBJs = {b.out.player, b.out.game_manager, b.out.mission_hud};
    if (b.out.hud) ri->GameOBJs.push_back(b.out.hud);
    ri->CutSOBJs = {letterbox};
    ri->SkipBTN = skip;
    ri->CameraAnim = anim;
    ri->CutSceneCamera = cam;
    ri->CutSceneCanves = b.out.run_in_canvas;
    ri->CutSceneSound = Sounds::get(b.table.run_in_music);
    for (auto& t : b.table.tracks) ri->GameBGSound.push_back(Sounds::get(t));

    b.out.bootstrap->CutSceneCamera = cam;
    b.out.cut_scene_camera = cam;
    b.out.camera_anim = anim;
    b.out.run_in = ri;
}

// [SECTION] touch-controls loader

void build_loader(Builder& b) {
    const level::Loader l = level::build_loader();
    b.out.loader = l.loader;
    b.out.loading_screen = l.screen;
}

}  // namespace

AnimatorControllerRef run_in_controller(const StreetLevelTable& level, const game::MissionTables& missions) {
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Idle", 1.0f, true);
    c->default_state = "Idle";
    for (const StreetArea& a : level.areas) {
        const std::string flag = run_in_flag(a.mission);
        const Vec3 o = missions.setups[static_cast<std::size_t>(a.mission)].PlayerPosition * Vec3(1.0f, 0.0f, 1.0f);
        auto clip = level::add_camera_flight(*c, flag, "RunIn_" + a.name, a.run_in_length, a.run_in, o);
        // The flight hands over to the player by itself, without a tap on Skip.
        clip->add_event(a.run_in_length, "StartGame_RunIn");
    }
    return c;
}

// [SECTION] the whole level

StreetLevel build_street_level(const StreetLevelTable& level, const game::MissionTables& missions) {
    Builder b{level, missions, make_materials(), {}, nullptr, {}, nullptr, {}};
    b.area_boxes.resize(level.areas.size());
    b.env = GameObject::create("Environment");
    b.out.environment = b.env;

    // The navigation mesh is built from this scene's static colliders once the builder is
    // done; the system has to be there by then for the zombies to find their way.
    World::current().system<NavSystem>();
    build_lighting(b);
    build_avenue(b);
    for (auto& a : level.areas) build_yard(b, a);
    build_audio(b);
    build_game_manager(b);
    for (std::size_t i = 0; i < level.areas.size(); ++i) {
        build_spawn_boxes(b, level.areas[i], i);
        build_barrels(b, level.areas[i], i);
    }
    build_player(b);
    build_mission_hud(b);
    build_end_screens(b);
    build_missions(b);
    build_cut_scene_camera(b);
    build_loader(b);
    level::build_catalogue_holder(missions);
    return b.out;
}

StreetLevel build_street_level() {
    // Both tables are read before anything is built, so a bad one leaves no half level.
    const StreetLevelTable level = load_street_level_table();
    const game::MissionTables missions = game::load_mission_tables();
    return build_street_level(level, missions);
}

}  // namespace content
