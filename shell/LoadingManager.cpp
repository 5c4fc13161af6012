/*
 * Loads a scene in the background and holds it until the player confirms. LoadLevel stores the
 * names and starts the Loading coroutine, which creates the shared operation and polls it once a
 * frame; SwitchScene and CancelOperation act on that same operation from outside the coroutine.
 */
#include "shell/LoadingManager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

engine::Ref<LoadingManager> LoadingManager::instance;
std::function<void()> LoadingManager::ShowLoadingCrossPromotion;

LoadingManager::LoadingManager() {
    expose("SwitchScene", [this] { SwitchScene(); });
    expose("CancelOperation", [this] { CancelOperation(); });
}

void LoadingManager::awake() { instance = this; }

void LoadingManager::LoadLevel(const std::string& LoadSceneName, const std::string& UnloadSceneName) {
    if (ShowLoadingCrossPromotion)
        ShowLoadingCrossPromotion();
    else
        engine::log::info("CrossPromotion skipped: no instance for the loading panel");
    loadingSceneName = LoadSceneName;
    unloadSceneName = UnloadSceneName;
    if (LoadingWindow) LoadingWindow->set_active(true);
    if (TipText && !TipStrings.empty())
        TipText->text = TipStrings[static_cast<std::size_t>(
            engine::World::current().random().range(0, static_cast<int>(TipStrings.size())))];
    start_coroutine(Loading());
}

engine::Coroutine LoadingManager::Loading() {
    operation = engine::World::current().scenes().load_scene_async(loadingSceneName);
    if (!operation) co_return;  // unknown scene: the scene manager logged it
    operation->allow_scene_activation = false;
    for (;;) {
        // CancelOperation may have reset the operation between frames, so it is tested again on
        // every pass.
        if (!operation || operation->is_done()) co_return;
        const float p = operation->progress();
        // Divides by 0.9, the same progress at which the button unlocks: 0.45 fills half the bar,
        // 0.9 all of it.
        if (loadingBar) loadingBar->set_fill_amount(std::clamp(p / 0.9f, 0.0f, 1.0f));
        if (p >= 0.9f && LoadButton) LoadButton->set_interactable(true);
        co_await engine::next_frame();
    }
}

void LoadingManager::SwitchScene() {
    if (operation) operation->allow_scene_activation = true;
}

void LoadingManager::CancelOperation() {
    // A held-back load never builds: dropping it is its unload. The load below then
    // takes this manager's scene down with it.
    operation.reset();
    // With no stored name the operation is still dropped, but no scene is loaded.
    if (!unloadSceneName.empty()) engine::World::current().scenes().load_scene(unloadSceneName);
}
