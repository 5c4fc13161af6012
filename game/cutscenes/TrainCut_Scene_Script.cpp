#include "game/cutscenes/TrainCut_Scene_Script.h"
