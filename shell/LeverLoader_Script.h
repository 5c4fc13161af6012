#pragma once
// LeverLoader_Script: brings a scene in behind a loading screen (a mission scene uses it
// to add the touch controls). The progress text and bar update every 0.1 s of real time,
// so a paused game (time scale 0) still sees the load move.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/ui/graphic.h"

class LeverLoader_Script : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> LoadingScreen;
    engine::Ref<engine::Image> LoadingBar;  // filled image, 0..1
    engine::Ref<engine::Text> LoadingTxt;

    /// Shows the loading screen and loads SceneName in the background, as the only scene
    /// or added to the open ones.
    void LoadLevel(const std::string& SceneName, engine::LoadSceneMode LoadMode);

    /// Progress as the text shows it: progress x 100 in the default decimal form, then "%".
    static std::string ProgressText(float progress);

  private:
    engine::Coroutine Loading(std::shared_ptr<engine::AsyncOperation> op);
};
