#include "game/cutscenes/Tutorial_CutScene_script.h"
