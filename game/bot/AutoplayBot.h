#pragma once
// AutoplayBot: the bot that plays a mission headless. Once per frame it looks at the
// screen (BotEyes), decides (BotBrain) and feeds the virtual axes and buttons a player's
// thumbs would (look pad "Mouse X"/"Mouse Y", stick "Horizontal"/"Vertical", "Fire1",
// "Reload", "ThrowGrenade"), and presses shown UI buttons (heal, a run-in's Skip when
// allowed, the end screens' Next/Restart/Home) the way a finger would: only when the
// button takes input and nothing covers it. A lesson's panel (the tutorial) is done as it
// asks: a finger on the look pad ("LookAtT") or a tap on the button it names.

#include <vector>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "game/bot/BotBrain.h"
#include "game/bot/BotEyes.h"
#include "game/bot/BotView.h"

namespace game::bot {

class AutoplayBot {
public:
    enum class EndChoice { None, Next, Restart, Home };

    explicit AutoplayBot(BotTuning tuning = {}) : brain_(tuning) {}

    /// Call once per frame, after World::step: what it feeds is read in the next frame.
    void tick(engine::World& world);
    /// Lets go of every control (a scene change, the end of a run).
    void release_controls();

    /// Which end-screen button to press once it can be pressed.
    EndChoice on_complete = EndChoice::Next;
    EndChoice on_failed = EndChoice::None;

    const BotView& view() const { return view_; }
    const BotCommand& last_command() const { return command_; }
    const BotBrain& brain() const { return brain_; }
    BotEyes& eyes() { return eyes_; }
    /// Counts of what the bot did, for reports and tests.
    struct Stats {
        long frames_with_target = 0;
        long shots_held = 0;  // frames with "Fire1" held
        int grenades = 0;
        int heals = 0;
        int reloads = 0;
        int end_presses = 0;
        int lesson_taps = 0;
    };
    const Stats& stats() const { return stats_; }

private:
    bool press(engine::World& world, BotEyes::ButtonKind kind);
    static bool finger(engine::World& world, engine::Button& b);

    BotEyes eyes_;
    BotBrain brain_;
    BotView view_;
    BotCommand command_;
    Stats stats_;
    bool fire_held_ = false;
    bool reload_held_ = false;
    bool aim_held_ = false;
    bool moving_ = false;
    bool pad_held_ = false;  // "LookAtT": a finger on the look pad
    int end_wait_ = 0;  // frames to wait after an end-screen press
    int tap_wait_ = 0;  // frames to wait after a lesson's tap
    std::vector<engine::Button*> tap_candidates_;
};

}  // namespace game::bot
