/*
 * Keeps one marker per attacker and offers Create and InSight through static slots. The slots are
 * empty until a system is enabled and again once their owner is disabled, so callers must test
 * them first.
 */
#include "game/player/DI_System.h"

#include "game/player/DamageIndicator.h"

using namespace engine;

std::function<void(Transform*)> DI_System::CreateIndicator;
std::function<bool(Transform*)> DI_System::CheckIfObjectInSight;

namespace {
// With two systems enabled, the later one holds the slots, and disabling the earlier one leaves
// them filled.
const DI_System* g_slot_owner = nullptr;
}

void DI_System::on_enable() {
    CreateIndicator = [this](Transform* t) { Create(t); };
    CheckIfObjectInSight = [this](Transform* t) { return InSight(t); };
    g_slot_owner = this;
}

void DI_System::on_disable() {
    // Only the system that filled the slots empties them.
    if (g_slot_owner != this) return;
    CreateIndicator = nullptr;
    CheckIfObjectInSight = nullptr;
    g_slot_owner = nullptr;
}

bool DI_System::InSight(Transform* t) const {
    if (!t || !camera) return false;
    const Vec3 vp = camera->world_to_viewport_point(t->position());
    // The z test rejects points behind the camera, whose x and y could still land between 0 and 1.
    return vp.z > 0.0f && vp.x > 0.0f && vp.x < 1.0f && vp.y > 0.0f && vp.y < 1.0f;
}

void DI_System::Create(Transform* target) {
    if (!target) return;
    const std::uint64_t key = target->instance_id();
    if (auto it = Indicators.find(key); it != Indicators.end()) {
        if (DamageIndicator* d = it->second.get()) {
            d->Restart();
            return;
        }
        Indicators.erase(it);
    }
    if (!indicatorPrefab) return;
    GameObject* go = World::current().instantiate(indicatorPrefab, holder ? holder->transform() : nullptr);
    if (!go) return;
    auto* d = go->get_component<DamageIndicator>();
    if (!d) return;
    // The marker's callback may run after this system is gone; it then does nothing.
    Ref<DI_System> self = this;
    d->Register(target, player.get(), [self, key] {
        if (self) self->Indicators.erase(key);
    });
    Indicators[key] = d;
}
