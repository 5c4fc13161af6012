#pragma once
// The HUD's health, rage and hit cues in their standard colours or in a colour-blind-safe set
// (the profile's "HUD_Palette"): sky blue health, yellow rage, vermillion hits, three hues
// that stay apart for red-green colour blindness. The cues are found by their objects' names;
// each keeps its own alpha, and the standard set puts back the colours they were built with.

#include <cstdint>
#include <unordered_map>

#include "engine/core/world.h"
#include "engine/math/math.h"

namespace app {

class HudPalette final : public engine::System {
public:
    explicit HudPalette(engine::World& world) : world_(world) {}

    enum class Cue { None, Health, Rage, Hit };
    /// Which cue an object of this name (under a parent of that name) shows.
    static Cue cue_of(const std::string& name, const std::string& parent);
    static engine::Vec4 safe_colour(Cue cue);

    /// Between frames: reads the setting now and then, and colours new cues at once.
    void tick();
    /// Colours every cue of the loaded scenes now.
    void apply(bool safe);

private:
    engine::World& world_;
    std::unordered_map<std::uint64_t, engine::Vec4> built_;  // instance id -> colour as built
    std::size_t seen_objects_ = 0;
    bool safe_ = false;
    bool read_ = false;
};

}  // namespace app
