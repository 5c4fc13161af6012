/*
 * Offers small operations on an enemy soldier, exposed by name so that invoke can also run some of
 * them after a delay. update turns the soldier's current health into a bar fill, but only while
 * the canvas is showing, and SetHealthStatus fixes what counts as full. Scene references may be
 * left empty; the step that needs one is then skipped.
 */
#include "game/zombies/AIWrapperScript.h"

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"

AIWrapperScript::AIWrapperScript() {
    expose("SetHealthStatus", [this] { SetHealthStatus(); });
    expose("EnablingPlayerHBCanvas", [this] { EnablingPlayerHBCanvas(); });
    expose("AutoDisableCanvas", [this] { AutoDisableCanvas(); });
    expose("CoinExplosionEffect", [this] { CoinExplosionEffect(); });
    expose("DropEnemyGun", [this] { DropEnemyGun(); });
    expose("DestroyEnemyWeapon", [this] { DestroyEnemyWeapon(); });
    expose("DisableWeapon", [this] { DisableWeapon(); });
    expose("ChangeEnemyLayer", [this] { ChangeEnemyLayer(); });
    expose("EnableSmokeOnLastEnemy", [this] { EnableSmokeOnLastEnemy(); });
    expose("MapMarkerDisabler", [this] { MapMarkerDisabler(); });
}

void AIWrapperScript::awake() { playerHealthHandler = get_component<sdk::soldier_ai::Health>(); }

void AIWrapperScript::update() {
    if (!hBar || !HBCanvas || !HBCanvas->active_in_hierarchy()) return;
    // Without a health component the value counts as 0, which empties the bar and hides the
    // canvas.
    const float h = playerHealthHandler ? playerHealthHandler->health : 0.0f;
    const float fill = h / maxAmount;
    hBar->set_fill_amount(fill);
    if (fill <= 0.0f) HBCanvas->set_active(false);
}

void AIWrapperScript::on_disable() {
    if (HBCanvas) HBCanvas->set_active(false);
}

void AIWrapperScript::SetHealthStatus() {
    if (!playerHealthHandler) return;
    // The health at this moment becomes the full mark: called at 150, a later health of 75 fills
    // the bar to 0.5.
    maxAmount = currentHealth = playerHealthHandler->health;
}

void AIWrapperScript::EnablingPlayerHBCanvas() {
    if (HBCanvas) HBCanvas->set_active(true);
    invoke("AutoDisableCanvas", 2.0f);
}

void AIWrapperScript::AutoDisableCanvas() {
    if (HBCanvas) HBCanvas->set_active(false);
}

void AIWrapperScript::CoinExplosionEffect() {
    if (coinExplosion && coinSpawnPoint)
        engine::instantiate(coinExplosion, coinSpawnPoint->position(), coinSpawnPoint->rotation());
}

void AIWrapperScript::DropEnemyGun() {
    if (!enemyWeapon) return;
    if (auto* rb = enemyWeapon->get_component<engine::Rigidbody>()) rb->set_is_kinematic(false);
    enemyWeapon->transform()->set_parent(nullptr, true);
    invoke("DisableWeapon", 5.0f);
    if (Enemy) ChangeLayers(Enemy.get(), 0);
    // The gun was detached above, so the walk through Enemy's children no longer reaches it and it
    // needs its own call.
    ChangeLayers(enemyWeapon.get(), 0);
    if (isSolo) enemyWeapon->set_active(false);
}

void AIWrapperScript::DestroyEnemyWeapon() {
    if (enemyWeapon) engine::destroy(enemyWeapon.get());
}

void AIWrapperScript::DisableWeapon() {
    if (enemyWeapon) enemyWeapon->set_active(false);
}

void AIWrapperScript::ChangeLayers(engine::GameObject* go, int layer) {
    if (!go) return;
    go->set_layer(layer);
    for (engine::Transform* ch : go->transform()->children()) ChangeLayers(ch->game_object(), layer);
}

void AIWrapperScript::ChangeEnemyLayer() {
    MapMarkerDisabler();
    if (Enemy) ChangeLayers(Enemy.get(), 0);
}

void AIWrapperScript::EnableSmokeOnLastEnemy() {
    if (smokeHolder.empty()) return;
    // The upper bound is exclusive, so three holders give an index from 0 to 2. The check for an
    // empty list above is needed, as no index would be valid then.
    const auto& s = smokeHolder[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(smokeHolder.size())))];
    if (s) s->set_active(true);
}

void AIWrapperScript::MapMarkerDisabler() {
    if (mapMarker) mapMarker->set_active(false);
}
