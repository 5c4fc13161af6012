#pragma once
// The zombie kinds of data/zombies.json: body, speeds, reach and clip lengths of each.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace content {

enum class ZombieBody { Humanoid, Dog, Bat };

struct ZombieClips {
    float idle = 1.0f;  // seconds
    float walk = 1.0f;
    float run = 0.7f;
    float crawl = 1.5f;
    std::vector<float> attack;        // three standing attacks
    std::vector<float> crawl_attack;  // two crawling attacks
    float blow_at = 0.5f;             // share of an attack clip where the blow lands
    float death = 1.5f;
    float hit = 0.5f;
    float entry = 2.0f;  // climbing out of a ceiling or the ground
};

struct ZombieKind {
    std::string name;
    ZombieBody body = ZombieBody::Humanoid;
    float height = 1.8f;  // metres
    engine::Vec3 colour{0.4f, 0.5f, 0.35f};
    float WalkingSpeed = 1.0f;
    float RunningSpeed = 2.0f;
    float SearchRadius = 10.0f;
    float AttackRadius = 5.0f;
    float walkingRadius = 0.0f;
    float AttackDelay = 0.0f;
    float Damage = 30.0f;
    float stopping_distance = 1.2f;
    bool special = false;    // never ragdolls
    bool paintable = false;  // random skin
    bool runner = false;     // starts as a runner
    bool throws = false;     // has a throw attack
    ZombieClips clips;
};

struct ZombieKinds {
    std::vector<ZombieKind> kinds;
    /// The kind of that name; throws game::DataError naming the file when absent.
    const ZombieKind& get(const std::string& name) const;
    std::string file;
};

/// Reads and checks a kinds table; a bad entry throws game::DataError naming the file,
/// the entry and the field.
ZombieKinds load_zombie_kinds(const std::filesystem::path& file);
/// data/zombies.json, read once and kept.
const ZombieKinds& zombie_kinds();

}  // namespace content
