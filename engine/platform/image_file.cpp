#include "engine/platform/image_file.h"

#include <stb_image.h>
#include <sys/stat.h>

#include <fcntl.h>

#include <algorithm>
#include <unistd.h>

#include "engine/core/log.h"

namespace engine {
namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// PNG only: the other decoders behind the same call read formats the servers do not send,
// and the JPEG one (Debian's stb of 2022) writes past a table on a crafted Huffman table
// (found by the image fuzzer). A PNG's chunks must each fit in the file: the decoder sizes
// its buffer from a chunk's length before it finds the bytes missing, so 74 bytes could
// claim 2 GB.
std::string format_refusal(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 8 || !std::equal(png, png + 8, b.begin())) return "not a PNG image";
    std::size_t at = 8;
    while (at + 8 <= b.size()) {  // a chunk: length, type, data, CRC
        std::uint64_t length = be32(&b[at]);
        if (length > b.size() - at - 8) return "damaged PNG (a chunk runs past the end of the file)";
        bool end = b[at + 4] == 'I' && b[at + 5] == 'E' && b[at + 6] == 'N' && b[at + 7] == 'D';
        at += 12 + static_cast<std::size_t>(length);
        if (end) return {};
    }
    return {};  // cut off before its end: the decoder reports what is missing
}

}  // namespace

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
    if (std::string why = format_refusal(bytes); !why.empty()) {
        out.error = why;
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
