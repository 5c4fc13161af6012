#include "game/cutscenes/PrisonCut_Scene_Script.h"
