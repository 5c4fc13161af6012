#pragma once
// Decoding images that came from outside (a server's icons and promotional art). The
// header is read first and an image larger than the limits is refused before a single
// pixel is decoded: a 1 MB PNG can claim 16000 x 16000 pixels (1 GB of RGBA). Only PNG is
// read (the icons and pictures are PNG files), and a PNG whose chunks claim more bytes
// than the file holds is refused before the decoder sizes a buffer by that claim. Pure
// functions, safe on any thread; the main thread only turns the pixels into a texture.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct ImageLimits {
    int max_width = 2048;
    int max_height = 2048;
    std::size_t max_file_bytes = 8u << 20;
};

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 when ok
    std::string error;               // "" on success
    bool ok() const { return error.empty(); }
};

/// PNG bytes to RGBA; on refusal or damage, `error` says why.
DecodedImage decode_image(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
/// The same for a file (a regular file only: never a FIFO or a device).
DecodedImage decode_image_file(const std::string& path, const ImageLimits& limits = {});

}  // namespace engine
