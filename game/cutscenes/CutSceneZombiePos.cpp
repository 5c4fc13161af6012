/*
 * Once StartMoveZomb() has raised the flag, each update covers LerpTime * delta_time of the
 * remaining way, provided EndPosZom is set.
 */
#include "game/cutscenes/CutSceneZombiePos.h"

#include "engine/core/time.h"
#include "engine/math/math.h"

void CutSceneZombiePos::StartMoveZomb() { ZombieStarrmovie = true; }

void CutSceneZombiePos::update() {
    if (!ZombieStarrmovie || !EndPosZom) return;
    engine::Transform* t = transform();
    t->set_position(engine::math::lerp(t->position(), EndPosZom->position(), LerpTime * engine::Time::delta_time()));
}
