#include "game/cutscenes/CityCut_Scene_Script.h"
