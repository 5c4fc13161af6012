// Messages by name to an object, its children and its parents; transforms; determinism.
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {

// Checks messages sent by name through a hierarchy, the arithmetic of parented transforms, and the
// repeatability of random draws and whole runs. Receivers add up what reaches them, so both the
// count returned by a send and the totals show who was reached. The determinism test plays a
// random run in a fresh world for each seed and compares the recorded traces.
struct Receiver : Behaviour {
    float got = 0;
    int count = 0;
    void awake() override {
        on_message("Damage", [this](const MessageArg& a) {
            got += arg_as<float>(a);
            ++count;
        });
    }
};

}  // namespace

TEST(Messages, ReachObjectChildrenOrParentsAsAsked) {
    World world;
    auto* root = GameObject::create("root");
    auto* mid = GameObject::create("mid", root->transform());
    auto* leaf = GameObject::create("leaf", mid->transform());
    auto* r_root = root->add_component<Receiver>();
    auto* r_mid = mid->add_component<Receiver>();
    auto* r_leaf = leaf->add_component<Receiver>();

    EXPECT_EQ(mid->send_message("Damage", 5.0f), 1);
    EXPECT_EQ(root->broadcast_message("Damage", 1.0f), 3);
    // The count includes the sender's own object: leaf, mid and root.
    EXPECT_EQ(leaf->send_message_upwards("Damage", 10.0f), 3);
    // Root got 1 + 10, mid 5 + 1 + 10 and leaf 1 + 10.
    EXPECT_FLOAT_EQ(r_root->got, 11.0f);
    EXPECT_FLOAT_EQ(r_mid->got, 16.0f);
    EXPECT_FLOAT_EQ(r_leaf->got, 11.0f);

    leaf->set_active(false);  // broadcasts skip inactive children
    EXPECT_EQ(root->broadcast_message("Damage", 1.0f), 2);
}

TEST(Messages, NoReceiverIsFineUnlessRequired) {
    World world;
    log::Capture cap;
    auto* go = GameObject::create("lonely");
    EXPECT_EQ(go->send_message("doNormal"), 0);
    EXPECT_EQ(cap.count(log::Level::Error), 0);
    go->send_message("doNormal", {}, SendOptions::RequireReceiver);
    EXPECT_TRUE(cap.contains("doNormal has no receiver"));
}

TEST(Transforms, ParentingComposesAndKeepsWorldPoseWhenAsked) {
    World world;
    auto* a = GameObject::create("a");
    auto* b = GameObject::create("b");
    a->transform()->set_position({10, 0, 0});
    a->transform()->set_rotation(math::euler(0, 90, 0));
    // With false the pose is not preserved; b takes its place from its local values under a.
    b->transform()->set_parent(a->transform(), false);
    b->transform()->set_local_position({0, 0, 1});  // one metre ahead of a, which faces +X
    Vec3 p = b->transform()->position();
    // The quarter turn about Y points a's forward along +X, so one metre ahead of x = 10 is x =
    // 11.
    EXPECT_NEAR(p.x, 11.0f, 1e-5);
    EXPECT_NEAR(p.z, 0.0f, 1e-5);
    Vec3 f = b->transform()->forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-5);

    // With true the local values are reworked so that b stays at x = 11 without its parent.
    b->transform()->set_parent(nullptr, true);
    EXPECT_NEAR(b->transform()->position().x, 11.0f, 1e-5);
    EXPECT_EQ(a->transform()->child_count(), 0);

    auto* c = GameObject::create("c", a->transform());
    auto* d = GameObject::create("d", c->transform());
    EXPECT_EQ(a->transform()->find("c/d"), d->transform());
    // A cycle is refused: a debug build stops there, a release build logs it and goes on.
    if constexpr (ENGINE_CHECKS_STOP) {
        // The death check runs the call in a separate process, so the hierarchy here is unchanged.
        EXPECT_DEATH(a->transform()->set_parent(d->transform()), "would make a cycle");
    } else {
        log::Capture cap;
        a->transform()->set_parent(d->transform());
        EXPECT_EQ(a->transform()->parent(), nullptr);
        EXPECT_TRUE(cap.contains("cycle"));
    }
}

TEST(Random, RangesFollowTheirBoundsAndSeedsRepeat) {
    World world;
    Rng a(7), b(7);
    bool saw_low = false;
    for (int i = 0; i < 2000; ++i) {
        int v = a.range(0, 3);
        ASSERT_EQ(v, b.range(0, 3));
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        saw_low |= v == 0;
        float f = a.range(-1.0f, 1.0f);
        // The result is dropped, but b must draw whenever a does or the next integers would no
        // longer match.
        b.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(saw_low);
    EXPECT_EQ(a.range(5, 5), 5);
}

namespace {
// A small chaotic run: spawns and kills objects at random; the trace must repeat exactly.
struct Chaos : Behaviour {
    // Borrowed from run_chaos and written only in update, so it must live as long as frames are
    // run.
    std::vector<int>* trace;
    explicit Chaos(std::vector<int>* t) : trace(t) {}
    void update() override {
        int r = Random::range(0, 100);
        trace->push_back(r);
        // Draws go from 0 to 99: 30 of them spawn and 19, from 81 up, destroy, so the population
        // tends to grow.
        if (r < 30) GameObject::create("spawn");
        if (r > 80) {
            auto& objs = World::current().objects();
            // With more than one object, the last is not the first created, so the chaos object
            // itself survives.
            if (objs.size() > 1) World::current().destroy(objs.back().get());
        }
    }
};
std::vector<int> run_chaos(std::uint64_t seed) {
    World world;
    // Seeded before the first frame, so that every draw of the run follows from the seed.
    world.random().seed_with(seed);
    std::vector<int> trace;
    GameObject::create("chaos")->add_component<Chaos>(&trace);
    world.run_frames(500);
    trace.push_back(static_cast<int>(world.object_count()));
    return trace;
}
}  // namespace

TEST(Determinism, SameSeedSameRunFrameForFrame) {
    EXPECT_EQ(run_chaos(3), run_chaos(3));
    // Different seeds must differ, or the equality above could hold with the seed ignored.
    EXPECT_NE(run_chaos(3), run_chaos(4));
}
