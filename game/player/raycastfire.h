#pragma once
// raycastfire: turns a shot into a hit. Bullets start at this object and fly along its
// forward axis; each ray resolves what it struck by tag and layer (zombies, barrels,
// thrown objects, enemies, rigid bodies), draws a tracer and leaves a surface impact.
// Once per frame it also drives the crosshair: auto-fire, or the aimed zombie's health.
// Layer 14 is the enemy layer; layer 24 stops a bullet with no effect at all.

#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "game/player/HitMarker.h"

class raycastfire : public engine::Behaviour {
public:
    raycastfire();

    engine::Ref<engine::GameObject> bullet;
    engine::Ref<engine::GameObject> GameManagerOBJ;  // holds the Score_Script
    engine::Ref<engine::GameObject> EnemyCrossHair;
    engine::Ref<engine::GameObject> EnemyHealth;
    engine::Ref<engine::Image> EnemyHealthbar;
    float force = 500.0f;
    float damage = 50.0f;
    float range = 100.0f;
    std::uint32_t mask = 0xFFFFFFFFu;
    int projectilecount = 1;
    float inaccuracy = 0.1f;
    engine::Prefab lineprefab;  // tracer: an object with a two-point LineRenderer
    engine::Ref<engine::Transform> currentmuzzle;
    engine::Prefab impactnormal, impactconcrete, impactwood, impactblood, impactwater, impactmetal, impactglass;
    engine::Prefab impactmelee, impactmeleeBlood;
    engine::Prefab impactnodecal;
    int playerID = 0;
    bool isAutoFire = false;
    bool startFire = false;
    std::uint32_t EnemyMask = 0;
    bool AssistedTargeting = true;
    float AssistedTargetingSpeed = 20.0f;
    float AssistedTargetingRadius = 1.0f;
    float AssistedTargetingTrackingRadius = 2.0f;
    engine::Ref<engine::Transform> m_CurrentTrackedEnemy;
    engine::Vec3 m_ScreenCenter{0.0f};
    engine::Ref<engine::Camera> m_PlayerCamera;
    engine::Ref<engine::Animator> crossHair;
    engine::Ref<engine::Animator> head;
    bool isFireBtnPressed = false;
    bool isOnce = false;
    bool isOneHS = false;
    engine::Ref<engine::Transform> Position;  // the active gun's smoke emitter
    engine::Ref<engine::GameObject> slomoBullet;
    bool isOnceSlomoBullet = false;
    engine::Ref<engine::Behaviour> tempHolder;  // soldier wrapper slot; not used
    engine::Ref<HitMarker> hitMarker;  // on the HUD: marks each hit on a living zombie

    void update() override;

    void fire();
    void firebullet();
    void fireMelee();
    void AutoIsOneHSDisabler() { isOneHS = false; }

    /// The impact template for a surface tag; null for tags that leave none.
    const engine::Prefab* impact_for_tag(std::string_view tag) const;

private:
    void show_enemy_health(bool on);
    /// Before the blow lands: a living zombie's part marks a hit, its head a head shot.
    void mark_hit(engine::GameObject* part);
};
