#include "game/mission/SoloPlayerDeathHandlerScript.h"
