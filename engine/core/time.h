#pragma once
// The game clock. Frame time and game time follow the time scale (0 stops them);
// real time does not. Headless runs advance both by a fixed step, so runs repeat exactly.
// Seconds throughout.

#include <cstdint>

namespace engine {

class Clock {
public:
    float delta_time() const { return delta_; }
    float unscaled_delta_time() const { return unscaled_delta_; }
    double time() const { return time_; }
    double unscaled_time() const { return unscaled_time_; }  // real time since start
    double time_since_level_load() const { return time_ - level_load_time_; }
    float time_scale() const { return time_scale_; }
    void set_time_scale(float s) { time_scale_ = s < 0.0f ? 0.0f : s; }
    std::uint64_t frame_count() const { return frame_; }
    static constexpr float kFixedDeltaTime = 0.02f;  // 50 Hz physics step, game time

    /// Advances by `real_dt` seconds of real time; called once per frame by the world.
    void advance(double real_dt) {
        unscaled_delta_ = static_cast<float>(real_dt);
        delta_ = static_cast<float>(real_dt * time_scale_);
        unscaled_time_ += real_dt;
        time_ += real_dt * time_scale_;
        ++frame_;
    }
    void mark_level_load() { level_load_time_ = time_; }

    /// Everything the clock holds: a replay resumes a run mid-way with it.
    struct State {
        float delta = 0.0f, unscaled_delta = 0.0f;
        double time = 0.0, unscaled_time = 0.0, level_load_time = 0.0;
        float time_scale = 1.0f;
        std::uint64_t frame = 0;
    };
    State state() const {
        return {delta_, unscaled_delta_, time_, unscaled_time_, level_load_time_, time_scale_, frame_};
    }
    void set_state(const State& s) {
        delta_ = s.delta;
        unscaled_delta_ = s.unscaled_delta;
        time_ = s.time;
        unscaled_time_ = s.unscaled_time;
        level_load_time_ = s.level_load_time;
        time_scale_ = s.time_scale;
        frame_ = s.frame;
    }

private:
    float delta_ = 0.0f;
    float unscaled_delta_ = 0.0f;
    double time_ = 0.0;
    double unscaled_time_ = 0.0;
    double level_load_time_ = 0.0;
    float time_scale_ = 1.0f;
    std::uint64_t frame_ = 0;
};

/// The current world's clock, for gameplay code.
namespace Time {
float delta_time();
float unscaled_delta_time();
double time();
double unscaled_time();
double time_since_level_load();
float time_scale();
void set_time_scale(float s);
std::uint64_t frame_count();
inline constexpr float fixed_delta_time = Clock::kFixedDeltaTime;
}  // namespace Time

}  // namespace engine
