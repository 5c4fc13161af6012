/*
 * Holds the table of actions, the default controls of each and the player's changes to them. An
 * action is known by its row number in the action table, and the same number indexes the defaults,
 * the current lists and the stored texts. bind() and set_from_texts() both build the new table
 * separately, run check() on it and move it in only when it is sound, so a refused change leaves
 * the current one as it was.
 */
#include "engine/input/bindings.h"

#include <algorithm>

namespace engine {

namespace {

const std::array<Bindings::ActionInfo, Bindings::kActions> kActionTable = {{
    {"MoveForward", "Move forward", "Vertical", 1},
    {"MoveBack", "Move back", "Vertical", -1},
    {"StrafeLeft", "Step left", "Horizontal", -1},
    {"StrafeRight", "Step right", "Horizontal", 1},
    {"Fire1", "Fire", "Fire1", 0},
    {"Aim", "Aim", "Aim", 0},
    {"Run1", "Run", "Run1", 0},
    {"Run2", "Run (other hand)", "Run2", 0},
    {"Crouch", "Crouch", "Crouch", 0},
    {"Jump", "Jump", "Jump", 0},
    {"LookAtT", "Look", "LookAtT", 0},
    {"Reload", "Reload", "Reload", 0},
    {"ThrowGrenade", "Grenade", "ThrowGrenade", 0},
    {"Melee", "Knife", "Melee", 0},
    {"Pause", "Pause", "", 0},
}};

// In the order of kActionTable.
const std::array<std::vector<std::string>, Bindings::kActions>& defaults() {
    // Built on first use, so a Bindings constructed during static initialisation still finds it
    // filled.
    static const std::array<std::vector<std::string>, Bindings::kActions> d = {{
        {"W", "Up"},
        {"S", "Down"},
        {"A", "Left"},
        {"D", "Right"},
        {"Mouse Left", "Pad RT"},
        {"Mouse Right", "Pad LT"},
        {"Left Shift", "Pad LS"},
        {"Right Shift"},
        {"C", "Left Ctrl", "Pad B"},
        {"Space", "Pad A"},
        {"T", "Pad LB"},
        {"R", "Pad X"},
        {"G", "Pad Y"},
        {"V", "F", "Pad RB"},
        {"Escape", "Pad Start"},
    }};
    return d;
}

bool has_family(const std::vector<std::string>& list, Bindings::Family f) {
    return std::any_of(list.begin(), list.end(), [f](const std::string& c) { return Bindings::family_of(c) == f; });
}

const char* family_name(Bindings::Family f) {
    return f == Bindings::Family::Pad ? "a pad button" : "a key or mouse button";
}

}  // namespace

const std::array<Bindings::ActionInfo, Bindings::kActions>& Bindings::actions() { return kActionTable; }

int Bindings::action_by_id(std::string_view id) {
    for (int a = 0; a < kActions; ++a)
        if (id == kActionTable[static_cast<std::size_t>(a)].id) return a;
    return -1;
}

// Looked up once and kept. The id must stay in the table: a -1 would make check() index outside
// the lists. The same holds for pause().
int Bindings::fire() {
    static const int a = action_by_id("Fire1");
    return a;
}

int Bindings::pause() {
    static const int a = action_by_id("Pause");
    return a;
}

// The prefix includes the space. Everything else, even an unknown name, counts as a key or mouse
// button; substr() simply returns less for names under four characters such as "W".
Bindings::Family Bindings::family_of(std::string_view control) {
    return control.substr(0, 4) == "Pad " ? Family::Pad : Family::KeysAndMouse;
}

// Never null: callers test the first character of the result, so "" means not reserved.
const char* Bindings::reserved(std::string_view control) {
    if (control.empty()) return "that is no control";
    if (control == "F11") return "F11 is kept for full screen";
    if (control == "F12") return "F12 is kept for screenshots";
    if (control == "Tab") return "Tab is kept for catching the mouse";
    if (control == "Backspace") return "Backspace is kept for cancelling";
    return "";
}

void Bindings::reset() { controls_ = defaults(); }

int Bindings::action_of(std::string_view control) const {
    for (int a = 0; a < kActions; ++a)
        for (const std::string& c : controls_[index(a)])
            if (c == control) return a;
    return -1;
}

std::string Bindings::check() const {
    for (int a = 0; a < kActions; ++a)
        for (const std::string& c : controls_[index(a)]) {
            if (*reserved(c)) return std::string(reserved(c));
            // Starting at a compares each pair of lists once. A control may stand once in its own
            // list and not at all in a later one.
            for (int b = a; b < kActions; ++b) {
                const auto& list = controls_[index(b)];
                const auto n = std::count(list.begin(), list.end(), c);
                if (n > (b == a ? 1 : 0)) return c + " drives two actions";
            }
        }
    for (int a : {fire(), pause()})
        for (Family f : {Family::KeysAndMouse, Family::Pad})
            if (!has_family(controls_[index(a)], f))
                return std::string(kActionTable[index(a)].label) + " needs " + family_name(f);
    return {};
}

// Takes the control out of every list, drops the action's other controls of that family, then adds
// it. Binding "R" to Melee turns {"V", "F", "Pad RB"} into {"R", "Pad RB"} and leaves Reload with
// {"Pad X"}. `why` may be null and is written only on refusal.
bool Bindings::bind(int action, std::string_view control, std::string* why) {
    auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (action < 0 || action >= kActions) return refuse("no such action");
    if (*reserved(control)) return refuse(reserved(control));
    const Family f = family_of(control);
    Bindings next = *this;
    for (auto& list : next.controls_) std::erase(list, std::string(control));
    auto& mine = next.controls_[index(action)];
    std::erase_if(mine, [f](const std::string& c) { return family_of(c) == f; });
    // Keys and mouse buttons first, then pad buttons, as the settings show them.
    if (f == Family::Pad)
        mine.emplace_back(control);
    else
        mine.insert(mine.begin(), std::string(control));
    // Asked of the current table, which still shows the old owner. This test runs before check()
    // to give a fuller reason: with the defaults, binding "Mouse Left" to Jump would take Fire's
    // only key or mouse button.
    const int from = action_of(control);
    if (from >= 0 && from != action && (from == fire() || from == pause()) &&
        !has_family(next.controls_[index(from)], f))
        return refuse(std::string(control) + " is the only " + (f == Family::Pad ? "pad button" : "key or mouse button") +
                      " for " + kActionTable[index(from)].label + ": give " + kActionTable[index(from)].label +
                      " another first");
    if (std::string bad = next.check(); !bad.empty()) return refuse(bad);
    controls_ = std::move(next.controls_);
    return true;
}

std::string Bindings::text(int action) const {
    std::string out;
    for (const std::string& c : controls_[index(action)]) {
        if (!out.empty()) out += ',';
        out += c;
    }
    return out;
}

bool Bindings::set_from_texts(const std::array<std::string, kActions>& texts, std::string* why) {
    Bindings next;
    for (int a = 0; a < kActions; ++a) {
        const std::string& t = texts[index(a)];
        if (t.empty()) continue;
        auto& list = next.controls_[index(a)];
        list.clear();
        std::size_t start = 0;
        while (start <= t.size()) {
            // With "Mouse Left,Pad RT" (17 characters) the first comma is at 10, giving "Mouse
            // Left"; the next search finds none and is cut to 17, giving "Pad RT"; start becomes
            // 18 and the loop ends. Empty pieces are skipped.
            const std::size_t comma = std::min(t.find(',', start), t.size());
            if (comma > start) list.emplace_back(t.substr(start, comma - start));
            start = comma + 1;
        }
    }
    // Defaults left in place may now clash with a control stored for another action: the
    // stored choice wins.
    for (int a = 0; a < kActions; ++a) {
        // Only lists left at their default are trimmed. With "R" stored for Jump, Reload's default
        // {"R", "Pad X"} shrinks to {"Pad X"}.
        if (!texts[index(a)].empty()) continue;
        auto& list = next.controls_[index(a)];
        std::erase_if(list, [&](const std::string& c) {
            for (int b = 0; b < kActions; ++b)
                if (b != a && !texts[index(b)].empty()) {
                    const auto& other = next.controls_[index(b)];
                    if (std::find(other.begin(), other.end(), c) != other.end()) return true;
                }
            return false;
        });
    }
    // Two stored texts that name the same control are not settled above; check() refuses them
    // here.
    if (std::string bad = next.check(); !bad.empty()) {
        if (why) *why = bad;
        return false;
    }
    controls_ = std::move(next.controls_);
    return true;
}

}  // namespace engine
