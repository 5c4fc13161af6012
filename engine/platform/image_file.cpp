#include "engine/platform/image_file.h"

#include <stb_image.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/log.h"

namespace engine {

DecodedImage decode_image(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    DecodedImage out;
    if (bytes.empty()) {
        out.error = "empty file";
        return out;
    }
    if (bytes.size() > limits.max_file_bytes || bytes.size() > 0x7fffffffu) {
        out.error = str("file of ", bytes.size(), " bytes is over the limit of ", limits.max_file_bytes);
        return out;
    }
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, c = 0;
    if (!stbi_info_from_memory(bytes.data(), size, &w, &h, &c)) {
        out.error = str("not an image (", stbi_failure_reason(), ")");
        return out;
    }
    if (w <= 0 || h <= 0 || w > limits.max_width || h > limits.max_height) {
        out.error = str("image of ", w, " x ", h, " pixels is over the limit of ", limits.max_width, " x ",
                        limits.max_height);
        return out;
    }
    unsigned char* data = stbi_load_from_memory(bytes.data(), size, &w, &h, &c, 4);
    if (!data) {
        out.error = str("cannot decode (", stbi_failure_reason(), ")");
        return out;
    }
    // The decoder's own size must agree with the header it was checked by.
    if (w <= 0 || h <= 0 || w > limits.max_width || h > limits.max_height) {
        stbi_image_free(data);
        out.error = "image size changed while decoding";
        return out;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    stbi_image_free(data);
    return out;
}

DecodedImage decode_image_file(const std::string& path, const ImageLimits& limits) {
    DecodedImage out;
    // Non-blocking open, then the type of what was opened: a FIFO never holds the thread.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.error = "cannot open";
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        out.error = "not a regular file";
        return out;
    }
    if (static_cast<std::uint64_t>(st.st_size) > limits.max_file_bytes) {
        ::close(fd);
        out.error = str("file of ", st.st_size, " bytes is over the limit of ", limits.max_file_bytes);
        return out;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return decode_image(bytes, limits);
}

}  // namespace engine
