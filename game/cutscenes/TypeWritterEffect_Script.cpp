#include "game/cutscenes/TypeWritterEffect_Script.h"

#include <cstddef>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/common/profile_keys.h"
#include "game/common/receivers.h"

namespace {

// Bytes of the UTF-8 sequence that starts with `lead`; a stray byte counts as one, so a
// bad string still types out instead of stalling.
std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

void TypeWritterEffect_Script::on_enable() {
    if (!IsSplash) TakeMissionText();
    if (MainText) MainText->text.clear();
    typing_ = start_coroutine(PlayText());
}

void TypeWritterEffect_Script::on_disable() {
    // Switching only the behaviour off must stop the typing too, or switching it on again
    // would run two typewriters into one text.
    stop_all_coroutines();
}

void TypeWritterEffect_Script::TakeMissionText() {
    auto* catalogue = engine::find_object_of_type<game::MissionTexts>();
    if (!catalogue) {
        engine::log::warning("TypeWritterEffect_Script: no mission catalogue loaded");
        return;
    }
    const int m = game::profile::get_int(game::profile::kMissionId, 0);
    std::string name, description;
    if (!catalogue->mission_texts(m, name, description)) {
        engine::log::warning(engine::str("TypeWritterEffect_Script: the catalogue has no mission ", m));
        return;
    }
    TextToBeShown = IsMissionName ? name : description;
}

engine::Coroutine TypeWritterEffect_Script::PlayText() {
    const std::string text = TextToBeShown;  // the designer may change it while typing
    // Letter k is due k delays after the first, so a long line does not fall a frame
    // behind per letter; a letter is a whole UTF-8 character ("Déjà vu").
    const double begin = engine::Time::time();
    int letters = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = sequence_length(static_cast<unsigned char>(text[i]));
        const std::size_t take = i + n <= text.size() ? n : text.size() - i;
        if (MainText) MainText->text.append(text, i, take);
        i += take;
        ++letters;
        const double due = begin + static_cast<double>(Timedelay) * letters;
        co_await engine::seconds(static_cast<float>(due - engine::Time::time()));
    }
}
