// Index of this file
//  [SECTION] shared state and small makers
//  [SECTION] the avenue: ground, road, pavements, building rows, street lamps
//  [SECTION] a yard: walkway, cover, burnt cars, crates, lamp posts, manholes
//  [SECTION] missions and the bootstrap
//  [SECTION] run-in camera and its canvas
//  [SECTION] the whole level
// The spawn boxes, barrels, game manager, player rig, heads-up displays, end screens, pause
// menu and loader are level_kit's, as in the story level.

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
    level::PropLook props;
    StreetLevel out;
    GameObject* env = nullptr;
    std::vector<std::vector<Ref<GameObject>>> area_boxes;  // per area, for its mission
};

Vec3 area_origin(const Builder& b, const StreetArea& a) { return level::area_origin(b.missions, a.mission); }

using level::box;
using level::hash01;
using level::part;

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
        level::lamp_post(b.props, e, Vec3(x, 0.15f, -(t.road_half_width + 0.6f)), true);
    }
}

// [SECTION] a yard: walkway, cover, burnt cars, crates, lamp posts, manholes

void build_yard(Builder& b, const StreetArea& a) {
    const Vec3 o = area_origin(b, a);
    const StreetLevelTable& t = b.table;
    Transform* r = level::area_root(b.out, a.name, o)->transform();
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

    level::walkway(b.props, r, o, hw, a.walkway_z, a.walkway_height);
    // A crate row's height is how many crates up the crate sits; the yards' lamps are lit.
    level::dress_area(b.props, r, o, a, {false, true});
}

// [SECTION] missions and the bootstrap

void build_missions(Builder& b) {
    std::vector<level::MissionArea> areas;
    for (std::size_t i = 0; i < b.table.areas.size(); ++i) {
        const StreetArea& a = b.table.areas[i];
        areas.push_back({a.mission, a.name, {area_origin(b, a), a.ground_boxes, a.yard_depth, 6.0f}, &b.area_boxes[i]});
    }
    level::add_missions(b.out, b.missions, areas);
}

// [SECTION] run-in camera and its canvas

std::string run_in_flag(int mission) { return "RLV" + std::to_string(mission - 4); }

void build_run_in_canvas(Builder& b, Button*& skip, GameObject*& letterbox) {
    GameObject* root = ui::canvas("RunInCanvas", 30);
    root->set_active(false);
    skip = level::skip_button(root->transform(), "SkipButton");
    letterbox = level::build_letterbox();
    b.out.run_in_canvas = root;
}

void build_cut_scene_camera(Builder& b) {
    Button* skip = nullptr;
    GameObject* letterbox = nullptr;
    build_run_in_canvas(b, skip, letterbox);

    const level::CutSceneCamera cut =
        level::add_cut_scene_camera(b.out, b.table.lighting.fog_color, run_in_controller(b.table, b.missions));
    // The bootstrap looks for the intro behaviours on this object; only the run-in plays here.
    auto* ri = cut.root->add_component<RunIN_CutScene_ForAll_Script>();
    level::wire_cut_scene(*ri, b.out, cut, b.out.run_in_canvas, skip, {letterbox}, Sounds::get(b.table.run_in_music));
    for (auto& t : b.table.tracks) ri->GameBGSound.push_back(Sounds::get(t));
    b.out.run_in = ri;
}

}  // namespace

AnimatorControllerRef run_in_controller(const StreetLevelTable& level, const game::MissionTables& missions) {
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Idle", 1.0f, true);
    c->default_state = "Idle";
    for (const StreetArea& a : level.areas) {
        const std::string flag = run_in_flag(a.mission);
        auto clip = level::add_camera_flight(*c, flag, "RunIn_" + a.name, a.run_in_length, a.run_in,
                                             level::area_origin(missions, a.mission));
        // The flight hands over to the player by itself, without a tap on Skip.
        clip->add_event(a.run_in_length, "StartGame_RunIn");
    }
    return c;
}

// [SECTION] the whole level

StreetLevel build_street_level(const StreetLevelTable& level, const game::MissionTables& missions) {
    Builder b{level, missions, make_materials(), {}, {}, nullptr, {}};
    b.props = {b.m.charred, b.m.rust, b.m.glass_dark, b.m.concrete, b.m.sandbag, b.m.wood, b.m.metal, b.m.lamp};
    b.area_boxes.resize(level.areas.size());
    b.env = level::begin_level(b.out, level.lighting);
    build_avenue(b);
    for (auto& a : level.areas) build_yard(b, a);
    b.out.audio = level::build_audio(level.sounds);
    level::add_game_manager(b.out);
    for (std::size_t i = 0; i < level.areas.size(); ++i)
        level::place_spawn_boxes_and_barrels(b.out, level.areas[i], area_origin(b, level.areas[i]),
                                             b.out.areas[i]->transform(), b.area_boxes[i]);
    // The rig stands at the first yard's start; each mission's start moves it to its own.
    level::add_player_and_hud(b.out, missions.setups[static_cast<std::size_t>(level.areas.front().mission)]);
    build_missions(b);
    build_cut_scene_camera(b);
    level::finish_level(b.out, missions);
    return b.out;
}

StreetLevel build_street_level() {
    // Both tables are read before anything is built, so a bad one leaves no half level.
    const StreetLevelTable level = load_street_level_table();
    const game::MissionTables missions = game::load_mission_tables();
    return build_street_level(level, missions);
}

}  // namespace content
