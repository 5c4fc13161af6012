#pragma once
// LoadingManager: a loading window with a tip and a progress bar. The scene loads in the
// background with activation held back; the continue button becomes pressable once it is
// ready and then switches to it. Cancel returns to the scene it came from.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class LoadingManager : public engine::Behaviour {
  public:
    static engine::Ref<LoadingManager> instance;  // the last one created
    engine::Ref<engine::Image> loadingBar;
    engine::Ref<engine::Button> LoadButton;
    engine::Ref<engine::GameObject> LoadingWindow;
    std::vector<std::string> TipStrings;
    engine::Ref<engine::Text> TipText;
    std::string unloadSceneName;
    std::string loadingSceneName;
    std::shared_ptr<engine::AsyncOperation> operation;

    /// The cross-promotion's loading panel (`CrossPromotion::ShowLoadingCrossPromotion`),
    /// installed by the cross-promotion when its instance is live; empty skips it.
    static std::function<void()> ShowLoadingCrossPromotion;

    LoadingManager();
    void awake() override;
    void LoadLevel(const std::string& LoadSceneName, const std::string& UnloadSceneName);
    void SwitchScene();
    void CancelOperation();

  private:
    engine::Coroutine Loading();
};
