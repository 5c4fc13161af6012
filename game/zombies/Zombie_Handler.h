#pragma once
// Zombie_Handler: an empty marker on zombie objects.

#include "engine/core/component.h"

class Zombie_Handler : public engine::Behaviour {};
