#pragma once
// PanAndZoom: drag and pinch (or the scroll wheel) over the menu map, seen through an
// orthographic camera that never shows past the map's edges.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

class PanAndZoom : public engine::Behaviour {
  public:
    engine::Ref<engine::Camera> MapCam;
    float ZoomOutMin = 440.0f;  // smallest orthographic size: the closest zoom
    float ZoomOutMax = 540.0f;
    /// The map picture: a flat quad; its size is its mesh's extent times its object's scale.
    engine::Ref<engine::MeshRenderer> MapRender;
    float MapMinX = 0.0f;  // the map's extent in world units, from the map's position
    float MapMaxX = 0.0f;
    float MapMinY = 0.0f;
    float MapMaxY = 0.0f;
    engine::Vec3 TouchStart{0.0f};  // world point under the pointer when it went down

    void awake() override;
    void update() override;

    void MapZoom(float Inc);
    engine::Vec3 ClampMapCamera(engine::Vec3 TargetPos) const;

    /// The world point under a screen point (pixels), seen through MapCam.
    engine::Vec3 ScreenToWorld(engine::Vec2 screen) const;
};
