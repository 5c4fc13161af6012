// Script commands that check and change the player profile in the preference store.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/commands.h"
#include "engine/core/log.h"
#include "engine/automation/script_numbers.h"
#include "engine/platform/prefs.h"

namespace app {
namespace {

using engine::script::parse_float;
using engine::script::parse_int;

using engine::PrefKind;
using engine::StepResult;

// "float 0.3" / "absent": what the store holds under `key`, for failure messages.
std::string describe(const std::string& key) {
    auto& store = engine::Prefs::store();
    auto kind = store.kind_of(key);
    // A key the store does not hold has no kind, so this return has to come before `*kind` is read
    // below.
    if (!kind) return "absent";
    switch (*kind) {
        case PrefKind::Int: return engine::str("int ", store.get_int(key));
        case PrefKind::Float: return engine::str("float ", store.get_float(key));
        case PrefKind::String: return engine::str("string \"", store.get_string(key), "\"");
    }
    // Reached only if the kind is none of the three above, so that the function still returns a
    // text.
    return "?";
}

}  // namespace

// The checks compare the stored kind as well as the value and put what describe() finds into the
// failure message. The number commands parse their argument before they touch the store, so a
// malformed number fails the step and leaves the preference as it was.
void register_prefs_commands(engine::ScriptRunner& runner) {
    runner.add_command("expect_pref_int", "expect_pref_int KEY VALUE", 2, 2, [](const engine::ScriptLine& l) {
        int want;
        if (!parse_int(l.args[1], want)) return StepResult::fail("expected a whole number, got '" + l.args[1] + "'");
        auto& s = engine::Prefs::store();
        // An absent key has no kind and so differs from Int, which makes it fail here too. The
        // kind is tested first, so get_int runs only on an int: with float 3 stored, expecting int
        // 3 fails although the numbers agree.
        if (s.kind_of(l.args[0]) != PrefKind::Int || s.get_int(l.args[0]) != want)
            return StepResult::fail(engine::str("pref '", l.args[0], "': expected int ", want, ", found ", describe(l.args[0])));
        return StepResult::next();
    });
    runner.add_command("expect_pref_float", "expect_pref_float KEY VALUE   (within 1e-4)", 2, 2,
                       [](const engine::ScriptLine& l) {
        float want;
        if (!parse_float(l.args[1], want)) return StepResult::fail("expected a number, got '" + l.args[1] + "'");
        auto& s = engine::Prefs::store();
        // The negated <= makes a NaN difference fail, since every comparison with NaN is false.
        // With 0.3 stored, 0.30005 passes (off by 0.00005) and 0.3002 fails (off by 0.0002).
        if (s.kind_of(l.args[0]) != PrefKind::Float || !(std::fabs(s.get_float(l.args[0]) - want) <= 1e-4f))
            return StepResult::fail(engine::str("pref '", l.args[0], "': expected float ", want, ", found ", describe(l.args[0])));
        return StepResult::next();
    });
    runner.add_command("expect_pref_string", "expect_pref_string KEY VALUE", 2, 2, [](const engine::ScriptLine& l) {
        auto& s = engine::Prefs::store();
        // Strings must match exactly, including case and spaces; there is no tolerance as there is
        // for floats.
        if (s.kind_of(l.args[0]) != PrefKind::String || s.get_string(l.args[0]) != l.args[1])
            return StepResult::fail(engine::str("pref '", l.args[0], "': expected string \"", l.args[1], "\", found ",
                                                describe(l.args[0])));
        return StepResult::next();
    });
    runner.add_command("expect_no_pref", "expect_no_pref KEY", 1, 1, [](const engine::ScriptLine& l) {
        // The key's presence alone fails the check, so a stored 0 or an empty string counts as
        // found.
        if (engine::Prefs::has_key(l.args[0]))
            return StepResult::fail(engine::str("pref '", l.args[0], "': expected absent, found ", describe(l.args[0])));
        return StepResult::next();
    });
    runner.add_command("set_pref_int", "set_pref_int KEY VALUE", 2, 2, [](const engine::ScriptLine& l) {
        int v;
        if (!parse_int(l.args[1], v)) return StepResult::fail("expected a whole number, got '" + l.args[1] + "'");
        engine::Prefs::set_int(l.args[0], v);
        return StepResult::next();
    });
    runner.add_command("set_pref_float", "set_pref_float KEY VALUE", 2, 2, [](const engine::ScriptLine& l) {
        float v;
        if (!parse_float(l.args[1], v)) return StepResult::fail("expected a number, got '" + l.args[1] + "'");
        engine::Prefs::set_float(l.args[0], v);
        return StepResult::next();
    });
    runner.add_command("set_pref_string", "set_pref_string KEY VALUE", 2, 2, [](const engine::ScriptLine& l) {
        // The value is passed on as text without parsing, so 5 is written here as a string and not
        // as a number.
        engine::Prefs::set_string(l.args[0], l.args[1]);
        return StepResult::next();
    });
    runner.add_command("dump_prefs", "dump_prefs", 0, 0, [](const engine::ScriptLine&) {
        auto entries = engine::Prefs::store().entries();
        // The count is logged even for an empty store, which then gives just "prefs: 0 keys".
        engine::log::info(engine::str("prefs: ", entries.size(), " keys"));
        for (auto& e : entries)
            engine::log::info(engine::str("prefs: ", e.key, " ", engine::pref_kind_name(e.kind), " ",
                                          e.kind == PrefKind::String ? engine::str('"', e.value_text(), '"') : e.value_text()));
        return StepResult::next();
    });
}

}  // namespace app
