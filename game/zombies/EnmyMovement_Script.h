#pragma once
// EnmyMovement_Script: walks, runs or crawls a zombie to the player and starts its
// attacks. The blow lands from the attack clip's event (MeleeDamage).
//
// Each frame three spheres around the zombie are tested for the player: search, attack
// and walking. The runner flag of the animator overrides the approach gaits until the
// zombie first reaches attack range.

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/math.h"

namespace engine {
class Animator;
class AnimatorParameterId;
class NavMeshAgent;
}  // namespace engine

class Audio_Manager;
class playercontroller;
class playerrotate;

class EnmyMovement_Script : public engine::Behaviour {
public:
    EnmyMovement_Script();

    engine::Ref<engine::Animator> Anim;
    std::uint32_t PlayerLayerMask = 0;
    std::uint32_t GroundLayerMask = 0;  // not used
    engine::Vec3 offsetY{0.0f};         // added to the position every frame
    engine::Ref<engine::Transform> PlayerOBJ;
    engine::Ref<engine::NavMeshAgent> NavAgent;
    float Damage = 30.0f;
    bool IsWalking = false;  // not used
    float WalkingSpeed = 1.0f;
    float RunningSpeed = 2.0f;
    engine::Vec3 WalkingPoint{0.0f};  // not used
    float walkingRadius = 0.0f;
    float walkingDelay = 0.0f;
    float AttackDelay = 0.0f;  // seconds after an attack's 3 before the next may start
    float SearchRadius = 10.0f;
    float AttackRadius = 5.0f;
    float R_X_CheckVAL = 0.0f, R_Z_CheckVAL = 0.0f;  // not used
    engine::Ref<engine::AudioSource> SoundSource;  // not used
    std::vector<engine::ClipRef> Attacking;         // attack cries
    bool PlayerinSearchRadius = false, PlayerinAttackRadius = false, PlayerinWalkingRadius = false;
    float IniWalkdelay = 0.0f;
    bool IsAttacking = false;
    engine::Ref<engine::GameObject> ThorwObj;  // held in the hand for a throw
    engine::Prefab ThorwObjPrefab;

    void awake() override;
    void start() override;
    void update() override;

    // ---- animation events
    void MeleeDamage();
    void ThrowObjectEventActive();
    void ThrowObjectEventDeactive();
    void SetNavmeshSpeed(int VAlx);
    void AttackAgain() { IsAttacking = false; }

private:
    enum class Gait { Run, Walk, Chase };
    void DoGait(Gait g);
    void RunnerStep();
    void Attack();
    void TurnToPlayer();
    void Idle();
    bool PlayerGone() const { return !PlayerOBJ; }
    bool AnimBool(const engine::AnimatorParameterId& name) const;
    // Navigation requests go through here: a new path only when the target moved more
    // than half a metre, someone else changed the destination, or every half second
    // (staggered per zombie). Re-planning every frame floods the crowd's path queue.
    void MoveTo(engine::Vec3 target);
    // The three player spheres. The player layer holds only the player's rig, so the
    // tests are distances to the rig's colliders (shared by all zombies for a frame)
    // rather than three broadphase queries each.
    void ProbePlayer(engine::Vec3 here);
    engine::Coroutine AttackSequence(bool crawl);
    engine::Coroutine HitShake();

    // A zombie close to the player beside or behind it, where the mission's turn arc never
    // lets the player face it, cannot be shot, and alone it does not outdo the player's
    // regeneration: the wave would never end. After kAsideSeconds within the search sphere
    // there it is put back on the mesh in front of the player, from where it comes in again.
    static constexpr float kAsideSeconds = 8.0f;
    void WatchAside();
    bool OutsideTurnArc(engine::Vec3 here) const;
    float aside_time_ = 0.0f;
    // A zombie walking to the player that gets no nearer for kStuckSeconds asks for a new
    // path; one that no path joins to the player (a corner of the mesh it was pushed into)
    // is put in front of the player instead.
    static constexpr float kStuckSeconds = 6.0f;
    void WatchProgress();
    float best_distance_ = 0.0f;
    float stuck_time_ = 0.0f;

public:
    /// What the stall rule did, for the referee in the tests: the zombie, where it stood and
    /// where it was put. Called right before the move.
    struct StallMove {
        EnmyMovement_Script* zombie = nullptr;
        engine::Vec3 from{0.0f}, to{0.0f};
        bool aside = false;  // the turn-arc rule (else the no-path one)
    };
    using StallObserver = void (*)(const StallMove&, void* user);
    static void set_stall_observer(StallObserver f, void* user);
    /// Off: neither stall rule moves a zombie (the referee's comparison runs).
    static bool stall_rule_enabled;
    /// A spot on the mesh in front of the player, within its turn arc, at least a step
    /// away, from which a path joins the player. False when there is none.
    bool FrontSpot(engine::Vec3& out) const;

private:
    bool MoveInFront(bool aside);

    // The player's damage and look components, looked up once per player object.
    void FindPlayerParts();
    engine::Ref<engine::Transform> parts_of_;
    engine::Ref<playercontroller> player_pc_;
    engine::Ref<playerrotate> player_look_;
    // The scene's audio manager, kept once found: a crowd attacks many times a second.
    Audio_Manager* AudioManager();
    engine::Ref<Audio_Manager> audio_;

    engine::Vec3 asked_target_{0.0f};   // as passed to MoveTo
    engine::Vec3 asked_dest_{0.0f};     // the agent's destination right after that request
    bool asked_ = false;
    // Fresh paths are timed from the zombie's own first frame, not from its instance id:
    // ids run on across worlds, and a run must play the same whatever came before it.
    std::uint64_t started_frame_ = 0;
    std::uint64_t repath_phase_ = 0;  // of the periodic fresh path, spread across a wave
};
