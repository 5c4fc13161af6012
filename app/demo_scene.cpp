/*
 * Registers a scene that, when built, creates three objects circling the origin at different
 * distances. Each one moves every frame in update(), while a coroutine begun in start() logs its
 * position at intervals.
 */
#include "app/demo_scene.h"

#include <cmath>

#include "engine/engine.h"

namespace app {
namespace {

// Walks a circle around the yard's centre and reports every two seconds.
class Wanderer : public engine::Behaviour {
public:
    float radius = 5.0f;
    float speed = 1.0f;  // radians per second
    float phase = 0.0f;

    void start() override { start_coroutine(report()); }
    void update() override {
        // Scaling by the frame's time keeps the angular speed the same at any frame rate.
        phase += speed * engine::Time::delta_time();
        transform()->set_position({radius * std::cos(phase), 0.0f, radius * std::sin(phase)});
    }

private:
    engine::Coroutine report() {
        // The loop has no exit, and it waits before it logs, so the first report comes after two
        // seconds.
        for (;;) {
            co_await engine::seconds(2.0f);
            auto p = transform()->position();
            // The casts drop the fraction towards zero: -2.7 is logged as -2.
            engine::log::info(engine::str("t=", static_cast<int>(engine::Time::time()), "s ", name(), " at (",
                                          static_cast<int>(p.x), ", ", static_cast<int>(p.z), ")"));
        }
    }
};

}  // namespace

void register_demo_scene(engine::World& world) {
    world.scenes().register_scene({kDemoScene, -1,  // by name only: not part of the game's build order
                                   [](const engine::Scene&) {
                                       for (int i = 0; i < 3; ++i) {
                                           auto* go = engine::GameObject::create(engine::str("wanderer-", i));
                                           auto* w = go->add_component<Wanderer>();
                                           // Gives radii 3, 5 and 7, so the circles never touch.
                                           w->radius = 3.0f + 2.0f * static_cast<float>(i);
                                           w->speed = 0.5f + engine::Random::range(0.0f, 1.0f);
                                           // 6.28 is just under a full turn in radians, so a start
                                           // can fall almost anywhere on the circle.
                                           w->phase = engine::Random::range(0.0f, 6.28f);
                                       }
                                   },
                                   {}});
}

}  // namespace app
