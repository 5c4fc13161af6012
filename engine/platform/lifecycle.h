#pragma once
// The app's life on a phone: sent to the background (the home button, a call, the
// desktop window losing focus), brought back, warned of low memory. The window's events
// arrive here (engine/devices/lifecycle_events.h); game parts and the app listen.
//
// Order: going to the background, game listeners run first (a mission opens its pause
// menu), then the engine's (sound stops, the profile is flushed); coming back, the
// engine's first (sound resumes), then the game's. Entering a state it is already in
// does nothing, so the several events a phone sends for one switch count once.

#include <functional>
#include <vector>

#include "engine/core/world.h"

namespace engine {

struct LifecycleHandlers {
    std::function<void()> background;
    std::function<void()> foreground;
    std::function<void()> low_memory;
};

class AppLifecycle final : public System {
public:
    explicit AppLifecycle(World&) {}

    void enter_background();
    void enter_foreground();
    /// Listeners drop what they can load again (caches, unused textures).
    void low_memory();
    bool in_background() const { return background_; }
    int low_memory_warnings() const { return low_memory_count_; }

    /// Game parts; returns a token for unlisten().
    int listen(LifecycleHandlers h) { return add(game_, std::move(h)); }
    /// The engine's own services (sound, storage, caches): around the game's.
    int listen_engine(LifecycleHandlers h) { return add(engine_, std::move(h)); }
    void unlisten(int token);

    /// The current world's (created on first use).
    static AppLifecycle& get();

private:
    struct Entry {
        int token;
        LifecycleHandlers h;
    };
    int add(std::vector<Entry>& list, LifecycleHandlers h);
    template <class Pick>
    static void call(std::vector<Entry>& list, Pick pick);

    std::vector<Entry> game_, engine_;
    int next_token_ = 1;
    bool background_ = false;
    int low_memory_count_ = 0;
};

}  // namespace engine
