#pragma once
// A warm light at a point (street lamps, muzzle flashes, explosions). The renderer lights
// with the few nearest the camera each frame (RenderSettings::max_point_lights).

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class RenderSystem;

class PointLight : public Behaviour {
public:
    Vec3 color{1.0f, 0.71f, 0.35f};
    float intensity = 1.0f;
    float range = 8.0f;  // metres; nothing is lit beyond it
    /// Intensity lost a second (a blast's flash dies away); 0 keeps it.
    float fade = 0.0f;

    void awake() override;
    void update() override;
    void on_destroy() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    int slot_ = -1;
};

}  // namespace engine
