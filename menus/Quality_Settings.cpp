#include "menus/Quality_Settings.h"

#include <algorithm>

#include "engine/render/render_system.h"
#include "game/common/profile_keys.h"

namespace {
int current() {
    const int q = game::profile::get_int(game::profile::kQuality, game::profile::kQualityDefault);
    return std::clamp(q, 0, engine::kQualityCount - 1);
}
}  // namespace

void Quality_Settings::awake() {
    if (QualityBTN) QualityBTN->on_click().add_listener([this] { Choose((current() + 1) % engine::kQualityCount); });
    Show(current());
}

void Quality_Settings::Choose(int level) {
    if (level < 0 || level >= engine::kQualityCount) return;
    game::profile::set_int(game::profile::kQuality, level);
    engine::apply_quality(engine::RenderSystem::get().settings, static_cast<engine::Quality>(level));
    Show(level);
}

void Quality_Settings::Show(int level) {
    if (QualityText) QualityText->text = std::string("Graphics: ") + engine::quality_name(static_cast<engine::Quality>(level));
}
