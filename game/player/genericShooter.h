#pragma once
// genericShooter: the behaviour of every gun the player carries. Owns the magazine and
// reserve, the poses (rest, aim, run, put away), the zoom, the fire, reload and draw
// clips, the muzzle flash and the casings, and the two borrowed actions that put the gun
// away for a moment (grenade throw, melee). Bullets are traced by the raycastfire it feeds.

#include <array>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/clip_player.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "game/player/weapon_slot.h"

class raycastfire;
class playercontroller;
class weaponselector;
class camerarotate;
class throwgrenade;

class genericShooter : public engine::Behaviour {
public:
    genericShooter();

    engine::Vec3 normalposition{0.0f};
    engine::Vec3 aimposition{0.0f};
    engine::Vec3 retractPos{0.0f};
    bool ISSniper = false;
    std::vector<engine::Ref<engine::GameObject>> Scope;
    float aimFOV = 45.0f;
    float normalFOV = 65.0f;
    float weaponnormalFOV = 32.0f;
    float weaponaimFOV = 20.0f;
    float speed = 1.0f;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::Ref<engine::AudioSource> fireAudioSource;
    engine::ClipRef emptySound, fireSound, readySound, reloadSound;
    int projectilecount = 1;
    float inaccuracy = 0.02f;
    float spreadNormal = 0.08f;
    float spreadAim = 0.02f;
    float force = 500.0f;
    float damage = 50.0f;
    float range = 100.0f;
    float recoil = 0.0f;
    float recoilAim = 1.0f;
    float recoilNormal = 5.0f;
    bool isDemRun = false;
    std::string fireAnim;  // clip names on the gun's clip player
    float fireAnimSpeed = 1.1f;
    std::string reloadAnim, readyAnim, runAnim, idleAnim, hideAnim;
    engine::Prefab shell;
    engine::Ref<engine::Transform> shellPos;
    float shellejectdelay = 0.0f;
    int ammobag = 200;
    int currentammo = 20;
    int clipSize = 20;
    engine::Ref<engine::Transform> muzzle;
    engine::Ref<engine::Transform> muzzlesmoke;
    engine::Ref<engine::Transform> clipShell;
    engine::Ref<engine::Camera> weaponcamera;
    engine::Ref<engine::Transform> recoilCamera;
    float runXrotation = 20.0f;
    float runYrotation = 0.0f;
    engine::Vec3 runposition{0.0f};
    float nextField = 0.0f;
    float weaponnextfield = 0.0f;
    engine::Vec3 wantedrotation{0.0f};
    bool canaim = true;
    bool canfire = true;
    bool canreload = true;
    bool retract = false;
    bool isreloading = false;
    engine::Ref<engine::Transform> grenadethrower;
    engine::Ref<engine::Transform> meleeweapon;
    engine::Ref<engine::Transform> rayfirer;
    engine::Ref<engine::Transform> player;
    engine::Ref<raycastfire> weaponfirer;
    engine::Ref<playercontroller> playercontrol;
    engine::Ref<weaponselector> inventory;
    engine::Ref<camerarotate> cameracontroller;
    engine::Ref<engine::ClipPlayer> myanimation;
    engine::Ref<raycastfire> rFire;
    float multiplier = 3.0f;
    engine::Ref<engine::Animator> head;
    engine::Ref<throwgrenade> GernadeScrpt;
    bool isOnceReloadVO = false;

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void start() override;
    void update() override;

    void onstart();
    void fire();
    void reload();
    void ScopeSet(bool Val);
    engine::Coroutine firedelayed(float waitTime);

    /// The gun has settled out of any run or put-away rotation.
    static bool rotation_settled(engine::Quat q);

private:
    engine::Coroutine reload_sequence(float length);
    void muzzle_flash();
    void step_effects(double now);
    bool clip_playing() const;
    void set_head_firing(bool on);
    void show_ammo();

    // Muzzle flash and casings run on timers instead of per-shot coroutines, so a held
    // trigger does not allocate.
    double muzzle_hide_at_ = -1.0;
    weapon_slot::ShotTimer shot_timer_;
    struct PendingShell {
        double at = 0.0;
        engine::Ref<engine::GameObject> made;  // created, pushed one frame later
        std::uint64_t made_frame = 0;
        bool used = false;
    };
    std::array<PendingShell, 8> shells_{};
};
