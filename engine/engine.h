#pragma once
// The door between the game and the engine: the core every behaviour uses. Modules are
// included by name where they are used: engine/input/input.h, engine/ui/ui.h,
// engine/physics/physics.h, engine/nav/nav_mesh_agent.h, engine/anim/animator.h,
// engine/anim/clip_player.h, engine/audio/audio_source.h, engine/render/*.h,
// engine/platform/*.h, engine/assets/model.h. Private headers (*_internal.h, *_backend.h)
// are never included outside their module.

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/message.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
