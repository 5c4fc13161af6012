// Zombie wave: the yard of the wave workload with N zombies walking at the player.
// Ours: the real zombie prefab (movement, stats, animator, agent, six body-part colliders)
// and the real player rig walking its 5 m circle, one World::step per iteration.
// Bare: the same bodies and agents stepped with Bullet and DetourCrowd directly: one
// kinematic compound of six shapes per zombie following its crowd agent, a kinematic
// capsule for the player swept along the same circle, and the same re-path policy
// (new target after 0.5 m of player movement or every 30 frames, staggered).
// Both run 3000 frames, the length of the app's wave workload.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "content/zombies/bench_wave.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_backend.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/assets/model.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kFrames = 3000;

void BM_Ours_ZombieWave(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::log::set_terminal(false);
    engine::World world;
    content::WaveBench b = content::build_wave_bench(n);
    for (auto _ : state) {
        content::step_bench_player(b);
        world.step(kDt);
    }
    benchmark::DoNotOptimize(b.player->transform()->position());
    state.SetItemsProcessed(state.iterations() * n);
    engine::log::set_terminal(true);
}

struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    ~BareWorld() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    btCollisionObject* add_static(btCollisionShape* s, btVector3 at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(s);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    btRigidBody* add_kinematic(btCollisionShape* s, btVector3 at) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, s);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        auto body = std::make_unique<btRigidBody>(info);
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get());
        btRigidBody* raw = body.get();
        objects.push_back(std::move(body));
        return raw;
    }
    template <class S, class... A>
    S* shape(A&&... a) {
        shapes.push_back(std::make_unique<S>(std::forward<A>(a)...));
        return static_cast<S*>(shapes.back().get());
    }
};

void BM_Bare_ZombieWave(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::log::set_terminal(false);
    // The navigation mesh of the same yard, built by the engine (not timed).
    std::shared_ptr<const engine::nav::BuiltMesh> built;
    {
        engine::World scratch;
        content::build_bench_yard();
        built = scratch.system<engine::NavSystem>().impl().built;
    }
    engine::log::set_terminal(true);
    if (!built) {
        state.SkipWithError("no navigation mesh for the yard");
        return;
    }

    BareWorld bw;
    bw.add_static(bw.shape<btBoxShape>(btVector3(50.0f, 0.5f, 50.0f)), btVector3(0.0f, -0.5f, 0.0f));
    btBoxShape* crate = bw.shape<btBoxShape>(btVector3(1.0f, 1.0f, 1.0f));
    for (const engine::Vec3& p : content::bench_crate_positions()) bw.add_static(crate, btVector3(p.x, p.y, p.z));

    // A homeless zombie of 1.8 m: body capsule, head sphere, two arms and two legs.
    const float h = 1.8f;
    btCompoundShape* zombie = bw.shape<btCompoundShape>();
    auto child = [&](btCollisionShape* s, btVector3 at) {
        zombie->addChildShape(btTransform(btQuaternion::getIdentity(), at), s);
    };
    child(bw.shape<btCapsuleShape>(0.21f * h, 0.2f * h), btVector3(0.0f, 0.62f * h, 0.0f));
    child(bw.shape<btSphereShape>(0.07f * h), btVector3(0.0f, 0.9f * h, 0.02f * h));
    btBoxShape* arm = bw.shape<btBoxShape>(btVector3(0.035f, 0.18f, 0.035f) * h);
    btBoxShape* leg = bw.shape<btBoxShape>(btVector3(0.045f, 0.22f, 0.045f) * h);
    for (float side : {-1.0f, 1.0f}) {
        child(arm, btVector3(0.2f * side * h, 0.62f * h, 0.08f * h));
        child(leg, btVector3(0.08f * side * h, 0.22f * h, 0.0f));
    }
    btCapsuleShape* player_shape = bw.shape<btCapsuleShape>(0.4f, 1.0f);
    btRigidBody* player = bw.add_kinematic(player_shape, btVector3(5.0f, 0.9f, 0.0f));

    std::unique_ptr<dtNavMesh, engine::nav::DtDeleter> mesh(engine::nav::instantiate(*built));
    std::unique_ptr<dtNavMeshQuery, engine::nav::DtDeleter> query(dtAllocNavMeshQuery());
    query->init(mesh.get(), 2048);
    std::unique_ptr<dtCrowd, engine::nav::DtDeleter> crowd(dtAllocCrowd());
    int capacity = 64;  // as the engine grows its crowd: doubling from 64
    while (capacity < n) capacity *= 2;
    crowd->init(capacity, 0.6f, mesh.get());
    dtObstacleAvoidanceParams oa = *crowd->getObstacleAvoidanceParams(0);
    engine::nav::avoidance_params(oa);
    crowd->setObstacleAvoidanceParams(0, &oa);
    dtQueryFilter filter;
    const float ext[3] = {2.0f, 4.0f, 2.0f};
    engine::NavMeshAgent defaults;
    defaults.radius = 0.35f;
    defaults.height = h;
    const dtCrowdAgentParams params = engine::nav::agent_params(defaults, 2.0f);

    std::vector<int> ids;
    std::vector<btRigidBody*> bodies;
    std::vector<btVector3> asked(static_cast<std::size_t>(n), btVector3(1e9f, 0.0f, 0.0f));
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        float p[3] = {40.0f * std::cos(a), 0.0f, 40.0f * std::sin(a)};
        float on_mesh[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(p, ext, &filter, &ref, on_mesh);
        ids.push_back(crowd->addAgent(on_mesh, &params));
        bodies.push_back(bw.add_kinematic(zombie, btVector3(p[0], p[1], p[2])));
    }

    float angle = 0.0f;
    std::uint64_t frame = 0;
    btCollisionWorld::ClosestConvexResultCallback sweep(btVector3(0, 0, 0), btVector3(0, 0, 0));
    for (auto _ : state) {
        ++frame;
        // The player: a swept capsule on its circle.
        const btVector3 from = player->getWorldTransform().getOrigin();
        angle += 0.5f * static_cast<float>(kDt);
        const btVector3 to(5.0f * std::cos(angle), 0.9f, 5.0f * std::sin(angle));
        sweep = btCollisionWorld::ClosestConvexResultCallback(from, to);
        bw.world.convexSweepTest(player_shape, btTransform(btQuaternion::getIdentity(), from),
                                 btTransform(btQuaternion::getIdentity(), to), sweep);
        player->setWorldTransform(btTransform(btQuaternion::getIdentity(), to));
        // The agents: same re-path policy as the zombies.
        const float target[3] = {to.x(), 0.0f, to.z()};
        for (int i = 0; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            const btVector3 t(target[0], target[1], target[2]);
            if ((t - asked[k]).length() <= 0.5f && (frame + static_cast<std::uint64_t>(i)) % 30 != 0) continue;
            dtPolyRef ref = 0;
            float nearest[3];
            query->findNearestPoly(target, ext, &filter, &ref, nearest);
            if (ref) crowd->requestMoveTarget(ids[k], ref, nearest);
            asked[k] = t;
        }
        crowd->update(static_cast<float>(kDt), nullptr);
        for (int i = 0; i < n; ++i) {
            const float* p = crowd->getAgent(ids[static_cast<std::size_t>(i)])->npos;
            bodies[static_cast<std::size_t>(i)]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p[0], p[1], p[2])));
        }
        bw.world.stepSimulation(static_cast<btScalar>(kDt), 0, static_cast<btScalar>(kDt));
        benchmark::DoNotOptimize(sweep.m_closestHitFraction);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_Ours_ZombieWave)->Arg(60)->Arg(200)->Arg(800)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_ZombieWave)->Arg(60)->Arg(200)->Arg(800)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// The CPU side of skinning: one zombie's bone palette from its animated pose (the budget
// is 5 µs a zombie a frame).
void BM_Ours_SkinPalette(benchmark::State& state) {
    engine::log::set_terminal(false);
    engine::World world;
    content::WaveBench b = content::build_wave_bench(1);
    world.run_frames(30);
    engine::SkinnedMeshRenderer* r = b.zombies.empty() ? nullptr : b.zombies[0]->get_component_in_children<engine::SkinnedMeshRenderer>();
    if (!r) {
        state.SkipWithError("no skinned zombie (models missing?)");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(r->compute_palette().data());
    state.SetItemsProcessed(state.iterations());
    engine::log::set_terminal(true);
}
BENCHMARK(BM_Ours_SkinPalette)->Unit(benchmark::kMicrosecond);

// Reading one zombie's model from its file (decoding its painted textures included): the
// street level reads seven at its first spawn.
void BM_Ours_LoadZombieModel(benchmark::State& state) {
    engine::log::set_terminal(false);
    const std::string path = engine::asset_file("models/zombie_homeless.glb");
    for (auto _ : state) {
        engine::ModelRef m = engine::load_model(path);
        if (m->placeholder()) {
            state.SkipWithError(m->error.c_str());
            break;
        }
        benchmark::DoNotOptimize(m.get());
    }
    engine::log::set_terminal(true);
}
BENCHMARK(BM_Ours_LoadZombieModel)->Unit(benchmark::kMillisecond);
