#pragma once
// TestCalling: the debug panel of test builds: shows the sequencer's log lines and has
// buttons that clear it and jump to the test scenes.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

class TestCalling : public engine::Behaviour {
public:
    engine::Ref<engine::Text> DebugText;

    void awake() override;

    void ClearLog();
    void LoadTestScene();
    void LoadGameOver();
    void LoadMainMenu();
    void LoadPause();
};
