/*
 * Keeps keyframes and events sorted by time and works out a track's value at a given moment. Key
 * methods insert through one helper, and sampling relies on that order to find the surrounding
 * pair by binary search. It then blends the pair linearly, or along a curve that also uses the
 * neighbouring keys. An empty key list yields zero position, identity rotation or unit scale.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <type_traits>

namespace engine {

namespace {

template <class T>
void insert_key(std::vector<Keyframe<T>>& keys, float time, T v) {
    auto it = std::lower_bound(keys.begin(), keys.end(), time, [](const Keyframe<T>& k, float t) { return k.time < t; });
    // Times match only when exactly equal as floats. Replacing keeps them strictly increasing, so
    // the division by b.time - a.time in sample never meets zero.
    if (it != keys.end() && it->time == time)
        it->value = v;
    else
        keys.insert(it, Keyframe<T>{time, v});
}

// Index of the last key at or before `time` (keys non-empty, time inside the key range).
template <class T>
std::size_t segment(const std::vector<Keyframe<T>>& keys, float time) {
    // With keys at 0, 1 and 2, time 1 finds the key at 2, and one step back gives index 1.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe<T>& k) { return t < k.time; });
    return static_cast<std::size_t>(it - keys.begin()) - 1;
}

// Cubic Hermite with Catmull-Rom tangents scaled for uneven key spacing.
Vec4 hermite(Vec4 p0, Vec4 p1, Vec4 p2, Vec4 p3, float t0, float t1, float t2, float t3, float u) {
    const float dt = t2 - t1;
    // Slope per second times dt becomes slope per unit of u: a rise of 6 over 3 s with dt 2 gives
    // 4.
    const Vec4 m1 = (t2 - t0) > 0.0f ? (p2 - p0) / (t2 - t0) * dt : Vec4(0.0f);
    const Vec4 m2 = (t3 - t1) > 0.0f ? (p3 - p1) / (t3 - t1) * dt : Vec4(0.0f);
    const float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * p1 + (u3 - 2 * u2 + u) * m1 + (-2 * u3 + 3 * u2) * p2 + (u3 - u2) * m2;
}

Vec4 as4(Vec3 v) { return Vec4(v, 0.0f); }
Vec4 as4(Quat q) { return Vec4(q.x, q.y, q.z, q.w); }

template <class T>
T sample(const std::vector<Keyframe<T>>& keys, float time, Interpolation mode, T fallback) {
    if (keys.empty()) return fallback;
    if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    const std::size_t i = segment(keys, time);
    const auto& a = keys[i];
    const auto& b = keys[i + 1];
    const float u = (time - a.time) / (b.time - a.time);
    // Outside the key range the end keys repeat, one segment length away.
    const float t0 = i > 0 ? keys[i - 1].time : a.time - (b.time - a.time);
    const float t3 = i + 2 < keys.size() ? keys[i + 2].time : b.time + (b.time - a.time);
    // Repeating the end value halves the tangent there. With keys 0 at 0 s and 4 at 1 s, t0 is -1
    // and the start tangent is 4 / 2 * 1 = 2.
    const T& v0 = i > 0 ? keys[i - 1].value : a.value;
    const T& v3 = i + 2 < keys.size() ? keys[i + 2].value : b.value;
    if constexpr (std::is_same_v<T, Quat>) {
        if (mode == Interpolation::Linear) return math::slerp(a.value, b.value, u);
        // Each key on the hemisphere of the one before, so the curve takes the short way.
        auto align = [](Quat q, Quat ref) { return glm::dot(q, ref) < 0.0f ? -q : q; };
        const Quat q1 = a.value, q0 = align(v0, q1), q2 = align(b.value, q1), q3 = align(v3, q2);
        const Vec4 r = hermite(as4(q0), as4(q1), as4(q2), as4(q3), t0, a.time, b.time, t3, u);
        // Blending by component loses unit length, hence the normalize. Quat takes w first, while
        // as4 stores it last.
        return glm::normalize(Quat(r.w, r.x, r.y, r.z));
    } else {
        if (mode == Interpolation::Linear) return a.value + (b.value - a.value) * u;
        return Vec3(hermite(as4(v0), as4(a.value), as4(b.value), as4(v3), t0, a.time, b.time, t3, u));
    }
}

}  // namespace

TransformTrack& TransformTrack::position_key(float time, Vec3 p) {
    insert_key(position, time, p);
    return *this;
}
TransformTrack& TransformTrack::rotation_key(float time, Quat q) {
    insert_key(rotation, time, glm::normalize(q));
    return *this;
}
TransformTrack& TransformTrack::scale_key(float time, Vec3 s) {
    insert_key(scale, time, s);
    return *this;
}

Vec3 TransformTrack::sample_position(float time) const { return sample(position, time, interpolation, Vec3(0.0f)); }
Quat TransformTrack::sample_rotation(float time) const { return sample(rotation, time, interpolation, math::identity()); }
Vec3 TransformTrack::sample_scale(float time) const { return sample(scale, time, interpolation, Vec3(1.0f)); }

AnimationClip::AnimationClip(std::string n, float len, WrapMode w) : name(std::move(n)), length(std::max(0.0f, len)), wrap(w) {}

AnimationClip& AnimationClip::add_event(float time, std::string operation, MessageArg argument) {
    // An event goes after those already at the same time, so ties are kept and stay in the order
    // added.
    auto it = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(it, AnimationEvent{time, std::move(operation), std::move(argument)});
    return *this;
}

TransformTrack& AnimationClip::track(std::string_view path) {
    for (auto& t : tracks)
        if (t.path == path) return t;
    // Growing the vector can move its elements, so a reference returned earlier must not be used
    // after a new path is added.
    tracks.emplace_back();
    tracks.back().path = std::string(path);
    return tracks.back();
}

}  // namespace engine
