#include "game/bot/BotBrain.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/log.h"

namespace game::bot {

using engine::Vec3;

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kPitchLimit = 70.0f;
constexpr float kBeyondTurnRange = 1000.0f;  // metres added to the score of a zombie out of the turn range

// Signed shortest turn from a to b, degrees.
float turn_between(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

}  // namespace

void BotBrain::direction_angles(Vec3 eye, Vec3 p, float& yaw, float& pitch) {
    const Vec3 d = p - eye;
    yaw = std::atan2(d.x, d.z) * kRadToDeg;
    pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadToDeg;
}

const SeenPart* BotBrain::choose_target(const BotView& v, std::uint64_t current_body) const {
    // Per body: its nearest part, its head (if seen) and its highest part.
    const SeenPart* best_aim = nullptr;
    float best_score = 1e30f;
    const SeenPart* current_aim = nullptr;
    float current_score = 1e30f;
    const std::size_t n = v.parts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const SeenPart& p = v.parts[i];
        bool first = true;  // only the first part of each body does the work
        for (std::size_t j = 0; j < i; ++j)
            if (v.parts[j].body == p.body) {
                first = false;
                break;
            }
        if (!first) continue;
        float nearest = 1e30f;
        const SeenPart* head = nullptr;
        const SeenPart* highest = nullptr;
        for (std::size_t j = i; j < n; ++j) {
            const SeenPart& q = v.parts[j];
            if (q.body != p.body) continue;
            nearest = std::min(nearest, q.distance);
            if (q.head && (!head || q.distance < head->distance)) head = &q;
            if (!highest || q.position.y > highest->position.y) highest = &q;
        }
        const SeenPart* aim = head ? head : highest;
        float score = nearest + (head ? 0.0f : tuning_.head_preference);
        // One the view cannot turn to comes last: aiming at it past the limit while another
        // stands in reach of the sight shoots nothing.
        float yaw = 0.0f, pitch = 0.0f;
        direction_angles(v.eye, aim->position, yaw, pitch);
        if (have_base_ && outside_turn_range(yaw)) score += kBeyondTurnRange;
        if (score < best_score) {
            best_score = score;
            best_aim = aim;
        }
        if (p.body == current_body) {
            current_aim = aim;
            current_score = score;
        }
    }
    if (current_aim && current_score <= best_score + tuning_.keep_target) return current_aim;
    return best_aim;
}

void BotBrain::steer(const BotView& v, float yaw, float pitch, float max_speed, BotCommand& c) const {
    const float sens = view_sensitivity(v);
    const float limit = max_speed * std::max(v.dt, 1e-4f);
    // The view eases towards where the pad has sent it, so close only part of the error each
    // frame: closing all of it would overshoot by the ease's lag.
    const float dyaw = std::clamp(turn_between(v.yaw, yaw) * tuning_.turn_gain, -limit, limit);
    const float dpitch =
        std::clamp((std::clamp(pitch, -kPitchLimit, kPitchLimit) - v.pitch) * tuning_.turn_gain, -limit, limit);
    c.look_x = dyaw / sens;
    c.look_y = dpitch / sens;
}

void BotBrain::choose_moves(const BotView& v, const SeenPart& target, BotCommand& c) {
    // Zombies close by (one count per body) and the group around the target.
    int close = 0, group = 0;
    Vec3 close_sum(0.0f);
    const std::size_t n = v.parts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const SeenPart& p = v.parts[i];
        bool first = true;
        for (std::size_t j = 0; j < i; ++j)
            if (v.parts[j].body == p.body) {
                first = false;
                break;
            }
        if (!first) continue;
        // the body's nearest part
        const SeenPart* near = &p;
        for (std::size_t j = i + 1; j < n; ++j)
            if (v.parts[j].body == p.body && v.parts[j].distance < near->distance) near = &v.parts[j];
        if (near->distance < tuning_.surrounded_distance) {
            ++close;
            close_sum += near->position;
        }
        const Vec3 d = near->position - target.position;
        if (std::sqrt(d.x * d.x + d.z * d.z) < tuning_.group_radius) ++group;
    }

    if (close >= tuning_.surrounded_count) {
        Vec3 away = v.eye - close_sum / static_cast<float>(close);
        away.y = 0.0f;
        const float len = std::sqrt(away.x * away.x + away.z * away.z);
        if (len > 1e-3f) {
            retreat_x_ = away.x / len;
            retreat_z_ = away.z / len;
            retreat_until_ = v.time + tuning_.retreat_time;
        }
    }
    if (v.time < retreat_until_) walk_towards(v, retreat_x_, retreat_z_, 0.0f, c);

    const bool have_grenades = v.grenades != 0;  // unknown (-1) is worth a try
    if (have_grenades && group >= tuning_.group_size && target.distance >= tuning_.grenade_min &&
        target.distance <= tuning_.grenade_max && v.time - last_grenade_ >= tuning_.grenade_spacing) {
        float yaw = 0.0f, pitch = 0.0f;
        direction_angles(v.eye, target.position, yaw, pitch);
        if (std::fabs(turn_between(v.yaw, yaw)) < 10.0f) {
            c.grenade = true;
            last_grenade_ = v.time;
        }
    }
}

void BotBrain::keep_to_post(const BotView& v, BotCommand& c) const {
    // Beyond the leash, drop the part of a walk that leads farther out (retreats included:
    // backing into the unknown is worse than standing).
    const float ox = v.eye.x - start_.x, oz = v.eye.z - start_.z;
    const float out = std::sqrt(ox * ox + oz * oz);
    if (out < tuning_.leash || (c.move_x == 0.0f && c.move_z == 0.0f)) return;
    const float s = std::sin(v.yaw / kRadToDeg), co = std::cos(v.yaw / kRadToDeg);
    // local (x right, z forward) to world, and back
    float wx = c.move_x * co + c.move_z * s, wz = -c.move_x * s + c.move_z * co;
    const float along = (wx * ox + wz * oz) / out;
    if (along <= 0.0f) return;
    wx -= along * ox / out;
    wz -= along * oz / out;
    c.move_z = wx * s + wz * co;
    c.move_x = wx * co - wz * s;
    if (std::fabs(c.move_x) < 0.05f && std::fabs(c.move_z) < 0.05f) c.move_x = c.move_z = 0.0f;
}

std::string BotBrain::describe() const {
    return engine::str("target ", target_body_, " limits ", limit_lo_, "..", limit_hi_, " about yaw ",
                       base_yaw_, " scan ", scan_dir_, high_sweep_ ? " high" : " low", " last seen ",
                       last_seen_time_, " retreat until ", retreat_until_, " search until ", search_until_);
}

bool BotBrain::read_hint(const std::string& hint, bool& look_pad, std::string& tap) {
    look_pad = false;
    tap.clear();
    std::string up(hint);
    for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::size_t at = up.find("TAP ");
    if (at != std::string::npos && (at == 0 || !std::isalpha(static_cast<unsigned char>(up[at - 1])))) {
        std::size_t b = at + 4, e = b;
        while (e < up.size() && std::isalpha(static_cast<unsigned char>(up[e]))) ++e;
        tap = up.substr(b, e - b);
        return !tap.empty();
    }
    look_pad = up.find("LOOK") != std::string::npos;
    return look_pad;
}

float BotBrain::view_sensitivity(const BotView& v) const {
    const float s = aiming_ ? tuning_.aim_sensitivity : v.look_sensitivity;
    return s > 1e-4f ? s : 1e-4f;
}

bool BotBrain::outside_turn_range(float yaw) const {
    const float rel = turn_between(base_yaw_, yaw);
    return rel > limit_hi_ + 2.0f || rel < limit_lo_ - 2.0f;
}

bool BotBrain::do_lesson_or_wait(const BotView& v, BotCommand& c) {
    if (v.skip.pressable() && tuning_.skip_run_ins) c.skip = true;
    if (v.playing && !v.hint.empty() && read_hint(v.hint, c.look_pad, c.tap)) {
        // A lesson holds the game: do what the panel asks, as a new player would, and no more.
        if (c.look_pad) c.look_x = 1.0f;  // a short swipe
        return true;
    }
    if (v.playing) return false;
    aiming_ = false;
    target_body_ = 0;
    remembered_ = false;
    scanned_last_frame_ = false;
    return true;
}

void BotBrain::begin_frame(const BotView& v) {
    if (v.rig != rig_) {
        *this = BotBrain(tuning_);
        rig_ = v.rig;
    }
    magazine_seen_max_ = std::max(magazine_seen_max_, v.magazine);
    if (!have_base_) {
        have_base_ = true;
        base_yaw_ = v.yaw;
        start_ = v.eye;
    }
    // The health number falling: something is biting, seen or not.
    if (v.health >= 0 && last_health_ >= 0 && v.health < last_health_) hurt_at_ = v.time;
    if (v.health >= 0) last_health_ = v.health;
    learn_turn_limits(v);
}

void BotBrain::learn_turn_limits(const BotView& v) {
    // Where the view has been proves the limits lie at least that far out.
    const float rel = turn_between(base_yaw_, v.yaw);
    seen_lo_ = std::min(seen_lo_, rel);
    seen_hi_ = std::max(seen_hi_, rel);
    limit_lo_ = std::min(limit_lo_, seen_lo_);
    limit_hi_ = std::max(limit_hi_, seen_hi_);
    // A limit: the pad asked for a real turn and the view stayed put. Small corrections
    // while on target barely move an easing view, so they tell nothing.
    const float moved = std::fabs(turn_between(prev_yaw_, v.yaw));
    if (std::fabs(last_turn_asked_) > 0.2f && moved < 0.1f * std::fabs(last_turn_asked_)) {
        turn_stuck_ += v.dt;
        if (turn_stuck_ > 0.3f) {
            if (last_turn_asked_ > 0.0f)
                limit_hi_ = std::max(rel, seen_hi_);
            else
                limit_lo_ = std::min(rel, seen_lo_);
        }
    } else {
        turn_stuck_ = 0.0f;
    }
}

void BotBrain::heal_when_low(const BotView& v, BotCommand& c) {
    if (v.health >= 0 && v.health <= tuning_.heal_below && v.heal.pressable() && v.heals != 0 &&
        v.time - last_heal_ >= tuning_.heal_spacing) {
        c.heal = true;
        last_heal_ = v.time;
    }
}

void BotBrain::engage(const BotView& v, const SeenPart& target, BotCommand& c) {
    target_body_ = target.body;
    float yaw = 0.0f, pitch = 0.0f;
    direction_angles(v.eye, target.position, yaw, pitch);
    remembered_ = true;
    remembered_yaw_ = yaw;
    remembered_pitch_ = pitch;
    last_seen_time_ = v.time;
    steer(v, yaw, pitch, tuning_.max_turn_speed, c);
    c.has_target = true;
    c.target_body = target.body;

    // Fire once the sight is on the part: the cone is the part's own size as seen from
    // here, wider up close where any hit counts.
    const float err_yaw = turn_between(v.yaw, yaw), err_pitch = pitch - v.pitch;
    const float err = std::sqrt(err_yaw * err_yaw + err_pitch * err_pitch);
    float cone = std::max(tuning_.fire_cone_min,
                          std::atan2(target.radius, std::max(target.distance, 0.1f)) * kRadToDeg);
    if (target.distance < tuning_.close_range) cone = std::max(cone, tuning_.close_fire_cone);
    c.fire = err <= cone;
    c.aim = target.distance > tuning_.aim_range && err <= tuning_.aim_settle;
    last_target_x_ = target.position.x;
    last_target_z_ = target.position.z;
    choose_moves(v, target, c);
    walk_into_turn_range(v, target, yaw, c);
    if (c.move_x == 0.0f && c.move_z == 0.0f && target.distance > tuning_.approach_range) {
        bool near = false;
        for (const SeenPart& p : v.parts) near = near || p.distance < tuning_.safe_distance;
        if (!near) c.move_z = 1.0f;  // the view faces the target: walk straight at it
    }
    scanned_last_frame_ = false;
}

void BotBrain::walk_into_turn_range(const BotView& v, const SeenPart& target, float yaw, BotCommand& c) {
    // Out of the view's turning range: walk to a spot from which the target lies ahead.
    if (c.move_x != 0.0f || c.move_z != 0.0f || !outside_turn_range(yaw)) {
        turn_walk_since_ = -1.0f;
        return;
    }
    const float centre = base_yaw_ + 0.5f * (std::max(limit_lo_, -180.0f) + std::min(limit_hi_, 180.0f));
    const float fx = std::sin(centre / kRadToDeg), fz = std::cos(centre / kRadToDeg);
    float wx = target.position.x - fx * 8.0f - v.eye.x, wz = target.position.z - fz * 8.0f - v.eye.z;
    // Stopped by something for a second: a quarter turn of the walk, kept for a while.
    const float mx = v.eye.x - turn_walk_x_, mz = v.eye.z - turn_walk_z_;
    if (turn_walk_since_ < 0.0f || mx * mx + mz * mz > 0.25f) {
        turn_walk_x_ = v.eye.x;
        turn_walk_z_ = v.eye.z;
        turn_walk_since_ = v.time;
    } else if (v.time - turn_walk_since_ > 1.0f) {
        turn_walk_quarters_ = (turn_walk_quarters_ + 1) % 4;
        turn_walk_since_ = v.time;
        turn_walk_turned_until_ = v.time + 2.0f;
    }
    if (v.time >= turn_walk_turned_until_) turn_walk_quarters_ = 0;
    for (int q = 0; q < turn_walk_quarters_; ++q) {
        const float t = wx;
        wx = wz;
        wz = -t;
    }
    walk_towards(v, wx, wz, 0.5f, c);
}

void BotBrain::walk_towards(const BotView& v, float wx, float wz, float min_length, BotCommand& c) {
    const float len = std::sqrt(wx * wx + wz * wz);
    if (len <= min_length) return;
    wx /= len;
    wz /= len;
    // World direction into the player's own axes: forward (sin yaw, 0, cos yaw), right
    // (forward.z, 0, -forward.x).
    const float s = std::sin(v.yaw / kRadToDeg), co = std::cos(v.yaw / kRadToDeg);
    c.move_z = wx * s + wz * co;
    c.move_x = wx * co - wz * s;
}

void BotBrain::look_for_zombies(const BotView& v, BotCommand& c) {
    target_body_ = 0;
    if (remembered_ && v.time - last_seen_time_ < tuning_.memory_time) {
        steer(v, remembered_yaw_, remembered_pitch_, tuning_.max_turn_speed, c);
        scanned_last_frame_ = false;
    } else {
        scan(v, c);
    }
    plan_search(v);
    unstick_search(v);
    if (v.time < retreat_until_)
        walk_towards(v, retreat_x_, retreat_z_, 0.0f, c);
    else if (v.time < search_until_)
        walk_towards(v, search_x_, search_z_, 0.0f, c);
    // A quiet moment: top up a half-empty magazine.
    if (v.magazine >= 0 && magazine_seen_max_ > 0 && v.magazine * 2 < magazine_seen_max_ && v.reserve != 0)
        c.reload = true;
}

void BotBrain::scan(const BotView& v, BotCommand& c) {
    // Look around: a steady turn; when the view stops following (the mission's turn
    // limits) turn the other way.
    if (scanned_last_frame_ && std::fabs(turn_between(prev_yaw_, v.yaw)) < 0.02f)
        scan_stuck_ += v.dt;
    else
        scan_stuck_ = 0.0f;
    if (scan_stuck_ > 0.4f) {
        scan_dir_ = -scan_dir_;
        scan_stuck_ = 0.0f;
        high_sweep_ = !high_sweep_;
    }
    // Bitten by something out of sight: most likely low and close (a dog at the feet).
    float pitch = high_sweep_ ? tuning_.scan_pitch_high : tuning_.scan_pitch;
    if (v.time - hurt_at_ < tuning_.look_down_time) pitch = tuning_.scan_pitch_hurt;
    const float sens = view_sensitivity(v);
    c.look_x = scan_dir_ * tuning_.scan_speed * v.dt / sens;
    c.look_y = (pitch - v.pitch) * tuning_.turn_gain / sens;
    scanned_last_frame_ = true;
}

void BotBrain::plan_search(const BotView& v) {
    // Nothing in view for a while: walk on towards where zombies were last seen, and a
    // bit past it, looking around on the way.
    if (v.time - last_seen_time_ <= tuning_.search_after || v.time < search_until_ + tuning_.search_after)
        return;
    float dx = last_target_x_ - v.eye.x, dz = last_target_z_ - v.eye.z;
    const float hx = start_.x - v.eye.x, hz = start_.z - v.eye.z;
    if (hx * hx + hz * hz > 16.0f) {  // away from the post: go back to it first
        dx = hx;
        dz = hz;
    }
    float len = std::sqrt(dx * dx + dz * dz);
    if (len < 3.0f) {
        dx = search_x_;
        dz = search_z_;
        len = 1.0f;
    }
    search_x_ = dx / len;
    search_z_ = dz / len;
    search_until_ = v.time + tuning_.search_time;
}

void BotBrain::unstick_search(const BotView& v) {
    // A search walk that does not get anywhere (a zombie or a wall in the way, out of
    // sight): turn the walk a quarter to the side.
    if (v.time >= search_until_) {
        stuck_x_ = v.eye.x;
        stuck_z_ = v.eye.z;
        stuck_since_ = v.time;
        return;
    }
    const float mx = v.eye.x - stuck_x_, mz = v.eye.z - stuck_z_;
    if (mx * mx + mz * mz > 0.25f) {
        stuck_x_ = v.eye.x;
        stuck_z_ = v.eye.z;
        stuck_since_ = v.time;
    } else if (v.time - stuck_since_ > 1.0f) {
        const float turned_x = -search_z_ * stuck_side_, turned_z = search_x_ * stuck_side_;
        search_x_ = turned_x;
        search_z_ = turned_z;
        stuck_side_ = -stuck_side_;
        stuck_since_ = v.time;
    }
}

void BotBrain::finish_frame(const BotView& v, BotCommand& c) {
    if (v.magazine == 0 && v.reserve != 0) c.reload = true;
    // Only what the thumbs can reach: a hidden or locked touch button does nothing.
    c.fire = c.fire && v.fire.pressable();
    c.reload = c.reload && v.reload.pressable();
    c.grenade = c.grenade && v.grenade.pressable();
    keep_to_post(v, c);
    prev_yaw_ = v.yaw;
    last_turn_asked_ = c.look_x * view_sensitivity(v);  // degrees, at this frame's sensitivity
    aiming_ = c.aim;
}

BotCommand BotBrain::think(const BotView& v) {
    BotCommand c;
    if (do_lesson_or_wait(v, c)) return c;
    begin_frame(v);
    heal_when_low(v, c);
    if (const SeenPart* target = choose_target(v, target_body_))
        engage(v, *target, c);
    else
        look_for_zombies(v, c);
    finish_frame(v, c);
    return c;
}

}  // namespace game::bot
