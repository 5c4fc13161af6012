#include "game/cutscenes/RunIN_CutScene_ForAll_Script.h"
