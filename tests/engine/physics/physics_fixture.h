/*
 * Builds small physics scenes from one-line calls and gives each test a World to run them in. A
 * collider alone makes a fixed obstacle, and adding a Rigidbody makes an object that falls.
 */
#pragma once
// Small scene builders shared by the physics tests.

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace physics_test {

using namespace engine;

inline GameObject* box(const char* name, Vec3 pos, Vec3 size, int layer = 0) {
    GameObject* g = GameObject::create(name);
    g->set_layer(layer);
    g->transform()->set_position(pos);
    g->add_component<BoxCollider>()->set_size(size);
    return g;
}

inline GameObject* ball(const char* name, Vec3 pos, float radius, float mass = 1.0f) {
    GameObject* g = GameObject::create(name);
    g->transform()->set_position(pos);
    g->add_component<SphereCollider>()->set_radius(radius);
    g->add_component<Rigidbody>()->set_mass(mass);
    return g;
}

/// A 40 x 40 m floor whose top is at y = top.
inline GameObject* floor_at(float top = 0.0f, int layer = 0) {
    // The box is 1 m thick, so its centre lies 0.5 below the wanted top.
    return box("floor", Vec3(0, top - 0.5f, 0), Vec3(40, 1, 40), layer);
}

class PhysicsTest : public ::testing::Test {
protected:
    // The World member is built before this body runs and destroyed after the destructor's, so its
    // own start and end fall outside the quiet period.
    PhysicsTest() { log::set_terminal(false); }
    ~PhysicsTest() override { log::set_terminal(true); }
    World world;
};

}  // namespace physics_test
