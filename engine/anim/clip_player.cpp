/*
 * Plays named clips on one object, either one at a time or cross-faded by weight. play, cross_fade
 * and stop only change the entries in states_; tick then moves each playing clip on, queues its
 * events, moves its weight towards the target and poses the bones. Every entry keeps its own
 * clock, so clips started at different moments each get the right amount of time. Entries are
 * blended in the order they were added, and a clip that ends or fades out is rewound and marked as
 * stopped.
 */
#include "engine/anim/clip_player.h"

#include <algorithm>

#include "engine/anim/anim_internal.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

double ClipPlayer::now() const { return World::has_current() ? World::current().clock().time() : 0.0; }

ClipPlayer::State* ClipPlayer::find(std::string_view name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}
const ClipPlayer::State* ClipPlayer::find(std::string_view name) const {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

// The base registers with the system first. A default clip that is still marked as playing keeps
// its place, because start leaves it alone.
void ClipPlayer::on_enable() {
    Animated::on_enable();
    if (play_automatically && !default_clip.empty()) play(default_clip);
}

void ClipPlayer::add_clip(AnimationClipRef clip) {
    if (!clip) return;
    // Copied before the clip is moved into the call, as the order in which arguments are evaluated
    // is not fixed.
    std::string name = clip->name;
    add_clip(std::move(clip), std::move(name));
}

void ClipPlayer::add_clip(AnimationClipRef clip, std::string name) {
    if (!clip) return;
    // Replacing a clip keeps the entry's time, weight, speed and playing flag, but takes the new
    // clip's wrap mode and has tick bind the bones again.
    if (State* s = find(name)) {
        s->clip = std::move(clip);
        s->wrap = s->clip->wrap;
        s->is_bound = false;
        return;
    }
    State s;
    s.name = std::move(name);
    s.wrap = clip->wrap;
    s.clip = std::move(clip);
    // May move all entries, so a State pointer from find must not be held across add_clip.
    states_.push_back(std::move(s));
}

bool ClipPlayer::has_clip(std::string_view name) const { return find(name) != nullptr; }

const AnimationClip* ClipPlayer::clip(std::string_view name) const {
    const State* s = find(name);
    return s ? s->clip.get() : nullptr;
}

// A clip already playing keeps its time; a new one starts moving from this moment.
void ClipPlayer::start(State& s) {
    if (s.playing) return;
    s.playing = true;
    s.time = 0.0;
    s.weight = 0.0f;
    // Otherwise the first tick would count all the time since this clip last ran.
    s.synced_at = now();
}

bool ClipPlayer::play() { return !default_clip.empty() && play(default_clip); }

// Cuts the other clips at once. A clip that already plays is not restarted; call stop first for
// that. An unknown name changes nothing.
bool ClipPlayer::play(std::string_view name) {
    State* target = find(name);
    if (!target) {
        log::warning(str("animation: clip player on '", this->name(), "' has no clip '", name, "'"));
        return false;
    }
    for (auto& s : states_) {
        if (&s == target) continue;
        s.playing = false;
        s.time = 0.0;
        s.weight = s.target = 0.0f;
    }
    start(*target);
    target->weight = target->target = 1.0f;
    // Ends a fade still under way: at rate 0 tick sets the weight straight to its target.
    target->fade_rate = 0.0f;
    return true;
}

bool ClipPlayer::cross_fade(std::string_view name, float fade) {
    if (fade <= 0.0f) return play(name);
    State* target = find(name);
    if (!target) {
        log::warning(str("animation: clip player on '", this->name(), "' has no clip '", name, "'"));
        return false;
    }
    // Weight per second for a full fade. A clip caught at 0.4 with a fade of 0.5 s rises at 2 per
    // second and is full after 0.3 s.
    const float rate = 1.0f / fade;
    for (auto& s : states_) {
        if (&s == target || !s.playing) continue;
        // The outgoing clips keep moving while they fade; tick stops them once their weight
        // reaches 0.
        s.target = 0.0f;
        s.fade_rate = rate;
    }
    start(*target);
    target->target = 1.0f;
    target->fade_rate = rate;
    return true;
}

// Only the bookkeeping is reset; the bones stay as last posed.
void ClipPlayer::stop() {
    for (auto& s : states_) {
        s.playing = false;
        s.time = 0.0;
        s.weight = s.target = 0.0f;
    }
}

void ClipPlayer::stop(std::string_view name) {
    if (State* s = find(name)) {
        s->playing = false;
        s->time = 0.0;
        s->weight = s->target = 0.0f;
    }
}

bool ClipPlayer::is_playing() const {
    return std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.playing; });
}

bool ClipPlayer::is_playing(std::string_view name) const {
    const State* s = find(name);
    return s && s->playing;
}

float ClipPlayer::clip_length(std::string_view name) const {
    const State* s = find(name);
    // add_clip refuses null, so an entry always has a clip.
    return s ? s->clip->length : 0.0f;
}

void ClipPlayer::set_speed(std::string_view name, float speed) {
    if (State* s = find(name)) s->speed = std::max(0.0f, speed);
}

float ClipPlayer::speed(std::string_view name) const {
    const State* s = find(name);
    return s ? s->speed : 0.0f;
}

void ClipPlayer::set_wrap_mode(std::string_view name, WrapMode mode) {
    if (State* s = find(name)) s->wrap = mode;
}

float ClipPlayer::time(std::string_view name) const {
    const State* s = find(name);
    return s ? static_cast<float>(s->time) : 0.0f;
}

float ClipPlayer::weight(std::string_view name) const {
    const State* s = find(name);
    // The raw fade weight, not the share of the pose that tick works out from it.
    return s && s->playing ? s->weight : 0.0f;
}

void ClipPlayer::resync(double t) {
    // Time before `t` is then never played.
    for (auto& s : states_) s.synced_at = t;
}

void ClipPlayer::tick(double t) {
    float total = 0.0f;  // weight already posed this step, for a normalised blend
    for (std::size_t i = 0; i < states_.size(); ++i) {
        State& s = states_[i];
        if (!s.playing) continue;
        const double dt = std::max(0.0, t - s.synced_at);
        s.synced_at = t;

        if (s.fade_rate > 0.0f && s.weight != s.target) {
            const float step = s.fade_rate * static_cast<float>(dt);
            // Clamped to land exactly on the target, which the comparisons with `target` here and
            // below rely on. The step uses game time, so a clip's speed doesn't change its fade.
            s.weight = s.weight < s.target ? std::min(s.target, s.weight + step) : std::max(s.target, s.weight - step);
        } else if (s.fade_rate <= 0.0f) {
            s.weight = s.target;
        }

        const AnimationClip* clip = s.clip.get();
        // Events are queued because a handler may play, stop or add clips, which would change
        // states_ under this loop.
        const bool ended = anim::advance(*clip, s.wrap, s.time, dt * s.speed, [&](std::size_t e) { queue_event(clip, e); });

        if (!clip->tracks.empty() && s.weight > 0.0f) {
            if (!s.is_bound) {
                std::vector<std::string> missing;
                anim::bind_tracks(*clip, transform(), s.bound, &missing);
                s.is_bound = true;
                for (const auto& m : missing)
                    log::warning(str("animation: clip '", s.name, "' on '", name(), "' animates a missing child '", m, "'"));
            }
            total += s.weight;
            // Dividing by the running total makes the shares add up to 1. Weights 1, 1 and 2 are
            // applied as 1, 1/2 and 1/2, which leaves 1/4, 1/4 and 1/2. A clip fading in alone
            // therefore shows fully from the start.
            anim::apply_tracks(*clip, s.bound, static_cast<float>(s.time), s.weight / total);
        }

        // Comes after posing, so a clip that ends still shows its last pose. A clip just starting
        // to fade in has weight 0 too, but its target of 1 keeps it going.
        if (ended || (s.target == 0.0f && s.weight <= 0.0f)) {
            s.playing = false;
            s.time = 0.0;
            s.weight = s.target = 0.0f;
        }
    }
}

}  // namespace engine
