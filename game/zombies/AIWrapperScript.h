#pragma once
// AIWrapperScript: sits on an enemy soldier of the soldier-AI package. Shows its health
// bar for a moment, throws a coin burst, drops its gun, and takes it off the enemy
// layer when it dies. The package's events and the scene wiring call the operations.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "sdk/soldier_ai/soldier.h"

class AIWrapperScript : public engine::Behaviour {
public:
    AIWrapperScript();

    engine::Ref<engine::GameObject> HBCanvas;
    engine::Ref<sdk::soldier_ai::Health> playerHealthHandler;
    engine::Ref<engine::Image> hBar;
    float maxAmount = 100.0f;
    float currentHealth = 100.0f;
    engine::Prefab coinExplosion;
    engine::Ref<engine::Transform> coinSpawnPoint;
    std::vector<engine::Ref<engine::GameObject>> smokeHolder;
    bool isSolo = false;
    bool isFemale = false, onAim = false, isFCompanion = false, isBoss = false;  // not used here
    engine::Ref<engine::GameObject> bossDrone;  // not used here
    engine::Ref<engine::GameObject> mapMarker;
    engine::Ref<engine::GameObject> enemyWeapon;
    engine::Ref<engine::GameObject> Enemy;

    void awake() override;
    void update() override;
    void on_disable() override;

    void SetHealthStatus();
    void EnablingPlayerHBCanvas();
    void AutoDisableCanvas();
    void CoinExplosionEffect();
    void DropEnemyGun();
    void DestroyEnemyWeapon();
    void DisableWeapon();
    static void ChangeLayers(engine::GameObject* go, int layer);
    void ChangeEnemyLayer();
    void EnableSmokeOnLastEnemy();
    void MapMarkerDisabler();
};
