// The mesh built from a scene's static colliders (Bullet-backed physics module).

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace {

using engine::GameObject;
using engine::Vec3;

GameObject* box(const char* name, Vec3 pos, Vec3 size) {
    GameObject* go = GameObject::create(name);
    go->transform()->set_position(pos);
    go->add_component<engine::BoxCollider>()->set_size(size);
    return go;
}

// A floor slab, a wall across the middle, a loose crate (a rigid body) and a trigger volume.
void build_yard(const engine::Scene&) {
    box("Floor", {0, -0.25f, 0}, {30, 0.5f, 30});
    box("Wall", {0, 1, 0}, {8, 2, 1});
    GameObject* crate = box("Crate", {0, 0.5f, -8}, {1, 1, 1});
    crate->add_component<engine::Rigidbody>();
    GameObject* zone = box("Zone", {6, 0.5f, -8}, {4, 1, 4});
    zone->get_component<engine::BoxCollider>()->set_is_trigger(true);
    GameObject* z = GameObject::create("zombie");
    z->transform()->set_position({0, 0, -5});
    z->add_component<engine::NavMeshAgent>();
    box("Zombie_Body", {0, 1, -5}, {0.6f, 1.8f, 0.6f})->transform()->set_parent(z->transform());
}

TEST(NavScene, MeshComesFromStaticCollidersWhenTheSceneIsBuilt) {
    engine::log::set_terminal(false);
    engine::World w;
    w.system<engine::NavSystem>();  // present before the load, as the app sets it up
    w.scenes().register_scene({"Yard", 1, build_yard, {}});
    ASSERT_TRUE(w.scenes().load_scene_now("Yard"));
    auto& nav = w.system<engine::NavSystem>();
    ASSERT_TRUE(nav.has_mesh());

    // The wall is in the way; the crate (dynamic), the trigger and the zombie's own body are not.
    std::vector<Vec3> path;
    ASSERT_TRUE(nav.calculate_path({0, 0, -5}, {0, 0, 5}, path));
    float length = 0.0f;
    for (std::size_t i = 1; i < path.size(); ++i) length += engine::math::distance(path[i - 1], path[i]);
    EXPECT_GT(length, 11.0f);
    Vec3 on;
    EXPECT_TRUE(nav.sample_position({0, 0, -8}, 0.3f, on));  // under the crate: floor
    EXPECT_LT(on.y, 0.3f);
    EXPECT_TRUE(nav.sample_position({6, 0, -8}, 0.3f, on));  // inside the trigger: floor
    EXPECT_TRUE(nav.sample_position({0, 0, -5}, 0.3f, on));  // where the zombie stands

    auto* agent = w.find("zombie")->get_component<engine::NavMeshAgent>();
    ASSERT_TRUE(agent->set_destination({0, 0, 5}));
    for (int i = 0; i < 60 * 12; ++i) {
        w.step(1.0 / 60.0);
        Vec3 p = agent->transform()->position();
        ASSERT_FALSE(std::fabs(p.x) < 4.0f && std::fabs(p.z) < 0.5f) << "walked into the wall";
    }
    EXPECT_LT(engine::math::distance(agent->transform()->position(), Vec3(0, 0, 5)), 0.2f);
    EXPECT_LT(std::fabs(agent->transform()->position().y), 0.01f);  // on the floor, not a voxel above

    // Reloading the unchanged scene reuses the mesh.
    auto again = nav.rebuild();
    EXPECT_TRUE(again.ok && again.unchanged);
    engine::log::set_terminal(true);
}

}  // namespace
