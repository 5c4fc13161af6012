#pragma once
// The bare side of the autoplay benchmark: the scene's colliders, rigid bodies and
// navigation agents copied at one moment (the largest wave) and stepped by Bullet and
// DetourCrowd alone, with none of our engine around them. Backend types stay in the .cpp.

#include <memory>

#include "engine/core/world.h"

namespace app {

class BareSnapshot {
public:
    /// Copies what the world's physics and crowd hold now. Null without a physics world.
    static std::unique_ptr<BareSnapshot> capture(engine::World& world);
    virtual ~BareSnapshot() = default;

    /// Steps the copy `frames` frames of `dt` seconds (physics at the engine's fixed 50 Hz,
    /// the crowd every frame, positions read back as the engine would) and returns the
    /// median wall time of one frame in microseconds.
    virtual double run_p50_us(long frames, double dt) = 0;
    virtual int bodies() const = 0;
    virtual int agents() const = 0;
};

}  // namespace app
