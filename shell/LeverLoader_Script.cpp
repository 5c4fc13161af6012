#include "shell/LeverLoader_Script.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/world.h"

std::string LeverLoader_Script::ProgressText(float progress) {
    // The default decimal form of a float (as a stream writes it: 6 significant digits, no
    // trailing zeros), so a load at 0.3 reads "30%" and not "29.999998%".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g%%", static_cast<double>(progress * 100.0f));
    return buf;
}

void LeverLoader_Script::LoadLevel(const std::string& SceneName, engine::LoadSceneMode LoadMode) {
    if (LoadingScreen) LoadingScreen->set_active(true);
    auto op = engine::World::current().scenes().load_scene_async(SceneName, LoadMode);
    if (!op) {
        // An unknown scene would never finish: leaving the screen up would bury the
        // mission under it. The scene manager has logged the name.
        engine::log::error(engine::str("LeverLoader_Script: cannot load '", SceneName, "'"));
        if (LoadingScreen) LoadingScreen->set_active(false);
        return;
    }
    start_coroutine(Loading(std::move(op)));
}

engine::Coroutine LeverLoader_Script::Loading(std::shared_ptr<engine::AsyncOperation> op) {
    for (;;) {
        if (op->is_done()) {
            if (LoadingScreen) LoadingScreen->set_active(false);
            co_return;
        }
        const float p = op->progress();
        if (LoadingTxt) LoadingTxt->text = ProgressText(p);
        // Adds, not sets: the bar runs ahead of the load and stays full (the fill clamps).
        if (LoadingBar) LoadingBar->set_fill_amount(LoadingBar->fill_amount() + p);
        co_await engine::real_seconds(0.1f);
    }
}
