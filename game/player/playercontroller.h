#pragma once
// playercontroller: the first-person body of the player. Turns the touch controls into
// walking, running, crouching, jumping and ladder climbing, keeps the eye height, drives
// footsteps and the rig animations, and owns the player's health: every kind of harm goes
// through Damage().

#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/physics/character_controller.h"
#include "engine/ui/graphic.h"

class playerrotate;
class weaponselector;
class raycastfire;

namespace engine {
class VirtualInput;
}

class playercontroller : public engine::Behaviour {
public:
    playercontroller();

    bool respondstoInput = true;
    engine::Ref<engine::Transform> mycamera;
    engine::Ref<engine::Transform> reference;
    float jumpHeight = 2.0f;
    float jumpinterval = 1.5f;
    float nextjump = 1.2f;
    float maxhitpoints = 1000.0f;
    float hitpoints = 1000.0f;
    float regen = 100.0f;
    engine::Ref<engine::Text> healthtext;
    std::vector<engine::ClipRef> hurtsounds;  // entry 0 is never played
    engine::Ref<engine::Animator> damageScreen;
    engine::Ref<engine::GameObject> scratchImg;
    float alpha = 0.0f;
    engine::Ref<engine::Transform> recoilCamera;
    float gravity = 20.0f;
    float rotatespeed = 4.0f;
    float speed = 0.0f;
    float normalspeed = 4.0f;
    float runspeed = 8.0f;
    float crouchspeed = 1.0f;
    float crouchHeight = 1.0f;
    bool crouching = false;
    float normalHeight = 2.0f;
    float camerahighposition = 1.75f;
    float cameralowposition = 0.9f;
    float cameranewpositionY = 0.0f;
    engine::Vec3 cameranewposition{0.0f};
    float cameranextposition = 0.0f;
    float dampTime = 2.0f;
    float moveAmount = 0.0f;
    float smoothSpeed = 2.0f;
    engine::Vec3 forward{0, 0, 1};
    engine::Vec3 moveDirection{0.0f};
    engine::Vec3 right{0.0f};
    float movespeed = 0.0f;
    engine::Vec3 localvelocity{0.0f};
    bool climbladder = false;
    engine::Quat ladderRotation{1, 0, 0, 0};
    engine::Vec3 ladderposition{0.0f};
    engine::Vec3 ladderforward{0.0f};
    engine::Vec3 climbdirection{0.0f};
    float climbspeed = 2.0f;
    bool canclimb = true;
    engine::Vec3 addVector{0.0f};
    bool running = false;
    bool canrun = true;
    engine::Ref<engine::AudioSource> myAudioSource;   // footstep loops and the jump clip
    engine::Ref<engine::AudioSource> myAudioSource2;  // leaving the ground and landing
    engine::ClipRef walkloop, runloop, crouchloop, climbloop;
    engine::ClipRef jumpclip, landclip;
    engine::Vec3 targetDirection{0.0f};
    bool canrun2 = true;
    bool hideselectedweapon = false;
    engine::Vec3 targetVelocity{0.0f};
    float falldamage = 0.0f;
    float airTime = 0.0f;
    float falltreshold = 2.0f;
    bool prevGrounded = false;
    engine::Prefab Deadplayer_CAM;
    engine::Ref<engine::Transform> Deadplayer_CAM_POS;
    engine::Ref<engine::Transform> weaponroot;
    engine::Ref<engine::Animator> weaponanimator;
    engine::Ref<engine::Transform> head;
    engine::Ref<engine::Animator> headanimator;
    std::uint32_t mask = 0;  // layers that block standing up
    engine::Ref<engine::CharacterController> controller;
    engine::Ref<playerrotate> rotatescript;
    engine::Ref<weaponselector> inventory;
    float nextcheck = 0.0f;
    engine::Ref<engine::Image> healthBar;
    float playerHealthDiveder = 100.0f;
    std::vector<engine::Ref<engine::GameObject>> insulinTutorial;
    engine::Ref<raycastfire> rFire;
    bool isRun = false;
    engine::Ref<engine::GameObject> btnRun;
    engine::Ref<engine::GameObject> reloadingTM;
    engine::Ref<engine::GameObject> lowAmmoTM;
    engine::Ref<engine::Animator> crossHair;

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    /// The single way the player is hurt. `HitingOBJ` is the attacker (may be null).
    void Damage(float damage, engine::Transform* HitingOBJ);
    void IsLowAmmo(bool toSet);
    void IsReloading(bool toSet);
    engine::Coroutine ShowScratch();

    /// The health number as shown: hitpoints / 10, halves to even.
    static void format_health(float hp, char* out, int size);

    /// Health that the death check never sees undercut while set (the tutorial's floor).
    void set_health_floor(float floor) {
        health_floor_ = floor;
        has_health_floor_ = true;
    }
    void clear_health_floor() { has_health_floor_ = false; }

private:
    void crouch_check();
    // The steps of update(), in their order.
    void face_camera_heading();
    void climb_ladder(float v, bool moving);
    void stand_crouch_or_jump(engine::VirtualInput& in, engine::CharacterController& cc, bool moving, float now);
    void fall(float dt, float now);
    void choose_speed(engine::VirtualInput& in, bool run2);
    void steer_by_input();
    void die_at_no_health();
    void ease_eye_height(float dt);
    void sound_takeoff_and_landing(bool grounded_now, float now);
    void show_health();
    bool dead_ = false;
    bool has_health_floor_ = false;
    float health_floor_ = 0.0f;
    char health_buf_[24] = {};
    float shown_health_ = -1e30f;  // skip rewriting an unchanged text
};
