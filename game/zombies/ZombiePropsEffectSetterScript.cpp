/*
 * Effects and props are rolled separately: a draw of 0 to 2 activates a random entry only on 1,
 * and earlier picks are not switched off here.
 */
#include "game/zombies/ZombiePropsEffectSetterScript.h"

#include "engine/core/random.h"

namespace {
void MaybeShowOne(const std::vector<engine::Ref<engine::GameObject>>& list) {
    if (engine::Random::range(0, 3) != 1 || list.empty()) return;
    const auto& pick = list[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(list.size())))];
    if (pick) pick->set_active(true);
}
}  // namespace

void ZombiePropsEffectSetterScript::on_enable() {
    MaybeShowOne(type01Effects);
    MaybeShowOne(type01Props);
}
