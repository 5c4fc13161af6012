#pragma once
// A sound: mono or stereo 16-bit PCM in memory. Shared by the sources that play it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, int sample_rate, int channels, std::vector<std::int16_t> samples);
    /// Loads a WAV or OGG file; null (and a log line naming the file) on failure.
    static std::shared_ptr<AudioClip> load(const std::string& path);

    const std::string& name() const { return name_; }
    float length() const;  // seconds
    int sample_rate() const { return sample_rate_; }
    int channels() const { return channels_; }
    const std::vector<std::int16_t>& samples() const { return samples_; }

    /// Backend data (a buffer id), owned by the sound output.
    std::uint32_t backend_buffer = 0;

private:
    std::string name_;
    int sample_rate_;
    int channels_;
    std::vector<std::int16_t> samples_;
};

using ClipRef = std::shared_ptr<AudioClip>;

}  // namespace engine
