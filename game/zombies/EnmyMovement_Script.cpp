#include "game/zombies/EnmyMovement_Script.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/mission/Player_manager_script.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "shell/Audio_Manager.h"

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
}

bool EnmyMovement_Script::AnimBool(const char* name) const { return Anim && Anim->get_bool(name); }

void EnmyMovement_Script::Idle() {
    if (NavAgent) {
        NavAgent->speed = 0.0f;
        NavAgent->set_destination(transform()->position());
    }
    if (Anim) {
        Anim->set_float("CrawlMoveAmount", 0.0f);
        Anim->set_float("MoveAmount", 0.0f);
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
    PlayerinSearchRadius = engine::Physics::check_sphere(here, SearchRadius, PlayerLayerMask, true);
    PlayerinAttackRadius = engine::Physics::check_sphere(here, AttackRadius, PlayerLayerMask, true);
    PlayerinWalkingRadius = engine::Physics::check_sphere(here, walkingRadius, PlayerLayerMask, true);

    if (offsetY != engine::Vec3(0.0f)) t->set_position(here + offsetY);

    if (AnimBool("IsRunner")) RunnerStep();
    const bool runner = AnimBool("IsRunner");
    const bool s = PlayerinSearchRadius, a = PlayerinAttackRadius, w = PlayerinWalkingRadius;

    if (!s && !a && !w && !runner) {
        if (Anim) Anim->set_float("MoveAmount", 1.0f), Anim->set_float("CrawlMoveAmount", 1.0f);
        DoGait(Gait::Run);
    } else if (!s && !a && w && !runner) {
        if (Anim) Anim->set_float("MoveAmount", 0.5f), Anim->set_float("CrawlMoveAmount", 1.0f);
        DoGait(Gait::Walk);
    } else if (s && !a && !runner) {
        if (Anim) Anim->set_float("MoveAmount", 1.0f), Anim->set_float("CrawlMoveAmount", 1.0f);
        DoGait(Gait::Chase);
    } else if (s && a) {
        if (Anim) {
            Anim->set_float("MoveAmount", 0.0f);
            Anim->set_float("CrawlMoveAmount", 0.0f);
            Anim->set_bool("IsRunner", false);
        }
        Attack();
    }
    // Anything else (in the attack sphere but not the search sphere) does nothing.
}

void EnmyMovement_Script::DoGait(Gait g) {
    const bool crawling = AnimBool("IsCrawling");
    const char* param = crawling ? "CrawlMoveAmount" : "MoveAmount";
    if (AnimBool("DEAD") || PlayerGone()) {
        if (NavAgent) {
            NavAgent->speed = WalkingSpeed;
            NavAgent->set_destination(transform()->position());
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
        NavAgent->set_destination(PlayerOBJ->position());
        NavAgent->speed = speed;
    }
    if (Anim) Anim->set_float(param, value);
    if (NavAgent && engine::math::distance(transform()->position(), PlayerOBJ->position()) <= NavAgent->stopping_distance)
        TurnToPlayer();
}

void EnmyMovement_Script::RunnerStep() {
    if (AnimBool("DEAD") || PlayerGone()) {
        if (NavAgent) {
            NavAgent->speed = 0.0f;
            NavAgent->set_destination(transform()->position());
        }
        return;
    }
    if (NavAgent) {
        NavAgent->speed = 3.0f;  // runners outpace the default running speed
        NavAgent->set_destination(PlayerOBJ->position());
        if (engine::math::distance(transform()->position(), PlayerOBJ->position()) <= NavAgent->stopping_distance)
            TurnToPlayer();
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
    if (NavAgent) NavAgent->set_destination(transform()->position());
    TurnToPlayer();
    if (IsAttacking || AnimBool("DEAD")) return;
    start_coroutine(AttackSequence(AnimBool("IsCrawling")));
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
        if (Audio_Manager* am = engine::find_object_of_type<Audio_Manager>())
            am->PlaySound_Clip("Z_Attack", Attacking[static_cast<std::size_t>(i)], false);
    }
    if (Anim) Anim->set_trigger(crawl ? "IsCrawlAttacking" : "IsAttacking");
    IsAttacking = true;
    co_await engine::seconds(3.0f);
    invoke("AttackAgain", AttackDelay);
}

void EnmyMovement_Script::MeleeDamage() {
    if (PlayerGone()) return;
    if (auto* pc = PlayerOBJ->game_object()->get_component_in_children<playercontroller>(true))
        pc->Damage(Damage, transform());
    start_coroutine(HitShake());
}

engine::Coroutine EnmyMovement_Script::HitShake() {
    playerrotate* look = PlayerOBJ ? PlayerOBJ->game_object()->get_component_in_children<playerrotate>(true) : nullptr;
    engine::Ref<playerrotate> ref(look);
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
