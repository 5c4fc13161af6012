// Crowd step: our NavSystem (parameter sync, arrival, transforms following) against a bare
// dtCrowd on the same mesh with the same agents and targets, reading positions back.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_backend.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "tests/engine/nav/nav_test_geometry.h"

namespace {

// Both benchmarks step by the same 1/60 s, so one iteration covers the same simulated time on
// either side.
constexpr float kDt = 1.0f / 60.0f;
// At 60 frames per simulated second this is a swap every 5 s.
constexpr int kRetarget = 300;  // frames between target swaps, so the crowd keeps walking

// Agent i starts on the west side and walks to the east side (and back), between boxes.
engine::Vec3 start_of(int i) { return {-44.0f + static_cast<float>(i % 10) * 0.9f, 0.0f, -40.0f + static_cast<float>(i / 10) * 4.0f + 0.5f}; }
// The target is the start mirrored through the origin. Agent 23 (column 3, row 2) starts at x
// -41.3, z -31.5 and heads for x 41.3, z 31.5; with `back` set it returns to exactly where it
// began.
engine::Vec3 target_of(int i, bool back) {
    engine::Vec3 p{44.0f - static_cast<float>(i % 10) * 0.9f, 0.0f, 40.0f - static_cast<float>(i / 10) * 4.0f - 0.5f};
    return back ? start_of(i) : p;
}

// Both benchmarks build one of these, so the bare crowd walks on a mesh made from the same
// triangles. `nav` points into `world` and is valid only as long as it.
struct Level {
    engine::World world;
    engine::NavSystem* nav = nullptr;
    Level() {
        engine::log::set_terminal(false);
        auto soup = navtest::level(100.0f);
        nav = &world.system<engine::NavSystem>();
        nav->build_from_triangles(soup.xyz, soup.idx, "bench level");
    }
};

void BM_Ours_Crowd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Level level;
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < n; ++i) {
        auto* go = engine::GameObject::create("zombie");
        go->transform()->set_position(start_of(i));
        auto* a = go->add_component<engine::NavMeshAgent>();
        a->set_destination(target_of(i, false));
        agents.push_back(a);
    }
    int frame = 0;
    bool back = false;
    for (auto _ : state) {
        // The pre-increment puts the first swap on frame 300, not on the first frame, because the
        // setup has already given each agent its eastern target.
        if (++frame % kRetarget == 0) {
            back = !back;
            for (int i = 0; i < n; ++i) agents[static_cast<std::size_t>(i)]->set_destination(target_of(i, back));
        }
        // The loop runs the navigation phase alone instead of a whole world step, so the clock has
        // to be advanced by hand.
        level.world.clock().advance(kDt);
        level.nav->run(engine::Phase::Navigation);
        benchmark::DoNotOptimize(agents.front()->transform()->position());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Bare_Crowd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Level level;
    auto& impl = level.nav->impl();
    // A separate mesh is made from the data the nav system built. The crowd is declared after the
    // mesh it points to, so it is destroyed first; keep that order.
    std::unique_ptr<dtNavMesh, engine::nav::DtDeleter> mesh(engine::nav::instantiate(*impl.built));
    std::unique_ptr<dtNavMeshQuery, engine::nav::DtDeleter> query(dtAllocNavMeshQuery());
    query->init(mesh.get(), 2048);
    std::unique_ptr<dtCrowd, engine::nav::DtDeleter> crowd(dtAllocCrowd());
    // The crowd's capacity is fixed here: 50 agents get 64 slots, 200 get 256. Past 256 addAgent
    // would return -1, which `request` would then use as an index.
    crowd->init(64 < n ? 256 : 64, 0.6f, mesh.get());
    dtObstacleAvoidanceParams oa = *crowd->getObstacleAvoidanceParams(0);
    engine::nav::avoidance_params(oa);
    crowd->setObstacleAvoidanceParams(0, &oa);
    dtQueryFilter filter;
    const float ext[3] = {2.0f, 4.0f, 2.0f};
    engine::NavMeshAgent defaults;  // same speed, radius and flags as ours
    const dtCrowdAgentParams params = engine::nav::agent_params(defaults, defaults.speed);
    std::vector<int> ids;
    auto request = [&](int i, bool back) {
        engine::Vec3 t = target_of(i, back);
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&t.x, ext, &filter, &ref, nearest);
        crowd->requestMoveTarget(ids[static_cast<std::size_t>(i)], ref, nearest);
    };
    for (int i = 0; i < n; ++i) {
        engine::Vec3 p = start_of(i);
        // The id must be stored before `request` runs, since that looks it up by agent number.
        ids.push_back(crowd->addAgent(&p.x, &params));
        request(i, false);
    }
    std::vector<engine::Vec3> positions(static_cast<std::size_t>(n));
    int frame = 0;
    bool back = false;
    for (auto _ : state) {
        if (++frame % kRetarget == 0) {
            back = !back;
            for (int i = 0; i < n; ++i) request(i, back);
        }
        crowd->update(kDt, nullptr);
        for (int i = 0; i < n; ++i) {
            const float* p = crowd->getAgent(ids[static_cast<std::size_t>(i)])->npos;
            positions[static_cast<std::size_t>(i)] = engine::Vec3(p[0], p[1], p[2]);
        }
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_Ours_Crowd)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_Crowd)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
