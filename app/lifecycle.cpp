/*
 * Builds three callbacks and hands them to the world's AppLifecycle system; two of them hold the
 * world by reference, so it must outlive their use.
 */
#include "app/lifecycle.h"

#include "engine/audio/audio_output.h"
#include "engine/platform/lifecycle.h"
#include "engine/platform/prefs.h"
#include "engine/render/render_system.h"
#include "sdk/analytics/event_reporter.h"

namespace app {

void install_lifecycle(engine::World& world) {
    engine::LifecycleHandlers h;
    h.background = [&world] {
        engine::Audio::suspend(world);
        // A phone may end a backgrounded app without another word.
        sdk::analytics::EventReporter::send_events_buffer();
        engine::Prefs::store().flush();
    };
    h.foreground = [] { engine::Audio::resume(); };
    h.low_memory = [&world] {
        // A world without a renderer gives null here, and the low memory call then does nothing.
        if (auto* r = world.find_system<engine::RenderSystem>()) r->drop_unused_gpu_memory();
    };
    world.system<engine::AppLifecycle>().listen_engine(std::move(h));
}

}  // namespace app
