/*
 * Moves control bindings between the live input and the profile, storing only what differs from
 * the defaults. Both writing functions change the live bindings first and then update the keys of
 * all actions in one transaction.
 */
#include "game/common/control_bindings.h"

#include <array>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "game/common/profile_keys.h"

namespace game {

namespace {

// The action indexes the table unchecked, so it must lie in 0..kActions - 1.
std::string key_of(int action) {
    return std::string("Bind_") + engine::Bindings::actions()[static_cast<std::size_t>(action)].id;
}

}  // namespace

void apply_stored_bindings() {
    std::array<std::string, engine::Bindings::kActions> texts;
    for (int a = 0; a < engine::Bindings::kActions; ++a) texts[static_cast<std::size_t>(a)] = profile::get_string(key_of(a), "");
    engine::Bindings& b = engine::input().bindings();
    // Starts from the defaults, so bindings set earlier in the session do not linger under the
    // stored ones.
    b.reset();
    std::string why;
    if (!b.set_from_texts(texts, &why)) engine::log::warning("bindings: the stored ones are not used (" + why + ")");
}

bool bind_and_store(int action, std::string_view control, std::string* why) {
    engine::Bindings& b = engine::input().bindings();
    if (!b.bind(action, control, why)) return false;
    // Every action is written as it now stands: a binding may have taken a control from another.
    const engine::Bindings defaults;
    engine::Prefs::Transaction t;
    for (int a = 0; a < engine::Bindings::kActions; ++a) {
        // A default binding is stored as an absent key, so an action put back to its default
        // leaves nothing behind in the profile.
        if (b.text(a) == defaults.text(a))
            engine::Prefs::store().remove_key(key_of(a));
        else
            profile::set_string(key_of(a), b.text(a));
    }
    t.commit();
    return true;
}

void reset_bindings() {
    engine::input().bindings().reset();
    engine::Prefs::Transaction t;
    for (int a = 0; a < engine::Bindings::kActions; ++a) engine::Prefs::store().remove_key(key_of(a));
    t.commit();
}

}  // namespace game
