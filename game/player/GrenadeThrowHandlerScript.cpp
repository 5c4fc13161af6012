#include "game/player/GrenadeThrowHandlerScript.h"
