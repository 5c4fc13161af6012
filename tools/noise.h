#pragma once
// Noise for the asset generators (tools/gungen, tools/zombiegen, tools/texgen). The
// variants differ on purpose: each generator's art was tuned on its own variant, and the
// same seed must keep giving the same bytes, so one is never swapped for another.

#include <cmath>
#include <cstdint>

namespace tools::noise {

/// An integer mixer (lowbias32): each input bit flips about half the output bits.
inline std::uint32_t hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

/// A lattice point's value in 0..1: its spatial hash, mixed (gungen, zombiegen).
inline float hash01(int x, int y, std::uint32_t seed) {
    return static_cast<float>(hash(static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                                   seed) & 0xffffff) / 16777215.0f;
}

/// A cheaper lattice hash, one multiply-add and two folds (texgen).
inline std::uint32_t folded_hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

/// folded_hash's value in 0..1.
inline float folded_hash01(int x, int y, std::uint32_t seed) {
    return static_cast<float>(folded_hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) &
                              0xffffffu) /
           16777215.0f;
}

/// `v` into 0..p-1, also below zero.
inline int wrap(int v, int p) { return ((v % p) + p) % p; }

namespace detail {
/// The lattice cell round (x, y): its corners' values, from `at`, and the smoothed
/// fractions across it.
struct Cell {
    float a, b, c, d;  // (x0, y0), (x1, y0), (x0, y1), (x1, y1)
    float fx, fy;
};
template <class Corner>
Cell cell(float x, float y, Corner at) {
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    return {at(xi, yi), at(xi + 1, yi), at(xi, yi + 1), at(xi + 1, yi + 1), fx, fy};
}
/// The corners blended across the cell, x first, then the difference of the rows.
inline float blend(const Cell& k) {
    return (k.a + (k.b - k.a) * k.fx) + ((k.c + (k.d - k.c) * k.fx) - (k.a + (k.b - k.a) * k.fx)) * k.fy;
}
}  // namespace detail

/// Value noise over the open plane, hash01 at the lattice points (zombiegen).
inline float value_noise(float x, float y, std::uint32_t seed) {
    return detail::blend(detail::cell(x, y, [&](int i, int j) { return hash01(i, j, seed); }));
}

/// The same on a lattice of period `p` cells, so patterns wrap across a texture's edges
/// (gungen).
inline float tile_noise(float x, float y, int p, std::uint32_t seed) {
    return detail::blend(detail::cell(x, y, [&](int i, int j) { return hash01(wrap(i, p), wrap(j, p), seed); }));
}

/// Tiling value noise on folded_hash01, its rows weighted (1 - fy) and fy (texgen).
inline float folded_tile_noise(float x, float y, int p, std::uint32_t seed) {
    const detail::Cell k =
        detail::cell(x, y, [&](int i, int j) { return folded_hash01(wrap(i, p), wrap(j, p), seed); });
    return (k.a + (k.b - k.a) * k.fx) * (1 - k.fy) + (k.c + (k.d - k.c) * k.fx) * k.fy;
}

/// Fractal sum of value_noise over the open plane: each octave 2.03 times the frequency
/// (off the lattice of the one before) and half the amplitude (zombiegen).
inline float fbm(float x, float y, std::uint32_t seed, int octaves = 4) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * value_noise(x, y, seed + static_cast<std::uint32_t>(o) * 101u);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

/// Tiling fractal sum: u, v in 0..1 across the tile, `cells` lattice cells at the first
/// octave, doubling with each, so every octave tiles. `noise` is tile_noise (gungen) or
/// folded_tile_noise (texgen).
template <class TileNoise>
float tiled_fbm(float u, float v, int cells, int octaves, std::uint32_t seed, TileNoise noise) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise(u * static_cast<float>(cells), v * static_cast<float>(cells), cells,
                           seed + static_cast<std::uint32_t>(o) * 101u);
        norm += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    return sum / norm;
}

}  // namespace tools::noise
