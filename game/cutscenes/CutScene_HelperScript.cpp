/*
 * Enables animators on request, testing each reference first so that an unset one is skipped.
 */
#include "game/cutscenes/CutScene_HelperScript.h"

void CutScene_HelperScript::ActiveDoorsFor_TutorialCutScene() {
    if (Door1) Door1->set_enabled(true);
    if (Door2) Door2->set_enabled(true);
}

void CutScene_HelperScript::ActiveShutterFor_CityCorner1() {
    if (Shutter) Shutter->set_enabled(true);
}
