#pragma once
// A replay: what a mission needs to run again exactly — the build it came from, the
// world's clock, random generator and profile at the mission's first frame, the scene,
// and every input fed between frames (virtual buttons and axes, touches, pointer, keys,
// presses of UI buttons), with each frame's step. It ends with the result line and the
// profile as the mission left it, so a replay can tell whether it went the same way.
//
// The file is text, one record a line; strings are %-escaped and numbers that must come
// back exactly are written as hexadecimal floats. The last line carries a checksum of
// everything before it: a cut-off file has no last line, a damaged one fails the sum.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/math.h"
#include "engine/platform/prefs.h"

namespace app {

struct ReplayEvent {
    // Sync: a query between frames (the bot's eyes) brought the physics world up to date there.
    enum class Kind { Step, Screen, Input, Click, Sync };
    long frame = 0;  // fed before this frame (0 = the mission's first)
    Kind kind = Kind::Input;
    double step = 0.0;              // Step: this frame's and the following frames' real_dt
    engine::Vec2 screen{0.0f};      // Screen: the UI's screen size from this frame on
    engine::InputEvent::Kind input = engine::InputEvent::Kind::Axis;
    int index = 0;                  // Input: 0 input A, 1 input B; finger id or pointer button
    std::string name;               // Input: axis, button or key; Click: the button's path
    engine::Vec2 pos{0.0f};         // Input: position, scroll, axis value in x
};

struct Replay {
    std::string build;     // the build that recorded it (build_id())
    std::uint64_t seed = 0;
    int mission = 0;       // "Mission_ID_" at the start
    int build_index = -1;  // the mission's scene
    std::string scene;     // its name, for messages
    std::string platform = "linux";
    bool touches_drive_pointer = true;
    engine::Rng::State rng;
    engine::Clock::State clock;
    double fixed_accumulator = 0.0;
    std::vector<engine::PrefEntry> start_profile;
    /// Inputs A and B as the first frame found them (a button held from the mission before).
    std::vector<engine::VirtualInput::ControlSnapshot> inputs[2];
    std::vector<ReplayEvent> events;  // in frame order
    long frames = 0;                  // frames the mission ran
    std::string result;               // the result line, without wall-clock figures
    std::vector<engine::PrefEntry> end_profile;
};

/// An id of the running executable (a hash of its bytes): replays from other builds are refused.
const std::string& build_id();

std::string replay_text(const Replay& r);
bool write_replay(const std::filesystem::path& file, const Replay& r, std::string* error);

/// Parses a replay. False with one message naming the file when it is not a replay, is cut
/// off, damaged, or from another build (`expected_build`; empty: any build).
bool parse_replay(const std::string& text, const std::string& where, const std::string& expected_build, Replay& out,
                  std::string& error);
bool read_replay(const std::filesystem::path& file, const std::string& expected_build, Replay& out, std::string& error);

/// "key=value" lines of the entries that differ between two profiles (empty: the same).
std::vector<std::string> profile_differences(const std::vector<engine::PrefEntry>& want,
                                             const std::vector<engine::PrefEntry>& got);

}  // namespace app
