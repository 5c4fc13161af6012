#pragma once
// Thumper: the grenade launcher slot. Fires GernadeLauncher_GernadeOBJ rounds that blow up
// on contact; has its own magazine and reserve. A reload moves rounds from the reserve
// into the magazine (only as many as are missing).

#include <string>

#include "engine/anim/clip_player.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"

class playercontroller;
class weaponselector;
class camerarotate;

class Thumper : public engine::Behaviour {
public:
    Thumper();

    engine::Vec3 normalposition{0.0f}, aimposition{0.0f}, runposition{0.0f};
    float runXrotation = 20.0f;
    float aimFOV = 45.0f;
    float normalFOV = 65.0f;
    float weaponnormalFOV = 32.0f;
    float weaponaimFOV = 20.0f;
    float speed = 1.0f;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::ClipRef emptySound, fireSound, readySound, reloadSound;
    engine::Prefab projectile;  // carries GernadeLauncher_GernadeOBJ and a Rigidbody
    engine::Ref<engine::Transform> projectilePos;
    engine::Vec3 launchForce{0.0f, 60.0f, 600.0f};  // relative to projectilePos
    float recoil = 8.0f;                             // upward view kick per shot
    std::string fireAnim, reloadAnim, readyAnim, hideAnim;
    float fireAnimSpeed = 1.0f;
    int ammo = 12;         // reserve
    int currentammo = 1;   // loaded
    int clipSize = 1;
    engine::Ref<engine::Camera> weaponcamera;
    engine::Ref<engine::Transform> recoilCamera;
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::GameObject> GameManagerOBJ_val;
    bool canfire = true;
    bool isreloading = false;

    engine::Ref<playercontroller> playercontrol;
    engine::Ref<weaponselector> inventory;
    engine::Ref<camerarotate> cameracontroller;
    engine::Ref<engine::ClipPlayer> myanimation;

    void awake() override;
    void on_enable() override;
    void start() override;
    void update() override;

    void draw();
    void fire();
    void reload();

private:
    engine::Coroutine reload_sequence(float length);
    bool clip_playing() const { return myanimation && myanimation->is_playing(); }
    void show_ammo();
    bool first_draw_ = true;
    float nextField_ = 65.0f;
    float weaponnextfield_ = 32.0f;
};
