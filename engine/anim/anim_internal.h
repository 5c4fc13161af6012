#pragma once
// Internal helpers shared by Animator and ClipPlayer.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine::anim {

/// Moves a play head `dt` seconds (clip time) on, queuing the events passed on the way.
/// Returns true when a Once clip reached its end. Events fire once per pass over their
/// time: [from, to) while running, and [from, length] on reaching the end of a Once or
/// ClampForever clip; a loop fires each lap, however many one step covers.
template <class Sink>
bool advance(const AnimationClip& clip, WrapMode wrap, double& time, double dt, Sink&& sink) {
    const double len = clip.length;
    // Game time is a sum of frame steps; a clip must not lose a frame to rounding.
    constexpr double kEps = 1e-6;
    auto emit = [&](double a, double b, bool inclusive) {
        for (std::size_t i = 0; i < clip.events.size(); ++i) {
            const double t = clip.events[i].time;
            if (t >= a && (t < b || (inclusive && t <= b))) sink(i);
        }
    };
    if (dt <= 0.0) return false;
    if (len <= 0.0) {
        if (wrap == WrapMode::Loop) return false;
        if (time <= 0.0) emit(0.0, 0.0, true);
        time = 0.0;
        return wrap == WrapMode::Once;
    }
    double from = time, to = time + dt;
    if (wrap == WrapMode::Loop) {
        constexpr int kMaxLaps = 1000;  // a tiny clip under a huge step: the rest is skipped
        int laps = 0;
        while (to >= len - kEps && laps < kMaxLaps) {
            emit(from, len, false);
            to = std::max(0.0, to - len);
            from = 0.0;
            ++laps;
        }
        if (to >= len) to = std::fmod(to, len);
        emit(from, to, false);
        time = to;
        return false;
    }
    if (from >= len - kEps) {  // parked at the end
        time = len;
        return wrap == WrapMode::Once;
    }
    if (to >= len - kEps) {
        emit(from, len, true);
        time = len;
        return wrap == WrapMode::Once;
    }
    emit(from, to, false);
    time = to;
    return false;
}

/// Resolves each track's transform below `root` once; missing children stay empty.
void bind_tracks(const AnimationClip& clip, Transform* root, std::vector<Ref<Transform>>& out,
                 std::vector<std::string>* missing);

/// Poses the bound transforms at `time`; `blend` < 1 mixes into their current pose.
void apply_tracks(const AnimationClip& clip, const std::vector<Ref<Transform>>& bound, float time, float blend);

}  // namespace engine::anim
