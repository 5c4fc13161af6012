/*
 * Exposes the debug panel's buttons by name, each either emptying the log text or switching to a
 * scene given by a fixed name.
 */
#include "ads/TestCalling.h"

#include "engine/core/world.h"

namespace {
// Single mode replaces the loaded scenes instead of adding to them.
void load(const char* scene) { engine::World::current().scenes().load_scene(scene, engine::LoadSceneMode::Single); }
}  // namespace

void TestCalling::awake() {
    expose("ClearLog", [this] { ClearLog(); });
    expose("LoadTestScene", [this] { LoadTestScene(); });
    expose("LoadGameOver", [this] { LoadGameOver(); });
    expose("LoadMainMenu", [this] { LoadMainMenu(); });
    expose("LoadPause", [this] { LoadPause(); });
}

void TestCalling::ClearLog() {
    // The label is optional; without one the button does nothing.
    if (DebugText) DebugText->text.clear();
}
void TestCalling::LoadTestScene() { load("Test"); }
void TestCalling::LoadGameOver() { load("GameOver"); }
void TestCalling::LoadMainMenu() { load("MainMenu"); }
void TestCalling::LoadPause() { load("Pause"); }
