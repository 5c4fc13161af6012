// Ray casts, overlaps and sweeps against real Bullet shapes.

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/engine/physics/physics_fixture.h"

namespace {
// Counts calls of the replaced operator new for the whole test program. Atomic, since allocations
// may come from other threads.
std::atomic<long> g_news{0};
std::atomic<long> g_bullet_allocs{0};
// Takes memory from malloc directly, so an allocation made by Bullet shows up in its own counter
// and not in g_news as well.
void* count_alloc(size_t n) {
    ++g_bullet_allocs;
    return std::malloc(n);
}
void count_free(void* p) { std::free(p); }
}  // namespace

// These replace the global allocator to count allocations; GCC then warns that free() meets
// a pointer from operator new, which is exactly the pairing we define.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++g_news;
    // malloc(0) may return null, but operator new must return a usable pointer even for zero
    // bytes, hence at least one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single form, so an array allocation is counted once.
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++g_news;
    // This form reports failure by returning null, so the result of malloc is passed on unchecked.
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
// The replaced forms of new get their memory from malloc, so the matching deletes have to hand it
// to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace physics_test {
namespace {

class Queries : public PhysicsTest {};

constexpr int kEnemies = 14;
constexpr int kStoppers = 24;

// One mask and what the ray should find with it. For a miss the distance is not looked at.
struct RayCase {
    const char* what;
    std::uint32_t mask;
    const char* expect;  // nullptr: no hit
    float distance;
};

TEST_F(Queries, RayStopsAtNearestColliderOfItsMask) {
    // A bullet stopper at z = 5 in front of an enemy at z = 10, a plain wall at z = 15.
    box("stopper", Vec3(0, 0, 5), Vec3(1), kStoppers);
    box("enemy", Vec3(0, 0, 10), Vec3(1), kEnemies);
    box("wall", Vec3(0, 0, 15), Vec3(1), 0);
    const RayCase cases[] = {
        {"every layer: the nearest", kAllLayers, "stopper", 4.5f},
        {"enemies and stoppers: the stopper hides the enemy", (1u << kEnemies) | (1u << kStoppers), "stopper", 4.5f},
        {"enemies only: the stopper is ignored", 1u << kEnemies, "enemy", 9.5f},
        {"default layer only", 1u << 0, "wall", 14.5f},
        {"a layer nobody is on", 1u << 3, nullptr, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool got = Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.0f, c.mask);
        ASSERT_EQ(got, c.expect != nullptr);
        // After a miss there is no collider to ask, so the checks below would dereference nothing
        // useful.
        if (!got) continue;
        EXPECT_EQ(hit.collider->game_object()->name(), c.expect);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along +z, so the z of the hit point equals the
        // distance: 10 - 0.5 = 9.5 for the enemy.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        EXPECT_EQ(hit.transform, hit.collider->transform());
    }
    RaycastHit hit;
    // The nearest face is at 4.5, half a metre beyond the limit.
    EXPECT_FALSE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 4.0f)) << "max distance is respected";
    EXPECT_FALSE(Physics::raycast(Vec3(0), Vec3(0, 0, -1), hit)) << "nothing behind";
}

TEST_F(Queries, LayerAndActivityChangesAtRunTimeCount) {
    GameObject* a = box("a", Vec3(0, 0, 5), Vec3(1), 3);
    box("b", Vec3(0, 0, 10), Vec3(1), 3);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, 1u << 3));
    EXPECT_EQ(hit.collider->game_object(), a);

    a->set_layer(5);  // e.g. a dead zombie moved off the enemy layer
    // No frame has run since the layer changed, so the query itself must see the new layer. The
    // same holds for the active and enabled switches below.
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, 1u << 3));
    EXPECT_EQ(hit.collider->game_object()->name(), "b");

    a->set_layer(3);
    a->set_active(false);
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider->game_object()->name(), "b");
    a->set_active(true);
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider->game_object(), a);

    a->get_component<BoxCollider>()->set_enabled(false);
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider->game_object()->name(), "b");
    a->get_component<BoxCollider>()->set_enabled(true);

    world.destroy(a);
    // destroy() is given a frame to take effect, unlike the switches above, which are queried at
    // once.
    world.run_frames(1);
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider->game_object()->name(), "b");
}

TEST_F(Queries, MovedTransformsAreFollowed) {
    GameObject* a = box("a", Vec3(0, 0, 5), Vec3(1));
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    a->transform()->set_position(Vec3(0, 0, 8));
    world.run_frames(1);
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);

    // Rotated and scaled: a 1 x 1 x 4 box turned 90 degrees about Y lies across X.
    a->transform()->set_local_scale(Vec3(1, 1, 4));
    a->transform()->set_rotation(math::euler(0, 90, 0));
    // Brings the changed transform into the physics world without running a frame.
    Physics::sync_transforms();
    ASSERT_TRUE(Physics::raycast(Vec3(1.8f, 0, 0), Vec3(0, 0, 1), hit));
    // The long side now covers x = -2 to 2, so a ray at 1.8 hits and one at 2.2 misses. Its depth
    // along z is 1, so the near face is at 8 - 0.5.
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    EXPECT_FALSE(Physics::raycast(Vec3(2.2f, 0, 0), Vec3(0, 0, 1), hit));
}

TEST_F(Queries, ScaledToZeroLeavesTheWorldAndComesBack) {
    // A severed limb is scaled to zero: rays must pass where it was.
    GameObject* limb = box("limb", Vec3(0, 0, 5), Vec3(1));
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    limb->transform()->set_local_scale(Vec3(0));
    world.run_frames(1);
    EXPECT_FALSE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    // Overlaps are asked as well as rays, since a shape shrunk to a point could still be found
    // there.
    EXPECT_TRUE(Physics::overlap_sphere(Vec3(0, 0, 5), 0.2f).empty());
    limb->transform()->set_local_scale(Vec3(1));
    world.run_frames(1);
    EXPECT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
}

TEST_F(Queries, TriggersOnlyWhenAsked) {
    GameObject* t = box("zone", Vec3(0, 0, 5), Vec3(1));
    t->get_component<BoxCollider>()->set_is_trigger(true);
    box("wall", Vec3(0, 0, 10), Vec3(1));
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->game_object()->name(), "wall");
    // The last argument lets triggers count. By default the ray passed through the zone to the
    // wall behind it.
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, kAllLayers, true));
    EXPECT_EQ(hit.collider->game_object()->name(), "zone");
    EXPECT_TRUE(hit.collider->is_trigger());
}

TEST_F(Queries, RaycastAllIsNearestFirst) {
    // Created out of order on purpose: far, near, mid. Results in creation order would fail the
    // checks below.
    box("far", Vec3(0, 0, 9), Vec3(1));
    box("near", Vec3(0, 0, 3), Vec3(1));
    box("mid", Vec3(0, 0, 6), Vec3(1), 7);
    auto hits = Physics::raycast_all(Vec3(0), Vec3(0, 0, 1));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->game_object()->name(), "near");
    EXPECT_EQ(hits[1].collider->game_object()->name(), "mid");
    EXPECT_EQ(hits[2].collider->game_object()->name(), "far");
    EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3f);
    // This form fills the given vector and returns the number of hits. The mask leaves out layer
    // 7, and with it the middle box.
    EXPECT_EQ(Physics::raycast_all(Vec3(0), Vec3(0, 0, 1), hits, 100, ~(1u << 7)), 2);
}

TEST_F(Queries, RayReportsTheBodyAndTheChildColliderItStruck) {
    GameObject* zombie = GameObject::create("zombie");
    zombie->transform()->set_position(Vec3(0, 0, 5));
    auto* rb = zombie->add_component<Rigidbody>();
    rb->set_is_kinematic(true);
    // The body's own box covers y = -0.5 to 0.5 and the head 0.7 to 1.3, so the rays at y = 0 and
    // y = 1 can each meet one of them.
    zombie->add_component<BoxCollider>()->set_size(Vec3(1, 1, 1));
    GameObject* head = GameObject::create("head", zombie->transform());
    head->transform()->set_local_position(Vec3(0, 1, 0));
    head->set_tag("ZombieHead");
    head->add_component<SphereCollider>()->set_radius(0.3f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->game_object(), head);
    // The head has no body of its own; the hit names the one on its parent, while the collider
    // stays the part that was struck.
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.distance, 4.7f, 1e-3f);
    ASSERT_TRUE(Physics::raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->game_object(), zombie);
    EXPECT_EQ(hit.collider->attached_rigidbody(), rb);
}

TEST_F(Queries, OverlapSphereReturnsEveryTouchingColliderInCreationOrder) {
    GameObject* c = box("c", Vec3(3.0f, 0, 0), Vec3(2));  // face at x = 2: touching a radius-2.5 sphere
    GameObject* a = box("a", Vec3(0, 0, 1), Vec3(1));
    GameObject* far = box("far", Vec3(0, 0, 4), Vec3(1));  // nearest face at 3.5: outside
    // The centre is 2 m away and the near side 1.4, so the ball reaches well into the sphere of
    // 2.5.
    GameObject* b = ball("b", Vec3(-2, 0, 0), 0.6f);
    GameObject* trig = box("trig", Vec3(0, -2, 0), Vec3(1), 9);
    trig->get_component<BoxCollider>()->set_is_trigger(true);
    (void)far;

    // Triggers are included unless the caller declines them, the reverse of a ray cast.
    std::vector<Collider*> found = Physics::overlap_sphere(Vec3(0), 2.5f);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0]->game_object(), c);
    EXPECT_EQ(found[1]->game_object(), a);
    EXPECT_EQ(found[2]->game_object(), b);
    EXPECT_EQ(found[3]->game_object(), trig);

    std::vector<Collider*> buf;
    buf.reserve(16);
    // The mask drops layer 9 and the next call drops triggers. Both remove the same box, so 3
    // remain each time.
    EXPECT_EQ(Physics::overlap_sphere(Vec3(0), 2.5f, buf, ~(1u << 9)), 3);
    EXPECT_EQ(Physics::overlap_sphere(Vec3(0), 2.5f, buf, kAllLayers, false), 3);
    EXPECT_EQ(Physics::overlap_sphere(Vec3(0, 50, 0), 2.5f, buf), 0);
    EXPECT_TRUE(Physics::check_sphere(Vec3(0), 2.5f));
    EXPECT_FALSE(Physics::check_sphere(Vec3(0, 50, 0), 2.5f));
}

TEST_F(Queries, SphereCastAndMeshCollider) {
    GameObject* g = GameObject::create("ground");
    auto* mc = g->add_component<MeshCollider>();
    // The order of the corners gives (b - a) x (c - a) = (0, 400, 0), a face that looks up. The
    // normal checked below agrees with it.
    mc->set_mesh({{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}}, {0, 1, 2, 0, 2, 3});
    g->transform()->set_position(Vec3(0, -1, 0));
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(2, 5, 2), Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(hit.collider, mc);
    ASSERT_TRUE(Physics::sphere_cast(Vec3(0, 5, 0), 0.5f, Vec3(0, -1, 0), hit));
    // The distance is how far the sphere's centre travels: from 5 down to -1 + 0.5 = -0.5.
    EXPECT_NEAR(hit.distance, 5.5f, 1e-2f);
    EXPECT_FALSE(Physics::sphere_cast(Vec3(0, 5, 0), 0.5f, Vec3(0, 1, 0), hit));
}

TEST_F(Queries, InvalidSizeWarnsNamesTheObjectAndIsSkipped) {
    // Starts before the colliders are made, so a warning given at creation is caught too.
    log::Capture cap;
    GameObject* flat = GameObject::create("flat_crate");
    flat->transform()->set_position(Vec3(0, 0, 5));
    flat->add_component<BoxCollider>()->set_size(Vec3(1, 0, 1));
    GameObject* neg = GameObject::create("bad_ball");
    neg->transform()->set_position(Vec3(0, 0, 7));
    neg->add_component<SphereCollider>()->set_radius(-1);
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    // One warning for the flat box and one for the negative radius. Both lie on the ray's path, so
    // the miss above shows that neither has a shape in the world.
    EXPECT_EQ(cap.count(log::Level::Warning), 2);
    EXPECT_TRUE(cap.contains("flat_crate"));
    EXPECT_TRUE(cap.contains("bad_ball"));
    world.run_frames(3);
    EXPECT_EQ(cap.count(log::Level::Warning), 2) << "warned once, not every step";
    // Fixed later: it joins the world.
    flat->get_component<BoxCollider>()->set_size(Vec3(1));
    // No frame runs in between: the corrected size is enough to make the next query find the box.
    EXPECT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
}

TEST_F(Queries, RaysAndOverlapsDoNotAllocate) {
    // Ten columns at x = 0 to 18 and five rows at z = 3 to 11, both 2 m apart, with layers 0 to 3
    // in turn.
    for (int i = 0; i < 50; ++i) box("b", Vec3(float(i % 10) * 2, 0, float(i / 10) * 2 + 3), Vec3(1), i % 4);
    RaycastHit hit;
    std::vector<Collider*> buf;
    // Room for more than the 50 boxes, so filling the buffer cannot make the vector grow.
    buf.reserve(64);
    // Warm up (Bullet keeps its ray stacks after the first use).
    for (int i = 0; i < 3; ++i) {
        Physics::raycast(Vec3(0, 0, 0), Vec3(0.1f, 0, 1), hit, 100, 1u << 1);
        Physics::overlap_sphere(Vec3(4, 0, 6), 3.0f, buf);
        world.run_frames(1);
    }
    // Installed after the warm-up, so what Bullet sets up on first use is not counted.
    btAlignedAllocSetCustom(count_alloc, count_free);
    // Building the scene has already raised the counters, so the test looks at the difference.
    long news = g_news, bullet = g_bullet_allocs;
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
        // Odd i gives an odd x, and the ray passes between two columns. Even i looks for layer 2,
        // which is found at x = 0, 4, 8, 12 and 16.
        hits += Physics::raycast(Vec3(float(i % 20), 0, 0), Vec3(0, 0, 1), hit, 100, i % 2 ? kAllLayers : 1u << 2);
        Physics::overlap_sphere(Vec3(float(i % 20), 0, 6), 2.0f, buf);
    }
    // Read before the checks, because googletest's own code may allocate.
    long new_count = g_news - news, bullet_count = g_bullet_allocs - bullet;
    // Null pointers put Bullet's default allocator back for whatever runs next.
    btAlignedAllocSetCustom(nullptr, nullptr);
    // 5 of the 20 positions hit and each is visited ten times, which makes 50. Without this check,
    // rays that met nothing could pass the test.
    EXPECT_GE(hits, 50);
    EXPECT_EQ(new_count, 0);
    EXPECT_EQ(bullet_count, 0);
}

}  // namespace
}  // namespace physics_test
