#include "game/cutscenes/BridgeCut_Scene_Script.h"
