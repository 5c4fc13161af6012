// AudioClip::load: WAV (PCM 8/16/24/32-bit, float) and OGG Vorbis into 16-bit PCM.
// Files are untrusted: every chunk size is checked against the bytes actually there.

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// Builds the value byte by byte, low byte first, so it works at any alignment and host byte order:
// 44 AC 00 00 gives 44100. The top byte is made unsigned before the shift, since 0x80 or more
// shifted by 24 does not fit an int.
std::uint32_t u32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::int16_t clamp16(float v) {
    v = std::round(v * 32767.0f);
    if (v > 32767.0f) v = 32767.0f;
    if (v < -32768.0f) v = -32768.0f;
    return static_cast<std::int16_t>(v);
}

// Walks all the chunks before decoding, so fmt and data may come in either order. On failure `why`
// holds the reason, and rate and channels may already be changed. On success `channels` is the
// count in `out`, which can differ from the file's.
bool parse_wav(const std::vector<std::uint8_t>& b, int& rate, int& channels, std::vector<std::int16_t>& out,
               std::string& why) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return false;
    }
    int format = 0, bits = 0;
    channels = 0;
    rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t data_size = 0;
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const std::uint8_t* ch = b.data() + pos;
        std::size_t size = u32(ch + 4);
        std::size_t avail = b.size() - pos - 8;
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the chunk body, so a shorter chunk would be
            // read past its end.
            if (size < 16 || size > avail) {
                why = "bad fmt chunk";
                return false;
            }
            format = u16(ch + 8);
            channels = u16(ch + 10);
            // A rate too large for an int turns negative here and is refused by the range check
            // below.
            rate = static_cast<int>(u32(ch + 12));
            bits = u16(ch + 22);
            if (format == 0xfffe && size >= 40) format = u16(ch + 8 + 24);  // extensible: sub-format
        } else if (std::memcmp(ch, "data", 4) == 0) {
            data = ch + 8;
            data_size = std::min(size, avail);  // some writers leave the size unset while streaming
        }
        // Chunks are padded to an even length and the pad byte is not counted in the size: a size
        // of 5 moves on by 8 + 5 + 1 = 14 bytes.
        pos += 8 + size + (size & 1);
        if (size > avail) break;
    }
    if (!format || !data) {
        why = "missing fmt or data chunk";
        return false;
    }
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
        why = str("unsupported layout: ", channels, " channels at ", rate, " Hz");
        return false;
    }
    bool pcm = format == 1, flt = format == 3;
    if (!(pcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(flt && bits == 32)) {
        why = str("unsupported sample format ", format, "/", bits, " bits");
        return false;
    }
    std::size_t bps = static_cast<std::size_t>(bits / 8);
    // Counts whole frames only, so a cut-off last frame is dropped: 1003 bytes of 16-bit stereo
    // give 250 frames. An empty data chunk gives an empty clip, not an error.
    std::size_t frames = data_size / (bps * static_cast<std::size_t>(channels));
    int out_ch = channels <= 2 ? channels : 1;  // more than stereo is mixed down to mono
    out.resize(frames * static_cast<std::size_t>(out_ch));
    for (std::size_t f = 0; f < frames; ++f) {
        float acc = 0.0f;
        for (int c = 0; c < channels; ++c) {
            const std::uint8_t* s = data + (f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * bps;
            float v;
            if (flt) {
                std::uint32_t raw = u32(s);
                std::memcpy(&v, &raw, 4);
                if (!std::isfinite(v)) v = 0.0f;
            } else if (bits == 8) {
                // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1.0 and 192
                // becomes 0.5.
                v = (static_cast<float>(s[0]) - 128.0f) / 128.0f;
            } else if (bits == 16) {
                v = static_cast<float>(static_cast<std::int16_t>(u16(s))) / 32768.0f;
            } else if (bits == 24) {
                // Places the three bytes at the top of a 32-bit word so that shifting back by 8
                // extends the sign: 00 00 80 becomes -8388608, which is -1.0.
                std::int32_t x = static_cast<std::int32_t>((s[0] << 8) | (s[1] << 16) | (static_cast<std::uint32_t>(s[2]) << 24)) >> 8;
                v = static_cast<float>(x) / 8388608.0f;
            } else {
                v = static_cast<float>(static_cast<std::int32_t>(u32(s))) / 2147483648.0f;
            }
            if (out_ch == channels)
                out[f * static_cast<std::size_t>(out_ch) + static_cast<std::size_t>(c)] = clamp16(v);
            else
                acc += v;
        }
        if (out_ch != channels) out[f] = clamp16(acc / static_cast<float>(channels));
    }
    channels = out_ch;
    return true;
}

}  // namespace

// Only the extension picks the decoder, in either case of letters: .ogg goes to stb_vorbis,
// anything else to parse_wav. Every failure logs a warning and returns null.
std::shared_ptr<AudioClip> AudioClip::load(const std::string& path) {
    std::string name = std::filesystem::path(path).stem().string();
    std::string ext = std::filesystem::path(path).extension().string();
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".ogg") {
        int ch = 0, rate = 0;
        short* pcm = nullptr;
        int frames = stb_vorbis_decode_filename(path.c_str(), &ch, &rate, &pcm);
        if (frames < 0 || !pcm || ch < 1) {
            if (pcm) std::free(pcm);
            log::warning(str("audio: cannot read sound ", path, ": not a readable Ogg Vorbis file"));
            return nullptr;
        }
        std::vector<std::int16_t> s(pcm, pcm + static_cast<std::size_t>(frames) * static_cast<std::size_t>(ch));
        // The decoder allocates its output with malloc, so it is freed here once the samples are
        // copied.
        std::free(pcm);
        if (ch > 2) {  // mix down to mono, as for WAV
            std::vector<std::int16_t> mono(static_cast<std::size_t>(frames));
            for (std::size_t f = 0; f < mono.size(); ++f) {
                // Sums in an int because 16 bits would overflow: three samples of 30000 add up to
                // 90000 before the division.
                int acc = 0;
                for (int c = 0; c < ch; ++c) acc += s[f * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)];
                mono[f] = static_cast<std::int16_t>(acc / ch);
            }
            s = std::move(mono);
            ch = 1;
        }
        return std::make_shared<AudioClip>(name, rate, ch, std::move(s));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::warning(str("audio: cannot open sound ", path));
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int rate = 0, ch = 0;
    std::vector<std::int16_t> s;
    std::string why;
    if (!parse_wav(bytes, rate, ch, s, why)) {
        log::warning(str("audio: cannot read sound ", path, ": ", why));
        return nullptr;
    }
    return std::make_shared<AudioClip>(name, rate, ch, std::move(s));
}

}  // namespace engine
