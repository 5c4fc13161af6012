// contact_sheet zombies FILE: every zombie kind of data/zombies.json, built from its
// prefab as a mission builds it, in three poses (standing, walking, striking), drawn by
// the game's renderer into one PNG.
// contact_sheet guns FILE: every weapon's model, in its factory paint and in one of the
// paints the menus sell.

#include <cstdio>
#include <string>
#include <vector>

#include "content/player/gun_models.h"
#include "content/player/gun_table.h"
#include "content/zombies/zombie_kinds.h"
#include "content/zombies/zombie_prefabs.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/window/window.h"
#include "game/zombies/EnmyMovement_Script.h"

using namespace engine;

namespace {

struct Shot {
    const char* state;
    float at;     // normalised time in the state
    float yaw;    // of the zombie, degrees (0 faces the camera)
};

// Builds the whole grid in one world, a column for each kind and a row for each pose. Every cell
// has its own figure, floor and camera, and the cameras split one window between them, so a single
// drawn frame is the finished sheet. Returns 1 if the window, the renderer or the saving fails.
int sheet_zombies(const std::string& file) {
    const auto& kinds = content::zombie_kinds().kinds;
    // The order here is the order of the rows, top to bottom, and the array's length sets the
    // window height: four shots at 240 pixels give 960.
    const Shot shots[] = {{"Idle", 0.3f, 0.0f}, {"Walk", 0.25f, 50.0f}, {"Attack0", 0.55f, 25.0f}, {"Crawl", 0.3f, 60.0f}};
    constexpr int kCell = 240;
    const int cols = static_cast<int>(kinds.size()), rows = static_cast<int>(std::size(shots));
    const int w = cols * kCell, h = rows * kCell;

    Window window;
    WindowOptions o;
    o.title = "contact sheet";
    o.width = w;
    o.height = h;
    o.vsync = false;
    o.resizable = false;
    if (!window.open(o)) {
        std::fprintf(stderr, "contact_sheet: no display (run it under xvfb-run)\n");
        return 1;
    }
    // Declared after the window so that it is destroyed first, while the window its renderer is
    // attached to still exists.
    World world;
    auto& rs = world.system<RenderSystem>();
    if (!rs.attach(&window)) {
        std::fprintf(stderr, "contact_sheet: no OpenGL renderer\n");
        return 1;
    }
    rs.settings.ambient = Vec3(0.42f, 0.45f, 0.52f);
    auto* sun = GameObject::create("Sun");
    sun->transform()->set_euler_angles(Vec3(35, 25, 0));  // from behind the cameras' left
    sun->add_component<Light>()->intensity = 1.1f;

    auto ground = std::make_shared<Material>("Ground", Vec4(0.22f, 0.22f, 0.23f, 1));
    for (int c = 0; c < cols; ++c) {
        const content::ZombieKind& k = kinds[static_cast<std::size_t>(c)];
        // Framed on the body: bats fly at head height.
        const bool bat = k.body == content::ZombieBody::Bat;
        // Reach sets the camera distance and aim the height it looks at. A kind 1.8 high gets
        // reach 1.8 and aim 0.9; one only 0.6 high is framed as if it were 1 high, so it looks
        // small beside the others instead of filling its cell.
        const float reach = bat ? 1.0f : std::max(k.height, 1.0f);
        const float aim = bat ? 1.45f : reach * 0.5f;
        for (int r = 0; r < rows; ++r) {
            const Shot& s = shots[r];
            // Cells stand 30 units apart in the shared world, while each camera is only a few
            // units from its own figure.
            const Vec3 at(static_cast<float>(c) * 30.0f, 0, static_cast<float>(r) * 30.0f);
            GameObject* z = content::zombie_prefab(k).build();
            z->transform()->set_position(at);
            // The camera stands on the negative z side, so the 180 degrees turn the figure towards
            // it and the shot's yaw is added from there.
            z->transform()->set_euler_angles(Vec3(0, 180.0f + s.yaw, 0));
            // Posed, not playing: no one to chase.
            if (auto* m = z->get_component<EnmyMovement_Script>()) m->set_enabled(false);
            if (auto* a = z->get_component<NavMeshAgent>()) a->set_enabled(false);
            auto* anim = z->get_component<Animator>();
            anim->set_bool("IsRunner", false);
            anim->play(s.state, s.at);
            // With the speed at 0 the animator holds the moment chosen by play, so the frames run
            // later do not move the pose on. Walk, for example, stays a quarter of the way
            // through.
            anim->speed = 0.0f;
            auto* floor = GameObject::create("Floor");
            floor->transform()->set_position(at);
            floor->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Plane), ground);

            auto* cam_go = GameObject::create("Camera");
            // The distance grows with the figure so that kinds of different heights fill their
            // cells alike: reach 1.8 gives 3.11 units.
            const float dist = reach * 1.45f + 0.5f;
            cam_go->transform()->set_position(at + Vec3(0, aim + reach * 0.2f, -dist));
            cam_go->transform()->look_at(at + Vec3(0, aim, 0));
            auto* cam = cam_go->add_component<Camera>();
            cam->field_of_view = 40.0f;
            // Red rises by 0.02 a row, which sets the bands of poses apart slightly.
            cam->background = Vec4(0.17f + 0.02f * static_cast<float>(r), 0.2f, 0.25f, 1);
            // The rectangle is in fractions of the window with y counted from the bottom, so the
            // row is flipped to put the first shot on top. With four rows, row 0 starts at 3 * 240
            // / 960 = 0.75.
            cam->rect = ViewRect{static_cast<float>(c) / static_cast<float>(cols),
                                 static_cast<float>(rows - 1 - r) * kCell / static_cast<float>(h),
                                 1.0f / static_cast<float>(cols), static_cast<float>(kCell) / static_cast<float>(h)};
            // Gives every camera a different depth, so the drawing order is fixed: column 1, row 2
            // of four rows gets 6.
            cam->depth = static_cast<float>(c * rows + r);
        }
    }
    // A few frames so every animator has posed its bones, then the picture.
    world.run_frames(3);
    rs.draw_frame();
    if (!rs.save_screenshot(file)) return 1;
    std::printf("contact_sheet: %s (%d kinds, %d poses)\n", file.c_str(), cols, rows);
    return 0;
}

// Lays the guns out in rows of seven and then repeats the whole block below in a sold paint, using
// the same scheme of one camera per cell as the zombie sheet. A gun without a model ends the run
// with 1 before anything is saved.
int sheet_guns(const std::string& file) {
    const auto& guns = content::gun_table().guns;
    constexpr int kCellW = 320, kCellH = 200, kCols = 7;
    const int n = static_cast<int>(guns.size());
    // Rounds up so that a part-filled last row still counts: 10 guns need (10 + 6) / 7 = 2 rows,
    // doubled to 4 for the painted block.
    const int gun_rows = (n + kCols - 1) / kCols, rows = gun_rows * 2;
    const int w = kCols * kCellW, h = rows * kCellH;
    Window window;
    WindowOptions o;
    o.title = "contact sheet";
    o.width = w;
    o.height = h;
    o.vsync = false;
    o.resizable = false;
    if (!window.open(o)) {
        std::fprintf(stderr, "contact_sheet: no display (run it under xvfb-run)\n");
        return 1;
    }
    World world;
    auto& rs = world.system<RenderSystem>();
    if (!rs.attach(&window)) {
        std::fprintf(stderr, "contact_sheet: no OpenGL renderer\n");
        return 1;
    }
    rs.settings.ambient = Vec3(0.45f, 0.47f, 0.52f);
    auto* sun = GameObject::create("Sun");
    sun->transform()->set_euler_angles(Vec3(40, -60, 0));
    sun->add_component<Light>()->intensity = 1.2f;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kCols; ++c) {
            // The remainder brings the painted rows back to the same guns as the factory rows.
            // With 10 guns, row 3, column 1 is gun (3 % 2) * 7 + 1 = 8, the same as row 1; indices
            // past the last gun leave their cells empty.
            const int i = (r % gun_rows) * kCols + c;
            if (i >= n) continue;
            const content::GunStats& s = guns[static_cast<std::size_t>(i)];
            const engine::ModelRef m = content::gun_model(s.slot);
            if (!m) {
                std::fprintf(stderr, "contact_sheet: no model for gun %d\n", s.slot);
                return 1;
            }
            const bool painted = r >= gun_rows;
            // Paint 0 is the factory finish. The lower block cycles through paints 1 to 3 by slot,
            // so slot 4 gets 1 + 4 % 3 = 2 and neighbouring slots differ.
            const int paint = painted ? 1 + s.slot % 3 : 0;
            const Vec3 at(static_cast<float>(c) * 100.0f, 0, static_cast<float>(r) * 100.0f);
            GameObject* holder = GameObject::create("Gun");
            holder->transform()->set_position(at);
            content::instantiate_gun(*m, s.slot, paint, s.colour, holder->transform(), 0);
            // Framing follows the gun's length along z, with a floor of 0.3 so that the camera
            // does not crowd a very short one: a length of 0.2 would otherwise give 0.19.
            const float reach = std::max(s.size.z * 0.95f, 0.3f);
            const Vec3 centre = at + Vec3(0, -s.size.y * 0.1f, s.size.z * 0.1f);
            auto* cam_go = GameObject::create("Camera");
            // Painted guns are seen from the opposite side, so the two blocks together show both
            // sides of each weapon.
            const float side = painted ? -1.0f : 1.0f;
            cam_go->transform()->set_position(centre + Vec3(side * reach * 1.7f, reach * 0.4f, reach * 0.3f));
            cam_go->transform()->look_at(centre);
            auto* cam = cam_go->add_component<Camera>();
            cam->field_of_view = 32.0f;
            // At the smallest reach the camera is only 0.51 to the side of the gun, so the near
            // plane is kept very close to avoid cutting into the model.
            cam->near_clip = 0.02f;
            cam->background = painted ? Vec4(0.3f, 0.33f, 0.38f, 1) : Vec4(0.36f, 0.38f, 0.42f, 1);
            // Flipped like the zombie sheet, which puts the factory block in the upper half of the
            // picture and the painted one in the lower.
            cam->rect = ViewRect{static_cast<float>(c) / kCols, static_cast<float>(rows - 1 - r) / static_cast<float>(rows),
                                 1.0f / kCols, 1.0f / static_cast<float>(rows)};
            cam->depth = static_cast<float>(r * kCols + c);
        }
    world.run_frames(2);
    rs.draw_frame();
    if (!rs.save_screenshot(file)) return 1;
    std::printf("contact_sheet: %s (%d weapons, factory and a sold paint)\n", file.c_str(), n);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Any argument count but two after the program name leaves this empty, which falls through to
    // the usage text and exit code 2. It also means argv[2] is read only when it exists.
    const std::string what = argc == 3 ? argv[1] : "";
    if (what == "zombies") return sheet_zombies(argv[2]);
    if (what == "guns") return sheet_guns(argv[2]);
    std::fprintf(stderr, "usage: contact_sheet zombies|guns FILE.png\n");
    return 2;
}
