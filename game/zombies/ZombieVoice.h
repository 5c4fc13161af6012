#pragma once
// ZombieVoice: a zombie's idle groans and its footsteps, sounding from where it stands.
// Groans come every few seconds at a jittered pitch, so a crowd does not groan in step;
// steps follow the zombie's ground speed. Quiet once the zombie is dead.
// Its own random stream: sound never shifts the game's random draws (replays repeat).

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

class Enmy_Stats_Script;

class ZombieVoice : public engine::Behaviour {
public:
    std::vector<engine::ClipRef> Groans;
    std::vector<engine::ClipRef> Steps;
    float GroanEvery = 7.0f;   // mean seconds between groans
    float StepLength = 0.8f;   // metres per step
    float StepVolume = 0.5f;
    float Pitch = 1.0f;        // the kind's voice; each groan is jittered ±15% around it
    engine::Ref<engine::AudioSource> Voice;  // spatial, on the zombie

    void awake() override;
    void update() override;

    /// Seconds until the next groan (tests).
    float next_groan() const { return next_groan_; }

private:
    float uniform();  // 0..1
    std::uint32_t rng_ = 1;
    float next_groan_ = 0.0f;
    float walked_ = 0.0f;
    engine::Vec3 last_{0.0f};
    engine::Ref<Enmy_Stats_Script> stats_;
};
