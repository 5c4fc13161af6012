#pragma once
// The hero's view of the carried weapon, beside its rules: the models of the effects
// (made by tools/gungen into models/guns), the flash at the muzzle, casings thrown from
// the ejection port out of a fixed pool, the grenades' models and the run clip that
// sways the hands while the weapon sits in its run pose.

#include <string>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/assets/model.h"
#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"

namespace engine {
class CharacterController;
}

namespace content {

/// An effect's model ("muzzle_flash", "casing_pistol", "grenade_hand", ...), read once;
/// null (with one logged error) when it is missing or broken.
engine::ModelRef effect_model(const std::string& stem);

/// A copy of `m` below `parent`, every object on `layer`.
engine::GameObject* instantiate_effect(const engine::Model& m, engine::Transform* parent, int layer);

// ---- casings

enum class CasingKind { Pistol, Rifle, Shell };

/// A spent case flying from the port: a ballistic arc with a tumble, one or two bounces
/// off the ground found under the port when it left, then lying still until its time is up.
class ShellCasing : public engine::Behaviour {
public:
    static constexpr float kLifetime = 1.2f;
    void launch(engine::Vec3 velocity, engine::Vec3 spin_deg, float ground_y, double now);
    bool flying() const { return game_object()->active_self(); }
    double launched_at() const { return launched_at_; }
    void update() override;

private:
    engine::Vec3 velocity_{0.0f}, spin_{0.0f};
    float ground_y_ = -1e9f;
    double launched_at_ = -1e9;
    int bounces_ = 0;
};

/// A fixed set of casings shared by the guns of one rig: a shot takes a resting one, or
/// the oldest in flight when every one flies. Nothing is made or destroyed after the rig's
/// build. The pool goes when its owner (the player) does.
class CasingPool : public engine::Behaviour {
public:
    static constexpr int kSize = 24;
    /// Builds the casings (on `layer`, hidden) below a new top-level object.
    static CasingPool* create(engine::GameObject* owner, int layer);
    /// A casing of `kind`, shown, at rest at its old place; the caller launches it.
    ShellCasing* take(CasingKind kind);
    const std::vector<ShellCasing*>& casings() const { return casings_; }
    /// The casings' own dice: their throws leave the game's random sequence alone, so a
    /// seeded run plays the same with them as without.
    engine::Rng& dice() { return dice_; }
    void update() override;

private:
    struct Look {
        std::vector<std::pair<engine::MeshRef, engine::MaterialRef>> parts;
    };
    engine::Ref<engine::GameObject> owner_;
    std::vector<ShellCasing*> casings_;
    Look looks_[3];
    engine::Rng dice_{0x5eedca5eu};
};

/// The template a gun's casing sequence creates from: each creation takes a casing of
/// `kind` from `pool` and throws it out of `port` (right, up and a little back in the
/// port's axes, plus the player's own motion from `body`).
engine::Prefab pooled_casing(CasingPool* pool, CasingKind kind, engine::Transform* port, engine::CharacterController* body);

// ---- the flash

/// The flash model below `muzzle` (its Z along the barrel), scaled for the gun; false
/// when the model is missing and the caller keeps its plain quad.
bool add_flash_model(engine::GameObject* muzzle, float scale);

// ---- grenades

/// Dresses a grenade object with a model ("grenade_hand" or "grenade_round") in place of
/// its primitive; false when the model is missing.
bool add_grenade_model(engine::GameObject* grenade, const std::string& stem);

// ---- the run clip

/// Plays "run" (a looping sway of the hands, lowered and canted) on the object's own
/// clip player while its weapon (the object `gun`) sits turned into its run pose, and
/// cross-fades back to "rest" as it turns back. The weapon's own clips and rules are not
/// touched: the clip moves this object only.
class GunRunClip : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> gun;
    float fade = 0.25f;
    bool running() const { return running_; }
    void on_enable() override;
    void update() override;

private:
    bool running_ = false;
};

/// The run and rest clips for a weapon's carry object and the behaviour that plays them.
void add_run_clip(engine::GameObject* carry, engine::Transform* gun);

}  // namespace content
