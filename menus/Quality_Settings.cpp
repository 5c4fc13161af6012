/*
 * Steps a stored quality level through its presets. current() brings whatever the profile holds
 * into range, Choose stores and applies a level, and Show writes the label. awake only shows the
 * stored level; it does not apply it.
 */
#include "menus/Quality_Settings.h"

#include <algorithm>
#include <iterator>

#include "engine/render/render_system.h"
#include "game/common/profile_keys.h"
#include "game/common/strings.h"

namespace {
int current() {
    const int q = game::profile::get_int(game::profile::kQuality, game::profile::kQualityDefault);
    return std::clamp(q, 0, engine::kQualityCount - 1);
}
}  // namespace

void Quality_Settings::awake() {
    // The level is read again at each press. With three presets, level 2 gives (2 + 1) % 3 = 0,
    // back to low.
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
    static const char* const kNames[] = {"quality.low", "quality.medium", "quality.high"};
    // A level without a key in kNames leaves the label unchanged, so a new preset needs a key
    // there too.
    if (QualityText && level >= 0 && level < static_cast<int>(std::size(kNames)))
        QualityText->text = game::strings::format("settings.graphics", {{"level", game::tr(kNames[level])}});
}
