#include "game/zombies/EnmyMovement_Script.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/player/Player_manager_script.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "shell/Audio_Manager.h"

namespace {
constexpr float kRepathDistance = 0.5f;     // metres the target may move before a new path
constexpr std::uint64_t kRepathFrames = 30;  // and a fresh one at least this often
// Read and set every frame by every zombie: interned once.
const engine::AnimatorParameterId kIsRunner{"IsRunner"}, kIsCrawling{"IsCrawling"}, kDead{"DEAD"},
    kMoveAmount{"MoveAmount"}, kCrawlMoveAmount{"CrawlMoveAmount"};
}  // namespace

EnmyMovement_Script::EnmyMovement_Script() {
    expose("MeleeDamage", [this] { MeleeDamage(); });
    expose("ThrowObjectEventActive", [this] { ThrowObjectEventActive(); });
    expose("ThrowObjectEventDeactive", [this] { ThrowObjectEventDeactive(); });
    expose("AttackAgain", [this] { AttackAgain(); });
    on_message("SetNavmeshSpeed", [this](const engine::MessageArg& a) { SetNavmeshSpeed(engine::arg_as<int>(a)); });
}

void EnmyMovement_Script::start() {
    if (Player_manager_script* p = Player_manager_script::PlayerInstance.get()) PlayerOBJ = p->transform();
    NavAgent = get_component<engine::NavMeshAgent>();
    if (!Anim) Anim = game_object()->get_component_in_children<engine::Animator>(true);
    IniWalkdelay = walkingDelay;
    started_frame_ = engine::Time::frame_count();
}

void EnmyMovement_Script::awake() {
    // Zombies of one wave start on the same frame but wake one after another: the crowd's
    // size when this one woke spreads their fresh paths over the re-path period.
    if (auto* nav = engine::World::current().find_system<engine::NavSystem>())
        repath_phase_ = static_cast<std::uint64_t>(nav->agent_count()) % kRepathFrames;
}

namespace {

// Every collider under the player's root, shared by all zombies. Kept with inactive
// ones (state and layer are read at test time), so it only goes stale when colliders
// are added to or removed from the rig: refreshed each second and whenever the root
// changes (instance ids are never reused, so a new world or player never reads an old
// list). Refs guard against removal in between.
struct PlayerColliders {
    static constexpr std::uint64_t kRefreshFrames = 60;
    std::uint64_t root_id = 0;
    std::uint64_t frame = 0;
    std::vector<engine::Ref<engine::Collider>> list;

    const std::vector<engine::Ref<engine::Collider>>& of(engine::Transform* root) {
        const std::uint64_t f = engine::Time::frame_count();
        if (root->instance_id() == root_id && f >= frame && f - frame < kRefreshFrames) return list;
        root_id = root->instance_id();
        frame = f;
        list.clear();
        for (engine::Collider* c : root->game_object()->get_components_in_children<engine::Collider>(true))
            list.emplace_back(c);
        return list;
    }
};

PlayerColliders& player_colliders() {
    static PlayerColliders p;
    return p;
}

}  // namespace

void EnmyMovement_Script::ProbePlayer(engine::Vec3 here) {
    // Squared distance from here to the nearest player shape; a sphere of radius r
    // touches it when that is within r (the same test the sphere query makes).
    float best = std::numeric_limits<float>::infinity();
    for (const engine::Ref<engine::Collider>& ref : player_colliders().of(PlayerOBJ.get())) {
        engine::Collider* c = ref.get();
        if (!c || !((PlayerLayerMask >> c->layer()) & 1u) || !c->is_active_and_enabled() || !c->has_valid_size())
            continue;
        const engine::Vec3 d = c->closest_point(here) - here;
        best = std::min(best, engine::math::dot(d, d));
    }
    auto within = [best](float r) { return r > 0.0f && best <= r * r; };
    PlayerinSearchRadius = within(SearchRadius);
    PlayerinAttackRadius = within(AttackRadius);
    PlayerinWalkingRadius = within(walkingRadius);
}

void EnmyMovement_Script::MoveTo(engine::Vec3 target) {
    if (!NavAgent) return;
    const std::uint64_t f = engine::Time::frame_count();
    const bool stale = !asked_ || engine::math::distance(target, asked_target_) > kRepathDistance ||
                       engine::math::distance(NavAgent->destination(), asked_dest_) > 1e-3f ||
                       (f - started_frame_ + repath_phase_) % kRepathFrames == 0;
    if (!stale) return;
    NavAgent->set_destination(target);
    asked_ = true;
    asked_target_ = target;
    asked_dest_ = NavAgent->destination();
}

bool EnmyMovement_Script::AnimBool(const engine::AnimatorParameterId& name) const { return Anim && Anim->get_bool(name); }

void EnmyMovement_Script::Idle() {
    if (NavAgent) {
        NavAgent->speed = 0.0f;
        MoveTo(transform()->position());
    }
    if (Anim) {
        Anim->set_float(kCrawlMoveAmount, 0.0f);
        Anim->set_float(kMoveAmount, 0.0f);
    }
}

void EnmyMovement_Script::update() {
    if (PlayerGone()) {
        Idle();
        engine::log::info("Zombie Says : Haha Player Died");
        return;
    }
    engine::Transform* t = transform();
    const engine::Vec3 here = t->position();
    ProbePlayer(here);

    if (offsetY != engine::Vec3(0.0f)) t->set_position(here + offsetY);

    if (AnimBool(kIsRunner)) RunnerStep();
    const bool runner = AnimBool(kIsRunner);
    const bool s = PlayerinSearchRadius, a = PlayerinAttackRadius, w = PlayerinWalkingRadius;

    WatchAside();
    if (!s && !a && !w && !runner) {
        if (Anim) Anim->set_float(kMoveAmount, 1.0f), Anim->set_float(kCrawlMoveAmount, 1.0f);
        DoGait(Gait::Run);
    } else if (!s && !a && w && !runner) {
        if (Anim) Anim->set_float(kMoveAmount, 0.5f), Anim->set_float(kCrawlMoveAmount, 1.0f);
        DoGait(Gait::Walk);
    } else if (s && !a && !runner) {
        if (Anim) Anim->set_float(kMoveAmount, 1.0f), Anim->set_float(kCrawlMoveAmount, 1.0f);
        DoGait(Gait::Chase);
    } else if (s && a) {
        if (Anim) {
            Anim->set_float(kMoveAmount, 0.0f);
            Anim->set_float(kCrawlMoveAmount, 0.0f);
            Anim->set_bool(kIsRunner, false);
        }
        Attack();
    }
    // Anything else (in the attack sphere but not the search sphere) does nothing.
}

void EnmyMovement_Script::DoGait(Gait g) {
    const bool crawling = AnimBool(kIsCrawling);
    const engine::AnimatorParameterId& param = crawling ? kCrawlMoveAmount : kMoveAmount;
    if (AnimBool(kDead) || PlayerGone()) {
        if (NavAgent) {
            NavAgent->speed = WalkingSpeed;
            MoveTo(transform()->position());
        }
        if (Anim) Anim->set_float(param, 0.0f);
        return;
    }
    float speed = RunningSpeed, value = 1.0f;
    if (g == Gait::Walk) {
        speed = WalkingSpeed;
        value = crawling ? 1.0f : 0.5f;
    }
    if (NavAgent) {
        MoveTo(PlayerOBJ->position());
        NavAgent->speed = speed;
    }
    if (Anim) Anim->set_float(param, value);
    if (NavAgent && engine::math::distance(transform()->position(), PlayerOBJ->position()) <= NavAgent->stopping_distance)
        TurnToPlayer();
    WatchProgress();
}

void EnmyMovement_Script::WatchProgress() {
    if (!NavAgent || NavAgent->path_pending() || NavAgent->speed <= 0.0f) return;
    const float d = engine::math::distance(transform()->position(), PlayerOBJ->position());
    if (stuck_time_ == 0.0f || d < best_distance_ - 0.5f) {
        best_distance_ = d;
        stuck_time_ = 1e-6f;
        return;
    }
    stuck_time_ += engine::Time::delta_time();
    if (stuck_time_ < kStuckSeconds) return;
    stuck_time_ = 0.0f;
    // No path joins it to the player: a new one would end where this one does.
    if (auto* nav = engine::World::current().find_system<engine::NavSystem>()) {
        std::vector<engine::Vec3> corners;
        if (!nav->calculate_path(transform()->position(), PlayerOBJ->position(), corners) &&
            MoveInFront(false))
            return;
    }
    // Drop the old path: the crowd or a corner may have pinned it.
    NavAgent->reset_path();
    NavAgent->set_destination(PlayerOBJ->position());
    asked_target_ = PlayerOBJ->position();
    asked_dest_ = NavAgent->destination();
}

void EnmyMovement_Script::RunnerStep() {
    if (AnimBool(kDead) || PlayerGone()) {
        if (NavAgent) {
            NavAgent->speed = 0.0f;
            MoveTo(transform()->position());
        }
        return;
    }
    if (NavAgent) {
        NavAgent->speed = 3.0f;  // runners outpace the default running speed
        MoveTo(PlayerOBJ->position());
        if (engine::math::distance(transform()->position(), PlayerOBJ->position()) <= NavAgent->stopping_distance)
            TurnToPlayer();
        WatchProgress();
    }
}

void EnmyMovement_Script::TurnToPlayer() {
    if (PlayerGone()) return;
    engine::Transform* t = transform();
    engine::Vec3 dir = engine::math::normalized(PlayerOBJ->position() - t->position());
    dir.y = 0.0f;
    const engine::Quat target = engine::math::look_rotation(dir);
    t->set_rotation(engine::math::slerp(t->rotation(), target, 5.0f * engine::Time::delta_time()));
}

void EnmyMovement_Script::Attack() {
    stuck_time_ = 0.0f;
    MoveTo(transform()->position());
    TurnToPlayer();
    if (IsAttacking || AnimBool(kDead)) return;
    start_coroutine(AttackSequence(AnimBool(kIsCrawling)));
}

engine::Coroutine EnmyMovement_Script::AttackSequence(bool crawl) {
    if (Anim) {
        if (crawl)
            Anim->set_float("CrawlAttackAmount", static_cast<float>(engine::Random::range(0, 2)));
        else
            Anim->set_float("AttackAmount", static_cast<float>(engine::Random::range(0, 3)));
    }
    if (!Attacking.empty()) {
        // Never the last clip of the list, unless it is the only one.
        const int i = engine::Random::range(0, static_cast<int>(Attacking.size()) - 1);
        if (Audio_Manager* am = AudioManager())
            am->PlaySound_Clip_At("Z_Attack", Attacking[static_cast<std::size_t>(i)], false, transform()->position());
    }
    if (Anim) Anim->set_trigger(crawl ? "IsCrawlAttacking" : "IsAttacking");
    IsAttacking = true;
    co_await engine::seconds(3.0f);
    invoke("AttackAgain", AttackDelay);
}

namespace {
EnmyMovement_Script::StallObserver g_stall_observer = nullptr;
void* g_stall_observer_user = nullptr;
constexpr float kDeg = 57.2957795f;

// The player's turn arc: the yaw its limits are measured from and the limits, degrees.
bool turn_arc(const playerrotate* look, float& base_yaw, float& lo, float& hi) {
    if (!look || look->maximumX - look->minimumX >= 360.0f) return false;
    const engine::Transform* lt = look->transform();
    const engine::Quat base = lt->parent() ? lt->parent()->rotation() * look->originalRotation : look->originalRotation;
    const engine::Vec3 f = base * engine::math::forward();
    base_yaw = std::atan2(f.x, f.z) * kDeg;
    lo = look->minimumX;
    hi = look->maximumX;
    return true;
}

float relative_yaw(engine::Vec3 from, engine::Vec3 to, float base_yaw) {
    float rel = std::atan2(to.x - from.x, to.z - from.z) * kDeg - base_yaw;
    while (rel > 180.0f) rel -= 360.0f;
    while (rel < -180.0f) rel += 360.0f;
    return rel;
}
}  // namespace

bool EnmyMovement_Script::stall_rule_enabled = true;

void EnmyMovement_Script::set_stall_observer(StallObserver f, void* user) {
    g_stall_observer = f;
    g_stall_observer_user = user;
}

bool EnmyMovement_Script::OutsideTurnArc(engine::Vec3 here) const {
    float base_yaw = 0.0f, lo = 0.0f, hi = 0.0f;
    if (PlayerGone() || !turn_arc(player_look_.get(), base_yaw, lo, hi)) return false;
    const engine::Vec3 p = PlayerOBJ->position();
    const float dx = here.x - p.x, dz = here.z - p.z;
    if (dx * dx + dz * dz < 1e-4f) return false;
    // The sight covers the arc and a little beside it.
    constexpr float kBeside = 10.0f;
    const float rel = relative_yaw(p, here, base_yaw);
    return rel < lo - kBeside || rel > hi + kBeside;
}

bool EnmyMovement_Script::FrontSpot(engine::Vec3& out) const {
    float base_yaw = 0.0f, lo = 0.0f, hi = 0.0f;
    if (PlayerGone() || !turn_arc(player_look_.get(), base_yaw, lo, hi)) return false;
    auto* nav = engine::World::current().find_system<engine::NavSystem>();
    if (!nav) return false;
    const engine::Vec3 p = PlayerOBJ->position();
    const engine::Vec3 here = transform()->position();
    // Towards the side it stands on, a little inside the arc; then the arc's middle.
    constexpr float kInward = 15.0f, kMinDistance = 1.5f;
    float side = std::clamp(relative_yaw(p, here, base_yaw), lo, hi);
    side = hi - lo > 2.0f * kInward ? std::clamp(side, lo + kInward, hi - kInward) : 0.5f * (lo + hi);
    std::vector<engine::Vec3> corners;
    for (float rel : {side, 0.5f * (side + 0.5f * (lo + hi)), 0.5f * (lo + hi)}) {
        const float yaw = (base_yaw + rel) / kDeg;
        for (float d : {2.0f, 4.0f, 6.0f}) {
            engine::Vec3 spot;
            if (!nav->sample_position(engine::Vec3(p.x + std::sin(yaw) * d, p.y, p.z + std::cos(yaw) * d),
                                      1.0f, spot))
                continue;
            // Not into the player, not on something above or below its floor, inside the
            // arc, and joined to the player by a path: from there it comes in again.
            const float dx = spot.x - p.x, dz = spot.z - p.z;
            if (dx * dx + dz * dz < kMinDistance * kMinDistance || std::fabs(spot.y - p.y) > 1.0f) continue;
            const float at = relative_yaw(p, spot, base_yaw);
            if (at < lo || at > hi) continue;
            if (!nav->calculate_path(spot, p, corners)) continue;
            out = spot;
            return true;
        }
    }
    return false;
}

bool EnmyMovement_Script::MoveInFront(bool aside) {
    if (!stall_rule_enabled || !NavAgent) return false;
    FindPlayerParts();
    engine::Vec3 spot;
    if (!FrontSpot(spot)) return false;
    if (g_stall_observer)
        g_stall_observer(StallMove{this, transform()->position(), spot, aside}, g_stall_observer_user);
    if (!NavAgent->warp(spot)) return false;
    asked_ = false;
    stuck_time_ = 0.0f;
    aside_time_ = 0.0f;
    return true;
}

void EnmyMovement_Script::WatchAside() {
    // Counted while it stays close and out of the arc: a zombie pinned at the edge of its
    // attack sphere steps in and out of it every few frames.
    if (!NavAgent || AnimBool(kDead) || !PlayerinSearchRadius) {
        aside_time_ = 0.0f;
        return;
    }
    FindPlayerParts();
    if (!OutsideTurnArc(transform()->position())) {
        aside_time_ = 0.0f;
        return;
    }
    aside_time_ += engine::Time::delta_time();
    if (aside_time_ < kAsideSeconds) return;
    aside_time_ = 0.0f;
    MoveInFront(true);
}

Audio_Manager* EnmyMovement_Script::AudioManager() {
    Audio_Manager* am = audio_.get();
    Audio_Manager* slot = Audio_Manager::audio_manager_instance.get();
    if (am && !am->destroy_pending() && (!slot || slot == am)) return am;
    // The manager's own slot first, the scene search only when it is empty.
    am = slot;
    if (!am) am = engine::find_object_of_type<Audio_Manager>();
    audio_ = am;
    return am;
}

void EnmyMovement_Script::FindPlayerParts() {
    if (parts_of_.get() == PlayerOBJ.get() && (player_pc_ || player_look_)) return;
    parts_of_ = PlayerOBJ;
    player_pc_ = PlayerOBJ ? PlayerOBJ->game_object()->get_component_in_children<playercontroller>(true) : nullptr;
    player_look_ = PlayerOBJ ? PlayerOBJ->game_object()->get_component_in_children<playerrotate>(true) : nullptr;
}

void EnmyMovement_Script::MeleeDamage() {
    if (PlayerGone()) return;
    FindPlayerParts();
    if (playercontroller* pc = player_pc_.get()) pc->Damage(Damage, transform());
    start_coroutine(HitShake());
}

engine::Coroutine EnmyMovement_Script::HitShake() {
    engine::Ref<playerrotate> ref = player_look_;
    if (ref) ref->dorecoil(-10.0f);
    co_await engine::real_seconds(0.1f);
    if (ref) ref->dorecoil(10.0f);
    co_await engine::real_seconds(0.1f);
}

void EnmyMovement_Script::ThrowObjectEventActive() {
    if (ThorwObj) ThorwObj->set_active(true);
}

void EnmyMovement_Script::ThrowObjectEventDeactive() {
    if (!ThorwObj) return;
    if (ThorwObjPrefab) {
        engine::GameObject* o =
            engine::instantiate(ThorwObjPrefab, ThorwObj->transform()->position(), engine::math::identity());
        if (auto* rb = o->get_component<engine::Rigidbody>()) rb->add_relative_force(engine::Vec3(50.0f, 50.0f, 50.0f));
    }
    ThorwObj->set_active(false);
}

void EnmyMovement_Script::SetNavmeshSpeed(int VAlx) {
    if (NavAgent) NavAgent->speed = static_cast<float>(VAlx);
}
