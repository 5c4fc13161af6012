/*
 * Holds the tunable numbers, clip names and links of the melee weapon, plus the small state that
 * carries a swing from one frame to the next. draw(), fire() and doswitch() change that state, and
 * update() acts on it.
 */
#pragma once
// knife: the melee weapon slot. Two grips with their own swings; each swing strikes with
// a short melee ray 0.3 seconds in. While it is out the scene firer's rays reach 2 units.

#include <string>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "game/player/weapon_slot.h"

class raycastfire;
class weaponselector;
class playercontroller;
class throwgrenade;

class knife : public engine::Behaviour {
public:
    knife();

    engine::Vec3 normalposition{0.0f};
    float speed = 2.0f;
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::Ref<engine::AudioSource> fireAudioSource;
    std::vector<engine::ClipRef> fireSounds;
    engine::ClipRef readySound;
    std::vector<std::string> fireAnimsA, fireAnimsB;
    std::string hideA, hideB;
    std::string readytoA, readytoB;
    std::string switchA, switchB;
    std::string idleAnim, runAnim;
    float normalFOV = 65.0f;
    float weaponnormalFOV = 32.0f;
    // Picks which grip's swing, hide and switch clips are used; every draw sets it back to true.
    bool isA = true;
    bool isDemRun = false;
    float fireAnimSpeed = 1.1f;
    float inaccuracy = 0.02f;
    float force = 500.0f;
    float damage = 50.0f;
    float range = 2.0f;
    // Local position the model moves towards while retract is set.
    engine::Vec3 retractPos{0.0f};
    bool retract = false;
    engine::Ref<engine::Transform> rayfirer;
    engine::Ref<engine::Transform> grenadethrower;
    engine::Vec3 wantedrotation{0.0f};
    float runXrotation = 20.0f;
    float runYrotation = 0.0f;
    engine::Vec3 runposition{0.0f};
    // Taken from rayfirer; it receives the hit settings and sends the strike, while rFire comes
    // from a scene search and supplies the auto-fire flag.
    engine::Ref<raycastfire> weaponfirer;
    engine::Ref<weaponselector> inventory;
    engine::Ref<engine::Camera> weaponcamera;
    engine::Ref<playercontroller> playercontrol;
    engine::Ref<engine::ClipPlayer> myanimation;
    engine::Ref<throwgrenade> GernadeScrpt;
    engine::Ref<raycastfire> rFire;

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void start() override;
    void update() override;

    void draw();
    void fire();
    void doswitch();

private:
    engine::Coroutine grenade_sequence();
    bool clip_playing() const { return myanimation && myanimation->is_playing(); }
    bool first_draw_ = true;
    double strike_at_ = -1.0;  // a swing's melee ray, on a timer so swings do not allocate
    // Name of the latest swing clip, so fire() can tell a running swing from a draw or switch
    // clip.
    std::string last_swing_;
    weapon_slot::ShotTimer swing_timer_;
};
