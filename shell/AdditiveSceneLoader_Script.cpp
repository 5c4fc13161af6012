/*
 * Finds the scene's LeverLoader_Script at start and has it add the controls scene beside the
 * current one; without a loader it only warns.
 */
#include "shell/AdditiveSceneLoader_Script.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "shell/LeverLoader_Script.h"

void AdditiveSceneLoader_Script::start() {
    auto* loader = engine::find_object_of_type<LeverLoader_Script>();
    if (!loader) {
        engine::log::warning("AdditiveSceneLoader_Script: no LeverLoader_Script in the scene");
        return;
    }
    loader->LoadLevel(kControlsScene, engine::LoadSceneMode::Additive);
}
