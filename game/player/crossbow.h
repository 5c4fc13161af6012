/*
 * Keeps the settings, links and state of the bow slot in one place. The positions, angles and
 * fields of view are targets that update moves towards, while the can- flags and isreloading
 * decide what it permits in a frame. The links are filled in by awake and on_enable or set from
 * outside, and may be empty, so the code tests them before use.
 */
#pragma once
// crossbow: a weapon slot that fires physical arrows (Crossbow_ArrowOBj). Like a gun, but
// its reload takes a whole magazine's worth from the reserve, it has no auto-fire, and its
// melee starts while the button is held.

#include <string>
#include <vector>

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
class throwgrenade;

class crossbow : public engine::Behaviour {
public:
    crossbow();

    engine::Vec3 normalposition{0.0f}, aimposition{0.0f}, retractPos{0.0f};
    float aimFOV = 45.0f;
    float normalFOV = 65.0f;
    float weaponnormalFOV = 32.0f;
    float weaponaimFOV = 20.0f;
    float speed = 1.0f;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::Ref<engine::AudioSource> fireAudioSource;
    engine::ClipRef emptySound, fireSound, readySound, reloadSound;
    int ammoToReload = 1;
    float smoothdamping = 2.0f;
    // Multiplied by frame time and by 20 in fire before it reaches the camera's pitch.
    float recoil = 5.0f;
    engine::Ref<engine::Transform> arrow;  // the arrow shown loaded
    engine::Prefab projectile;
    engine::Ref<engine::Transform> projectilePos;
    std::string fireAnim;
    float fireAnimSpeed = 1.1f;
    std::string reloadAnim, readyAnim, hideAnim;
    int ammo = 200;
    int currentammo = 20;
    // Overwritten in start with the value of currentammo.
    int clipSize = 20;
    engine::Ref<engine::Camera> weaponcamera;
    engine::Ref<engine::Transform> recoilCamera;
    // The zoom targets for the two views. start sets them to the normal values, so the zeros here
    // do not serve as real angles once it has run.
    float nextField = 0.0f;
    float weaponnextfield = 0.0f;
    float runXrotation = 20.0f;
    float runYrotation = 0.0f;
    engine::Vec3 runposition{0.0f};
    engine::Vec3 wantedrotation{0.0f};
    bool canaim = true;
    // Recomputed by update every frame, so it reflects the current pose and not a lasting
    // permission.
    bool canfire = true;
    bool canreload = true;
    // While this is true, update holds the bow at retractPos and bars aiming and firing.
    bool retract = false;
    bool isreloading = false;
    engine::Ref<engine::Transform> grenadethrower;
    engine::Ref<engine::Transform> meleeweapon;
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::GameObject> GameManagerOBJ_val;
    engine::Ref<playercontroller> playercontrol;
    engine::Ref<weaponselector> inventory;
    engine::Ref<camerarotate> cameracontroller;
    engine::Ref<engine::ClipPlayer> myanimation;
    engine::Ref<throwgrenade> GernadeScrpt;

    void awake() override;
    void on_enable() override;
    void start() override;
    void update() override;

    void draw();
    void fire();
    void reload();

private:
    // Takes the reload clip's length in seconds and splits it 60/40 around the moment the rounds
    // are loaded.
    engine::Coroutine reload_sequence(float length);
    bool clip_playing() const { return myanimation && myanimation->is_playing(); }
    void show_ammo();
    bool first_draw_ = true;
};
