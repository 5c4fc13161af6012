#pragma once
// The parameter animator: a state machine (AnimatorController, shared data) driven by
// bool, float, int and trigger parameters, with per-object state.
//
// Each animation step: the current state (and, during a transition, the next one) moves
// on by the frame's game time x speed, firing the events of its clip; then one
// transition may start: any-state transitions first, then the current state's, in the
// order they were added. A transition starts when all its conditions hold and, with an
// exit time, when the state's normalised time passes it (a looping state: on each lap;
// a finished one-shot state: at any later step). Triggers stay set until a transition
// that tests them starts, which consumes them. During a transition no other starts.
// Switching the animator off freezes it (no time, no events); parameters keep their values.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float default_float = 0.0f;
    int default_int = 0;
    bool default_bool = false;
};

enum class ConditionMode {
    If,        // bool true, or trigger set
    IfNot,     // bool false
    Greater,   // float or int above the threshold
    Less,      // float or int below the threshold
    Equals,    // int
    NotEqual,  // int
};

struct AnimatorCondition {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    bool from_any_state = false;
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool has_exit_time = false;
    float exit_time = 1.0f;   // normalised time of the source state
    float duration = 0.0f;    // seconds of blending
    float offset = 0.0f;      // normalised start time in the destination
    bool can_transition_to_self = false;  // any-state transitions only

    AnimatorTransition& when(ConditionMode mode, std::string parameter, float threshold = 0.0f) {
        conditions.push_back({mode, std::move(parameter), threshold});
        return *this;
    }
    AnimatorTransition& exit_at(float normalised) {
        has_exit_time = true;
        exit_time = normalised;
        return *this;
    }
    AnimatorTransition& blend(float seconds) {
        duration = seconds;
        return *this;
    }
};

struct AnimatorState {
    std::string name;
    AnimationClipRef clip;  // its length, events and tracks
    float speed = 1.0f;
    bool loop = false;
};

class AnimatorController {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string default_state;  // the first state when empty

    AnimatorController& add_float(std::string name, float v = 0.0f);
    AnimatorController& add_int(std::string name, int v = 0);
    AnimatorController& add_bool(std::string name, bool v = false);
    AnimatorController& add_trigger(std::string name);
    /// A state with its own clip of `length` seconds (add events to state.clip).
    AnimatorState& add_state(std::string name, float length, bool loop = false, float speed = 1.0f);
    AnimatorState& add_state(std::string name, AnimationClipRef clip, bool loop = false, float speed = 1.0f);
    AnimatorTransition& add_transition(std::string from, std::string to);
    AnimatorTransition& add_any_state_transition(std::string to);

    int parameter_index(std::string_view name) const;
    int state_index(std::string_view name) const;
    const AnimatorState* state(std::string_view name) const;
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

/// A parameter name interned once, so a caller that keeps one (a static) sets and reads
/// the parameter without a string search: each animator resolves it on first use.
class AnimatorParameterId {
public:
    explicit AnimatorParameterId(std::string_view name);
    const std::string& name() const { return name_; }
    int key() const { return key_; }

private:
    std::string name_;
    int key_;
};

/// AlwaysAnimate poses the bones every frame. ReduceWhenUnseen poses a body out of the
/// main camera's view every fourth frame (every second while near enough for its shadow to
/// show) and a far one every second; states, transitions and events still step every
/// frame, so they keep their game times.
enum class AnimatorCulling { AlwaysAnimate, ReduceWhenUnseen };

class Animator : public Animated {
public:
    float speed = 1.0f;  // multiplies every state's speed; 0 holds the pose
    AnimatorCulling culling = AnimatorCulling::AlwaysAnimate;

    /// Starts in the controller's default state; parameters take their defaults.
    void set_controller(AnimatorControllerRef c);
    const AnimatorController* controller() const { return controller_.get(); }

    void set_bool(std::string_view name, bool v);
    bool get_bool(std::string_view name) const;
    void set_float(std::string_view name, float v);
    /// Moves towards `v` like a critically damped spring taking about `damp_time` seconds.
    void set_float(std::string_view name, float v, float damp_time, float dt);
    float get_float(std::string_view name) const;
    void set_integer(std::string_view name, int v);
    int get_integer(std::string_view name) const;
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);
    bool is_trigger_set(std::string_view name) const;
    bool has_parameter(std::string_view name) const;

    // The same by interned name; an unknown name warns once like the calls above.
    void set_bool(const AnimatorParameterId& id, bool v);
    bool get_bool(const AnimatorParameterId& id) const;
    void set_float(const AnimatorParameterId& id, float v);
    void set_trigger(const AnimatorParameterId& id);

    /// Jumps to `state` at `normalised_time`, cutting any transition.
    void play(std::string_view state, float normalised_time = 0.0f);

    struct StateInfo {
        std::string_view name;  // empty without a controller
        std::uint32_t name_hash = 0;
        float normalized_time = 0.0f;  // laps included for looping states (1.5 = half into the second lap)
        float length = 0.0f;
        float speed = 1.0f;
        bool loop = false;
        bool is_name(std::string_view n) const { return !name.empty() && n == name; }
    };
    StateInfo current_state_info() const;
    /// The destination of the running transition (empty name when none).
    StateInfo next_state_info() const;
    bool is_in_transition() const { return next_ >= 0; }

    static std::uint32_t string_to_hash(std::string_view s);

protected:
    void tick(double now) override;
    void resync(double now) override { synced_at_ = now; }
    bool skip_pose();

private:
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
        float velocity = 0.0f;  // damping
    };
    struct Condition {
        ConditionMode mode;
        int param;
        AnimatorParameterType type;  // copied so steps never reach into the controller
        float threshold;
    };
    struct Transition {
        int from;  // -1: any state
        int to;
        bool has_exit_time;
        float exit_time, duration, offset;
        bool to_self;
        std::vector<Condition> conditions;
    };
    struct PlayHead {
        double time = 0.0;     // seconds into the clip
        double elapsed = 0.0;  // seconds of clip time in the state, laps included
        std::vector<Ref<Transform>> bound;
        int bound_state = -1;
    };

    Value* param(std::string_view name, AnimatorParameterType want, bool set) const;
    Value* param(const AnimatorParameterId& id, AnimatorParameterType want, bool set) const;
    Value* fitting(int index, AnimatorParameterType want) const;
    void enter(PlayHead& h, int state, float normalised);
    bool conditions_hold(const Transition& t) const;
    bool exit_passed(const Transition& t, double before, double after) const;
    void step_state(PlayHead& h, int state, double dt);
    void pose(PlayHead& h, int state, float blend);
    StateInfo info(int state, const PlayHead& h) const;

    AnimatorControllerRef controller_;
    std::vector<Transition> transitions_;
    // Transition indices grouped by source, in declaration order: any-state ones first
    // (group 0), then group s + 1 for state s. Group g is [group_start_[g], group_start_[g+1]).
    std::vector<int> by_source_;
    std::vector<int> group_start_;
    mutable std::vector<Value> values_;
    int current_ = -1;
    int next_ = -1;
    double blend_elapsed_ = 0.0;
    int active_transition_ = -1;
    PlayHead head_, next_head_;
    double synced_at_ = 0.0;
    // Frames since the bones were last posed (-1: never), and a frame count whose start
    // comes from where the body first stood, so bodies spawned together pose apart.
    int unposed_frames_ = -1;
    unsigned pose_beat_ = 0;
    mutable std::vector<std::string> warned_names_;
    // Interned key -> this controller's parameter index (-1 none, -2 not looked up yet).
    mutable std::vector<int> by_key_;
};

}  // namespace engine
