/*
 * Turns text ids into player-facing strings: get asks the installed lookup, and format passes the
 * result to fill for its slots.
 */
#include "engine/core/texts.h"

namespace engine::texts {

namespace {
Lookup& installed() {
    static Lookup l;
    return l;
}
}  // namespace

void install(Lookup lookup) { installed() = std::move(lookup); }

std::string get(std::string_view id) {
    const Lookup& l = installed();
    return l ? l(id) : std::string(id);
}

std::string fill(std::string out, std::initializer_list<std::pair<std::string_view, std::string>> values) {
    for (const auto& [name, value] : values) {
        // Built by appends: GCC 12 warns falsely (-Wrestrict) about "{" + name + "}".
        std::string slot(1, '{');
        slot.append(name).push_back('}');
        // The search goes on past the inserted value, so a value holding its own slot, such as
        // "{n}" for n, is not replaced again and the loop ends.
        for (std::size_t at = out.find(slot); at != std::string::npos; at = out.find(slot, at + value.size()))
            out.replace(at, slot.size(), value);
    }
    return out;
}

std::string format(std::string_view id, std::initializer_list<std::pair<std::string_view, std::string>> values) {
    return fill(get(id), values);
}

}  // namespace engine::texts
