/*
 * Builds the shared controller and runs one object's pass through its state machine.
 * set_controller resolves names to indexes and drops the transitions it can't resolve, so tick can
 * work on plain numbers. tick moves the play heads on, finishes or starts transitions, and then
 * poses the bones from the heads. The parameter setters only write into values_, which the next
 * tick reads through conditions_hold, while play changes the state at once. The indexes held in
 * transitions_, by_source_ and by_key_ are only good for the controller set last.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/anim/anim_internal.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

// [SECTION] the controller

AnimatorController& AnimatorController::add_float(std::string name, float v) {
    // The position in this list is the parameter's index everywhere else. set_controller lays out
    // values_ in the same order, so the list must not change once an animator uses the controller.
    parameters.push_back({std::move(name), AnimatorParameterType::Float, v, 0, false});
    return *this;
}
AnimatorController& AnimatorController::add_int(std::string name, int v) {
    parameters.push_back({std::move(name), AnimatorParameterType::Int, 0.0f, v, false});
    return *this;
}
AnimatorController& AnimatorController::add_bool(std::string name, bool v) {
    parameters.push_back({std::move(name), AnimatorParameterType::Bool, 0.0f, 0, v});
    return *this;
}
AnimatorController& AnimatorController::add_trigger(std::string name) {
    // A trigger is stored as a flag like a bool and starts unset.
    parameters.push_back({std::move(name), AnimatorParameterType::Trigger, 0.0f, 0, false});
    return *this;
}

// The clip takes a copy of the name before the second line moves it away. The clip's wrap mode
// follows `loop`, but step_state goes by the state's own flag.
AnimatorState& AnimatorController::add_state(std::string name, float length, bool loop, float speed) {
    auto clip = make_clip(name, length, loop ? WrapMode::Loop : WrapMode::ClampForever);
    return add_state(std::move(name), std::move(clip), loop, speed);
}

AnimatorState& AnimatorController::add_state(std::string name, AnimationClipRef clip, bool loop, float speed) {
    states.push_back({std::move(name), std::move(clip), speed, loop});
    // Points into the vector, so the next add_state may leave it dangling. Finish setting up one
    // state before adding another.
    return states.back();
}

// Names are not checked here; set_controller looks them up, so states may be added after the
// transitions that mention them. The returned reference lasts only until the next transition is
// added.
AnimatorTransition& AnimatorController::add_transition(std::string from, std::string to) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    transitions.push_back(std::move(t));
    return transitions.back();
}

// `from` stays empty, and set_controller goes by the flag instead of looking it up.
AnimatorTransition& AnimatorController::add_any_state_transition(std::string to) {
    AnimatorTransition t;
    t.from_any_state = true;
    t.to = std::move(to);
    transitions.push_back(std::move(t));
    return transitions.back();
}

// A linear search; with duplicate names the first one wins.
int AnimatorController::parameter_index(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::state_index(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Null for an unknown name. The pointer is into `states` and goes stale when a state is added.
const AnimatorState* AnimatorController::state(std::string_view name) const {
    int i = state_index(name);
    return i < 0 ? nullptr : &states[static_cast<std::size_t>(i)];
}

// [SECTION] interned parameter names

AnimatorParameterId::AnimatorParameterId(std::string_view name) : name_(name) {
    // One table serves the whole process, and ids may be built on several threads, hence the lock.
    static std::mutex lock;
    static std::vector<std::string> names;
    std::lock_guard<std::mutex> hold(lock);
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) it = names.insert(names.end(), std::string(name));
    // Names are never removed, so a key is a stable, small index: equal names get equal keys, and
    // by_key_ can be a plain vector indexed by it.
    key_ = static_cast<int>(it - names.begin());
}

// [SECTION] set-up

std::uint32_t Animator::string_to_hash(std::string_view s) {
    // 32-bit FNV-1a: xor the byte in, then multiply, wrapping on overflow. The cast to unsigned
    // char keeps bytes above 127 from being sign-extended, so the hash is the same on platforms
    // with signed and unsigned char.
    std::uint32_t h = 2166136261u;
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

// Everything derived from the old controller is dropped first, so a null controller leaves an
// animator that plays nothing.
void Animator::set_controller(AnimatorControllerRef c) {
    controller_ = std::move(c);
    transitions_.clear();
    by_source_.clear();
    group_start_.clear();
    values_.clear();
    // Cached indexes belong to the old controller; -2 makes each id look its name up again on next
    // use.
    std::fill(by_key_.begin(), by_key_.end(), -2);
    current_ = next_ = active_transition_ = -1;
    // Also forgets the bound bones, so pose binds them again for the new controller's clips.
    head_ = PlayHead{};
    next_head_ = PlayHead{};
    if (!controller_) return;
    const AnimatorController& ctl = *controller_;
    for (const auto& p : ctl.parameters) {
        Value v;
        v.f = p.default_float;
        v.i = p.default_int;
        v.b = p.default_bool;
        values_.push_back(v);
    }
    const std::string& who = game_object() ? game_object()->name() : std::string();
    for (const auto& t : ctl.transitions) {
        Transition c{};
        // -1 means any state, but state_index also gives -1 for an unknown name. The check below
        // therefore asks from_any_state before it accepts a negative `from`.
        c.from = t.from_any_state ? -1 : ctl.state_index(t.from);
        c.to = ctl.state_index(t.to);
        c.has_exit_time = t.has_exit_time;
        c.exit_time = t.exit_time;
        c.duration = t.duration;
        c.offset = t.offset;
        c.to_self = t.can_transition_to_self;
        // A transition with neither a condition nor an exit time would start on the first step in
        // its source state, so it is refused along with unresolved names.
        bool ok = c.to >= 0 && (t.from_any_state || c.from >= 0) && (t.has_exit_time || !t.conditions.empty());
        for (const auto& cond : t.conditions) {
            int p = ctl.parameter_index(cond.parameter);
            if (p < 0) ok = false;
            // Float is only a placeholder for an unknown parameter, since the whole transition is
            // dropped below.
            const AnimatorParameterType type =
                p < 0 ? AnimatorParameterType::Float : ctl.parameters[static_cast<std::size_t>(p)].type;
            c.conditions.push_back({cond.mode, p, type, cond.threshold});
        }
        if (!ok) {
            log::warning(str("animation: animator on '", who, "' skips the transition ",
                             t.from_any_state ? std::string("from any state") : "'" + t.from + "'", " to '", t.to,
                             "': an unknown state or parameter, or neither a condition nor an exit time"));
            continue;
        }
        transitions_.push_back(std::move(c));
    }
    // Steps only look at the transitions that can leave the current state.
    const int groups = static_cast<int>(ctl.states.size()) + 1;
    // A counting sort by source. Counts go in one slot past their group, so the running sum turns
    // them into start positions. With two states and transitions from state 0, any state and state
    // 0, the counts {0,1,2,0} become starts {0,1,3,3}.
    group_start_.assign(static_cast<std::size_t>(groups) + 1, 0);
    for (const Transition& t : transitions_) ++group_start_[static_cast<std::size_t>(t.from + 2)];
    for (int g = 0; g < groups; ++g)
        group_start_[static_cast<std::size_t>(g + 1)] += group_start_[static_cast<std::size_t>(g)];
    by_source_.assign(transitions_.size(), 0);
    // `fill` holds the next free slot of each group. Walking the transitions in order keeps the
    // declared order within a group, which decides priority; the example above gives by_source_
    // {1,0,2}.
    std::vector<int> fill(group_start_.begin(), group_start_.end() - 1);
    for (std::size_t i = 0; i < transitions_.size(); ++i)
        by_source_[static_cast<std::size_t>(fill[static_cast<std::size_t>(transitions_[i].from + 1)]++)] =
            static_cast<int>(i);
    int start = ctl.default_state.empty() ? 0 : ctl.state_index(ctl.default_state);
    // An unknown default state falls back to the first one; a controller without states leaves
    // current_ at -1, and tick then does nothing.
    if (start < 0 || start >= static_cast<int>(ctl.states.size())) start = ctl.states.empty() ? -1 : 0;
    if (start >= 0) enter(head_, start, 0.0f);
    current_ = start;
}

// [SECTION] parameters

Animator::Value* Animator::fitting(int i, AnimatorParameterType want) const {
    // A negative index also covers having no controller, so controller_ is not null past this
    // line.
    if (i < 0) return nullptr;
    AnimatorParameterType have = controller_->parameters[static_cast<std::size_t>(i)].type;
    // Bools and triggers are both flags; anything else must match.
    bool fits = have == want || ((have == AnimatorParameterType::Bool || have == AnimatorParameterType::Trigger) &&
                                 (want == AnimatorParameterType::Bool || want == AnimatorParameterType::Trigger));
    return fits ? &values_[static_cast<std::size_t>(i)] : nullptr;
}

Animator::Value* Animator::param(const AnimatorParameterId& id, AnimatorParameterType want, bool set) const {
    const auto k = static_cast<std::size_t>(id.key());
    if (k >= by_key_.size()) by_key_.resize(k + 1, -2);  // once per name this animator meets
    int& slot = by_key_[k];
    // Without a controller the miss is cached as -1, and set_controller clears it later.
    if (slot == -2) slot = controller_ ? controller_->parameter_index(id.name()) : -1;
    if (Value* v = fitting(slot, want)) return v;
    // Only a miss or a wrong type gets here. The search by name repeats the failure and reports
    // it, so the fast path needs no warning of its own.
    return param(id.name(), want, set);  // the warning
}

Animator::Value* Animator::param(std::string_view name, AnimatorParameterType want, bool set) const {
    int i = controller_ ? controller_->parameter_index(name) : -1;
    if (Value* v = fitting(i, want)) return v;
    // Warns once per name and animator, or a setter called every frame would flood the log.
    if (std::find(warned_names_.begin(), warned_names_.end(), name) == warned_names_.end()) {
        warned_names_.emplace_back(name);
        log::warning(str("animation: animator on '", game_object() ? game_object()->name() : std::string("?"),
                         "' has no ", i < 0 ? "parameter" : "parameter of that type", " '", name, "' (",
                         set ? "set" : "read", " ignored)"));
    }
    return nullptr;
}

void Animator::set_bool(std::string_view name, bool v) {
    if (Value* p = param(name, AnimatorParameterType::Bool, true)) p->b = v;
}
bool Animator::get_bool(std::string_view name) const {
    const Value* p = param(name, AnimatorParameterType::Bool, false);
    return p && p->b;
}
void Animator::set_float(std::string_view name, float v) {
    if (Value* p = param(name, AnimatorParameterType::Float, true)) {
        p->f = v;
        // A value set outright has no motion, so a later damped call starts from rest.
        p->velocity = 0.0f;
    }
}
// Meant to be called every frame with the same target: the speed of change is kept in the
// parameter between calls. With no damping time the value jumps to `v`; with a dt of zero or less
// it stays as it is.
void Animator::set_float(std::string_view name, float v, float damp_time, float dt) {
    Value* p = param(name, AnimatorParameterType::Float, true);
    if (!p) return;
    if (damp_time <= 0.0f) {
        p->f = v;
        p->velocity = 0.0f;
    } else if (dt > 0.0f) {
        p->f = math::smooth_damp(p->f, v, p->velocity, damp_time, dt);
    }
}
float Animator::get_float(std::string_view name) const {
    const Value* p = param(name, AnimatorParameterType::Float, false);
    return p ? p->f : 0.0f;
}
void Animator::set_integer(std::string_view name, int v) {
    if (Value* p = param(name, AnimatorParameterType::Int, true)) p->i = v;
}
int Animator::get_integer(std::string_view name) const {
    const Value* p = param(name, AnimatorParameterType::Int, false);
    return p ? p->i : 0;
}
void Animator::set_trigger(std::string_view name) {
    if (Value* p = param(name, AnimatorParameterType::Trigger, true)) p->b = true;
}
void Animator::reset_trigger(std::string_view name) {
    if (Value* p = param(name, AnimatorParameterType::Trigger, true)) p->b = false;
}
bool Animator::is_trigger_set(std::string_view name) const {
    const Value* p = param(name, AnimatorParameterType::Trigger, false);
    return p && p->b;
}
void Animator::set_bool(const AnimatorParameterId& id, bool v) {
    if (Value* p = param(id, AnimatorParameterType::Bool, true)) p->b = v;
}
bool Animator::get_bool(const AnimatorParameterId& id) const {
    const Value* p = param(id, AnimatorParameterType::Bool, false);
    return p && p->b;
}
void Animator::set_float(const AnimatorParameterId& id, float v) {
    if (Value* p = param(id, AnimatorParameterType::Float, true)) {
        p->f = v;
        p->velocity = 0.0f;
    }
}
void Animator::set_trigger(const AnimatorParameterId& id) {
    if (Value* p = param(id, AnimatorParameterType::Trigger, true)) p->b = true;
}
// Asks without the warning that a failed get or set would log.
bool Animator::has_parameter(std::string_view name) const {
    return controller_ && controller_->parameter_index(name) >= 0;
}

// [SECTION] states

void Animator::enter(PlayHead& h, int state, float normalised) {
    const AnimatorState& s = controller_->states[static_cast<std::size_t>(state)];
    const double len = s.clip ? s.clip->length : 0.0;
    h.elapsed = std::max(0.0, static_cast<double>(normalised) * len);
    h.time = s.loop && len > 0.0 ? std::fmod(h.elapsed, len) : std::min(h.elapsed, len);
}

void Animator::play(std::string_view state, float normalised_time) {
    int i = controller_ ? controller_->state_index(state) : -1;
    if (i < 0) {
        if (std::find(warned_names_.begin(), warned_names_.end(), state) == warned_names_.end()) {
            warned_names_.emplace_back(state);
            log::warning(str("animation: animator on '", game_object() ? game_object()->name() : std::string("?"),
                             "' has no state '", state, "' to play"));
        }
        return;
    }
    // Drops a running blend without finishing it; playing the state that is already current
    // restarts it.
    next_ = active_transition_ = -1;
    current_ = i;
    enter(head_, i, normalised_time);
    // The new state starts from here, not from the last step.
    if (World::has_current()) synced_at_ = World::current().clock().time();
}

// All conditions must hold, and an empty list does, which leaves the exit time to decide alone.
bool Animator::conditions_hold(const Transition& t) const {
    for (const auto& c : t.conditions) {
        const Value& v = values_[static_cast<std::size_t>(c.param)];
        const AnimatorParameterType type = c.type;
        const float x = type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = v.b; break;
            case ConditionMode::IfNot: ok = !v.b; break;
            case ConditionMode::Greater: ok = x > c.threshold; break;
            case ConditionMode::Less: ok = x < c.threshold; break;
            // An int is compared as an int, with the threshold's fraction cut off: 2.7 matches 2.
            // A float must match exactly.
            case ConditionMode::Equals: ok = type == AnimatorParameterType::Int ? v.i == static_cast<int>(c.threshold) : x == c.threshold; break;
            case ConditionMode::NotEqual: ok = type == AnimatorParameterType::Int ? v.i != static_cast<int>(c.threshold) : x != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// `before` and `after` are the state's normalised times (laps included) around this step.
bool Animator::exit_passed(const Transition& t, double before, double after) const {
    if (!t.has_exit_time) return true;
    const AnimatorState& s = controller_->states[static_cast<std::size_t>(current_)];
    const double e = t.exit_time;
    // A one-shot state passes at any step from `e` on, so a condition that comes true late still
    // lets it leave. A looping state with an exit time of 1 or more passes only in the step that
    // crosses it, because the laps in `after` never start over.
    if (!s.loop || e >= 1.0) return after >= e && (before < e || !s.loop);
    // A looping state passes a fractional exit time once per lap.
    return std::floor(after - e) > std::floor(before - e) || (before == 0.0 && e == 0.0 && after > 0.0);
}

void Animator::step_state(PlayHead& h, int state, double dt) {
    const AnimatorState& s = controller_->states[static_cast<std::size_t>(state)];
    if (!s.clip) return;
    // A negative state speed counts as 0: states don't run backwards.
    const double d = dt * std::max(0.0f, s.speed);
    const WrapMode wrap = s.loop ? WrapMode::Loop : WrapMode::ClampForever;
    const AnimationClip* clip = s.clip.get();
    anim::advance(*clip, wrap, h.time, d, [&](std::size_t i) { queue_event(clip, i); });
    // Goes on growing after a one-shot clip has reached its end, so that an exit time above 1 can
    // still be passed; info caps the value it reports.
    h.elapsed += d;
}

void Animator::pose(PlayHead& h, int state, float blend) {
    const AnimatorState& s = controller_->states[static_cast<std::size_t>(state)];
    if (!s.clip || s.clip->tracks.empty()) return;
    // Binding searches for the bones by name, so it is done once per state. The binding is kept in
    // the head and moves with it when tick swaps heads, so a finished blend needs no new binding.
    if (h.bound_state != state) {
        std::vector<std::string> missing;
        anim::bind_tracks(*s.clip, transform(), h.bound, &missing);
        h.bound_state = state;
        for (const auto& m : missing)
            log::warning(str("animation: state '", s.name, "' on '", name(), "' animates a missing child '", m, "'"));
    }
    anim::apply_tracks(*s.clip, h.bound, static_cast<float>(h.time), blend);
}

// Each pose is sampled whole from the states' times (a blend starts from the current
// state's full pose), so a skipped frame leaves nothing behind for the next pose.
bool Animator::skip_pose() {
    const AnimationSystem* sys = animation_system();
    if (culling == AnimatorCulling::AlwaysAnimate || !sys) return false;
    const Vec3 at = transform()->position();
    // The first pose is never skipped. The start beat is 0 to 3 and comes from the ground cell: x
    // = -1.5, z = 0.2 gives -62, whose remainder -2 becomes 2. Adding 4 is needed because % keeps
    // the sign.
    if (unposed_frames_ < 0) {
        const long cell = static_cast<long>(std::floor(at.x)) * 31 + static_cast<long>(std::floor(at.z));
        pose_beat_ = static_cast<unsigned>(((cell % 4) + 4) % 4);
        unposed_frames_ = 0;
        return false;
    }
    const int every = sys->pose_interval(at);
    ++pose_beat_;
    ++unposed_frames_;
    // With an interval of 4 and a start beat of 2, beat 3 is skipped and beat 4 posed, then 5 to 7
    // are skipped and 8 posed. The second count limits the wait to `every` frames even if the
    // interval has just changed.
    if (every > 1 && pose_beat_ % static_cast<unsigned>(every) != 0 && unposed_frames_ < every) return true;
    unposed_frames_ = 0;
    return false;
}

void Animator::tick(double now) {
    const double dt = (now - synced_at_) * std::max(0.0f, speed);
    // Moved on even when there is nothing to play, so a controller set later doesn't receive all
    // the time that passed before it.
    synced_at_ = now;
    if (!controller_ || current_ < 0) return;
    const auto& states = controller_->states;
    auto length_of = [&](int s) {
        const auto& st = states[static_cast<std::size_t>(s)];
        return st.clip && st.clip->length > 0.0f ? static_cast<double>(st.clip->length) : 0.0;
    };

    const double len = length_of(current_);
    // A state without length counts as finished, so a one-shot one passes any exit time up to 1 on
    // its first step.
    const double before = len > 0.0 ? head_.elapsed / len : 1.0;
    step_state(head_, current_, dt);
    const double after = len > 0.0 ? head_.elapsed / len : 1.0;

    if (next_ >= 0) {
        step_state(next_head_, next_, dt);
        // Blending runs on the animator's time, not the state's: `speed` stretches it, the speeds
        // of the two states don't.
        blend_elapsed_ += dt;
        const float duration = transitions_[static_cast<std::size_t>(active_transition_)].duration;
        if (blend_elapsed_ >= duration) {
            current_ = next_;
            // The destination keeps the time and bones it gathered while blending, so the motion
            // goes on without a jump.
            std::swap(head_, next_head_);
            next_ = active_transition_ = -1;
        }
    } else {
        // Any-state transitions first, then the current state's, in order; one per step.
        for (int pass = 0; pass < 2 && next_ < 0; ++pass) {
            const std::size_t g = pass == 0 ? 0 : static_cast<std::size_t>(current_ + 1);
            if (g + 1 >= group_start_.size()) continue;  // a state added to the controller later
            for (int k = group_start_[g]; k < group_start_[g + 1]; ++k) {
                const std::size_t i = static_cast<std::size_t>(by_source_[static_cast<std::size_t>(k)]);
                const Transition& t = transitions_[i];
                // Without this an any-state transition whose bool stays true would restart its own
                // destination on every step.
                if (t.from == -1 && t.to == current_ && !t.to_self) continue;
                if (!exit_passed(t, before, after) || !conditions_hold(t)) continue;
                // Cleared only now that exit time and conditions have both passed; a trigger set
                // too early waits for its transition.
                for (const auto& c : t.conditions)
                    if (c.type == AnimatorParameterType::Trigger)
                        values_[static_cast<std::size_t>(c.param)].b = false;
                // Prepared in the spare head, so the current state can go on playing during the
                // blend. `offset` is normalised, as in play.
                enter(next_head_, t.to, t.offset);
                if (t.duration <= 0.0f) {
                    current_ = t.to;
                    std::swap(head_, next_head_);
                } else {
                    next_ = t.to;
                    active_transition_ = static_cast<int>(i);
                    blend_elapsed_ = 0.0;
                }
                break;
            }
        }
    }

    if (skip_pose()) return;
    if (next_ >= 0) {
        const float duration = transitions_[static_cast<std::size_t>(active_transition_)].duration;
        // next_ is only set for a duration above zero, so the division holds. 0.1 s into a 0.4 s
        // blend gives 0.25, laid over the current state's full pose.
        const float w = static_cast<float>(std::clamp(blend_elapsed_ / duration, 0.0, 1.0));
        pose(head_, current_, 1.0f);
        pose(next_head_, next_, w);
    } else {
        pose(head_, current_, 1.0f);
    }
}

// [SECTION] state info

Animator::StateInfo Animator::info(int state, const PlayHead& h) const {
    StateInfo out;
    if (!controller_ || state < 0) return out;
    const AnimatorState& s = controller_->states[static_cast<std::size_t>(state)];
    out.name = s.name;
    out.name_hash = string_to_hash(s.name);
    out.length = s.clip ? s.clip->length : 0.0f;
    out.speed = s.speed;
    out.loop = s.loop;
    out.normalized_time = out.length > 0.0f ? static_cast<float>(h.elapsed / out.length) : 1.0f;
    if (!s.loop) out.normalized_time = std::min(out.normalized_time, 1.0f);
    return out;
}

Animator::StateInfo Animator::current_state_info() const { return info(current_, head_); }
Animator::StateInfo Animator::next_state_info() const { return info(next_, next_head_); }

}  // namespace engine
