#pragma once
// The main menu's map: a picture in the world seen by an orthographic camera (panned and
// zoomed by PanAndZoom), with the mission buildings as buttons pinned over their places.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"

namespace content {

/// On a camera that draws into a rect of the menu canvas: keeps the camera's view rect on
/// that UI frame whatever the screen's shape (the canvas scales, the view rect does not).
class FrameCamera : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> Frame;
    void on_enable() override { late_update(); }
    void late_update() override;
};

/// On the main menu screen: the map camera is on exactly while the screen is (the other
/// screens show other cameras through their clear backdrops), and each building button
/// follows its place on the map; a building panned out of the view takes no finger.
class MenuMapView : public engine::Behaviour {
  public:
    engine::Ref<engine::Camera> MapCam;
    engine::Ref<engine::GameObject> MapFrame;  // the UI rect the camera draws into
    /// The map's picture: its drawing is read when the map first shows on a screen.
    engine::Ref<engine::MeshRenderer> Picture;
    struct Pin {
        engine::Ref<engine::Button> button;
        engine::Vec3 world{0.0f};
    };
    std::vector<Pin> Pins;

    void on_enable() override;
    void on_disable() override;
    void late_update() override;
};

}  // namespace content
