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
#include "engine/math/math.h"

namespace engine {

class AnimationClip;
class AnimationSystem;

/// Where the world is seen from: animators that may pose less often out of sight ask it.
struct AnimationView {
    Vec3 eye{0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};  // unit
    float half_angle = 0.0f;         // radians, from the forward axis to a corner of the view
};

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
    /// The system stepping us (null while disabled).
    const AnimationSystem* animation_system() const { return system_; }

private:
    struct Pending {
        const AnimationClip* clip;
        std::size_t index;
    };
    std::vector<Pending> pending_;
    std::vector<std::string> warned_;  // operations already reported missing
    AnimationSystem* system_ = nullptr;
};

class AnimationSystem final : public System {
public:
    explicit AnimationSystem(World& world);
    void run(Phase phase) override;
    int count() const;

    /// The renderer sets the main camera's view once a frame; without one every animator
    /// poses each frame.
    void set_view(const AnimationView& v) {
        view_ = v;
        has_view_ = true;
    }
    void clear_view() { has_view_ = false; }
    /// Frames between poses of a body standing at `at`: 1 in view, 2 far in view or out of
    /// view but near (its shadow), 4 out of view.
    int pose_interval(Vec3 at) const;

private:
    friend class Animated;
    void add(Animated* a);
    void remove(Animated* a);

    World& world_;
    std::vector<Animated*> members_;  // null where removed during a run
    bool running_ = false;
    bool holes_ = false;
    AnimationView view_;
    bool has_view_ = false;
};

}  // namespace engine
