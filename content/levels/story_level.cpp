// Index of this file
//  [SECTION] shared state and materials
//  [SECTION] the intro's shamblers
//  [SECTION] an area: floor, walls and what sets each mission's area apart
//  [SECTION] missions and the bootstrap
//  [SECTION] the tutorial's hint panels
//  [SECTION] cut-scene camera, intro canvas, doors and shutter
//  [SECTION] the whole level

#include "content/levels/story_level.h"

#include <memory>
#include <string>

#include "content/controller/controller_scene.h"
#include "content/controller/cover_control.h"
#include "content/ui/ui_kit.h"
#include "content/levels/minimap.h"
#include "content/levels/tutorial_controls.h"
#include "content/zombies/zombie_prefabs.h"
#include "engine/anim/animation_clip.h"
#include "engine/audio/sounds.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/nav_system.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/common/profile_keys.h"
#include "game/cutscenes/BridgeCut_Scene_Script.h"
#include "game/cutscenes/CityCut_Scene_Script.h"
#include "game/cutscenes/CutSceneZombiePos.h"
#include "game/cutscenes/CutScene_HelperScript.h"
#include "game/cutscenes/PrisonCut_Scene_Script.h"
#include "game/cutscenes/TrainCut_Scene_Script.h"
#include "game/cutscenes/Tutorial_CutScene_script.h"
#include "game/cutscenes/TypeWritterEffect_Script.h"
#include "game/mission/GameMission_DataManger_Script.h"
#include "game/mission/Mission_manager.h"
#include "game/mission/Score_Script.h"
#include "game/mission/Tutorial_script.h"
#include "game/player/playerrotate.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/Zombie_Spawner.h"
#include "shell/VoiceOnShow.h"
#include "game/common/strings.h"

namespace content {

using namespace engine;
using level::box;
using level::part;

// [SECTION] shared state and materials

namespace {

struct Materials {
    MaterialRef ground, tiles, plaster, concrete, brick, asphalt, marking, deck, water, gravel, rail, sleeper, charred,
        rust, glass_dark, wood, metal, lamp, sandbag, door, shutter, bed, olive, skin, rags;
};

Materials make_materials() {
    using level::material;
    Materials m;
    m.ground = material("Ground", Vec3(0.22f, 0.21f, 0.19f));
    m.tiles = material("WardTiles", Vec3(0.62f, 0.66f, 0.64f));
    m.plaster = material("WardPlaster", Vec3(0.7f, 0.72f, 0.68f));
    m.concrete = material("Concrete", Vec3(0.5f, 0.49f, 0.46f));
    m.brick = material("BrickRed", Vec3(0.45f, 0.22f, 0.17f));
    m.asphalt = material("Asphalt", Vec3(0.12f, 0.12f, 0.13f));
    m.marking = material("RoadMarking", Vec3(0.75f, 0.72f, 0.6f));
    m.deck = material("BridgeDeck", Vec3(0.27f, 0.27f, 0.28f));
    m.water = material("RiverWater", Vec3(0.08f, 0.16f, 0.2f));
    m.gravel = material("Ballast", Vec3(0.33f, 0.3f, 0.27f));
    m.rail = material("Rail", Vec3(0.4f, 0.38f, 0.36f));
    m.sleeper = material("Sleeper", Vec3(0.25f, 0.17f, 0.1f));
    m.charred = material("Charred", Vec3(0.09f, 0.08f, 0.08f));
    m.rust = material("Rust", Vec3(0.36f, 0.18f, 0.08f));
    m.glass_dark = material("SmashedGlass", Vec3(0.05f, 0.05f, 0.06f));
    m.wood = material("CrateWood", Vec3(0.52f, 0.38f, 0.2f));
    m.metal = material("Metal", Vec3(0.3f, 0.31f, 0.33f));
    m.lamp = material("LampGlow", Vec3(1.0f, 0.85f, 0.55f), true);
    m.sandbag = material("Sandbag", Vec3(0.46f, 0.42f, 0.3f));
    m.door = material("WardDoor", Vec3(0.55f, 0.6f, 0.62f));
    m.shutter = material("GarageShutter", Vec3(0.42f, 0.44f, 0.4f));
    m.bed = material("Bed", Vec3(0.8f, 0.8f, 0.78f));
    m.olive = material("Olive", Vec3(0.28f, 0.31f, 0.2f));
    m.skin = material("ZombieSkin", Vec3(0.42f, 0.5f, 0.36f));
    m.rags = material("Rags", Vec3(0.3f, 0.27f, 0.24f));
    return m;
}

struct Builder {
    const StoryLevelTable& table;
    const game::MissionTables& missions;
    Materials m;
    level::PropLook props;
    StoryLevel out;
    GameObject* env = nullptr;
    std::vector<std::vector<Ref<GameObject>>> area_boxes;  // per area, for its mission
    level::Player player;
    level::MissionHud hud;
    GameObject* tutorial_group = nullptr;  // mission 0's extras
    GameObject* intro_props[5] = {};       // per mission, shown only during its intro
};

Vec3 area_origin(const Builder& b, const StoryArea& a) { return level::area_origin(b.missions, a.mission); }

// The areas' surfaces and walls, mission by mission.
const MaterialRef& floor_of(const Builder& b, int mission) {
    switch (mission) {
        case 0: return b.m.tiles;
        case 2: return b.m.asphalt;
        case 3: return b.m.deck;
        case 4: return b.m.gravel;
        default: return b.m.concrete;
    }
}

const MaterialRef& wall_of(const Builder& b, int mission) {
    switch (mission) {
        case 0: return b.m.plaster;
        case 2: return b.m.brick;
        case 3: return b.m.metal;
        default: return b.m.concrete;
    }
}

// [SECTION] the intro's shamblers

/// A figure of primitives: what the intro shows shambling in (no brain of its own).
GameObject* shambler(Builder& b, Transform* parent, const std::string& name, Vec3 at) {
    GameObject* z = GameObject::create(name, parent);
    z->transform()->set_position(at);
    z->transform()->set_rotation(math::euler(0.0f, 180.0f, 0.0f));
    Transform* t = z->transform();
    part(t, "Body", PrimitiveType::Capsule, Vec3(0.0f, 1.0f, 0.0f), Vec3(0.5f, 0.6f, 0.35f), b.m.rags);
    part(t, "Head", PrimitiveType::Sphere, Vec3(0.0f, 1.75f, 0.05f), Vec3(0.28f), b.m.skin);
    part(t, "ArmL", PrimitiveType::Capsule, Vec3(-0.3f, 1.35f, 0.3f), Vec3(0.12f, 0.35f, 0.12f), b.m.skin,
         Vec3(80.0f, 0.0f, 0.0f));
    part(t, "ArmR", PrimitiveType::Capsule, Vec3(0.3f, 1.3f, 0.3f), Vec3(0.12f, 0.35f, 0.12f), b.m.skin,
         Vec3(70.0f, 0.0f, 0.0f));
    return z;
}

// [SECTION] an area: floor, walls and what sets each mission's area apart

/// A wall along X from x0 to x1 at depth z, with an opening of `gap` metres at x = 0.
void back_wall(Builder& b, Transform* r, Vec3 o, float hw, float z, float height, float gap, const MaterialRef& m) {
    if (gap <= 0.0f) {
        box(r, "Wall", o + Vec3(0.0f, height * 0.5f, z), Vec3(hw * 2.0f + 1.0f, height, 0.5f), m);
        return;
    }
    const float side = hw + 0.5f - gap * 0.5f;
    box(r, "Wall", o + Vec3(-(gap * 0.5f + side * 0.5f), height * 0.5f, z), Vec3(side, height, 0.5f), m);
    box(r, "Wall", o + Vec3(gap * 0.5f + side * 0.5f, height * 0.5f, z), Vec3(side, height, 0.5f), m);
    const float lintel = 3.0f;
    if (height > lintel)
        box(r, "Lintel", o + Vec3(0.0f, (height + lintel) * 0.5f, z), Vec3(gap, height - lintel, 0.5f), m);
}

/// A small room behind the back wall's opening (the clinic's corridor, the garage).
void back_room(Builder& b, Transform* r, Vec3 o, float z0, float width, float depth, float height, const MaterialRef& m) {
    const float hw = width * 0.5f;
    box(r, "Wall", o + Vec3(-hw, height * 0.5f, z0 + depth * 0.5f), Vec3(0.5f, height, depth), m);
    box(r, "Wall", o + Vec3(hw, height * 0.5f, z0 + depth * 0.5f), Vec3(0.5f, height, depth), m);
    box(r, "Wall", o + Vec3(0.0f, height * 0.5f, z0 + depth), Vec3(width + 0.5f, height, 0.5f), m);
    box(r, "Ceiling", o + Vec3(0.0f, height + 0.2f, z0 + depth * 0.5f), Vec3(width + 0.5f, 0.4f, depth), m);
}

constexpr float kDoorGap = 3.0f;
constexpr float kShutterGap = 4.0f;
constexpr float kBackRoomDepth = 7.0f;

// Mission 0: the ward's double door. Each leaf turns on its hinge, its animator switched
// off until the intro starts; they burst open at the table's moment.
void clinic_doors(Builder& b, const StoryArea& a, Transform* r, Vec3 o) {
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;
        GameObject* hinge = GameObject::create(i == 0 ? "Door1" : "Door2", r);
        hinge->transform()->set_position(o + Vec3(side * kDoorGap * 0.5f, 0.0f, a.depth));
        part(hinge->transform(), "Leaf", PrimitiveType::Box, Vec3(-side * kDoorGap * 0.25f, 1.5f, 0.0f),
             Vec3(kDoorGap * 0.5f - 0.05f, 2.95f, 0.1f), b.m.door);
        auto clip = make_clip(std::string("Open_") + (i == 0 ? "Door1" : "Door2"), a.opening_at + 1.2f);
        TransformTrack& track = clip->track("");
        const float open = side < 0.0f ? 100.0f : -100.0f;  // both swing into the ward
        track.euler_key(0.0f, Vec3(0.0f)).euler_key(a.opening_at, Vec3(0.0f));
        track.euler_key(a.opening_at + 0.35f, Vec3(0.0f, open * 0.8f, 0.0f));
        track.euler_key(a.opening_at + 1.2f, Vec3(0.0f, open, 0.0f));
        auto c = std::make_shared<AnimatorController>();
        c->add_state("Open", clip);
        auto* anim = hinge->add_component<Animator>();
        anim->set_controller(c);
        anim->set_enabled(false);
        b.out.doors[i] = anim;
    }
}

// Mission 2: the garage's roller shutter, raised during the intro.
void city_shutter(Builder& b, const StoryArea& a, Transform* r, Vec3 o) {
    GameObject* s = GameObject::create("Shutter", r);
    s->transform()->set_position(o + Vec3(0.0f, 0.0f, a.depth));
    part(s->transform(), "ShutterPlate", PrimitiveType::Box, Vec3(0.0f, 1.5f, 0.0f), Vec3(kShutterGap, 3.0f, 0.12f),
         b.m.shutter);
    for (int k = 0; k < 6; ++k)
        part(s->transform(), "ShutterRib", PrimitiveType::Box, Vec3(0.0f, 0.3f + 0.5f * k, -0.07f),
             Vec3(kShutterGap, 0.05f, 0.03f), b.m.metal);
    auto clip = make_clip("Raise_Shutter", a.opening_at + 2.5f);
    TransformTrack& track = clip->track("");
    const Vec3 p = s->transform()->local_position();
    track.position_key(0.0f, p).position_key(a.opening_at, p).position_key(a.opening_at + 2.5f, p + Vec3(0, 2.8f, 0));
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Raise", clip);
    auto* anim = s->add_component<Animator>();
    anim->set_controller(c);
    anim->set_enabled(false);
    b.out.shutter = anim;
}

void prison_cells(Builder& b, const StoryArea& a, Transform* r, Vec3 o) {
    // Cell rows behind bars along both side walls; the bars stop bullets and zombies alike.
    const float cell = 3.0f;
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * (a.half_width - cell);
        GameObject* bars = box(r, "CellBars", o + Vec3(x, a.wall_height * 0.5f, a.depth * 0.5f),
                               Vec3(0.08f, a.wall_height, a.depth - 2.0f), b.m.metal, true, 0.0f, game::tags::kMetal);
        bars->get_component<MeshRenderer>()->set_enabled(false);  // the bars below are what shows
        for (float z = 1.5f; z < a.depth - 1.0f; z += 0.5f)
            part(r, "Bar", PrimitiveType::Cylinder, o + Vec3(x, a.wall_height * 0.5f, z),
                 Vec3(0.05f, a.wall_height * 0.5f, 0.05f), b.m.rust);
        for (float z = cell; z < a.depth - 1.0f; z += cell)
            box(r, "CellWall", o + Vec3(side * (a.half_width - cell * 0.5f), a.wall_height * 0.5f, z),
                Vec3(cell, a.wall_height, 0.25f), b.m.concrete);
    }
    part(r, "PrisonSign", PrimitiveType::Box, o + Vec3(0.0f, a.wall_height - 0.8f, a.depth - 0.3f),
         Vec3(4.0f, 0.8f, 0.05f), b.m.olive);
}

void bridge_river(Builder& b, const StoryArea& a, Transform* r, Vec3 o) {
    // The river under the deck, out past both railings, and the towers with their cables.
    for (float side : {-1.0f, 1.0f}) {
        part(r, "River", PrimitiveType::Box, o + Vec3(side * (a.half_width + 20.0f), 0.02f, a.depth * 0.5f),
             Vec3(39.0f, 0.01f, a.depth + a.front + 40.0f), b.m.water);
        for (float z : {a.depth * 0.25f, a.depth * 0.75f}) {
            box(r, "BridgeTower", o + Vec3(side * (a.half_width + 1.0f), 9.0f, z), Vec3(1.4f, 18.0f, 1.4f), b.m.concrete);
            part(r, "Cable", PrimitiveType::Cylinder, o + Vec3(side * (a.half_width + 1.0f), 12.0f, z - 6.0f),
                 Vec3(0.06f, 7.0f, 0.06f), b.m.metal, Vec3(-60.0f, 0.0f, 0.0f));
        }
    }
    for (float z = -a.front; z < a.depth; z += 6.0f)
        part(r, "LaneMarking", PrimitiveType::Box, o + Vec3(0.0f, 0.015f, z), Vec3(0.18f, 0.005f, 3.0f), b.m.marking);
}

void rail_yard(Builder& b, const StoryArea& a, Transform* r, Vec3 o) {
    // Two tracks running away from the player, and the helicopter that came down on them.
    for (float tx : {-a.half_width * 0.5f, a.half_width * 0.5f}) {
        for (float rx : {-0.72f, 0.72f})
            part(r, "Rail", PrimitiveType::Box, o + Vec3(tx + rx, 0.08f, a.depth * 0.5f), Vec3(0.08f, 0.16f, a.depth + a.front),
                 b.m.rail);
        for (float z = -a.front + 0.5f; z < a.depth; z += 0.8f)
            part(r, "Sleeper", PrimitiveType::Box, o + Vec3(tx, 0.04f, z), Vec3(2.4f, 0.08f, 0.25f), b.m.sleeper);
    }
    const Vec3 heli = o + Vec3(a.half_width * 0.2f, 0.0f, a.depth * 0.72f);
    GameObject* body = box(r, "HelicopterWreck", heli + Vec3(0.0f, 1.3f, 0.0f), Vec3(2.6f, 2.4f, 6.0f), b.m.olive, true,
                           25.0f, game::tags::kMetal);
    Transform* bt = body->transform();
    part(bt, "TailBoom", PrimitiveType::Box, Vec3(0.0f, 0.25f, -1.1f), Vec3(0.25f, 0.25f, 1.2f), b.m.olive);
    part(bt, "Cockpit", PrimitiveType::Sphere, Vec3(0.0f, 0.05f, 0.5f), Vec3(0.9f, 0.8f, 0.3f), b.m.glass_dark);
    part(bt, "RotorBent", PrimitiveType::Box, Vec3(0.3f, 0.55f, 0.0f), Vec3(3.0f, 0.02f, 0.05f), b.m.charred,
         Vec3(0.0f, 30.0f, 12.0f));
    part(bt, "Smoke", PrimitiveType::Sphere, Vec3(0.0f, 0.9f, -0.2f), Vec3(1.2f, 0.8f, 0.5f), b.m.charred);
}

void build_area(Builder& b, const StoryArea& a) {
    const Vec3 o = area_origin(b, a);
    Transform* r = level::area_root(b.out, a.name, o)->transform();
    const float hw = a.half_width, h = a.wall_height;
    const MaterialRef& wall = wall_of(b, a.mission);

    box(r, "AreaFloor", o + Vec3(0.0f, 0.01f, (a.depth - a.front) * 0.5f), Vec3(hw * 2.0f, 0.02f, a.depth + a.front),
        floor_of(b, a.mission), false);
    // Closed on every side: zombies come from the spawn boxes, and nobody walks into the
    // next mission's area.
    for (float side : {-1.0f, 1.0f})
        box(r, "Wall", o + Vec3(side * (hw + 0.25f), h * 0.5f, (a.depth - a.front) * 0.5f), Vec3(0.5f, h, a.depth + a.front),
            wall);
    box(r, "Wall", o + Vec3(0.0f, h * 0.5f, -a.front), Vec3(hw * 2.0f + 1.0f, h, 0.5f), wall);
    const float gap = a.mission == 0 ? kDoorGap : a.mission == 2 ? kShutterGap : 0.0f;
    back_wall(b, r, o, hw, a.depth, std::max(h, 3.5f), gap, wall);
    if (gap > 0.0f) back_room(b, r, o + Vec3(0.0f, 0.0f, a.depth), 0.25f, gap + 4.0f, kBackRoomDepth, 3.2f, wall);

    if (a.walkway_z > 0.0f) level::walkway(b.props, r, o, hw, a.walkway_z, a.walkway_height);

    const MaterialRef& block = a.mission == 0 ? b.m.bed : a.mission == 4 ? b.m.rust : b.m.concrete;
    for (auto& k : a.blocks)
        box(r, a.mission == 0 ? "Bed" : a.mission == 4 ? "Wagon" : "Block", o + Vec3(k.x, k.height * 0.5f, k.z),
            Vec3(k.width, k.height, k.depth), block, true, k.yaw, a.mission == 4 ? game::tags::kMetal : game::tags::kConcrete);
    // A crate row's height is how many crates stand stacked; the areas' lamps are dark.
    level::dress_area(b.props, r, o, a, {true, false});

    switch (a.mission) {
        case 0: {
            clinic_doors(b, a, r, o);
            // The three that come through the doors in the intro, and the marks they head for.
            GameObject* props = GameObject::create("IntroProps_" + a.name, r);
            for (std::size_t i = 0; i < a.intro_zombies.size(); ++i) {
                const Vec4& z = a.intro_zombies[i];
                GameObject* fig = shambler(b, props->transform(), "IntroZombie" + std::to_string(i + 1),
                                           o + Vec3(z.x, 0.0f, z.y));
                GameObject* mark = GameObject::create("IntroZombieMark" + std::to_string(i + 1), props->transform());
                mark->transform()->set_position(o + Vec3(z.z, 0.0f, z.w));
                auto* slide = fig->add_component<CutSceneZombiePos>();
                slide->EndPosZom = mark->transform();
                slide->LerpTime = a.intro_zombie_rate;
                b.out.intro_zombies[i] = fig;
            }
            props->set_active(false);
            b.intro_props[0] = props;
            break;
        }
        case 1: prison_cells(b, a, r, o); break;
        case 2:
            city_shutter(b, a, r, o);
            level::burnt_car(b.props, r, o + Vec3(0.0f, 0.0f, a.depth + 3.5f), 90.0f);  // the car in the garage
            break;
        case 3: bridge_river(b, a, r, o); break;
        case 4: rail_yard(b, a, r, o); break;
        default: break;
    }
}

void build_ground(Builder& b) {
    float west = 1e9f, east = -1e9f, north = 0.0f, south = 0.0f;
    for (auto& a : b.table.areas) {
        const Vec3 o = area_origin(b, a);
        west = std::min(west, o.x - a.half_width - 45.0f);
        east = std::max(east, o.x + a.half_width + 45.0f);
        north = std::max(north, o.z + a.depth + kBackRoomDepth + 10.0f);
        south = std::min(south, o.z - a.front - 10.0f);
    }
    // One slab under everything, top at y = 0: the walkable ground.
    box(b.env->transform(), "Ground", Vec3((west + east) * 0.5f, -0.5f, (north + south) * 0.5f),
        Vec3(east - west, 1.0f, north - south), b.m.ground);
}

// [SECTION] missions and the bootstrap

void build_missions(Builder& b) {
    std::vector<level::MissionArea> areas;
    for (std::size_t i = 0; i < b.table.areas.size(); ++i) {
        const StoryArea& a = b.table.areas[i];
        // Mission 0 always has a group for its extras, since the tutorial sits in it.
        areas.push_back({a.mission, a.name, {area_origin(b, a), a.ground_boxes, a.depth, 5.0f}, &b.area_boxes[i],
                         a.mission == 0});
    }
    const std::vector<GameObject*> extras = level::add_missions(b.out, b.missions, areas);
    for (std::size_t i = 0; i < areas.size(); ++i)
        if (areas[i].mission == 0) b.tutorial_group = extras[i];
}

// [SECTION] the tutorial's hint panels

// The lessons' panels sit on a canvas above the touch controls. The dark overlay and the
// hints let touches through (the look lesson needs the look pad under them); each panel's
// tap target stands over the control it teaches and reports the action.
void build_tutorial(Builder& b) {
    using namespace ui;
    if (!b.tutorial_group) return;
    GameObject* root = canvas("TutorialCanvas", 25);
    Transform* r = root->transform();
    Image* black = image(r, "TutorialBlackScreen", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), Vec4(0, 0, 0, 0.6f));
    black->raycast_target = false;
    black->game_object()->set_active(false);

    GameObject* tut_go = GameObject::create("Tutorial", b.tutorial_group->transform());
    auto* tut = tut_go->add_component<Tutorial_script>();
    tut->BlackScreen = black->game_object();
    // It starts once it holds the touch controls (another scene): see TutorialControlsLink.
    tut->set_enabled(false);
    tut_go->add_component<TutorialControlsLink>()->tutorial = tut;

    // The action buttons sit on the side the player chose (the touch controls follow it).
    const bool right = stick_on_right(game::profile::get_int(game::profile::kPlayerControlSet, 0));
    const Anchor corner = right ? Anchor::BottomLeft : Anchor::BottomRight;
    const float mirror = right ? -1.0f : 1.0f;
    struct Lesson {
        const char* name;
        const char* hint;
        const char* target;  // empty: no tap target (the look lesson waits for the look pad)
        Vec2 at;             // the look pad's spot, from the action buttons' corner
        const char* touch;   // the touch button the target stands over (another scene)
        GameObject* over;    // or the heads-up control it stands over
    };
    GameObject* heal = b.player.rig.heal_button ? b.player.rig.heal_button->game_object() : nullptr;
    Button* rage_btn = right ? b.hud.rage_right : b.hud.rage_left;
    GameObject* rage = rage_btn ? rage_btn->game_object() : nullptr;
    const Lesson lessons[] = {
        {"TutorialMoveAround", game::tr("tutorial.look").c_str(), "", Vec2(-420.0f, 360.0f), "", nullptr},
        {"TutorialFire", game::tr("tutorial.fire").c_str(), game::tr("tutorial.fire_tap").c_str(), Vec2(0.0f), "Fire1", nullptr},
        {"TutorialReload", game::tr("tutorial.reload").c_str(), game::tr("tutorial.reload_tap").c_str(), Vec2(0.0f), "Reload", nullptr},
        {"TutorialRage", game::tr("tutorial.rage").c_str(), game::tr("tutorial.rage_tap").c_str(), Vec2(0.0f), "", rage},
        {"TutorialHeal", game::tr("tutorial.heal").c_str(), game::tr("tutorial.heal_tap").c_str(), Vec2(0.0f), "", heal},
        {"TutorialGrenade", game::tr("tutorial.grenade").c_str(), game::tr("tutorial.grenade_tap").c_str(), Vec2(0.0f), "ThrowGrenade", nullptr},
    };
    GameObject* panels[6] = {};
    Button* targets[6] = {};
    const char* spoken[6] = {"Voice_Tutorial_Look",  "Voice_Tutorial_Fire", "Voice_Tutorial_Reload",
                             "Voice_Tutorial_Rage",  "Voice_Tutorial_Heal", "Voice_Tutorial_Grenade"};
    for (int i = 0; i < 6; ++i) {
        const Lesson& l = lessons[i];
        GameObject* p = node(std::string(l.name) + "Screen", r);
        // The hint is spoken as it shows (silent when the build has no spoken lines).
        if (ClipRef line = Sounds::get(spoken[i])) p->add_component<VoiceOnShow>()->Line = line;
        place(p, Anchor::Stretch, Vec2(0.0f), Vec2(0.0f));
        Text* hint = text(p->transform(), std::string(l.name) + "Hint", Anchor::Center, Vec2(0.0f, 180.0f),
                          Vec2(900.0f, 60.0f), l.hint, ui::Type::Title);
        hint->raycast_target = false;
        if (*l.target) {
            // Placed over the control it teaches, wherever that control is laid out.
            Button* t = button(p->transform(), std::string(l.name) + "Tap", Anchor::Center, Vec2(0.0f),
                               Vec2(140.0f, 100.0f), l.target);
            auto* cover = t->game_object()->add_component<CoverControl>();
            cover->button_name = l.touch;
            cover->target = l.over;
            cover->margin = 8.0f;
            t->on_click().add_listener([tut] { tut->Set_BlockCheck(); });
            targets[i] = t;
        } else {
            Image* spot = image(p->transform(), std::string(l.name) + "Spot", corner, Vec2(mirror * l.at.x, l.at.y),
                                Vec2(360.0f, 240.0f), Vec4(1.0f, 1.0f, 1.0f, 0.12f));
            spot->raycast_target = false;
        }
        p->set_active(false);
        panels[i] = p;
    }
    tut->MoveAroundScreen = panels[0];
    tut->FireScreen = panels[1];
    tut->ReloadScreen = panels[2];
    tut->RageScreen = panels[3];
    tut->HealthScreen = panels[4];
    tut->GernadeScreen = panels[5];
    tut->FireBtn = targets[1]->game_object();  // hidden until the fire lesson shows it

    // Stand-ins until the touch controls (another scene) are linked, and for a level run
    // without them: the tutorial presses and releases the touch buttons by name.
    GameObject* relays = node("TutorialRelays", r);
    relays->set_active(false);
    Button* reload = button(relays->transform(), "TutorialReloadBTN", Anchor::Center, Vec2(0.0f), Vec2(48.0f), "");
    Button* grenade = button(relays->transform(), "TutorialGrenadeBTN", Anchor::Center, Vec2(0.0f), Vec2(48.0f), "");
    // A throw starts when the grenade button is let go; the click holds it down first.
    grenade->on_click().add_listener([] {
        if (VirtualInput* vi = input().input_with_button("ThrowGrenade")) vi->set_button_state("ThrowGrenade", true);
    });
    tut->ReloadBtn = reload;
    tut->GernadeBtn = grenade;

    tut->HealthBtn = b.player.rig.heal_button;
    tut->RageBtn = rage_btn;
    tut->GunChangerBtn = b.player.rig.switch_button;
    tut->TwisterBtn = b.player.rig.twist_button;
    tut->PauseBtn = b.out.pause_button;
    const int gun = game::profile::get_int(game::profile::kEquippedWeaponID, 0);
    if (gun >= 0 && gun < static_cast<int>(b.player.rig.weapons.size()) && b.player.rig.weapons[gun]) tut->Gun = b.player.rig.weapons[gun];
    else tut->Gun = b.player.rig.weapons[0];
    b.out.tutorial = tut;
    b.out.tutorial_canvas = root;
}

// [SECTION] cut-scene camera, intro canvas, doors and shutter

std::string intro_flag(int mission) { return "LV" + std::to_string(mission + 1); }

void build_intro_canvas(Builder& b, GameObject*& letterbox) {
    using namespace ui;
    GameObject* root = canvas("IntroCanvas", 30);
    root->set_active(false);
    Transform* r = root->transform();
    b.out.skip = level::skip_button(r, kIntroSkipButton);
    // The hero's thoughts, bottom centre; the dialogue routines show and hide the line.
    Text* line = text(r, kIntroDialogueText, Anchor::Bottom, Vec2(0.0f, 120.0f), Vec2(1100.0f, 60.0f), "", ui::Type::Heading);
    line->raycast_target = false;
    line->game_object()->set_active(false);
    b.out.dialogue = line;
    // The mission's name types itself out whenever the intro's canvas comes up.
    Text* title = text(r, "IntroMissionTitle", Anchor::Top, Vec2(0.0f, -120.0f), Vec2(900.0f, 56.0f), "", ui::Type::Title);
    title->raycast_target = false;
    auto* tw = title->game_object()->add_component<TypeWritterEffect_Script>();
    tw->MainText = title;
    tw->IsMissionName = true;
    tw->Timedelay = b.table.type_delay;
    b.out.title = tw;

    letterbox = level::build_letterbox();
    b.out.intro_canvas = root;
}

template <class Intro>
Intro* add_intro(Builder& b, const level::CutSceneCamera& cam, GameObject* letterbox, int mission) {
    auto* s = cam.root->add_component<Intro>();
    std::vector<GameObject*> shown{letterbox};
    if (b.intro_props[mission]) shown.push_back(b.intro_props[mission]);
    level::wire_cut_scene(*s, b.out, cam, b.out.intro_canvas, b.out.skip, shown, Sounds::get(b.table.intro_music));
    s->DialogeText = b.out.dialogue;
    s->GameBGSound = Sounds::get(b.table.mission_music);
    b.out.intros[mission] = s;
    return s;
}

void build_cut_scene_camera(Builder& b) {
    GameObject* letterbox = nullptr;
    build_intro_canvas(b, letterbox);

    const level::CutSceneCamera cam =
        level::add_cut_scene_camera(b.out, b.table.lighting.fog_color, intro_controller(b.table, b.missions));
    auto* tut = add_intro<Tutorial_CutScene_script>(b, cam, letterbox, 0);
    tut->Zombie1 = b.out.intro_zombies[0];
    tut->Zombie2 = b.out.intro_zombies[1];
    tut->Zombie3 = b.out.intro_zombies[2];
    add_intro<PrisonCut_Scene_Script>(b, cam, letterbox, 1);
    add_intro<CityCut_Scene_Script>(b, cam, letterbox, 2);
    add_intro<BridgeCut_Scene_Script>(b, cam, letterbox, 3);
    add_intro<TrainCut_Scene_Script>(b, cam, letterbox, 4);

    // The bootstrap finds the doors and the shutter through this before their intros.
    auto* helper = GameObject::create("CutSceneHelper")->add_component<CutScene_HelperScript>();
    helper->Door1 = b.out.doors[0];
    helper->Door2 = b.out.doors[1];
    helper->Shutter = b.out.shutter;
    b.out.helper = helper;
}

}  // namespace

AnimatorControllerRef intro_controller(const StoryLevelTable& level, const game::MissionTables& missions) {
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Idle", 1.0f, true);
    c->default_state = "Idle";
    for (const StoryArea& a : level.areas) {
        const std::string flag = intro_flag(a.mission);
        auto clip = level::add_camera_flight(*c, flag, "Intro_" + a.name, a.intro_length, a.intro_keys,
                                             level::area_origin(missions, a.mission));
        // The flight starts each line of the hero's thoughts; the last one ends the intro.
        for (std::size_t i = 0; i < a.dialogue_at.size(); ++i)
            clip->add_event(a.dialogue_at[i], flag + "_Dialoge" + std::to_string(i + 1));
    }
    return c;
}

// [SECTION] the whole level

StoryLevel build_story_level(const StoryLevelTable& level, const game::MissionTables& missions) {
    Builder b{level, missions, make_materials(), {}, {}, nullptr, {}, {}, {}, nullptr, {}};
    b.props = {b.m.charred, b.m.rust, b.m.glass_dark, b.m.concrete, b.m.sandbag, b.m.wood, b.m.metal, b.m.lamp};
    b.area_boxes.resize(level.areas.size());
    b.env = level::begin_level(b.out, level.lighting);
    build_ground(b);
    for (auto& a : level.areas) build_area(b, a);
    b.out.audio = level::build_audio(level.sounds);
    level::add_game_manager(b.out);
    for (std::size_t i = 0; i < level.areas.size(); ++i)
        level::place_spawn_boxes_and_barrels(b.out, level.areas[i], area_origin(b, level.areas[i]),
                                             b.out.areas[i]->transform(), b.area_boxes[i]);
    // The rig stands at mission 0's start; each mission's start moves it to its own.
    const level::PlayerAndHud ph = level::add_player_and_hud(b.out, missions.setups[0]);
    b.player = ph.player;
    b.hud = ph.hud;
    build_missions(b);
    build_tutorial(b);
    build_cut_scene_camera(b);
    level::finish_level(b.out, missions);
    return b.out;
}

StoryLevel build_story_level() {
    // Both tables are read before anything is built, so a bad one leaves no half level.
    const StoryLevelTable level = load_story_level_table();
    const game::MissionTables missions = game::load_mission_tables();
    return build_story_level(level, missions);
}

}  // namespace content
