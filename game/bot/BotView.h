#pragma once
// BotView: everything the autoplay bot knows about the game in one frame — only what a
// player would see on the screen: zombie body parts in view and not behind the level, the
// heads-up texts and the buttons a finger could press. The bot's decisions read this and
// nothing else, so it can never peek at hidden state (a zombie's health, the spawner).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace game::bot {

/// One zombie body part seen this frame.
struct SeenPart {
    engine::Vec3 position{0.0f};  // world, metres (the part's centre)
    float distance = 0.0f;        // from the eye, metres
    float radius = 0.1f;          // rough half-size of the part, metres
    bool head = false;            // "ZombieHead"
    std::uint64_t body = 0;       // which zombie it belongs to (parts of one body share it)
};

/// A button on screen: shown, and whether it would take a finger's press now.
struct SeenButton {
    bool shown = false;
    bool interactable = false;
    bool pressable() const { return shown && interactable; }
};

struct BotView {
    float time = 0.0f;  // seconds of game time
    float dt = 0.0f;    // frame time, seconds

    // ---- the view: the first-person camera while playing
    bool playing = false;  // the player's own view and controls are up
    /// Which player body the view sits on (0: none). A new one means a new scene: a mission
    /// started afresh, so what was learnt about the last one no longer holds.
    std::uint64_t rig = 0;
    engine::Vec3 eye{0.0f};
    float yaw = 0.0f;    // degrees, positive turns right (towards +x from +z)
    float pitch = 0.0f;  // degrees, positive looks up
    float fov = 60.0f;   // vertical field of view, degrees
    float aspect = 16.0f / 9.0f;
    /// Degrees of view turn per unit of look-pad input (the sensitivity in the settings).
    float look_sensitivity = 0.3f;

    std::vector<SeenPart> parts;

    // ---- heads-up texts, -1 when not shown (or not a number)
    int health = -1;  // "100" at full health
    int magazine = -1;
    int reserve = -1;
    int grenades = -1;
    int heals = -1;
    int kills = -1;  // "Kills : N"
    int wave = -1;   // "Wave : N"

    // ---- buttons
    SeenButton heal;
    SeenButton skip;  // a run-in's Skip
    SeenButton next, restart, home;  // end screens
    /// The touch buttons under the thumbs; a hidden or locked one (the tutorial's) is left
    /// alone. Taken as there and free when the screen shows no touch controls.
    SeenButton fire{true, true}, reload{true, true}, grenade{true, true};

    // ---- a lesson's hint panel ("TAP FIRE TO SHOOT"), empty when none is shown
    std::string hint;
};

}  // namespace game::bot
