/*
 * Produces random numbers with a PCG generator; every other draw is derived from next_u32(), so
 * equal seeds and equal call orders repeat the sequence. The Random functions share the current
 * world's generator.
 */
#include "engine/core/random.h"

#include "engine/core/world.h"

namespace engine {

void Rng::seed_with(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the generator to reach its full period.
    inc_ = (seed << 1u) | 1u;
    next_u32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    next_u32();
}

std::uint32_t Rng::next_u32() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask keeps the shift below 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Rng::range(int a, int b) {
    if (b <= a) return a;
    // Widened first, as b - a can overflow an int.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Rejection keeps every value equally likely.
    std::uint64_t limit = (0x100000000ULL / span) * span;
    std::uint64_t r;
    // With span 3 the limit is 4294967295, so only that one draw is repeated.
    do {
        r = next_u32();
    } while (r >= limit);
    return static_cast<int>(a + static_cast<std::int64_t>(r % span));
}

// Both 0 and 1 can occur, so the float range can return b itself.
float Rng::value() { return static_cast<float>(next_u32()) / 4294967295.0f; }

float Rng::range(float a, float b) { return a + (b - a) * value(); }

namespace Random {
int range(int a, int b) { return World::current().random().range(a, b); }
float range(float a, float b) { return World::current().random().range(a, b); }
float value() { return World::current().random().value(); }
void seed(std::uint64_t s) { World::current().random().seed_with(s); }
}  // namespace Random

}  // namespace engine
