#pragma once
// An animation clip: a length, a wrap mode, events that call named operations at clip
// times, and transform tracks (position, rotation, scale keyframes on the animated object
// or on a child found by path). Clips are shared data: content builds them once and hands
// them to animators and clip players. Seconds and metres; rotations as quaternions.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/message.h"
#include "engine/math/math.h"

namespace engine {

enum class WrapMode {
    Once,          // stops at the end, holding the last pose
    Loop,          // starts over; events fire once per loop
    ClampForever,  // holds the last pose and keeps playing
};

enum class Interpolation {
    Linear,  // straight between keys
    Smooth,  // a curve through the keys (Catmull-Rom), for camera paths
};

struct AnimationEvent {
    float time = 0.0f;
    std::string operation;
    MessageArg argument;  // handed to the operation (a speed, an index); empty for none
};

template <class T>
struct Keyframe {
    float time = 0.0f;
    T value{};
};

struct TransformTrack {
    std::string path;  // below the animated object ("a/b"); "" is the object itself
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Keyframe<Vec3>> position;  // local position
    std::vector<Keyframe<Quat>> rotation;  // local rotation
    std::vector<Keyframe<Vec3>> scale;     // local scale

    // Keys stay sorted by time; a key at an existing time replaces it.
    TransformTrack& position_key(float time, Vec3 p);
    TransformTrack& rotation_key(float time, Quat q);
    TransformTrack& euler_key(float time, Vec3 degrees) { return rotation_key(time, math::euler(degrees)); }
    TransformTrack& scale_key(float time, Vec3 s);
    TransformTrack& smooth() {
        interpolation = Interpolation::Smooth;
        return *this;
    }

    Vec3 sample_position(float time) const;
    Quat sample_rotation(float time) const;
    Vec3 sample_scale(float time) const;
};

class AnimationClip {
public:
    AnimationClip(std::string name, float length, WrapMode wrap = WrapMode::Once);

    std::string name;
    float length;  // seconds at speed 1
    WrapMode wrap;
    std::vector<AnimationEvent> events;  // sorted by time
    std::vector<TransformTrack> tracks;

    AnimationClip& add_event(float time, std::string operation, MessageArg argument = {});
    /// The track for `path`, created on first use.
    TransformTrack& track(std::string_view path = "");
};

using AnimationClipRef = std::shared_ptr<AnimationClip>;

inline AnimationClipRef make_clip(std::string name, float length, WrapMode wrap = WrapMode::Once) {
    return std::make_shared<AnimationClip>(std::move(name), length, wrap);
}

}  // namespace engine
