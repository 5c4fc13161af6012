// musicgen: composes and synthesises the game's music into 16-bit mono WAV loops.
//   musicgen TRACKS_TABLE OUT_DIR     writes OUT_DIR/NAME.wav per table line, then OUT_DIR/music.stamp
// A track is laid out as intro (pad), A (bass and drums), B (the lead joins), A again and
// a thinning outro; notes come from a seeded random walk on the natural minor scale over
// the table's chord progression. Tails wrap round to the start, so each file loops without
// a seam. Same table, same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both the synthesis and the WAV header take the rate from here, so pitch and tempo stay right if
// it changes.
constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
using Buf = std::vector<float>;

// Every random choice in a track comes from one of these in a fixed order, so adding or removing a
// single draw changes everything composed after it.
struct Rng {
    std::uint32_t s;
    float next() {  // 0..1
        s = s * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result stays
        // below 1.
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
    float noise() { return next() * 2.0f - 1.0f; }
    // Gives 0 to n - 1 for a positive n: with n = 5, a draw of 0.5 gives 2.
    int pick(int n) { return std::min(n - 1, static_cast<int>(next() * static_cast<float>(n))); }
};

struct Track {
    std::string name;
    float bpm = 90;
    int root = 45;
    int bars = 32;
    std::uint32_t seed = 1;
    // Besides setting hit chances and snare level, drums above 0.5 selects the busier bass and the
    // plucked lead; bright is a filter cutoff in Hz.
    float drums = 1, lead = 0.3f, bright = 1800;
    std::vector<int> progression;
};

// Note 69 is 440 Hz and 12 steps double the pitch, so 57 gives 220 Hz.
float midi(float n) { return 440.0f * std::pow(2.0f, (n - 69.0f) / 12.0f); }
// Phase counts whole cycles and is wrapped here, so callers can let it grow.
float saw(float ph) { return 2.0f * (ph - std::floor(ph)) - 1.0f; }

// The output feeds back through y, so each voice needs its own filter, fed in sample order.
struct OnePole {
    float y = 0;
    float lp(float x, float cutoff) {
        y += (1.0f - std::exp(-2.0f * kPi * cutoff / kRate)) * (x - y);
        return y;
    }
};

// Natural minor, degree 1..7 (and beyond, in higher octaves) to semitones.
int minor(int degree) {
    static const int steps[7] = {0, 2, 3, 5, 7, 8, 10};
    int d = degree - 1;
    // Rounds the octave down for degrees below 1 as well: degree 0 gives d = -1, octave -1 and
    // step index 6, so 10 - 12 = -2 semitones. Degree 8 gives 12.
    int oct = d >= 0 ? d / 7 : -((-d + 6) / 7);
    return steps[((d % 7) + 7) % 7] + 12 * oct;
}

// Adds to what is already in dst. Samples past the end wrap to the start, which makes the loop
// seamless; dst must not be empty, since the index is taken modulo its size.
void mix(Buf& dst, const Buf& src, float at_s, float gain) {
    const std::size_t off = static_cast<std::size_t>(at_s * kRate);
    for (std::size_t i = 0; i < src.size(); ++i) dst[(off + i) % dst.size()] += src[i] * gain;
}

Buf pad(float f, float len, float bright) {
    Buf b(static_cast<std::size_t>(len * kRate));
    OnePole lp;
    float p1 = 0, p2 = 0, p3 = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The second saw runs 0.4% sharp, so it beats slowly against the first; the third phase
        // drives a sine an octave below.
        p1 += f / kRate, p2 += f * 1.004f / kRate, p3 += f * 0.5f / kRate;
        // Fades in over 1.2 s and out over the last second. The ramps multiply, so a pad shorter
        // than 2.2 s never reaches full level.
        const float e = std::min(1.0f, t / 1.2f) * std::min(1.0f, (len - t) / 1.0f);
        b[i] = lp.lp(saw(p1) + saw(p2) + 0.5f * std::sin(2 * kPi * p3), bright * 0.4f) * e * 0.3f;
    }
    return b;
}

Buf pluck(float f, float len, float bright, float decay) {
    Buf b(static_cast<std::size_t>(len * kRate));
    OnePole lp;
    float ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        ph += f / kRate;
        const float e = std::exp(-t / decay) * std::min(1.0f, t / 0.004f) * std::min(1.0f, (len - t) / 0.02f);
        // The envelope also moves the cutoff, so a note dulls as it fades; the 60 Hz keeps the
        // filter open even when bright is 0.
        b[i] = lp.lp(saw(ph), bright * (0.2f + 0.8f * e) + 60.0f) * e;
    }
    return b;
}

// A soft bell-piano: sine with a decaying octave and fifth above.
Buf keys(float f, float len) {
    Buf b(static_cast<std::size_t>(len * kRate));
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The decay scales with the length and leaves about 11% at the end, so the final 50 ms
        // ramp is needed to reach zero without a click.
        const float e = std::exp(-t / (len * 0.45f)) * std::min(1.0f, t / 0.006f) * std::min(1.0f, (len - t) / 0.05f);
        b[i] = e * (std::sin(2 * kPi * f * t) + 0.35f * std::exp(-t * 3) * std::sin(2 * kPi * 2 * f * t) +
                    0.12f * std::exp(-t * 6) * std::sin(2 * kPi * 3 * f * t));
    }
    return b;
}

Buf drum(Rng& r, int kind) {  // 0 kick, 1 snare, 2 tom, 3 hat
    const float len = kind == 3 ? 0.05f : (kind == 2 ? 0.5f : 0.35f);
    Buf b(static_cast<std::size_t>(len * kRate));
    OnePole lp;
    float ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Drawn for every kind, even the kick, which ignores it; a hit therefore advances the
        // generator by one draw per sample, and moving this would alter the rest of the track.
        const float n = r.noise();
        switch (kind) {
            case 0:
                // The pitch falls from 152 Hz towards 42 Hz; summing the phase keeps the wave
                // continuous during the sweep.
                ph += (42.0f + 110.0f * std::exp(-t * 28)) / kRate;
                b[i] = std::sin(2 * kPi * ph) * std::exp(-t / 0.14f);
                break;
            case 1:
                // Subtracting the low-passed noise leaves its high part, the rattle over a 180 Hz
                // body.
                b[i] = (n - lp.lp(n, 900.0f)) * std::exp(-t / 0.08f) * 0.8f +
                       std::sin(2 * kPi * 180 * t) * std::exp(-t / 0.03f) * 0.5f;
                break;
            case 2:
                ph += (70.0f + 60.0f * std::exp(-t * 12)) / kRate;
                b[i] = std::sin(2 * kPi * ph) * std::exp(-t / 0.22f) + lp.lp(n, 400) * std::exp(-t / 0.05f) * 0.5f;
                break;
            default: b[i] = (n - lp.lp(n, 6000.0f)) * std::exp(-t / 0.012f) * 0.6f;
        }
    }
    return b;
}

// A street-sized room: three feedback combs, mixed in.
void room(Buf& b, float wet) {
    const int delays[3] = {1557, 1617, 1491};
    // The combs read the dry b and add to this copy, so none of them hears another's echoes.
    Buf out = b;
    for (int d : delays) {
        Buf line(static_cast<std::size_t>(d), 0.0f);
        std::size_t k = 0;
        // Twice round, so the tail of the end reaches the start of the loop.
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < b.size(); ++i) {
                const float y = line[k];
                // Feedback below 1 makes the echoes die away: ten trips round the line leave about
                // 8%.
                line[k] = b[i] + y * 0.78f;
                k = (k + 1) % line.size();
                // The first pass only fills the line, which is kept for the second, the one that
                // is heard.
                if (pass == 1) out[i] += y * wet / 3.0f;
            }
    }
    b.swap(out);
}

// Needs a non-empty progression and at least one bar, both of which parse checks.
Buf compose(const Track& tr) {
    Rng r{tr.seed * 2654435761u + 12345u};
    const float beat = 60.0f / tr.bpm, bar = beat * 4;
    Buf b(static_cast<std::size_t>(bar * static_cast<float>(tr.bars) * kRate), 0.0f);
    const int n = static_cast<int>(tr.progression.size());
    int walk = 5;  // the lead's scale degree, above the root
    for (int k = 0; k < tr.bars; ++k) {
        const float t0 = bar * static_cast<float>(k);
        // With 32 bars the intro is bars 0-3, A 4-11, B 12-19, A again 20-27 and the outro 28-31.
        const float part = static_cast<float>(k) / static_cast<float>(tr.bars);
        const bool intro = part < 0.125f, outro = part >= 0.875f;
        const bool b_part = part >= 0.375f && part < 0.625f;
        const int chord = tr.progression[static_cast<std::size_t>(k % n)];
        const float root = static_cast<float>(tr.root + minor(chord));
        // Pad: the chord's root, third and fifth, held over the bar.
        for (int d : {0, 2, 4}) mix(b, pad(midi(root + 12 + static_cast<float>(minor(chord + d) - minor(chord))), bar + 0.6f, tr.bright), t0, 0.22f);
        if (!intro) {
            // Bass ostinato: eighths in missions, halves in the menus.
            const int notes = tr.drums > 0.5f ? 8 : 2;
            for (int i = 0; i < notes; ++i) {
                // In the eighths pattern the fourth and eighth notes jump up an octave.
                const float oct = (tr.drums > 0.5f && i % 4 == 3) ? 12.0f : 0.0f;
                const float len = bar / static_cast<float>(notes);
                mix(b, pluck(midi(root - 12 + oct), len * 0.95f, tr.bright * 0.5f, len * 0.5f), t0 + len * static_cast<float>(i),
                    outro ? 0.25f : 0.4f);
            }
        }
        if (tr.drums > 0 && !intro) {
            for (int s = 0; s < 16; ++s) {  // sixteenths
                const float at = t0 + beat * 0.25f * static_cast<float>(s);
                // The draw happens only at s == 7, because the tests before it short-circuit.
                if (s == 0 || s == 10 || (s == 7 && r.next() < tr.drums * 0.5f)) mix(b, drum(r, 0), at, 0.9f);
                if ((s == 4 || s == 12) && !outro) mix(b, drum(r, 1), at, 0.45f * tr.drums);
                if (s % 2 == 0 && r.next() < tr.drums * 0.8f) mix(b, drum(r, 3), at, s % 4 == 0 ? 0.25f : 0.15f);
                // Tom fills fall on the last beat of every fourth bar within B.
                if (b_part && s >= 12 && k % 4 == 3 && r.next() < tr.drums) mix(b, drum(r, 2), at, 0.5f);
            }
        }
        // Tracks with no drums at all carry the lead through both A sections too.
        if (tr.lead > 0 && (b_part || (tr.drums == 0 && !intro && !outro))) {
            // The lead: a random walk on the scale, resting now and then, ending bars on chord notes.
            const int steps = tr.drums > 0.5f ? 8 : 4;
            for (int i = 0; i < steps; ++i) {
                // A lead of 0.3 plays about 60% of the steps, and 0.7 or more never rests. A rest
                // leaves the walk where it was.
                if (r.next() > tr.lead + 0.3f) continue;
                walk += r.pick(5) - 2;
                walk = std::clamp(walk, 1, 12);
                if (i == steps - 1) walk = (walk / 2) * 2 + 1;  // a chord tone of the minor triad
                const float len = bar / static_cast<float>(steps);
                const float f = midi(static_cast<float>(tr.root + 12 + minor(walk)));
                mix(b, tr.drums > 0.5f ? pluck(f, len * 1.5f, tr.bright, len * 0.4f) : keys(f, len * 2.5f),
                    t0 + len * static_cast<float>(i), tr.drums > 0.5f ? 0.18f : 0.3f);
            }
        }
    }
    room(b, tr.drums > 0.5f ? 0.25f : 0.45f);
    float peak = 0;
    for (float v : b) peak = std::max(peak, std::fabs(v));
    // Scaling comes after the room, which changes the level; the peak lands at 0.7, and a silent
    // buffer is left alone to avoid dividing by zero.
    if (peak > 1e-6f)
        for (float& v : b) v *= 0.7f / peak;
    return b;
}

bool write_wav(const std::filesystem::path& path, const Buf& b) {
    std::ofstream out(path, std::ios::binary);
    // Values go out in the machine's own byte order, which matches WAV on a little-endian host.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t data = static_cast<std::uint32_t>(b.size() * 2);
    out.write("RIFF", 4);
    // Counts everything after this field: 36 header bytes plus two per sample.
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
    out.write("data", 4);
    u32(data);
    for (float v : b) {
        // Clamping first keeps the result within -32767 to 32767, so the cast cannot overflow.
        const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        out.write(reinterpret_cast<const char*>(&s), 2);
    }
    // A failed open or write leaves the stream in a failed state, so one test covers both.
    return static_cast<bool>(out);
}

// Appends to t.progression, so t must be a fresh Track.
bool parse(const std::string& line, Track& t) {
    std::istringstream in(line);
    std::string prog;
    // The progression is read as a single word, such as 1,6,3,7, so a space would end it early.
    if (!(in >> t.name >> t.bpm >> t.root >> t.bars >> t.seed >> t.drums >> t.lead >> t.bright >> prog)) return false;
    std::istringstream ps(prog);
    for (std::string d; std::getline(ps, d, ',');) t.progression.push_back(std::stoi(d));
    return t.bpm > 20 && t.bars > 0 && !t.progression.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: musicgen TRACKS_TABLE OUT_DIR\n");
        return 2;
    }
    std::ifstream table(argv[1]);
    if (!table) {
        std::fprintf(stderr, "musicgen: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path dir = argv[2];
    std::filesystem::create_directories(dir);
    int line_no = 0;
    for (std::string line; std::getline(table, line);) {
        ++line_no;
        if (line.empty() || line[0] == '#') continue;
        Track t;
        if (!parse(line, t)) {
            std::fprintf(stderr, "musicgen: %s line %d: not NAME BPM ROOT BARS SEED DRUMS LEAD BRIGHT PROGRESSION\n", argv[1],
                         line_no);
            return 1;
        }
        if (!write_wav(dir / (t.name + ".wav"), compose(t))) {
            std::fprintf(stderr, "musicgen: cannot write %s\n", (dir / (t.name + ".wav")).c_str());
            return 1;
        }
    }
    // Reached only once every track has been written, as each failure returns earlier.
    std::ofstream(dir / "music.stamp") << "ok\n";
    return 0;
}
