/*
 * Drives the enabled animated components once per animation phase and applies clip tracks to
 * transforms. Components register on enable and leave on disable. Each one is ticked and then
 * delivers its queued events, so game code called by an event runs outside the tick and may
 * disable or remove components. Track binding happens separately from posing, and the two share an
 * index order.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_internal.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

// [SECTION] the system

AnimationSystem::AnimationSystem(World& world) : world_(world) { world.subscribe(Phase::Animation, this); }

int AnimationSystem::count() const {
    return static_cast<int>(std::count_if(members_.begin(), members_.end(), [](Animated* a) { return a != nullptr; }));
}

void AnimationSystem::add(Animated* a) {
    members_.push_back(a);
    a->system_ = this;
    a->resync(world_.clock().time());
}

void AnimationSystem::remove(Animated* a) {
    if (a->system_ == this) a->system_ = nullptr;
    auto it = std::find(members_.begin(), members_.end(), a);
    if (it == members_.end()) return;
    // run walks the list by index, so erasing now would shift later members and skip one. The slot
    // is emptied instead and compacted after the loop.
    if (running_) {
        *it = nullptr;
        holes_ = true;
    } else {
        members_.erase(it);
    }
}

void AnimationSystem::run(Phase) {
    const double now = world_.clock().time();
    running_ = true;
    // Members enabled during the run start next frame.
    const std::size_t n = members_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Animated* a = members_[i];
        if (!a) continue;
        a->tick(now);
        // The tick may have removed this member, which empties its slot; comparing the slot avoids
        // touching the object again.
        if (members_[i] == a) a->dispatch_events();
    }
    running_ = false;
    if (holes_) {
        members_.erase(std::remove(members_.begin(), members_.end(), nullptr), members_.end());
        holes_ = false;
    }
}

// Returns 1 for a position in view and near, 2 when in view beyond 30 or out of view within 6, and
// 4 when out of view farther off. Without a view it returns 1.
int AnimationSystem::pose_interval(Vec3 at) const {
    if (!has_view_) return 1;
    // A body with its swinging arms, and room for a view that turned since the renderer
    // last told us where it looks. Out of view but near, its shadow may still be in it.
    constexpr float kBodyRadius = 1.2f, kTurnMargin = 0.2f, kShadowReach = 6.0f, kFar = 30.0f;
    const Vec3 d = at - view_.eye;
    const float dist = math::length(d);
    // Also keeps the division by dist and the asin argument below valid.
    if (dist <= kBodyRadius) return 1;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    const float off_axis = std::acos(std::clamp(math::dot(d, view_.forward) / dist, -1.0f, 1.0f));
    // The body widens the view cone by its angular radius: at distance 10 that is asin(0.12),
    // about 0.12, so a half angle of 0.6 gives a limit near 0.92 radians.
    if (off_axis > view_.half_angle + std::asin(kBodyRadius / dist) + kTurnMargin) return dist < kShadowReach ? 2 : 4;
    return dist > kFar ? 2 : 1;
}

// [SECTION] animated components

void Animated::on_enable() { World::current().system<AnimationSystem>().add(this); }

void Animated::on_disable() {
    // Drops undelivered events, which also ends a dispatch_events loop that is under way.
    pending_.clear();
    if (auto* s = World::current().find_system<AnimationSystem>()) s->remove(this);
}

// Stores only a pointer and an index, so the clip must outlive the dispatch and its event list
// must keep its order until then.
void Animated::queue_event(const AnimationClip* clip, std::size_t index) { pending_.push_back({clip, index}); }

void Animated::dispatch_events() {
    // Index loop: a callee may queue nothing new (we are outside tick) but may disable us,
    // which clears the queue.
    for (std::size_t e = 0; e < pending_.size(); ++e) {
        if (!is_active_and_enabled()) break;
        // A copy, because the called operation may clear the queue while this entry is still
        // needed.
        const Pending p = pending_[e];
        if (p.index >= p.clip->events.size()) continue;
        const std::string& op = p.clip->events[p.index].operation;
        const MessageArg& arg = p.clip->events[p.index].argument;
        GameObject* go = game_object();
        int receivers = 0;
        // The size is read again on each pass, since an operation may add components. Every
        // behaviour that has the operation receives the event, in component order.
        for (std::size_t i = 0; i < go->components().size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(go->components()[i].get());
            if (b && !b->destroy_pending() && b->has_operation(op)) {
                b->call(op, arg);
                ++receivers;
            }
        }
        // Warns once per operation name on this component; a looping clip would otherwise log on
        // every lap.
        if (receivers == 0 && std::find(warned_.begin(), warned_.end(), op) == warned_.end()) {
            warned_.push_back(op);
            log::warning(str("animation: event '", op, "' of clip '", p.clip->name, "' on object '", go->name(),
                             "' has no receiver: no behaviour there has that operation"));
        }
    }
    pending_.clear();
}

// [SECTION] tracks

namespace anim {

void bind_tracks(const AnimationClip& clip, Transform* root, std::vector<Ref<Transform>>& out,
                 std::vector<std::string>* missing) {
    out.clear();
    for (const auto& t : clip.tracks) {
        Transform* target = t.path.empty() ? root : root->find(t.path);
        if (!target && missing) missing->push_back(t.path);
        // A missing target is still stored as an empty entry, so that index i here matches track i
        // in apply_tracks.
        out.emplace_back(target);
    }
}

void apply_tracks(const AnimationClip& clip, const std::vector<Ref<Transform>>& bound, float time, float blend) {
    // Tracks added to the clip after binding have no entry and are left out.
    const std::size_t n = std::min(bound.size(), clip.tracks.size());
    for (std::size_t i = 0; i < n; ++i) {
        Transform* t = bound[i].get();
        if (!t) continue;
        const TransformTrack& track = clip.tracks[i];
        if (blend >= 1.0f) {
            // A channel without keys keeps the transform's own value instead of taking the
            // sampler's default.
            if (!track.position.empty()) t->set_local_position(track.sample_position(time));
            if (!track.rotation.empty()) t->set_local_rotation(track.sample_rotation(time));
            if (!track.scale.empty()) t->set_local_scale(track.sample_scale(time));
        } else if (blend > 0.0f) {
            // Mixes from the pose the transform holds now, so repeated calls add up: 2 towards 6
            // at blend 0.25 gives 3, then 3.75.
            if (!track.position.empty())
                t->set_local_position(math::lerp(t->local_position(), track.sample_position(time), blend));
            if (!track.rotation.empty())
                t->set_local_rotation(math::slerp(t->local_rotation(), track.sample_rotation(time), blend));
            if (!track.scale.empty()) t->set_local_scale(math::lerp(t->local_scale(), track.sample_scale(time), blend));
        }
    }
}

}  // namespace anim
}  // namespace engine
