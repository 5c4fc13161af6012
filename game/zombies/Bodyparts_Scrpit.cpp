/*
 * Dissolves a piece by lowering the material's _Progress from 1 in steps of 0.01, while the timed
 * destroy removes the object whether or not the fade has finished.
 */
#include "game/zombies/Bodyparts_Scrpit.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

void Bodyparts_Scrpit::start() {
    Burnvalue = 1.0f;
    Matrenderer = get_component<engine::MeshRenderer>();
    start_coroutine(Dissolve());
    engine::destroy(game_object(), waitTime);
}

engine::Coroutine Bodyparts_Scrpit::Dissolve() {
    while (Burnvalue > 0.0f) {
        Burnvalue -= 0.01f;
        co_await engine::seconds(0.01f);
        if (Matrenderer) Matrenderer->material().set_float("_Progress", Burnvalue);
    }
}
