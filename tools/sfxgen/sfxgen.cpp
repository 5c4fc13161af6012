// sfxgen: synthesises the game's sounds into 16-bit mono WAV files.
//   sfxgen OUT_DIR     writes every sound and OUT_DIR/index.txt (one name a line)
// Everything is made from oscillators, noise, filters and envelopes with a fixed seed,
// so a build always produces the same files.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Builds a table of named sounds in memory and writes each one out as a PCM file. A generator
// sizes a buffer, fills it sample by sample from phase accumulators, filtered noise and envelopes,
// mixes in shorter buffers where it needs them, then scales the result and usually ramps its ends.
// Filters and phases are local to one generator call, while the noise state is a single global
// that main reseeds from the sound's name before each generator runs. The number and order of
// noise draws is therefore part of a sound: one extra draw shifts all the noise after it.
constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
using Buf = std::vector<float>;

std::uint32_t g_seed = 0x12345678u;
float rnd() {  // -1..1
    // Linear congruential step modulo 2^32, so the unsigned overflow is intended. An odd increment
    // and a multiplier of the form 4n + 1 give the full period, so no seed can get stuck.
    g_seed = g_seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly, so the bottom 8 are dropped. The 24 left
    // fit a float exactly: 0 gives -1, 2^23 gives 0, and 1 itself is never reached.
    return static_cast<float>(g_seed >> 8) / static_cast<float>(1 << 23) - 1.0f;
}

// Truncates to whole samples: 0.5 s is 22050 of them. The length must not be negative, since it is
// cast to an unsigned size.
Buf make(float seconds) { return Buf(static_cast<std::size_t>(seconds * kRate), 0.0f); }
float t_of(std::size_t i) { return static_cast<float>(i) / kRate; }

// Attack-decay envelope: linear rise over a, exponential fall with time constant d.
float env(float t, float a, float d) {
    if (t < 0) return 0;
    // With a = 0 this test fails at t = 0 and the decay starts at 1, so nothing is divided by
    // zero. d has no such guard and must not be 0.
    if (t < a) return t / a;
    // One time constant after the peak the level is e^-1, about 0.37; after five it is below 0.01.
    return std::exp(-(t - a) / d);
}

// y is the filter's memory, so each signal needs its own instance, run once per sample in order.
struct OnePole {  // low-pass
    float y = 0;
    float run(float x, float cutoff) {
        // Worked out per sample so that callers can sweep the cutoff. For a positive cutoff k
        // stays between 0 and 1, so y moves towards x without overshooting; 2000 Hz gives k of
        // about 0.25.
        float k = 1.0f - std::exp(-2.0f * kPi * cutoff / kRate);
        y += k * (x - y);
        return y;
    }
};

// Holds the last two inputs and outputs, so one instance serves one signal. f must lie between 0
// and half the sample rate and q above 0, or the feedback is no longer stable.
struct Biquad {  // band-pass (constant peak gain)
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float run(float x, float f, float q) {
        float w = 2 * kPi * f / kRate, al = std::sin(w) / (2 * q), c = std::cos(w);
        float b0 = al, b2 = -al, a0 = 1 + al, a1 = -2 * c, a2 = 1 - al;
        // The band-pass has no b1 term, which is why x1 is missing here and only kept to become
        // x2.
        float y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        // The older sample moves first; the other way round x2 would receive the new input.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The three oscillators take their phase in cycles, not radians, and use its fraction: saw(0.25)
// is -0.5.
float saw(float ph) { return 2.0f * (ph - std::floor(ph)) - 1.0f; }
float sq(float ph) { return (ph - std::floor(ph)) < 0.5f ? 1.0f : -1.0f; }
// Distance to the nearest whole cycle, rescaled: phase 0 gives -1, 0.25 gives 0 and 0.5 gives 1.
float tri(float ph) { return 4.0f * std::fabs(ph - std::floor(ph + 0.5f)) - 1.0f; }

// Sums without clipping, so callers normalize afterwards. Samples past the end are dropped, or
// with wrap land at the start again; wrap needs a non-empty dst because of the modulo. `at` must
// not be negative.
void add(Buf& dst, const Buf& src, float at, float gain = 1.0f, bool wrap = false) {
    std::size_t off = static_cast<std::size_t>(at * kRate);
    for (std::size_t i = 0; i < src.size(); ++i) {
        std::size_t j = off + i;
        if (wrap) j %= dst.size();
        if (j < dst.size()) dst[j] += src[i] * gain;
    }
}

// Scales up as well as down: a loudest sample of 1.78 with the default peak halves the buffer.
void normalize(Buf& b, float peak = 0.89f) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    // A silent buffer stays as it is instead of being divided by zero.
    if (m > 1e-6f)
        for (float& v : b) v *= peak / m;
}

// Fade the ends so one-shots never click.
void fade(Buf& b, float in = 0.002f, float out = 0.01f) {
    // The defaults come to about 88 and 441 samples. The factor is 0 at the very first and last
    // sample, and the i < b.size() tests keep short buffers in range. Run after normalize, a ramp
    // can pull a peak that sits inside it below the target.
    std::size_t ni = static_cast<std::size_t>(in * kRate), no = static_cast<std::size_t>(out * kRate);
    for (std::size_t i = 0; i < ni && i < b.size(); ++i) b[i] *= static_cast<float>(i) / static_cast<float>(ni);
    for (std::size_t i = 0; i < no && i < b.size(); ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(no);
}

// ---------------------------------------------------------------- weapons

Buf gunshot(float length, float body_hz, float noise_cut, float tail, float crack) {
    Buf b = make(length);
    OnePole lp, lp2;
    float ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = t_of(i);
        // One draw feeds both the hiss and the snap, so the two layers share the same noise.
        float n = rnd();
        // The cutoff slides from noise_cut + 300 Hz down towards 300 Hz, so the blast dulls as it
        // fades.
        float hiss = lp.run(n, noise_cut * std::exp(-t * 6.0f) + 300.0f) * env(t, 0.001f, tail);
        float f = body_hz * (0.35f + 0.65f * std::exp(-t * 25.0f));
        // The phase is summed step by step because the pitch moves; sin(2 pi f t) with a changing
        // f would give the wrong pitch. A 160 Hz body starts at 160 and sinks towards 56 Hz.
        ph += f / kRate;
        float thump = std::sin(2 * kPi * ph) * env(t, 0.001f, tail * 0.5f);
        // Noise minus its low-passed copy leaves the part above roughly 2 kHz, gone within
        // milliseconds. crack = 0 removes the layer.
        float snap = (n - lp2.run(n, 2000.0f)) * env(t, 0.0005f, 0.006f) * crack;
        b[i] = hiss * 1.2f + thump * 0.9f + snap;
    }
    normalize(b);
    fade(b);
    return b;
}

Buf click(float freq, float length = 0.03f, float gain = 1.0f) {
    Buf b = make(length);
    Biquad bp;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = t_of(i);
        // The narrow filter lets little of the noise through, hence the factor 4. The result is
        // neither normalized nor faded, so that gain still counts when callers mix several clicks.
        b[i] = bp.run(rnd(), freq, 4.0f) * env(t, 0.0005f, length * 0.2f) * 4.0f * gain;
    }
    return b;
}

// Each entry is a start time in seconds and a frequency. A click running past `length` is cut off,
// so the last one should start at least 0.084 s before the end.
Buf reload(float length, std::vector<std::pair<float, float>> clicks) {
    Buf b = make(length);
    for (auto& [at, f] : clicks) {
        add(b, click(f, 0.05f), at);
        // A lower, longer and quieter second hit 4 ms later gives each click some body.
        add(b, click(f * 0.5f, 0.08f, 0.6f), at + 0.004f);
    }
    normalize(b, 0.8f);
    fade(b);
    return b;
}

Buf whoosh(float length, float f0, float f1) {
    Buf b = make(length);
    Biquad bp;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = t_of(i), u = t / length;
        float f = f0 + (f1 - f0) * u;
        // The half sine is 0 at the start, 1 in the middle and almost 0 at the end, so the noise
        // swells and dies as its centre moves from f0 to f1.
        b[i] = bp.run(rnd(), f, 2.0f) * std::sin(kPi * u);
    }
    normalize(b, 0.7f);
    fade(b);
    return b;
}

Buf twang() {
    Buf b = make(0.5f);
    float ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = t_of(i);
        // The pitch drops from 240 Hz to 180 Hz, mostly within the first 0.1 s.
        ph += (180.0f + 60.0f * std::exp(-t * 30)) / kRate;
        b[i] = (tri(ph) * 0.7f + saw(ph * 2) * 0.2f) * env(t, 0.001f, 0.12f);
    }
    // The whoosh arrives already scaled to a peak of 0.7, so it enters here at 0.28.
    add(b, whoosh(0.25f, 2000, 600), 0.0f, 0.4f);
    normalize(b);
    fade(b);
    return b;
}

// ---------------------------------------------------------------- voices

// A voiced sound: a buzzy source through two formant filters, with pitch and vowel
// moving over time. pitch(u) in Hz, vowel(u) 0 ("aa") .. 1 ("oo"), u = 0..1.
Buf voice(float length, std::function<float(float)> pitch, std::function<float(float)> vowel, float rough,
          float breath, float attack = 0.05f) {
    Buf b = make(length);
    Biquad f1, f2, f3;
    float ph = 0;
    OnePole br;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = t_of(i), u = t / length;
        // Adds a 3% vibrato at 5.5 Hz and, scaled by rough, a random jitter per sample on top of
        // the caller's pitch.
        float p = pitch(u) * (1.0f + 0.03f * std::sin(2 * kPi * 5.5f * t) + rough * 0.08f * rnd());
        ph += p / kRate;
        // The square wave at half the phase sounds an octave below and makes the voice growl as
        // rough grows.
        float src = saw(ph) + 0.3f * sq(ph * 0.5f) * rough;
        float v = vowel(u);
        // The vowel moves the first two formants, 700 to 350 Hz and 1200 to 800 Hz; the third
        // stays at 2500 Hz. Each needs its own Biquad, as their memories must not mix.
        float a = f1.run(src, 700 - 350 * v, 5.0f) * 1.0f + f2.run(src, 1200 - 400 * v, 7.0f) * 0.6f +
                  f3.run(src, 2500, 9.0f) * 0.15f;
        float n = br.run(rnd(), 1800.0f) * breath;
        // The voice rises over `attack` and falls over the last 0.15 s; the two ramps multiply
        // where a short sound makes them overlap.
        float e = std::min(1.0f, t / attack) * std::min(1.0f, (length - t) / 0.15f);
        b[i] = (a + n) * e;
    }
    normalize(b, 0.85f);
    fade(b);
    return b;
}

// ---------------------------------------------------------------- impacts

Buf explosion() {
    Buf b = make(2.4f);
    OnePole lp, lp2;
    float ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = t_of(i);
        float n = lp.run(rnd(), 3000.0f * std::exp(-t * 2.5f) + 120.0f);
        // A 90 Hz low-pass leaves very little of the noise, so it is raised sixfold. The draw
        // stays in its own statement after the one for n, which fixes the order of draws.
        float rumble = lp2.run(rnd(), 90.0f) * 6.0f;
        ph += (70.0f * std::exp(-t * 3.0f) + 22.0f) / kRate;
        float boom = std::sin(2 * kPi * ph);
        b[i] = n * env(t, 0.003f, 0.45f) * 1.4f + rumble * env(t, 0.01f, 0.9f) + boom * env(t, 0.002f, 0.35f);
    }
    normalize(b, 0.95f);
    // A 1 ms ramp keeps the onset hard; the 0.2 s one closes the long rumble, which has not died
    // out by 2.4 s.
    fade(b, 0.001f, 0.2f);
    return b;
}

Buf thud(float length, float body, float bright) {
    Buf b = make(length);
    OnePole lp;
    float ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = t_of(i);
        ph += body * (0.6f + 0.4f * std::exp(-t * 40)) / kRate;
        // Both decays scale with length, so a shorter thud is also a tighter one: at 0.14 s they
        // are 35 ms for the tone and 21 ms for the noise.
        b[i] = std::sin(2 * kPi * ph) * env(t, 0.001f, length * 0.25f) +
               lp.run(rnd(), bright) * env(t, 0.0005f, length * 0.15f) * 1.5f;
    }
    normalize(b, 0.8f);
    fade(b);
    return b;
}

Buf ricochet() {
    Buf b = make(0.35f);
    float ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = t_of(i);
        // The whine falls in a straight line from 3200 Hz to 1400 Hz over the buffer.
        ph += (3200.0f - 1800.0f * t / 0.35f) / kRate;
        b[i] = std::sin(2 * kPi * ph) * env(t, 0.002f, 0.08f) * 0.5f;
    }
    add(b, click(3000, 0.02f), 0);
    normalize(b, 0.7f);
    fade(b);
    return b;
}

// ---------------------------------------------------------------- music

float midi(float n) { return 440.0f * std::pow(2.0f, (n - 69.0f) / 12.0f); }

Buf note(float freq, float length, float bright, float decay, int wave = 0) {
    Buf b = make(length);
    OnePole lp;
    float ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = t_of(i);
        ph += freq / kRate;
        // Wave 0 is two saws 0.3% apart, which beat slowly against each other; 1 is a triangle,
        // and other values give a square.
        float s = wave == 0 ? saw(ph) + saw(ph * 1.003f) : (wave == 1 ? tri(ph) : sq(ph) * 0.6f);
        float e = env(t, 0.01f, decay) * std::min(1.0f, (length - t) / 0.03f);
        // The cutoff follows the envelope, so a note is brightest at its peak: with bright = 3500
        // it runs from 3600 Hz down to 1150 Hz.
        b[i] = lp.run(s, bright * (0.3f + 0.7f * e) + 100.0f) * e;
    }
    return b;
}

Buf kick() {
    Buf b = make(0.35f);
    float ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = t_of(i);
        // The fast fall from 165 Hz to 45 Hz makes the beat's knock. The level is left raw for the
        // caller to set.
        ph += (45.0f + 120.0f * std::exp(-t * 30)) / kRate;
        b[i] = std::sin(2 * kPi * ph) * env(t, 0.001f, 0.12f);
    }
    return b;
}

Buf drone(float length) {
    Buf b = make(length);
    OnePole lp;
    float p1 = 0, p2 = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = t_of(i);
        p1 += 55.0f / kRate;
        // A ratio of 1.498 is just under a pure fifth of 1.5.
        p2 += 55.0f * 1.498f / kRate;
        float s = saw(p1) + saw(p2) * 0.6f;
        // The cutoff makes one full swing between 100 and 500 Hz over the buffer, so it ends where
        // it began.
        b[i] = lp.run(s, 300.0f + 200.0f * std::sin(2 * kPi * t / length)) * 0.6f;
    }
    // A heartbeat under the drone, one beat pair every 0.9 s.
    for (float at = 0; at < length - 0.3f; at += 0.9f) {
        add(b, kick(), at, 0.8f, true);
        add(b, kick(), at + 0.22f, 0.5f, true);
    }
    // No fade follows, unlike in the one-shots: ramps to silence would leave a dip at each repeat
    // of a loop.
    normalize(b, 0.7f);
    return b;
}

// Streak stingers: a rising brass-like run, one step longer and higher per level,
// ending on a held major chord.
Buf stinger(int level) {
    // Level 1 starts at note 57 with 3 steps, level 7 at note 69 with 9, which uses the scale
    // table exactly once; the modulo below keeps higher levels inside it.
    float base = 55.0f + static_cast<float>(level) * 2.0f;
    int steps = 2 + level;
    const float scale[] = {0, 4, 7, 12, 16, 19, 24, 28, 31};
    float step_len = 0.09f;
    // The extra second holds the 0.9 s chord that starts when the run ends.
    float length = static_cast<float>(steps) * step_len + 1.0f;
    Buf b = make(length);
    for (int k = 0; k < steps; ++k)
        add(b, note(midi(base + scale[k % 9]), 0.16f, 3500.0f, 0.1f), static_cast<float>(k) * step_len, 0.5f);
    float t_end = static_cast<float>(steps) * step_len;
    for (float n : {0.0f, 4.0f, 7.0f, 12.0f})
        add(b, note(midi(base + 12 + n), 0.9f, 4000.0f, 0.5f), t_end, 0.35f);
    // A cymbal-like swell marks the higher levels.
    if (level >= 3) add(b, whoosh(0.8f, 5000, 9000), t_end - 0.1f, 0.25f * static_cast<float>(level) / 7.0f);
    normalize(b, 0.85f);
    fade(b, 0.002f, 0.1f);
    return b;
}

Buf chime(std::vector<float> notes, float gap, float decay) {
    // Each note rings for four time constants, down to about 2%. The last starts one gap before
    // the end of the list's span, so its tail fits.
    Buf b = make(gap * static_cast<float>(notes.size()) + decay * 4);
    for (std::size_t k = 0; k < notes.size(); ++k) {
        Buf n = make(decay * 4);
        for (std::size_t i = 0; i < n.size(); ++i) {
            float t = t_of(i), f = midi(notes[k]);
            // The pitch is constant within a note, so t can be used directly. The quieter partial
            // at 2.76 times the pitch is not a harmonic, which gives a bell-like tone.
            n[i] = (std::sin(2 * kPi * f * t) + 0.3f * std::sin(2 * kPi * f * 2.76f * t)) * env(t, 0.002f, decay);
        }
        add(b, n, gap * static_cast<float>(k), 0.5f);
    }
    normalize(b, 0.8f);
    fade(b);
    return b;
}

// ---------------------------------------------------------------- output

bool write_wav(const std::filesystem::path& path, const Buf& b) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // Writes the value's bytes as they lie in memory; the format is little-endian, so this relies
    // on a little-endian host.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t data = static_cast<std::uint32_t>(b.size() * 2);
    out.write("RIFF", 4);
    // Bytes after this field: 4 for the form name, 24 for the format chunk, 8 for the data header,
    // then the samples. 22050 samples give 44136.
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(data);
    for (float v : b) {
        // Without the clamp a sample above 1 would exceed the 16-bit range and change sign.
        float c = std::max(-1.0f, std::min(1.0f, v));
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sfxgen OUT_DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error code keeps this from throwing; a directory that could not be made shows up when
    // the first sound fails to write.
    std::filesystem::create_directories(dir, ec);

    // The table holds functions, not buffers, so a sound is made only after its own seed is set
    // and one buffer is held at a time.
    std::vector<std::pair<std::string, std::function<Buf()>>> sounds = {
        {"Pistol_Fire", [] { return gunshot(0.35f, 160, 5000, 0.06f, 0.8f); }},
        {"Rifle_Fire", [] { return gunshot(0.45f, 120, 7000, 0.08f, 1.0f); }},
        {"Shotgun_Fire", [] { return gunshot(0.8f, 80, 3500, 0.16f, 0.6f); }},
        {"Sniper_Fire", [] {
             Buf b = gunshot(1.4f, 100, 8000, 0.12f, 1.4f);
             // crack = 0 and a low noise_cut make a dull copy. It ends at 1.28 s, inside the 1.4 s
             // shot, so the faded ends stay silent and no second fade is needed.
             Buf echo = gunshot(1.0f, 70, 1500, 0.2f, 0.0f);
             add(b, echo, 0.28f, 0.35f);
             normalize(b);
             return b;
         }},
        {"Crossbow_Fire", twang},
        {"Pistol_Reload", [] { return reload(1.0f, {{0.05f, 2500}, {0.55f, 3200}, {0.85f, 1800}}); }},
        {"Rifle_Reload", [] { return reload(1.6f, {{0.1f, 2200}, {0.8f, 2900}, {1.3f, 1500}, {1.42f, 2100}}); }},
        {"Shotgun_Reload", [] { return reload(1.4f, {{0.1f, 1600}, {0.45f, 1700}, {0.8f, 1650}, {1.15f, 1200}}); }},
        {"Sniper_Reload", [] { return reload(1.8f, {{0.1f, 1400}, {0.4f, 2000}, {1.1f, 2600}, {1.5f, 1300}}); }},
        {"Gun_Ready", [] { return reload(0.4f, {{0.02f, 2000}, {0.18f, 2800}}); }},
        {"Dry_Click", [] {
             Buf b = click(4200, 0.06f);
             normalize(b, 0.6f);
             return b;
         }},
        {"Button_Click_1", [] { return chime({84}, 0.0f, 0.03f); }},
        {"Button_Click_2", [] { return chime({79, 86}, 0.035f, 0.03f); }},
        {"Zombie_Groan_1", [] { return voice(1.6f, [](float u) { return 95 - 20 * u; }, [](float u) { return u; }, 1.0f, 0.3f); }},
        {"Zombie_Groan_2", [] { return voice(1.9f, [](float u) { return 80 + 15 * std::sin(u * 6); }, [](float u) { return 0.5f + 0.5f * std::sin(u * 4); }, 1.2f, 0.4f); }},
        {"Zombie_Groan_3", [] { return voice(1.3f, [](float u) { return 110 - 40 * u * u; }, [](float u) { return 1 - u; }, 0.8f, 0.3f); }},
        {"Zombie_Deploy_1", [] { return voice(1.2f, [](float u) { return 70 + 50 * u; }, [](float u) { return 1 - u; }, 1.0f, 0.5f, 0.2f); }},
        {"Zombie_Deploy_2", [] { return voice(1.5f, [](float u) { return 90 + 30 * std::sin(u * 3); }, [](float u) { return u * 0.6f; }, 1.3f, 0.4f, 0.3f); }},
        {"Zombie_Attack_1", [] { return voice(0.6f, [](float u) { return 130 + 90 * u; }, [](float) { return 0.0f; }, 1.6f, 0.6f, 0.02f); }},
        {"Zombie_Attack_2", [] { return voice(0.7f, [](float u) { return 170 - 60 * u; }, [](float u) { return u * 0.3f; }, 1.8f, 0.7f, 0.02f); }},
        {"Zombie_Cry_1", [] { return voice(0.45f, [](float u) { return 240 - 100 * u; }, [](float u) { return 0.2f * u; }, 0.9f, 0.3f, 0.01f); }},
        {"Zombie_Cry_2", [] { return voice(0.5f, [](float u) { return 200 - 70 * u; }, [](float u) { return 0.3f + 0.4f * u; }, 1.1f, 0.3f, 0.01f); }},
        {"Zombie_Death_1", [] { return voice(1.8f, [](float u) { return 120 - 75 * u; }, [](float u) { return u; }, 1.2f, 0.5f, 0.02f); }},
        {"Zombie_Death_2", [] { return voice(2.0f, [](float u) { return 150 - 100 * std::sqrt(u); }, [](float u) { return 0.8f * u; }, 1.4f, 0.6f, 0.02f); }},
        {"Player_Hurt_1", [] { return voice(0.35f, [](float u) { return 160 - 40 * u; }, [](float) { return 0.55f; }, 0.3f, 0.2f, 0.01f); }},
        {"Player_Hurt_2", [] { return voice(0.4f, [](float u) { return 180 - 60 * u; }, [](float u) { return 0.4f + 0.3f * u; }, 0.4f, 0.3f, 0.01f); }},
        {"Explosion", explosion},
        {"Projectile_Impact", [] { return thud(0.4f, 90, 2500); }},
        {"Bullet_Impact", ricochet},
        {"Flesh_Impact", [] { return thud(0.2f, 70, 900); }},
        {"Knife_Swing", [] { return whoosh(0.3f, 800, 3000); }},
        {"Grenade_Throw", [] { return whoosh(0.5f, 400, 1600); }},
        {"Venom_Throw", [] { return whoosh(0.45f, 200, 900); }},
        {"Footstep_1", [] { return thud(0.14f, 60, 700); }},
        {"Footstep_2", [] { return thud(0.12f, 70, 900); }},
        {"Footstep_3", [] { return thud(0.15f, 55, 600); }},
        {"Footstep_4", [] { return thud(0.13f, 65, 800); }},
        {"Head_Shot", [] { return chime({88, 95}, 0.06f, 0.15f); }},
        {"Heal", [] { return chime({72, 76, 79, 84, 88}, 0.06f, 0.2f); }},
        {"Game_Won", [] { return chime({72, 76, 79, 84, 79, 84}, 0.14f, 0.35f); }},
        {"Game_Lost", [] { return chime({69, 65, 62, 57}, 0.3f, 0.5f); }},
        {"Rage_Loop", [] { return drone(3.6f); }},
        {"Cutscene_Music", [] { return drone(7.2f); }},
    };
    const int levels[] = {3, 5, 7, 10, 13, 15, 17};
    for (int i = 0; i < 7; ++i) {
        int lvl = i + 1;
        sounds.push_back({"Streak_" + std::to_string(levels[i]), [lvl] { return stinger(lvl); }});
    }

    std::ofstream index(dir / "index.txt");
    for (auto& [name, fn] : sounds) {
        // Seeding by name makes a sound independent of its place in the table: others can be
        // added, removed or reordered without changing its noise. Renaming it does change it.
        g_seed = 0x12345678u ^ static_cast<std::uint32_t>(std::hash<std::string>{}(name));
        Buf b = fn();
        if (!write_wav(dir / (name + ".wav"), b)) {
            std::fprintf(stderr, "sfxgen: cannot write %s\n", (dir / (name + ".wav")).c_str());
            return 1;
        }
        // A name is listed once its file has been written, so after a failure the index stops at
        // the last good sound.
        index << name << "\n";
    }
    return index ? 0 : 1;
}
