/*
 * Exercises navigation from triangles to walking agents: building a mesh, querying paths, steering
 * a crowd and reusing cached builds. The fixture builds a walled level in a fresh world before
 * each test, then places agents whose progress is read back from their transforms as the world is
 * stepped. The build tests make their own worlds instead, because they look at what outlives one:
 * the memory cache and the cache directory are set through static calls and shared by the whole
 * process. Replaced global allocation functions count every plain operator new, and one test reads
 * that count around a run of crowd steps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "tests/engine/nav/nav_test_geometry.h"

// Counts heap allocations, to pin that a crowd step allocates nothing.
namespace {
// Atomic because operator new may run on any thread. It counts from program start, so a test has
// to compare two readings.
std::atomic<long> g_allocations{0};
}
// These replace the global allocator to count allocations; GCC then warns that free() meets
// a pointer from operator new, which is exactly the pairing we define.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++g_allocations;
    // malloc(0) may return null, which would look like running out of memory, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the malloc above must go back through free. The sized form below is replaced as
// well, so both kinds of delete match.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::GameObject;
using engine::NavMeshAgent;
using engine::NavSystem;
using engine::Vec3;

// Ground 30 x 30 m with a wall across the middle: 8 m wide, 1 m deep, 2 m tall.
navtest::Soup wall_level() {
    navtest::Soup s;
    s.ground(-15, -15, 15, 15);
    // The wall leaves 11 m of open ground at either end, so there is a way around on both sides.
    s.box({-4, 0, -0.5f}, {4, 2, 0.5f});
    return s;
}

// Tests the wall's footprint and ignores height. The comparisons are strict, so standing exactly
// on a face does not count as inside.
bool in_wall(Vec3 p) { return std::fabs(p.x) < 4.0f && std::fabs(p.z) < 0.5f; }

// Each test gets its own instance, and so its own world with the walled mesh already built.
class NavTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        auto s = wall_level();
        auto r = nav().build_from_triangles(s.xyz, s.idx, "wall level");
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without a mesh.
        ASSERT_TRUE(r.ok) << r.message;
    }
    // Runs even when a test stops at a failed ASSERT, so the terminal setting does not leak into
    // later tests.
    void TearDown() override { engine::log::set_terminal(true); }
    NavSystem& nav() { return w.system<NavSystem>(); }
    NavMeshAgent* agent_at(Vec3 p, const char* name = "zombie") {
        GameObject* go = GameObject::create(name);
        // The position is set before the component is added, so the agent starts out at p.
        go->transform()->set_position(p);
        return go->add_component<NavMeshAgent>();
    }
    // Runs until the agent stops moving or `seconds` pass; returns the distance walked.
    float walk(NavMeshAgent* a, float seconds, bool* entered_wall = nullptr) {
        float walked = 0.0f;
        Vec3 last = a->transform()->position();
        int still = 0;
        // Stops early only after 30 still frames in a row, half a second. One quiet frame, such as
        // while a path is pending, does not end the walk.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) && still < 30; ++i) {
            w.step(1.0 / 60.0);
            Vec3 p = a->transform()->position();
            // Only ever set to true, so the caller must start it at false.
            if (entered_wall && in_wall(p)) *entered_wall = true;
            float d = engine::math::distance(p, last);
            walked += d;
            // Under 0.1 mm per frame, about 6 mm per second, counts as still; any larger move
            // restarts the count.
            still = d < 1e-4f ? still + 1 : 0;
            last = p;
        }
        return walked;
    }
    engine::World w;
};

TEST_F(NavTest, AgentWalksAroundTheWallToItsDestination) {
    NavMeshAgent* a = agent_at({0, 0, -5});
    const Vec3 goal(0, 0, 5);
    ASSERT_TRUE(a->set_destination(goal));
    EXPECT_TRUE(a->path_pending());
    // Setting a destination only files a request; the path appears with the next step. Until then
    // the distance is infinite, so code that tests for arrival with "less than" cannot fire early.
    EXPECT_TRUE(std::isinf(a->remaining_distance()));
    w.step(1.0 / 60.0);
    EXPECT_TRUE(a->has_path());
    EXPECT_FALSE(a->path_pending());
    const float planned = a->remaining_distance();
    // The straight line is 10 m. Rounding a wall corner costs about 6 m to reach it, 1 m along the
    // wall's end and 6 m on, roughly 13 m in all.
    EXPECT_GT(planned, 11.0f);  // around the wall, not through it
    EXPECT_LT(planned, 16.0f);

    bool entered = false;
    bool faced_motion = false;
    float walked = 0.0f;
    Vec3 last = a->transform()->position();
    for (int i = 0; i < 60 * 15; ++i) {
        w.step(1.0 / 60.0);
        Vec3 p = a->transform()->position();
        // Accumulates over every frame, so a single step through the wall is enough to fail.
        entered |= in_wall(p);
        walked += engine::math::distance(p, last);
        last = p;
        Vec3 v = a->velocity();
        // Facing is judged only at a real walking speed, where the direction of travel is clear. A
        // dot product above 0.9 means within about 26 degrees, and one such frame is enough.
        if (engine::math::length(v) > 2.0f)
            faced_motion |= engine::math::dot(a->transform()->forward(), engine::math::normalized(v)) > 0.9f;
        if (a->remaining_distance() < 0.05f) break;
    }
    EXPECT_FALSE(entered);
    EXPECT_TRUE(faced_motion);
    EXPECT_GT(walked, 11.0f);
    EXPECT_LT(engine::math::distance(a->transform()->position(), goal), 0.2f);
}

TEST_F(NavTest, CalculatedPathBendsAroundTheWall) {
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav().calculate_path({0, 0, -5}, {0, 0, 5}, corners));
    // Start, end and at least one bend; two corners would be a straight line through the wall.
    ASSERT_GE(corners.size(), 3u);
    float length = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) length += engine::math::distance(corners[i - 1], corners[i]);
    EXPECT_GT(length, 11.0f);
    EXPECT_FALSE(nav().calculate_path({0, 0, -5}, {100, 0, 100}, corners));  // off the mesh
}

TEST_F(NavTest, DestinationAtOwnPositionStandsStill) {
    NavMeshAgent* a = agent_at({3, 0, -6});
    const Vec3 start = a->transform()->position();
    // The rotation is kept too, because a path of no length has no direction and must not turn the
    // agent.
    const auto rot = a->transform()->rotation();
    ASSERT_TRUE(a->set_destination(start));
    walk(a, 2.0f);
    EXPECT_LT(engine::math::distance(a->transform()->position(), start), 0.01f);
    EXPECT_LT(engine::math::length(a->velocity()), 0.01f);
    EXPECT_LT(engine::math::angle(a->transform()->rotation(), rot), 0.01f);
}

TEST_F(NavTest, StopsAtTheStoppingDistanceAndResumesWhenTheTargetMovesOn) {
    NavMeshAgent* a = agent_at({-10, 0, -8});
    a->stopping_distance = 2.0f;
    ASSERT_TRUE(a->set_destination({0, 0, -8}));
    walk(a, 10.0f);
    const float left = engine::math::distance(a->transform()->position(), Vec3(0, 0, -8));
    // Starting 10 m away, the agent should halt near x = -2. The lower bound catches overshoot,
    // the upper one stopping too soon.
    EXPECT_GT(left, 1.8f);
    EXPECT_LT(left, 2.1f);
    EXPECT_LE(a->remaining_distance(), 2.0f);
    // Halting at the stopping distance keeps the path, so having a path does not mean the agent is
    // moving.
    EXPECT_TRUE(a->has_path());
    EXPECT_LT(engine::math::length(a->velocity()), 0.01f);

    ASSERT_TRUE(a->set_destination({8, 0, -8}));
    walk(a, 10.0f);
    // From about x = -2 the new goal is 10 m off, so the agent has to set off again and halt near
    // x = 6.
    EXPECT_NEAR(engine::math::distance(a->transform()->position(), Vec3(8, 0, -8)), 2.0f, 0.2f);
}

TEST_F(NavTest, StoppedOrDisabledAgentsDoNotMove) {
    NavMeshAgent* held = agent_at({-10, 0, -8}, "held");
    NavMeshAgent* off = agent_at({-10, 0, 8}, "off");
    ASSERT_TRUE(held->set_destination({10, 0, -8}));
    ASSERT_TRUE(off->set_destination({10, 0, 8}));
    held->is_stopped = true;
    off->set_enabled(false);
    // Disabling takes an agent out of the crowd, while a stopped one stays in it and still counts.
    EXPECT_EQ(nav().agent_count(), 1);
    EXPECT_FALSE(off->set_destination({0, 0, 8}));
    w.run_frames(90);
    EXPECT_NEAR(held->transform()->position().x, -10.0f, 0.01f);
    EXPECT_NEAR(off->transform()->position().x, -10.0f, 0.01f);
    EXPECT_TRUE(held->has_path());  // stopped, not forgotten

    held->is_stopped = false;
    off->set_enabled(true);
    // The two resume differently: the held agent goes on along the path it kept, while this one is
    // given its destination again after being enabled.
    ASSERT_TRUE(off->set_destination({10, 0, 8}));
    w.run_frames(60);
    EXPECT_GT(held->transform()->position().x, -8.0f);
    EXPECT_GT(off->transform()->position().x, -8.0f);
}

TEST_F(NavTest, DestroyedAgentLeavesTheCrowd) {
    NavMeshAgent* a = agent_at({0, 0, -8});
    agent_at({2, 0, -8});
    EXPECT_EQ(nav().agent_count(), 2);
    w.destroy(a->game_object());
    // The count is read after a step, so the test does not demand that the agent leave at the
    // moment of the destroy call.
    w.step(1.0 / 60.0);
    EXPECT_EQ(nav().agent_count(), 1);
}

TEST_F(NavTest, OffMeshDestinationIsRefusedAndWarpDropsThePath) {
    NavMeshAgent* a = agent_at({0, 0, -8});
    EXPECT_FALSE(a->set_destination({100, 0, 100}));
    EXPECT_FALSE(a->has_path());
    ASSERT_TRUE(a->set_destination({10, 0, -8}));
    w.run_frames(5);
    ASSERT_TRUE(a->warp({-10, 0, 10}));
    EXPECT_FALSE(a->has_path());
    EXPECT_NEAR(a->transform()->position().x, -10.0f, 0.05f);
    // More frames after the warp, since a leftover path would pull the agent back toward x = 10.
    w.run_frames(30);
    EXPECT_NEAR(a->transform()->position().x, -10.0f, 0.05f);
    EXPECT_NEAR(a->transform()->position().z, 10.0f, 0.05f);
    a->reset_path();
    // Without a path the distance is 0, not the infinity reported while one is pending.
    EXPECT_EQ(a->remaining_distance(), 0.0f);
}

TEST_F(NavTest, GameplayMovesOfTheTransformCarryTheAgent) {
    NavMeshAgent* a = agent_at({-10, 0, -8});
    w.run_frames(2);
    a->transform()->set_position({-6, 0, -8});
    // The agent must take over a position written from outside instead of putting its old one back
    // on the next step.
    w.run_frames(2);
    EXPECT_NEAR(a->transform()->position().x, -6.0f, 0.05f);
    ASSERT_TRUE(a->set_destination({-6, 0, 8}));
    walk(a, 15.0f);
    EXPECT_LT(engine::math::distance(a->transform()->position(), Vec3(-6, 0, 8)), 0.2f);
}

TEST_F(NavTest, CrowdGrowsPastItsFirstCapacity) {
    std::vector<NavMeshAgent*> agents;
    // Fills ten rows of fifteen, from z = -14 to -3.2, all short of the wall. The last agent
    // stands at x = 12.6 in the row nearest to it.
    for (int i = 0; i < 150; ++i)
        agents.push_back(agent_at({-14.0f + static_cast<float>(i % 15) * 1.9f, 0, -14.0f + static_cast<float>(i / 15) * 1.2f}));
    EXPECT_GE(nav().crowd_capacity(), 150);
    // Agents that joined before the crowd grew must still be in place afterwards.
    for (auto* a : agents) ASSERT_TRUE(a->is_on_nav_mesh());
    NavMeshAgent* last = agents.back();  // front row, free to walk off
    ASSERT_TRUE(last->set_destination({10, 0, 10}));
    w.run_frames(30);
    EXPECT_GT(engine::math::length(last->velocity()), 1.0f);
}

TEST_F(NavTest, CrowdStepDoesNotAllocate) {
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 40; ++i) {
        auto* a = agent_at({-12.0f + static_cast<float>(i % 10) * 2.5f, 0, -12.0f + static_cast<float>(i / 10) * 2.0f});
        // Goals are mirrored in x, so the agents cross and have to avoid each other, which makes
        // the counted steps do real work.
        a->set_destination({12.0f - static_cast<float>(i % 10) * 2.5f, 0, 12.0f});
        agents.push_back(a);
    }
    // Lets path requests and first-use buffers settle, so only steady-state steps are counted.
    w.run_frames(10);
    const long before = g_allocations.load();
    for (int i = 0; i < 60; ++i) {
        // Advances the clock and runs the navigation phase alone instead of stepping the world, so
        // allocations by other systems do not count. The distance query in the loop falls under
        // the same rule.
        w.clock().advance(1.0 / 60.0);
        nav().run(engine::Phase::Navigation);
        (void)agents[static_cast<std::size_t>(i) % agents.size()]->remaining_distance();
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
}

// ---- building and the cache

TEST(NavBuild, RebuildOfUnchangedGeometryHitsTheCache) {
    engine::log::set_terminal(false);
    // The cache is shared by the process, so a build left by an earlier test could otherwise
    // satisfy the first one here.
    NavSystem::clear_memory_cache();
    const auto s = navtest::level(100.0f);
    engine::NavBuildResult first, again, fresh_world;
    {
        engine::World w;
        auto& nav = w.system<NavSystem>();
        first = nav.build_from_triangles(s.xyz, s.idx, "level");
        again = nav.build_from_triangles(s.xyz, s.idx, "level");
        EXPECT_TRUE(nav.has_mesh());
    }
    {
        // The first world is gone by now, so a hit can only come from the shared cache, not from a
        // mesh still in use.
        engine::World w;
        fresh_world = w.system<NavSystem>().build_from_triangles(s.xyz, s.idx, "level");
    }
    // Restored before the ASSERT below, which would leave the function on failure.
    engine::log::set_terminal(true);
    ASSERT_TRUE(first.ok) << first.message;
    EXPECT_FALSE(first.from_cache);
    EXPECT_GT(first.tiles, 1);
    EXPECT_TRUE(again.ok && again.unchanged);
    // Two different shortcuts: unchanged means this system already holds the mesh, while
    // from_cache without unchanged means a new system took it from memory.
    EXPECT_TRUE(fresh_world.ok && fresh_world.from_cache && !fresh_world.unchanged);
    EXPECT_EQ(fresh_world.polygons, first.polygons);
    EXPECT_LT(fresh_world.seconds * 5.0, first.seconds);
    std::printf("nav build: %.2f ms built (%d tiles, %d polygons), %.3f ms unchanged, %.3f ms from memory\n",
                first.seconds * 1e3, first.tiles, first.polygons, again.seconds * 1e3, fresh_world.seconds * 1e3);
}

TEST(NavBuild, ChangedGeometryBuildsAgainAndAgentsFollowTheNewMesh) {
    engine::log::set_terminal(false);
    engine::World w;
    auto& nav = w.system<NavSystem>();
    navtest::Soup open;
    open.ground(-15, -15, 15, 15);
    ASSERT_TRUE(nav.build_from_triangles(open.xyz, open.idx).ok);
    GameObject* go = GameObject::create("z");
    go->transform()->set_position({0, 0, -5});
    auto* a = go->add_component<NavMeshAgent>();
    ASSERT_TRUE(a->set_destination({0, 0, 5}));
    auto walled = wall_level();
    // Swaps the mesh under a live agent whose request was made on the open ground, where the way
    // is a straight 10 m.
    auto r = nav.build_from_triangles(walled.xyz, walled.idx);
    EXPECT_TRUE(r.ok && !r.unchanged);
    // Checked before any step, so the build itself has to put existing agents onto the new mesh.
    EXPECT_TRUE(a->is_on_nav_mesh());
    w.step(1.0 / 60.0);
    EXPECT_GT(a->remaining_distance(), 11.0f);  // the new wall is in the way; the destination was kept
    engine::log::set_terminal(true);
}

TEST(NavBuild, DiskCacheSurvivesTheProcessAndRejectsDamagedFiles) {
    engine::log::set_terminal(false);
    // The process id keeps test runs going on at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("overrun_nav_cache_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    NavSystem::set_cache_dir(dir.string());
    const auto s = wall_level();
    engine::World w;
    auto& nav = w.system<NavSystem>();
    NavSystem::clear_memory_cache();
    auto built = nav.build_from_triangles(s.xyz, s.idx);
    ASSERT_TRUE(built.ok);
    ASSERT_FALSE(built.from_cache);
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
    // One build writes exactly one file, so files[0] below is the one to damage.
    ASSERT_EQ(files.size(), 1u);

    // Both calls are needed to reach the disk: the installed mesh would answer as unchanged, and
    // the memory cache would answer before the file is tried.
    nav.clear();
    NavSystem::clear_memory_cache();
    auto loaded = nav.build_from_triangles(s.xyz, s.idx);
    EXPECT_TRUE(loaded.ok && loaded.from_cache);
    EXPECT_EQ(loaded.polygons, built.polygons);

    {  // flip a byte in the middle of the tile data
        // Opening for both reading and writing keeps the contents. One byte is overwritten and the
        // length stays the same, so a size check alone would not notice.
        std::fstream f(files[0], std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(files[0]) / 2));
        f.put('\x5a');
    }
    nav.clear();
    NavSystem::clear_memory_cache();
    auto rebuilt = nav.build_from_triangles(s.xyz, s.idx);
    EXPECT_TRUE(rebuilt.ok);
    // A damaged file is not an error for the caller; the mesh is simply built again.
    EXPECT_FALSE(rebuilt.from_cache);
    // The directory is a static setting that outlives this world, so it must stop pointing at dir
    // before dir is deleted.
    NavSystem::set_cache_dir("");
    std::filesystem::remove_all(dir);
    engine::log::set_terminal(true);
}

TEST(NavBuild, SceneWithoutGeometryWarnsWithItsNameAndAgentsStayPut) {
    engine::log::set_terminal(false);
    // Records messages even with the terminal output off, so the test can check their text.
    engine::log::Capture cap;
    engine::World w;
    NavMeshAgent* a = nullptr;
    w.scenes().register_scene({"Empty_Yard", 3, [&](const engine::Scene&) {
                                   GameObject* go = GameObject::create("zombie");
                                   go->transform()->set_position({1, 0, 1});
                                   a = go->add_component<NavMeshAgent>();
                               }, {}});
    ASSERT_TRUE(w.scenes().load_scene_now("Empty_Yard"));
    EXPECT_EQ(cap.count("no navigation mesh for scene 'Empty_Yard'"), 1);
    EXPECT_FALSE(a->set_destination({5, 0, 5}));
    w.run_frames(30);
    // Compared exactly: without a mesh the agent must leave the transform alone, without even a
    // small snap.
    EXPECT_EQ(a->transform()->position(), Vec3(1, 0, 1));

    // Geometry that has no walkable surface fails the same way, with the reason.
    navtest::Soup walls;
    // A slab with no ground around it, whose top is only 0.1 m wide, too narrow to walk on.
    walls.box({0, 0, 0}, {0.1f, 3, 10});
    // Drops the scene's warning, so the checks below see only messages from this build.
    cap.clear();
    auto r = w.system<NavSystem>().build_from_triangles({walls.xyz}, {walls.idx}, "walls only");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(cap.contains("walls only"));
    EXPECT_TRUE(cap.contains("no walkable surface"));
    engine::log::set_terminal(true);
}

TEST(NavBuild, BadTriangleIndicesAreRefused) {
    engine::log::set_terminal(false);
    engine::World w;
    // Nine floats make three vertices, so the valid indices are 0 to 2 and 7 would read past the
    // end.
    auto r = w.system<NavSystem>().build_from_triangles({0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 7});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("out of range"), std::string::npos);
    engine::log::set_terminal(true);
}

}  // namespace
