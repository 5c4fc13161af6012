/*
 * Recolours HUD images recognised by their object names, and puts their first colours back when
 * the setting is off. The tick decides between frames whether a pass is due, and apply makes it
 * over the whole world. Both share the setting last applied and the object count of the last pass;
 * a changed count is the sign of new objects, so with neither changed no scan is made.
 */
#include "app/hud_palette.h"

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "game/common/profile_keys.h"

namespace app {

namespace {
bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool ends(const std::string& s, const char* p) {
    const std::string e(p);
    // The size test comes first: with a name shorter than the ending the subtraction would wrap
    // and compare would throw.
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}
}  // namespace

HudPalette::Cue HudPalette::cue_of(const std::string& name, const std::string& parent) {
    if (name == "HealthBar") return Cue::Health;
    // Parts of the meter count when they end in Fill: RageMeterFill is Rage, RageMeterFrame stays
    // None.
    if (starts(name, "RageFlare") || starts(name, "RageReady") || starts(name, "RageFireDecor") ||
        (starts(name, "RageMeter") && ends(name, "Fill")))
        return Cue::Rage;
    if (name == "EnemyCrossHair" || name == "EnemyHealthBar" || (name == "Arrow" && parent == "DamageIndicator"))
        return Cue::Hit;
    return Cue::None;
}

engine::Vec4 HudPalette::safe_colour(Cue cue) {
    switch (cue) {
        case Cue::Health: return engine::Vec4(0.34f, 0.71f, 0.91f, 1.0f);  // sky blue
        case Cue::Rage: return engine::Vec4(0.94f, 0.89f, 0.26f, 1.0f);    // yellow
        case Cue::Hit: return engine::Vec4(0.84f, 0.37f, 0.0f, 1.0f);      // vermillion
        case Cue::None: break;
    }
    return engine::Vec4(1.0f);
}

void HudPalette::apply(bool safe) {
    safe_ = safe;
    seen_objects_ = world_.object_count();
    for (auto& o : world_.objects()) {
        if (o->destroy_pending()) continue;
        auto* image = o->get_component<engine::Image>();
        if (!image) continue;
        const engine::GameObject* parent = o->parent_object();
        const Cue cue = cue_of(o->name(), parent ? parent->name() : std::string());
        if (cue == Cue::None) continue;
        // try_emplace stores the colour on the first pass over this object and leaves it alone
        // later, so an image already recoloured is not taken for its own original.
        auto [it, fresh] = built_.try_emplace(o->instance_id(), image->color);
        const engine::Vec4 built = it->second;
        engine::Vec4 c = safe ? safe_colour(cue) : built;
        c.a = built.a;
        image->color = c;
    }
}

void HudPalette::tick() {
    // The setting is read on a beat of frames; a cue created since (a damage marker) at once.
    const bool beat = !read_ || world_.clock().frame_count() % 30 == 0;
    if (beat) {
        read_ = true;
        const bool safe = game::profile::get_int(game::profile::kHudPalette, 0) == 1;
        if (safe != safe_ || world_.object_count() != seen_objects_) apply(safe);
        return;
    }
    if (safe_ && world_.object_count() != seen_objects_) apply(true);
}

}  // namespace app
