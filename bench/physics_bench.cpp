// Our physics layer against the same Bullet calls made directly.
// Raycast: 500 static colliders (boxes and spheres on four layers), one closest-hit ray with a
// layer mask per iteration. PhysicsStep: 200 dynamic bodies hopping on a floor, one 0.02 s step
// per iteration (ours includes the transform sync, the pose write-back and contact events).

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace engine;

// `size` is the full edge of a box or the diameter of a sphere, so code that needs a radius or
// half extents halves it.
struct Placed {
    Vec3 pos;
    float size;
    bool sphere;
    int layer;
};

// The fixed seed gives both raycast benchmarks the same scene. Every third entry is a sphere (167
// of 500), and the layers cycle 0 to 3, which puts 125 colliders on each.
std::vector<Placed> scene_500() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xz(-50.0f, 50.0f), y(0.0f, 4.0f), s(0.5f, 2.0f);
    std::vector<Placed> out;
    for (int i = 0; i < 500; ++i) out.push_back({Vec3(xz(rng), y(rng), xz(rng)), s(rng), i % 3 == 0, i % 4});
    return out;
}

struct Ray {
    Vec3 from, dir;
};

// Rays start 1.5 above the ground and dip slightly: over the 100 unit length one falls about 2,
// ending near y -0.5. The count must stay a power of two, because the loops wrap their index with
// `& 255`.
std::vector<Ray> rays_256() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xz(-50.0f, 50.0f), a(0.0f, 6.2831853f);
    std::vector<Ray> out;
    for (int i = 0; i < 256; ++i) {
        float ang = a(rng);
        out.push_back({Vec3(xz(rng), 1.5f, xz(rng)), Vec3(std::sin(ang), -0.02f, std::cos(ang))});
    }
    return out;
}

constexpr float kRayLength = 100.0f;
// Bits 0, 2 and 3 make 13. Layer 1 is left out, so a quarter of the colliders must be passed over
// by each ray.
constexpr std::uint32_t kMask = (1u << 0) | (1u << 2) | (1u << 3);

void BM_Ours_Raycast(benchmark::State& state) {
    log::set_terminal(false);
    World w;
    for (const Placed& p : scene_500()) {
        GameObject* g = GameObject::create("c");
        g->set_layer(p.layer);
        g->transform()->set_position(p.pos);
        if (p.sphere)
            g->add_component<SphereCollider>()->set_radius(p.size * 0.5f);
        else
            g->add_component<BoxCollider>()->set_size(Vec3(p.size));
    }
    // This frame runs before the timed loop, as does the single step in the bare version.
    w.run_frames(1);
    auto rays = rays_256();
    std::size_t i = 0;
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ & 255];
        hits += Physics::raycast(r.from, r.dir, hit, kRayLength, kMask);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Ours_Raycast);

// Replaces Bullet's own group and mask test with the layer test. Layer 2 gives 13 & 4, which is
// not zero, so it can be hit; layer 1 gives 13 & 2 = 0 and is skipped. The layer is read from the
// user index, so each object needs setUserIndex with a value from 0 to 31 before a ray is cast.
struct MaskedRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return (kMask & (1u << o->getUserIndex())) != 0;
    }
};

// Member order matters: `world` keeps pointers to the four members above it, so they must be built
// before it and destroyed after it. Shapes and objects come last and are therefore freed before
// the world.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    ~BareWorld() {
        // Objects are taken out first, since the world would otherwise still hold pointers to them
        // when its own destructor runs. The upcast gives null for plain collision objects, which
        // selects the matching removal call.
        for (auto& o : objects) {
            if (auto* b = btRigidBody::upcast(o.get()))
                world.removeRigidBody(b);
            else
                world.removeCollisionObject(o.get());
        }
    }
};

void BM_Bare_Raycast(benchmark::State& state) {
    BareWorld bw;
    for (const Placed& p : scene_500()) {
        if (p.sphere)
            bw.shapes.push_back(std::make_unique<btSphereShape>(p.size * 0.5f));
        else
            bw.shapes.push_back(std::make_unique<btBoxShape>(btVector3(p.size, p.size, p.size) * 0.5f));
        // A plain collision object is static by default, so it needs no mass or rigid body.
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(bw.shapes.back().get());
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.pos.x, p.pos.y, p.pos.z)));
        o->setUserIndex(p.layer);
        bw.world.addCollisionObject(o.get());
        bw.objects.push_back(std::move(o));
    }
    bw.world.stepSimulation(0.02f, 0, 0.02f);  // as the engine world has stepped once
    auto rays = rays_256();
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ & 255];
        // Bullet takes two end points rather than a direction and a length. The directions are
        // slightly longer than 1, so they are normalized to make the ray exactly kRayLength long.
        Vec3 to = r.from + math::normalized(r.dir) * kRayLength;
        btVector3 a(r.from.x, r.from.y, r.from.z), b(to.x, to.y, to.z);
        // The callback keeps the closest hit found so far, so each ray needs a fresh one; a reused
        // one would carry over the last hit.
        MaskedRay cb(a, b);
        bw.world.rayTest(a, b, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    // A check on the comparison: over many full cycles of the 256 rays, this should come close to
    // the other benchmark's rate if both see the same scene.
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Bare_Raycast);

constexpr int kBodies = 200;
// In steps of 0.02 s, this is one hop per simulated second.
constexpr int kHopEvery = 50;

// Ten rows of twenty, 1.5 apart, so bodies 1 wide start with a gap of 0.5. Body 47 (column 7, row
// 2) starts at (-4.5, 0.7, -4). Row 0 just touches the floor, whose top is at y 0, and each later
// row starts 0.1 higher.
Vec3 body_start(int i) { return Vec3(float(i % 20) * 1.5f - 15.0f, 0.5f + float(i / 20) * 0.1f, float(i / 20) * 1.5f - 7.0f); }

void BM_Ours_PhysicsStep(benchmark::State& state) {
    log::set_terminal(false);
    World w;
    GameObject* floor = GameObject::create("floor");
    floor->transform()->set_position(Vec3(0, -0.5f, 0));
    floor->add_component<BoxCollider>()->set_size(Vec3(100, 1, 100));
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < kBodies; ++i) {
        GameObject* g = GameObject::create("b");
        g->transform()->set_position(body_start(i));
        if (i % 2)
            g->add_component<SphereCollider>()->set_radius(0.5f);
        else
            g->add_component<BoxCollider>()->set_size(Vec3(1));
        bodies.push_back(g->add_component<Rigidbody>());
    }
    auto& ps = w.system<PhysicsSystem>();
    ps.sync_transforms();
    long n = 0;
    for (auto _ : state) {
        // The post-increment makes the first hop fall on step 0, then on 50, 100 and so on.
        if (n++ % kHopEvery == 0)
            for (Rigidbody* rb : bodies) rb->add_force(Vec3(0, 2, 0), ForceMode::VelocityChange);
        ps.step(0.02f);
    }
    state.counters["contacts"] = ps.contact_pair_count();
}
BENCHMARK(BM_Ours_PhysicsStep);

void BM_Bare_PhysicsStep(benchmark::State& state) {
    BareWorld bw;
    bw.world.setGravity(btVector3(0, -9.81f, 0));
    bw.shapes.push_back(std::make_unique<btBoxShape>(btVector3(50, 0.5f, 50)));
    auto floor = std::make_unique<btCollisionObject>();
    floor->setCollisionShape(bw.shapes.back().get());
    floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    bw.world.addCollisionObject(floor.get());
    bw.objects.push_back(std::move(floor));
    // One sphere and one cube are shared by all 200 bodies. The raw pointers stay valid when
    // `shapes` grows, because the vector moves the unique_ptrs and not the shapes.
    bw.shapes.push_back(std::make_unique<btSphereShape>(0.5f));
    btCollisionShape* sphere = bw.shapes.back().get();
    bw.shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
    btCollisionShape* cube = bw.shapes.back().get();
    std::vector<btRigidBody*> bodies;
    for (int i = 0; i < kBodies; ++i) {
        btCollisionShape* s = i % 2 ? sphere : cube;
        btVector3 inertia;
        // Bullet does not work out inertia from the mass by itself; left at zero, the bodies would
        // not rotate.
        s->calculateLocalInertia(1.0f, inertia);
        // With no motion state, the starting pose comes from m_startWorldTransform, so it must be
        // set before the body is constructed.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, s, inertia);
        Vec3 p = body_start(i);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        auto b = std::make_unique<btRigidBody>(info);
        bw.world.addRigidBody(b.get());
        bodies.push_back(b.get());
        bw.objects.push_back(std::move(b));
    }
    long n = 0;
    for (auto _ : state) {
        if (n++ % kHopEvery == 0)
            for (btRigidBody* b : bodies) {
                b->setLinearVelocity(b->getLinearVelocity() + btVector3(0, 2, 0));
                // Setting a velocity does not wake a sleeping body, so without this one that had
                // come to rest would miss its hop.
                b->activate(true);
            }
        // Zero substeps turns off Bullet's fixed-step accumulator, so each call makes exactly one
        // step of 0.02 s.
        bw.world.stepSimulation(0.02f, 0, 0.02f);
    }
}
BENCHMARK(BM_Bare_PhysicsStep);

}  // namespace
