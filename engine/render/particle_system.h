#pragma once
// Billboard particles: muzzle smoke, blood, impacts, heal sparkles. Particles live in
// world space and step in game time during update (so headless runs see the same counts).

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class RenderSystem;

/// What each particle looks like: a soft round dot, or a cell of the renderer's particle
/// sheet (textures/particles.png).
enum class ParticleLook { Round, Smoke, Spark, Blood, Fire };

class ParticleSystem : public Behaviour {
public:
    float lifetime = 1.0f;     // seconds
    float speed = 2.0f;        // metres per second at birth
    float size = 0.2f;         // metres across
    float end_size = -1.0f;    // < 0: same as size
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 end_color{1.0f, 1.0f, 1.0f, 0.0f};
    float gravity = 0.0f;      // multiples of 9.81 m/s^2 pulling down
    float spread = 25.0f;      // degrees around the object's forward axis (180: all around)
    float rate = 0.0f;         // particles per second while playing
    int burst = 10;            // emitted by play()
    float duration = 1.0f;     // seconds of emission by rate after play()
    bool loop = false;
    bool play_on_awake = false;
    int max_particles = 256;
    ParticleLook look = ParticleLook::Round;
    /// Adds light instead of covering (sparks, fire).
    bool additive = false;

    void awake() override;
    void update() override;
    void on_destroy() override;

    /// Emits `burst` particles now and starts the rate emission.
    void play();
    void stop();  // no new particles; live ones finish
    void clear();
    /// Emits n particles now at the object's position.
    void emit(int n);
    bool is_playing() const { return playing_; }
    bool is_alive() const { return playing_ || !particles_.empty(); }
    int particle_count() const { return static_cast<int>(particles_.size()); }

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        float lifetime;
    };
    const std::vector<Particle>& particles() const { return particles_; }

private:
    friend class RenderSystem;
    float next_random();
    std::vector<Particle> particles_;
    bool playing_ = false;
    float play_time_ = 0.0f;
    float emit_debt_ = 0.0f;
    std::uint32_t rng_ = 0x9e3779b9u;
    RenderSystem* system_ = nullptr;
    int slot_ = -1;
};

}  // namespace engine
