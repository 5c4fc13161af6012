#pragma once
// DI_System: the damage-direction indicator. While active it fills two static slots that
// the player's Damage uses: an in-view test, and a call that creates (or restarts) one
// marker per off-screen attacker pointing towards it.

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

class DamageIndicator;

class DI_System : public engine::Behaviour {
public:
    engine::Prefab indicatorPrefab;  // an object with a DamageIndicator
    engine::Ref<engine::RectTransform> holder;
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::Transform> player;
    /// Attacker (by instance id, never reused) to its marker.
    std::unordered_map<std::uint64_t, engine::Ref<DamageIndicator>> Indicators;

    static std::function<void(engine::Transform*)> CreateIndicator;
    static std::function<bool(engine::Transform*)> CheckIfObjectInSight;

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override { on_disable(); }

    void Create(engine::Transform* target);
    bool InSight(engine::Transform* t) const;

private:
    const DI_System* owner_ = nullptr;
};
