#pragma once
// The engine's one random generator (PCG32): same seed, same sequence, on every machine.

#include <cstdint>

namespace engine {

class Rng {
public:
    explicit Rng(std::uint64_t seed = 1) { seed_with(seed); }
    void seed_with(std::uint64_t seed);
    std::uint32_t next_u32();
    /// Whole number from [a, b); a when b <= a.
    int range(int a, int b);
    /// Float from [a, b].
    float range(float a, float b);
    /// Float from [0, 1].
    float value();

    /// The generator's whole state: a replay resumes a run mid-way with it.
    struct State {
        std::uint64_t state = 0;
        std::uint64_t inc = 0;
    };
    State state() const { return {state_, inc_}; }
    void set_state(State s) {
        state_ = s.state;
        inc_ = s.inc;
    }

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

/// The current world's generator, for gameplay code.
namespace Random {
int range(int a, int b);
float range(float a, float b);
float value();
void seed(std::uint64_t s);
}  // namespace Random

}  // namespace engine
