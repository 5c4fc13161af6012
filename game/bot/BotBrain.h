#pragma once
// BotBrain: the autoplay bot's decisions, a pure function of what the screen shows (a
// BotView) and the bot's own memory of earlier frames. It plays like a player: turns
// towards the nearest zombie at a limited speed, aims for the head, fires once the sight
// is on it, reloads on an empty magazine, heals when the health number runs low, throws
// grenades at groups, backs away when surrounded and looks around when nothing is in view.

#include <cstdint>
#include <string>

#include "game/bot/BotView.h"

namespace game::bot {

struct BotTuning {
    float max_turn_speed = 300.0f;  // degrees per second of view turn, like a thumb on the pad
    float turn_gain = 0.12f;        // share of the aim error closed per frame (the view eases)
    float fire_cone_min = 1.2f;     // degrees: fire when the sight is this close or closer
    float close_range = 3.5f;       // metres: any hit will do, fire with a wide cone
    float close_fire_cone = 6.0f;   // degrees
    float head_preference = 3.0f;   // metres: a zombie showing its head counts this much nearer
    float keep_target = 1.5f;       // metres: keep the current zombie unless another is this much nearer
    int heal_below = 35;            // health number at which a heal kit is used
    float heal_spacing = 1.5f;      // seconds between heal presses
    float group_radius = 3.0f;      // metres: zombies this close to the target make a group
    int group_size = 3;             // zombies in a group worth a grenade
    float grenade_min = 6.0f;       // metres: not closer (the blast), not farther (the throw)
    float grenade_max = 16.0f;
    float grenade_spacing = 2.5f;   // seconds
    float surrounded_distance = 2.6f;  // metres
    int surrounded_count = 2;       // zombies that close mean "surrounded"
    float retreat_time = 1.0f;      // seconds of walking away after being surrounded
    float memory_time = 1.5f;       // seconds to turn back towards a zombie that left the view
    float scan_speed = 100.0f;      // degrees per second when looking around
    float scan_pitch = -4.0f;       // degrees: look slightly down while scanning
    bool skip_run_ins = false;      // press a run-in's Skip button when it shows
    float aim_range = 10.0f;        // metres: farther targets are shot aiming down the sight
    float aim_settle = 4.0f;        // degrees: raise the sight only once this close to the target
    /// Degrees of turn per unit of look-pad input while aiming: how the aimed view feels
    /// under the thumb (the game turns at its own aim sensitivity then).
    float aim_sensitivity = 2.0f;
    float approach_range = 18.0f;   // metres: walk towards a lone target farther than this
    float safe_distance = 7.0f;     // metres: no zombie this close, so walking on is safe
    float search_after = 4.0f;      // seconds with nothing in view before walking to search
    float search_time = 4.0f;       // seconds of walking per search
    float leash = 14.0f;            // metres: how far from its start the bot walks of its own accord
    float scan_pitch_high = 12.0f;  // degrees: every other sweep looks up (walkways, roofs)
    float scan_pitch_hurt = -30.0f;  // degrees: hurt with nothing in view, look down (a dog at the feet)
    float look_down_time = 3.0f;     // seconds after a hurt that the scan keeps looking down
    /// A player who puts the phone down: only what a lesson asks for (the tutorial holds the
    /// game until it is done), nothing else: no look, no walk, no fire, no heal.
    bool idle = false;
};

/// What to feed this frame. Look values are look-pad input (degrees / sensitivity).
struct BotCommand {
    float look_x = 0.0f, look_y = 0.0f;
    float move_x = 0.0f, move_z = 0.0f;  // "Horizontal", "Vertical": -1..1
    bool fire = false;
    bool reload = false;
    bool aim = false;  // "Aim" held
    bool grenade = false;
    bool heal = false;
    bool skip = false;
    /// A lesson: hold the look pad's "LookAtT" (a finger on the pad), or tap the shown
    /// button with this label ("FIRE", "RAGE").
    bool look_pad = false;
    std::string tap;
    bool has_target = false;
    std::uint64_t target_body = 0;
};

class BotBrain {
public:
    explicit BotBrain(BotTuning tuning = {}) : tuning_(tuning) {}

    BotCommand think(const BotView& view);

    /// What a lesson's hint asks for: "SWIPE HERE TO LOOK AROUND" is the look pad, "TAP X ..."
    /// a tap on the button labelled X. False when the hint asks for neither.
    static bool read_hint(const std::string& hint, bool& look_pad, std::string& tap);

    /// The part to aim at: the nearest zombie (one showing its head counts as nearer), its
    /// head when seen, else its highest seen part. nullptr when no zombie is in view.
    /// `current_body` (0: none) is kept unless another zombie is clearly nearer.
    const SeenPart* choose_target(const BotView& view, std::uint64_t current_body) const;

    /// Yaw and pitch (degrees) of the direction from `eye` to `p`, in the view's conventions.
    static void direction_angles(engine::Vec3 eye, engine::Vec3 p, float& yaw, float& pitch);

    const BotTuning& tuning() const { return tuning_; }
    /// The bot's memory in one line (target, learnt turn limits, scan), for a stalled run's log.
    std::string describe() const;

private:
    // The steps of a frame, in order.
    bool do_lesson_or_wait(const BotView& v, BotCommand& c);  // true: nothing else this frame
    void begin_frame(const BotView& v);                       // a new body, the post, hurts, limits
    void learn_turn_limits(const BotView& v);
    void heal_when_low(const BotView& v, BotCommand& c);
    void engage(const BotView& v, const SeenPart& target, BotCommand& c);  // aim, fire, moves
    void look_for_zombies(const BotView& v, BotCommand& c);  // nothing in view: memory, scan, search
    void finish_frame(const BotView& v, BotCommand& c);      // buttons a thumb reaches, the leash

    void steer(const BotView& v, float yaw, float pitch, float max_speed, BotCommand& c) const;
    void choose_moves(const BotView& v, const SeenPart& target, BotCommand& c);
    void walk_into_turn_range(const BotView& v, const SeenPart& target, float yaw, BotCommand& c);
    void scan(const BotView& v, BotCommand& c);
    void plan_search(const BotView& v);
    void unstick_search(const BotView& v);
    void keep_to_post(const BotView& v, BotCommand& c) const;
    /// Sets the stick to walk along world direction (wx, wz), when longer than `min_length`.
    static void walk_towards(const BotView& v, float wx, float wz, float min_length, BotCommand& c);
    /// Degrees of view turn per unit of look-pad input now ("Aim" held last frame turns
    /// the view at aim sensitivity).
    float view_sensitivity(const BotView& v) const;
    /// The yaw lies beyond the turn limits learnt so far.
    bool outside_turn_range(float yaw) const;

    BotTuning tuning_;
    // The body whose play the memory below belongs to. Its post, the view's turn limits and
    // the gun's size are one mission's: a new body (the next mission's scene) starts afresh,
    // or the bot keeps to the last mission's post, far from where this one is fought.
    std::uint64_t rig_ = 0;
    std::uint64_t target_body_ = 0;
    bool remembered_ = false;
    float remembered_yaw_ = 0.0f, remembered_pitch_ = 0.0f, last_seen_time_ = -1e9f;
    float scan_dir_ = 1.0f;
    float scan_stuck_ = 0.0f;  // seconds the view has not followed a scan turn (turn limits)
    float prev_yaw_ = 0.0f;
    bool scanned_last_frame_ = false;
    float last_heal_ = -1e9f, last_grenade_ = -1e9f;
    float retreat_until_ = -1e9f;
    float retreat_x_ = 0.0f, retreat_z_ = 0.0f;  // world direction of the retreat
    int magazine_seen_max_ = 0;  // the fullest magazine seen: the gun's size, as a player learns it
    bool aiming_ = false;        // "Aim" was held last frame, so the view turns at aim sensitivity
    int last_health_ = -1;
    float hurt_at_ = -1e9f;  // when the health number last fell
    // The view's turn limits, learnt where a turn stopped following the pad; relative to the
    // yaw of the first frame in play. The limits always hold every yaw the view was seen at.
    bool have_base_ = false;
    float base_yaw_ = 0.0f;
    float limit_lo_ = -1e9f, limit_hi_ = 1e9f;
    float seen_lo_ = 0.0f, seen_hi_ = 0.0f;
    float turn_stuck_ = 0.0f;
    float last_turn_asked_ = 0.0f;  // degrees of turn the pad asked for last frame
    engine::Vec3 start_{0.0f};  // where play began: the post the bot keeps to
    bool high_sweep_ = false;
    float last_target_x_ = 0.0f, last_target_z_ = 0.0f;  // where a zombie was last seen
    float search_until_ = -1e9f;
    float stuck_x_ = 0.0f, stuck_z_ = 0.0f, stuck_since_ = 0.0f, stuck_side_ = 1.0f;  // a search walk that stalls
    float search_x_ = 0.0f, search_z_ = 1.0f;
    // A walk into the turning range that a wall or a car stops: a quarter turn of the walk
    // at a time until the view gets somewhere.
    float turn_walk_x_ = 0.0f, turn_walk_z_ = 0.0f, turn_walk_since_ = -1.0f, turn_walk_turned_until_ = -1e9f;
    int turn_walk_quarters_ = 0;
};

}  // namespace game::bot
