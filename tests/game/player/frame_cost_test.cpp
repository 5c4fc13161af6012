// The per-frame work of the controller, the look, the selector, the gun and the firer
// makes no allocation once the rig is running.

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "game/player/camerarotate.h"
#include "game/player/genericShooter.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "game/player/raycastfire.h"
#include "game/player/weaponselector.h"
#include "player_fixture.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// Every plain form goes through malloc/free so that news and deletes always pair up.
namespace {
void* counted_alloc(std::size_t n) noexcept {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
}  // namespace

// This replaces the global allocator to count allocations; GCC then warns that free() meets
// a pointer from operator new, which is exactly the pairing we define.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (void* p = counted_alloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = counted_alloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using player_test::PlayerWorld;

class FrameCost : public PlayerWorld {};

TEST_F(FrameCost, SteadyUpdatesDoNotAllocate) {
    floor();
    box("Wall", engine::Vec3(0, 1, 20), engine::Vec3(10, 4, 1), 0);
    own_all_guns(3);
    content::PlayerRig r = rig();
    seconds(3.0f);
    auto* gun = r.weapons[3]->get_component<genericShooter>();
    axis("Vertical", 1.0f);
    axis("Mouse X", 0.5f);
    axis("Mouse Y", 0.2f);
    hold("Aim");
    seconds(0.5f);

    // The counter sees allocations at all.
    g_allocations = 0;
    g_counting = true;
    { std::string probe(200, 'x'); }
    g_counting = false;
    ASSERT_GE(g_allocations.load(), 1);

    long worst = 0;
    for (int i = 0; i < 30; ++i) {
        g_allocations = 0;
        g_counting = true;
        r.controller->update();
        r.look->update();
        r.pitch->update();
        r.selector->update();
        gun->update();
        r.firer->update();
        g_counting = false;
        worst = std::max(worst, g_allocations.load());
        frames(1);
    }
    EXPECT_EQ(worst, 0);
}

}  // namespace
