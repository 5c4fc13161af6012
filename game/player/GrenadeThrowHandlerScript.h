#pragma once
// GrenadeThrowHandlerScript: marks the grenade-throw rig object; it has no behaviour.

#include "engine/core/component.h"

class GrenadeThrowHandlerScript : public engine::Behaviour {};
