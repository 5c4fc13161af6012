#pragma once
// Steps every enabled Animator and ClipPlayer in Phase::Animation (after the frame's
// coroutines and delayed calls, before navigation), in the order they were enabled.
// Time is game time: the time scale slows and stops animation. A component started
// during a frame's updates begins moving in the next frame, so a clip played at game time
// T reports not playing from the first frame at or after T + length / speed.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {

class AnimationClip;

/// Base of the animated components: registers with the system while enabled.
class Animated : public Behaviour {
public:
    void on_enable() override;
    void on_disable() override;

protected:
    friend class AnimationSystem;
    /// Advances to game time `now`.
    virtual void tick(double now) = 0;
    virtual void resync(double now) = 0;

    /// Queued during a tick, called afterwards (the callee may play, stop or disable us).
    void queue_event(const AnimationClip* clip, std::size_t index);
    void dispatch_events();

private:
    struct Pending {
        const AnimationClip* clip;
        std::size_t index;
    };
    std::vector<Pending> pending_;
    std::vector<std::string> warned_;  // operations already reported missing
};

class AnimationSystem final : public System {
public:
    explicit AnimationSystem(World& world);
    void run(Phase phase) override;
    int count() const;

private:
    friend class Animated;
    void add(Animated* a);
    void remove(Animated* a);

    World& world_;
    std::vector<Animated*> members_;  // null where removed during a run
    bool running_ = false;
    bool holes_ = false;
};

}  // namespace engine
