// Lookups by type: components through their remembered type ids, and finds that remember
// a miss only until something they could see appears.
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {

struct Base : Behaviour {};
struct Derived : Base {};
struct Interface {
    virtual ~Interface() = default;
    int tag = 7;
};
// The interface is the second base: its pointer differs from the component's.
struct Mixed : Behaviour, Interface {};
struct Plain : Component {};
struct Unrelated : Behaviour {};
struct Late : Behaviour {};

}  // namespace

TEST(Lookup, GetComponentSeesBasesAndSecondBasesAndSkipsOthers) {
    World world;
    // Two objects with the same types in other orders: remembered answers are per type,
    // not per position.
    for (int order = 0; order < 2; ++order) {
        GameObject* go = GameObject::create("g");
        Plain* plain = nullptr;
        Derived* derived = nullptr;
        Mixed* mixed = nullptr;
        if (order == 0) {
            plain = go->add_component<Plain>();
            derived = go->add_component<Derived>();
            mixed = go->add_component<Mixed>();
        } else {
            mixed = go->add_component<Mixed>();
            derived = go->add_component<Derived>();
            plain = go->add_component<Plain>();
        }
        for (int again = 0; again < 2; ++again) {
            SCOPED_TRACE(testing::Message() << "order " << order << " pass " << again);
            EXPECT_EQ(go->get_component<Plain>(), plain);
            EXPECT_EQ(go->get_component<Derived>(), derived);
            EXPECT_EQ(go->get_component<Base>(), static_cast<Base*>(derived));
            EXPECT_EQ(go->get_component<Mixed>(), mixed);
            Interface* i = go->get_component<Interface>();
            ASSERT_EQ(i, static_cast<Interface*>(mixed));
            EXPECT_EQ(i->tag, 7);
            EXPECT_EQ(go->get_component<Unrelated>(), nullptr);
            EXPECT_EQ(go->get_component<Transform>(), go->transform());
            EXPECT_EQ(go->get_component<Behaviour>(), order == 0 ? static_cast<Behaviour*>(derived)
                                                                 : static_cast<Behaviour*>(mixed));
            EXPECT_EQ(go->get_components<Behaviour>().size(), 2u);
            EXPECT_EQ(go->get_components<Component>().size(), 4u);  // with the transform
        }
    }
}

TEST(Lookup, RememberedMissEndsWhenSomethingFindableAppears) {
    World world;
    EXPECT_EQ(world.find_object_of_type<Late>(), nullptr);
    EXPECT_EQ(world.find_object_of_type<Late>(true), nullptr);

    // Added to an object that is already there.
    GameObject* a = GameObject::create("a");
    EXPECT_EQ(world.find_object_of_type<Late>(), nullptr);
    Late* la = a->add_component<Late>();
    EXPECT_EQ(world.find_object_of_type<Late>(), la);
    world.destroy(la);
    world.step(1.0 / 60);
    EXPECT_EQ(world.find_object_of_type<Late>(), nullptr);

    // Built inactive: seen only when asked for inactive ones, then once activated.
    GameObject* b = GameObject::create("b");
    b->set_active(false);
    Late* lb = b->add_component<Late>();
    EXPECT_EQ(world.find_object_of_type<Late>(), nullptr);
    EXPECT_EQ(world.find_object_of_type<Late>(true), lb);
    b->set_active(true);
    EXPECT_EQ(world.find_object_of_type<Late>(), lb);

    // Under an inactive parent, then moved out from under it.
    GameObject* hidden = GameObject::create("hidden");
    hidden->set_active(false);
    GameObject* c = GameObject::create("c", hidden->transform());
    Late* lc = c->add_component<Late>();
    world.destroy(b);
    world.step(1.0 / 60);
    EXPECT_EQ(world.find_object_of_type<Late>(), nullptr);
    c->transform()->set_parent(nullptr);
    EXPECT_EQ(world.find_object_of_type<Late>(), lc);

    // Another world's miss is its own.
    {
        World inner;
        EXPECT_EQ(inner.find_object_of_type<Late>(), nullptr);
    }
    EXPECT_EQ(world.find_object_of_type<Late>(), lc);
}

// With no world there is nothing to act on: the call stops the program and says why, on
// the terminal too when the log is not mirrored there (a normal run writes it to a file).
TEST(WorldDeathTest, CurrentWithoutAWorldStopsWithAMessage) {
    ASSERT_FALSE(engine::World::has_current());
    engine::log::set_terminal(false);
    EXPECT_DEATH(engine::World::current(), "no world exists");
    engine::log::set_terminal(true);
}
