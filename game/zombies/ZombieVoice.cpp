/*
 * Drives groans from a countdown and footsteps from the ground distance covered since the previous
 * frame, both through one audio source. Random choices come from uniform, whose state awake seeds
 * before drawing the first groan delay.
 */
#include "game/zombies/ZombieVoice.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/zombies/Enmy_Stats_Script.h"

namespace {
std::uint32_t g_voices = 0;  // counts voices made, to give each its own stream
}

float ZombieVoice::uniform() {
    rng_ = rng_ * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 give a value from 0 to just under 1.
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ZombieVoice::awake() {
    rng_ = 0x9e3779b9u * (++g_voices) ^ 0x5bd1e995u;
    if (!Voice) Voice = get_component<engine::AudioSource>();
    if (Voice) {
        Voice->spatial_blend = 1.0f;
        Voice->min_distance = 3.0f;
        Voice->max_distance = 40.0f;
    }
    stats_ = get_component<Enmy_Stats_Script>();
    last_ = transform()->position();
    next_groan_ = GroanEvery * (0.3f + uniform());
}

void ZombieVoice::update() {
    if (!Voice || (stats_ && stats_->DEAD)) return;
    const engine::Vec3 here = transform()->position();
    engine::Vec3 d = here - last_;
    d.y = 0.0f;
    last_ = here;
    const float dt = engine::Time::delta_time();
    next_groan_ -= dt;
    if (next_groan_ <= 0.0f) {
        // With GroanEvery at 7 this gives 3.5 to 10.5 s; a groan due while the source is playing
        // is skipped, not queued.
        next_groan_ = GroanEvery * (0.5f + uniform());
        if (!Groans.empty() && !Voice->is_playing()) {
            Voice->clip = Groans[static_cast<std::size_t>(uniform() * static_cast<float>(Groans.size())) % Groans.size()];
            Voice->pitch = Pitch * (0.85f + 0.3f * uniform());
            Voice->play();
        }
    }
    const float moved = std::sqrt(d.x * d.x + d.z * d.z);
    // last_ is already updated, so a jump is dropped once and never counted as steps.
    if (moved > 2.0f) return;  // placed, not walked
    walked_ += moved;
    if (walked_ >= StepLength && !Steps.empty()) {
        walked_ = 0.0f;
        Voice->play_one_shot(Steps[static_cast<std::size_t>(uniform() * static_cast<float>(Steps.size())) % Steps.size()],
                             StepVolume);
    }
}
