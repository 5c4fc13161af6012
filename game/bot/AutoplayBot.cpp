/*
 * Turns one look at the screen per frame into held controls and UI presses. A tick fills the view,
 * lets the brain turn it into a command, then compares that command with the held flags to decide
 * which virtual buttons change. Those flags carry over between ticks and must match what the input
 * was last told. Heal, skip, lesson and end-screen presses go through the UI instead, and a press
 * counts only if the button took it.
 */
#include "game/bot/AutoplayBot.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace game::bot {

bool AutoplayBot::press(engine::World& world, BotEyes::ButtonKind kind) {
    engine::Button* b = eyes_.pressable_button(kind);
    return b && finger(world, *b);
}

// An empty answer from finger_click counts as a landed press. In a world without a UiSystem
// nothing can cover the button, so it is clicked directly.
bool AutoplayBot::finger(engine::World& world, engine::Button& b) {
    // A finger lands on what is on top: a covering panel takes the press instead.
    if (auto* ui = world.find_system<engine::UiSystem>()) return ui->finger_click(b).empty();
    return b.click();
}

void AutoplayBot::release_controls() {
    auto& in = engine::input();
    auto& tc = in.touch_controls();
    tc.set_axis("Mouse X", 0.0f);
    tc.set_axis("Mouse Y", 0.0f);
    tc.set_axis("Horizontal", 0.0f);
    tc.set_axis("Vertical", 0.0f);
    if (fire_held_) in.release("Fire1");
    if (reload_held_) in.release("Reload");
    if (aim_held_) in.release("Aim");
    if (pad_held_) tc.release("LookAtT");
    // Cleared along with the releases: a flag left true would make the next tick see no change and
    // skip the press.
    fire_held_ = reload_held_ = aim_held_ = moving_ = pad_held_ = false;
}

void AutoplayBot::tick(engine::World& world) {
    eyes_.look(world, view_);
    command_ = brain_.think(view_);
    // An idle bot still thinks, so the brain's state moves on, but only the lesson fields survive.
    // End screens are answered from the view, so they are still pressed.
    if (brain_.tuning().idle) {
        BotCommand lesson;
        lesson.look_pad = command_.look_pad;
        lesson.tap = command_.tap;
        command_ = lesson;
    }
    const BotCommand& c = command_;
    auto& in = engine::input();
    auto& tc = in.touch_controls();

    // The held flags are still last frame's here, so the axes get written once more on the frame
    // play stops.
    if (view_.playing || fire_held_ || moving_) {
        tc.set_axis("Mouse X", c.look_x);
        tc.set_axis("Mouse Y", c.look_y);
        tc.set_axis("Horizontal", c.move_x);
        tc.set_axis("Vertical", c.move_z);
        moving_ = c.move_x != 0.0f || c.move_z != 0.0f;
    }
    // Buttons are fed on changes only, so the input's queue holds real presses.
    if (c.fire != fire_held_) {
        c.fire ? in.press("Fire1") : in.release("Fire1");
        fire_held_ = c.fire;
    }
    if (c.aim != aim_held_) {
        c.aim ? in.press("Aim") : in.release("Aim");
        aim_held_ = c.aim;
    }
    if (c.reload != reload_held_) {
        c.reload ? in.press("Reload") : in.release("Reload");
        if (c.reload) ++stats_.reloads;
        reload_held_ = c.reload;
    }
    if (c.grenade) {
        // The weapons act on the button's release: a tap.
        in.press("ThrowGrenade");
        in.release("ThrowGrenade");
        ++stats_.grenades;
    }
    // A lesson: a finger on the look pad holds "LookAtT"; a tap on the button it names.
    if (c.look_pad != pad_held_) {
        c.look_pad ? tc.press("LookAtT") : tc.release("LookAtT");
        pad_held_ = c.look_pad;
    }
    if (tap_wait_ > 0) {
        --tap_wait_;
    } else if (!c.tap.empty()) {
        eyes_.labelled_buttons(c.tap, tap_candidates_);
        for (engine::Button* b : tap_candidates_)
            if (finger(world, *b)) {
                ++stats_.lesson_taps;
                // Set only after a tap lands: a tap on tick 100 blocks ticks 101 to 120, and 121
                // may tap again. A refused tap is retried next tick.
                tap_wait_ = 20;
                break;
            }
    }
    if (c.heal && press(world, BotEyes::ButtonKind::Heal)) ++stats_.heals;
    if (c.skip) press(world, BotEyes::ButtonKind::Skip);
    if (c.has_target) ++stats_.frames_with_target;
    if (fire_held_) ++stats_.shots_held;

    // End screens: Next exists only on the complete screen.
    if (end_wait_ > 0) {
        --end_wait_;
    } else if (!view_.playing) {
        const bool complete = view_.next.shown;
        // Neither Restart nor Home showing means no end screen is up yet, so nothing is pressed.
        const EndChoice choice = complete ? on_complete : (view_.restart.shown || view_.home.shown ? on_failed : EndChoice::None);
        bool pressed = false;
        if (choice == EndChoice::Next) pressed = press(world, BotEyes::ButtonKind::Next);
        else if (choice == EndChoice::Restart) pressed = press(world, BotEyes::ButtonKind::Restart);
        else if (choice == EndChoice::Home) pressed = press(world, BotEyes::ButtonKind::Home);
        if (pressed) {
            ++stats_.end_presses;
            end_wait_ = 30;
        }
    }
}

}  // namespace game::bot
