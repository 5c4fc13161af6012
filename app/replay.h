#pragma once
// Recording missions as replays, and playing them again.
//
// ReplayRecorder hangs on World::on_step_begin: when a mission scene becomes active it
// notes the clock, the random generator and the profile, then keeps every input fed
// between frames (the devices, the bot, the runner; what the on-screen controls derive
// inside a frame is not kept, it comes again from the touches). When the mission's end
// screen shows (or the scene goes) it writes the replay to <data folder>/replays, where
// the last ten stay.
//
// ReplayPlayer runs a replay in a fresh world: it restores the profile into a scratch
// store (the player's own profile is never touched), the clock and the generator, loads
// the scene and feeds the inputs before the frames they were fed before, with each
// frame's step. At the end it prints the result line and says whether the result and the
// profile came out exactly as recorded.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/replay_file.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

class Score_Script;

namespace engine {
class Button;
class GameObject;
}

namespace app {

/// Follows the mission scene that is active and its result, frame by frame.
class MissionWatch {
public:
    /// Call between frames. A scene that holds a score counts as a mission.
    void observe(engine::World& world);

    bool in_mission() const { return scene_ >= 0; }
    /// True in the observe() call that found a new mission scene.
    bool started_now() const { return started_now_; }
    /// The score decided the mission (won or lost).
    bool ended() const { return ended_; }
    /// The end screen is up (the reward is paid by then), or the end is 10 s of game time old.
    bool settled() const { return settled_; }
    int mission() const { return mission_; }
    int scene_handle() const { return scene_; }
    Score_Script* score() const;
    double start_time() const { return start_; }

    /// "mission 5: won kills=40 best_streak=40 waves=5 game_s=160.3": as autoplay prints it,
    /// without the wall-clock figure.
    std::string result_line() const;

private:
    int scene_ = -1;
    int seen_ = -1;  // the last scene looked at
    bool started_now_ = false;
    bool ended_ = false;
    bool won_ = false;
    bool settled_ = false;
    int mission_ = 0;
    int kills_ = 0;
    int best_streak_ = 0;
    int waves_ = 0;
    double start_ = 0.0;
    double ended_at_ = 0.0;
    double game_s_ = 0.0;
    engine::Ref<Score_Script> score_;
};

/// A path that finds the same UI button in another run of the same scene.
std::string button_path(const engine::GameObject& go);
engine::Button* find_button(engine::World& world, const std::string& path);

class ReplayRecorder final : public engine::InputObserver {
public:
    /// Records into `folder` (created when needed); `keep` newest files stay.
    ReplayRecorder(engine::World& world, std::filesystem::path folder, std::uint64_t seed, std::string platform,
                   int keep = 10);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    /// From World::on_step_begin.
    void step_begin(double real_dt);
    /// The end of the run: a mission in play is written as it stands.
    void finish();

    void fed(const engine::InputEvent& e) override;

    /// Files written so far, oldest first.
    const std::vector<std::filesystem::path>& written() const { return written_; }

private:
    void begin();
    void save();
    void clicked(engine::Button& b);
    void note_physics_sync();
    std::uint64_t physics_syncs_ = 0;

    engine::World& world_;
    std::filesystem::path folder_;
    std::uint64_t seed_;
    std::string platform_;
    int keep_;
    MissionWatch watch_;
    bool recording_ = false;
    Replay replay_;
    long frame_ = 0;
    double last_step_ = -1.0;
    engine::Vec2 last_screen_{-1.0f};
    std::vector<ReplayEvent> pending_;
    struct AxisValue {
        int input;
        std::string name;
        float value;
    };
    std::vector<AxisValue> axes_;
    std::vector<std::filesystem::path> written_;
};

class ReplayPlayer {
public:
    explicit ReplayPlayer(Replay replay) : replay_(std::move(replay)) {}
    ~ReplayPlayer();

    /// Restores the start of the mission in `world` (fresh, no scene loaded). False with a
    /// message when the replay's scene is not in this game.
    bool start(engine::World& world, std::string& error);
    /// Feeds the next frame's inputs and runs it. False once every frame has run, or when
    /// the run went otherwise than recorded (a button the replay presses is not there).
    bool step(engine::World& world);
    long frame() const { return frame_; }
    const Replay& replay() const { return replay_; }
    /// Double the step of the current frame (for pacing a window).
    double current_step() const { return step_; }

    /// Prints the result line to `out` (with the wall-clock seconds), and to stderr what
    /// differs from the recording. Returns the exit code: 0 the same, 1 otherwise.
    int finish(engine::World& world, std::FILE* out, double wall_s);

private:
    Replay replay_;
    std::unique_ptr<engine::PreferenceStore> scratch_;
    MissionWatch watch_;
    std::size_t next_ = 0;
    long frame_ = 0;
    double step_ = 1.0 / 60.0;
    std::string diverged_;
};

/// `overrun --replay FILE`: reads and checks the file, plays it headless (or in a window
/// when there is a display and --headless is not given) and prints the result line.
/// Exit code: 0 the same result, 1 a different result, 4 an unreadable, damaged or foreign file.
int run_replay(const AppOptions& opt, engine::World& world, std::FILE* out);

}  // namespace app
