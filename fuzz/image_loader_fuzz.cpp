// The image loader against any bytes (a server's icons and promotional pictures): it
// decodes or refuses; a crash, a sanitizer report, or pixels past the limits is a fault.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/platform/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::ImageLimits limits;
    limits.max_width = limits.max_height = 256;  // small, so the fuzzer spends its time in the decoders
    engine::DecodedImage img = engine::decode_image(std::span<const std::uint8_t>(data, size), limits);
    if (img.ok()) {
        if (img.width <= 0 || img.height <= 0 || img.width > limits.max_width || img.height > limits.max_height)
            std::abort();
        if (img.rgba.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4u)
            std::abort();
    } else if (!img.rgba.empty() || img.error.empty()) {
        std::abort();
    }
    return 0;
}
