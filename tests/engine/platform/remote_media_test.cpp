// What the game takes from outside: which addresses a server may name as media, and which
// images are decoded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "engine/platform/image_file.h"
#include "engine/platform/remote_media.h"

namespace engine {
namespace {

TEST(RemoteMedia, OnlyHttpsOrLoopbackHttpIsFetched) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://cdn.example/v.mp4", true},
        {"HTTPS://cdn.example:8443/v.mp4?x=1", true},
        {"http://127.0.0.1:8080/v.mp4", true},
        {"http://localhost/v.mp4", true},
        {"http://[::1]:9/v.mp4", true},
        {"http://cdn.example/v.mp4", false},
        {"http://127.0.0.1.evil.example/v.mp4", false},
        {"http://127.0.0.1@evil.example/v.mp4", false},
        {"https://user@cdn.example/v.mp4", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"clip.mp4", false},
        {"ftp://127.0.0.1/v.mp4", false},
        {"data:video/mp4;base64,AAAA", false},
        {"concat:/etc/passwd|/etc/hosts", false},
        {"https://cdn.example/a b.mp4", false},
        {"https://cdn.example/\n", false},
        {"", false},
    };
    // An empty refusal text means the address is accepted, so emptiness must match the ok column.
    for (const auto& c : cases) EXPECT_EQ(remote_media_refusal(c.url).empty(), c.ok) << c.url;
}

// A 2 x 2 red PNG, and the same with its header claiming 4096 x 4096.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02\x00"
    "\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x44\x0c\x10\x0a\x00\x1f"
    "\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    73);

// A view that copies nothing, so the string must outlive it. Temporaries such as kPng.substr(0,
// 40) last until the end of the full expression, which covers the call to decode_image.
std::span<const std::uint8_t> as_bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(ImageFile, TheHeaderIsCheckedBeforeDecoding) {
    DecodedImage ok = decode_image(as_bytes(kPng));
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_EQ(ok.width, 2);
    // 2 x 2 pixels of 4 bytes each.
    EXPECT_EQ(ok.rgba.size(), 16u);
    EXPECT_EQ(ok.rgba[0], 255);

    std::string huge = kPng;
    // The width is a big-endian number in bytes 16 to 19, after the 8-byte signature and the
    // chunk's 4-byte length and 4-byte type; the height follows in bytes 20 to 23. The header's
    // checksum is left stale, so getting the size message shows that the size is tested before the
    // checksum.
    huge[18] = '\x10';  // width 0x1000
    huge[19] = '\x00';
    huge[22] = '\x10';  // height 0x1000
    huge[23] = '\x00';
    DecodedImage refused = decode_image(as_bytes(huge));
    EXPECT_EQ(refused.error, "image of 4096 x 4096 pixels is over the limit of 2048 x 2048");
    EXPECT_TRUE(refused.rgba.empty());

    ImageLimits small;
    // Below the 73 bytes of the picture, so the size of the file alone is enough to refuse it.
    small.max_file_bytes = 50;
    EXPECT_NE(decode_image(as_bytes(kPng), small).error.find("over the limit of 50"), std::string::npos);
    // A chunk claiming 2 GB in a 73-byte file: refused before the decoder sizes a buffer by it.
    std::string bomb = kPng;
    // Offset 33 is the 8-byte signature plus the 25 bytes of the header chunk.
    bomb.replace(33, 4, "\x7f\xff\xff\xf0");  // the IDAT chunk's length
    EXPECT_EQ(decode_image(as_bytes(bomb)).error, "damaged PNG (a chunk runs past the end of the file)");
    for (std::string other : {std::string("BM") + std::string(60, '\0'), std::string("\xff\xd8\xff\xe0") + std::string(60, '\0'),
                              std::string("GIF89a") + std::string(60, '\0')})
        EXPECT_EQ(decode_image(as_bytes(other)).error, "not a PNG image");
    // Cut inside the second chunk's own 8-byte header, 7 bytes after the first chunk ends.
    EXPECT_FALSE(decode_image(as_bytes(kPng.substr(0, 40))).ok());
    EXPECT_FALSE(decode_image(as_bytes("<html>not found</html>")).ok());
    EXPECT_FALSE(decode_image({}).ok());
}

TEST(ImageFile, OnlyRegularFilesAreRead) {
    // A writable array, because mkdtemp replaces the X's in place.
    char t[] = "/tmp/overrun-image-XXXXXX";
    ASSERT_TRUE(mkdtemp(t));
    const std::filesystem::path dir = t;
    const std::string png = (dir / "a.png").string(), fifo = (dir / "b.png").string();
    std::FILE* f = std::fopen(png.c_str(), "wb");
    std::fwrite(kPng.data(), 1, kPng.size(), f);
    std::fclose(f);
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that skipped
    // the file type check would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(decode_image_file(png).ok());
    EXPECT_EQ(decode_image_file(fifo).error, "not a regular file");  // returns at once, no writer needed
    EXPECT_EQ(decode_image_file(dir.string()).error, "not a regular file");
    EXPECT_EQ(decode_image_file((dir / "missing.png").string()).error, "cannot open");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
