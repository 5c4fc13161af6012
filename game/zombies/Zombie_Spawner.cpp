/*
 * Fills a wave in the Deployment coroutine, which awake starts for the first wave and
 * StartNextWave for later ones. A pass of its loop tries to spawn one homeless or mech zombie at a
 * random box, then a dog, a bat or both at ground boxes while their quotas last. Enemycounter
 * measures progress towards TotalEnemyPerWave, and Zomb_Box carries the drawn box index to Spawn,
 * so a draw must come first. The counters must be reset before Deployment starts, since its loop
 * ends on them.
 */
#include "game/zombies/Zombie_Spawner.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/ZombieSpawnBOX_Script.h"

void Zombie_Spawner::awake() {
    const int s = NumberOfHomelessZombies + NumberOfMechZombies + NumberOfDogZombies + NumberOfBatZombies;
    // With 5 homeless, 3 mech, 2 dogs, 1 bat and 1 venom, s is 11 and the wave 12; the limit is
    // 34, or 12 for a boss fight.
    TotalEnemyPerWave = s + NumberOfVenomZombies;
    // A boss fight is one wave long.
    TotalEnemyLimit = IsBossFight ? s + NumberOfVenomZombies : 3 * s + NumberOfVenomZombies;
    ResetCounter();
    start_coroutine(Deployment());
}

// ZombieChange is not reset, so the homeless and mech alternation carries on from the previous
// wave.
void Zombie_Spawner::StartNextWave() {
    ResetCounter();
    TotalEnemyPerWave += EnemyAdding;
    start_coroutine(Deployment());
}

void Zombie_Spawner::ResetCounter() {
    Enemycounter = 0;
    ZombieDogCounter = 0;
    ZombieBatCounter = 0;
}

void Zombie_Spawner::SetTotalEnemy(int TotalEnemyVal) { TotalEnemyPerWave = TotalEnemyVal; }

bool Zombie_Spawner::NextIsDog() const {
    return DogZombies && NumberOfDogZombies >= 1 && ZombieDogCounter < NumberOfDogZombies;
}

bool Zombie_Spawner::NextIsBat() const {
    return BatZombies && NumberOfBatZombies >= 1 && ZombieBatCounter < NumberOfBatZombies;
}

static bool IsGroundBox(const engine::Ref<engine::GameObject>& box) {
    if (!box) return false;
    // A box without the marker script counts as ground; a null entry does not.
    auto* b = box->get_component<ZombieSpawnBOX_Script>();
    return !b || (!b->IsCelling && !b->IsUnderGround);
}

bool Zombie_Spawner::HasGroundBox() const {
    for (const auto& box : ZombieBOXs)
        if (IsGroundBox(box)) return true;
    return false;
}

// On success Zomb_Box is left on a ground box for the next Spawn; on failure it keeps its old
// value.
bool Zombie_Spawner::DrawGroundBox() {
    // Checked first so that a scene without a ground box cannot keep the draw going for ever.
    if (!HasGroundBox()) return false;
    do {
        Zomb_Box = engine::Random::range(0, static_cast<int>(ZombieBOXs.size()));
    } while (!IsGroundBox(ZombieBOXs[static_cast<std::size_t>(Zomb_Box)]));
    return true;
}

// Needs a valid Zomb_Box, so ZombieBOXs must not be empty. A null entry in the list falls back to
// the spawner's own position, and a missing template yields null.
engine::GameObject* Zombie_Spawner::Spawn(const engine::Prefab& kind, int health) {
    if (!kind) return nullptr;
    const auto& box = ZombieBOXs[static_cast<std::size_t>(Zomb_Box)];
    const engine::Vec3 at = box ? box->transform()->position() : transform()->position();
    engine::GameObject* z = engine::instantiate(kind, at, engine::math::identity());
    if (auto* stats = z->get_component<Enmy_Stats_Script>()) {
        // Both values are set so that the life fraction, Health / MaxHealth, starts at 1.
        stats->Health = static_cast<float>(health);
        stats->MaxHealth = static_cast<float>(health);
    }
    return z;
}

engine::Coroutine Zombie_Spawner::Deployment() {
    co_await engine::seconds(StartSpwaneDelay);
    // The start delay applies to the first deployment only; later waves wait just
    // ReseterSpwaneDelay.
    StartSpwaneDelay = 0.0f;
    co_await engine::seconds(ReseterSpwaneDelay);
    // The offset counts as already deployed, once: a wave of 12 with an offset of 4 has 8 left to
    // fill.
    Enemycounter += OffsetZombies;
    OffsetZombies = 0;

    // Without boxes there is no valid index to draw, so the wave stops before the loop.
    if (ZombieBOXs.empty() && Enemycounter < TotalEnemyPerWave) {
        engine::log::error(engine::str("Zombie_Spawner (", name(), "): no spawn boxes"));
        co_return;
    }
    bool warned_no_ground = false;
    bool warned_no_template = false;
    bool warned_no_rank_and_file = false;

    while (Enemycounter < TotalEnemyPerWave) {
        // Counted before the spawn, so the loop still ends when neither template is set.
        Enemycounter += 1;
        Zomb_Box = engine::Random::range(0, static_cast<int>(ZombieBOXs.size()));
        const int coin = engine::Random::range(0, 2);

        // The kinds alternate. A scene that leaves one template out gets the other in its
        // place: a counted zombie that never appears could never be killed, and the wave
        // (and the mission) would never end.
        const bool want_homeless = ZombieChange;
        // Flipped even when the other kind stands in, so the wanted kind keeps alternating.
        ZombieChange = !ZombieChange;
        const engine::Prefab& wanted = want_homeless ? HomelessZombies : MechZombies;
        const engine::Prefab& other = want_homeless ? MechZombies : HomelessZombies;
        bool make_homeless = want_homeless;
        if (!wanted && other) {
            make_homeless = !want_homeless;
            if (!warned_no_template)
                engine::log::warning(engine::str("Zombie_Spawner (", name(), "): no ",
                                                 want_homeless ? "homeless" : "mech",
                                                 " zombie template, the other kind takes its place"));
            warned_no_template = true;
        }
        engine::GameObject* z = make_homeless ? Spawn(HomelessZombies, HomelessZombiesHealth)
                                              : Spawn(MechZombies, MechZombiesHealth);
        if (!wanted && !other && !warned_no_rank_and_file) {
            engine::log::error(engine::str("Zombie_Spawner (", name(), "): no homeless or mech zombie template"));
            warned_no_rank_and_file = true;
        }

        if (z) {
            const auto& box = ZombieBOXs[static_cast<std::size_t>(Zomb_Box)];
            auto* kind = box ? box->get_component<ZombieSpawnBOX_Script>() : nullptr;
            if (auto* anim = z->get_component_in_children<engine::Animator>()) {
                // The box's entry animation takes precedence over the coin, so only zombies from
                // ordinary boxes can become runners, half of them on average.
                if (kind && kind->IsCelling)
                    anim->set_bool("CommingFromCelling", true);
                else if (kind && kind->IsUnderGround)
                    anim->set_bool("CommingFromUnderGround", true);
                else if (coin == 1)
                    anim->set_bool("IsRunner", true);
            }
        }

        // A due dog goes first, and a bat is considered here only when no dog is due. The box is
        // drawn now but used after the wait below.
        bool dog = NextIsDog();
        bool bat = !dog && NextIsBat();
        if (dog || bat) {
            if (DrawGroundBox()) {
                engine::log::info("Deploying Zombie Dog");
            } else {
                // No ground box in the scene: the extra is skipped and the wave is filled with
                // rank-and-file zombies, as when the extra has no template.
                if (!warned_no_ground)
                    engine::log::warning(engine::str("Zombie_Spawner (", name(),
                                                     "): no ground spawn box, dogs and bats are skipped"));
                warned_no_ground = true;
                dog = bat = false;
            }
        }
        co_await engine::seconds(EnemySpwaneDelay);

        if (dog) {
            // Extras use up the same wave total: with a wave of 12, a first pass that adds a dog
            // and a bat counts 3 and leaves 9.
            Enemycounter += 1;
            ZombieDogCounter += 1;
            Spawn(DogZombies, DogZombiesHealth);
            // The bat that may follow a dog gets its own ground box draw, made after the dog has
            // spawned so that it cannot move the dog's box.
            bat = NextIsBat();
            if (bat) {
                if (DrawGroundBox())
                    engine::log::info("Deploying Zombie Dog");
                else
                    bat = false;
            }
            co_await engine::seconds(EnemySpwaneDelay);
        }
        // Reached by a lone bat or by one following a dog; either way Zomb_Box already holds its
        // ground box.
        if (bat) {
            ZombieBatCounter += 1;
            Enemycounter += 1;
            Spawn(BatZombies, BatZombiesHealth);
            co_await engine::seconds(EnemySpwaneDelay);
        }
    }
}
