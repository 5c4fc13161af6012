#pragma once
// The clip player for weapons and cut-scene cameras: clips by name, each with its own
// speed and wrap mode, played outright or cross-faded, posing transform tracks and firing
// clip events (named operations on the behaviours of this object).
//
// A Once clip plays for length / speed seconds of game time, then reports not playing
// and holds its last pose. play() of a clip that is already playing keeps its time (it
// does not rewind); stop() rewinds. Switching the player off freezes it.

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"

namespace engine {

class ClipPlayer : public Animated {
public:
    /// Played each time the player is switched on, when play_automatically is set.
    std::string default_clip;
    bool play_automatically = true;

    void on_enable() override;

    /// Adds (or replaces) a clip under its own name or under `name`. Speed 1, the clip's wrap mode.
    void add_clip(AnimationClipRef clip);
    void add_clip(AnimationClipRef clip, std::string name);
    bool has_clip(std::string_view name) const;
    int clip_count() const { return static_cast<int>(states_.size()); }
    const AnimationClip* clip(std::string_view name) const;

    /// The default clip.
    bool play();
    /// Plays `name` outright, stopping every other clip. False for an unknown name.
    bool play(std::string_view name);
    /// Fades `name` in and every other playing clip out over `fade` seconds.
    bool cross_fade(std::string_view name, float fade = 0.3f);
    void stop();
    void stop(std::string_view name);

    bool is_playing() const;
    bool is_playing(std::string_view name) const;
    /// Seconds at speed 1; 0 for an unknown clip.
    float clip_length(std::string_view name) const;
    void set_speed(std::string_view name, float speed);
    float speed(std::string_view name) const;
    void set_wrap_mode(std::string_view name, WrapMode mode);
    /// Seconds into the clip; 0 when stopped.
    float time(std::string_view name) const;
    float weight(std::string_view name) const;

protected:
    void tick(double now) override;
    void resync(double now) override;

private:
    struct State {
        std::string name;
        AnimationClipRef clip;
        float speed = 1.0f;
        WrapMode wrap = WrapMode::Once;
        bool playing = false;
        double time = 0.0;
        float weight = 0.0f;
        float target = 0.0f;
        float fade_rate = 0.0f;  // weight per second; 0: jump
        double synced_at = 0.0;  // game time this state last moved to
        std::vector<Ref<Transform>> bound;
        bool is_bound = false;
    };
    State* find(std::string_view name);
    const State* find(std::string_view name) const;
    void start(State& s);
    double now() const;

    std::vector<State> states_;
};

}  // namespace engine
