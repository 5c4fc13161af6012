// Paints the UI's 9-slice images from the style table (data/ui_style.json): rounded
// rectangles with an edge, a soft top-to-bottom shade and a darker lip at the bottom.
// Same table, same bytes.
//
//   uigen STYLE_TABLE OUT_DIR     writes OUT_DIR/<file> for each image, then OUT_DIR/ui/.stamp

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "content/ui/ui_style.h"
#include "game/common/table_reader.h"

namespace {

using content::ui::SliceImage;
using engine::Vec4;

// Signed distance to a rounded box centred at the origin (half sizes hx, hy), negative inside.
float rounded_box(float x, float y, float hx, float hy, float r) {
    // The inner box, shrunk by r on each side, has its corners at the centres of the corner arcs;
    // qx and qy tell how far the point lies beyond it. With hx 31 and r 8, the point (31, 0) gives
    // qx 8, and 8 - 8 puts it exactly on the outline.
    const float qx = std::fabs(x) - (hx - r), qy = std::fabs(y) - (hy - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Colours are in straight alpha, so each is weighted by its own alpha and the sum is divided by
// the combined one.
Vec4 over(Vec4 top, Vec4 under) {
    const float a = top.a + under.a * (1.0f - top.a);
    // Two fully transparent layers would otherwise divide by zero in mix.
    if (a <= 0.0f) return Vec4(0.0f);
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1.0f - top.a)) / a; };
    return Vec4(mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a);
}

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

std::vector<std::uint8_t> paint(const SliceImage& im) {
    const int w = im.width, h = im.height;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
    // One pixel stays free on each side, so the image border does not cut off the softened
    // outline.
    const float hx = static_cast<float>(w) * 0.5f - 1.0f, hy = static_cast<float>(h) * 0.5f - 1.0f;
    const float r = static_cast<float>(im.radius);
    // The lip scales with the image: 4 pixels at height 96, and never under 2. Without shade there
    // is none.
    const float lip = im.shade > 0.0f ? static_cast<float>(std::max(2, im.height / 24)) : 0.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x) + 0.5f - static_cast<float>(w) * 0.5f;
            const float fy = static_cast<float>(y) + 0.5f - static_cast<float>(h) * 0.5f;  // y down
            const float d = rounded_box(fx, fy, hx, hy, r);
            // Coverage falls from 1 to 0 while d goes from -0.5 to 0.5, a ramp one pixel wide.
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover <= 0.0f) continue;
            // Lighter at the top, darker towards the bottom; the lip darker still.
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            // At shade 0.5 this runs from about 1.2 in the top row to about 0.8 in the bottom one.
            float k = 1.0f + im.shade * (0.5f - v) * 0.8f;
            if (lip > 0.0f && fy > hy - lip) k *= 1.0f - im.shade * 0.9f;
            Vec4 c(im.fill.r * k, im.fill.g * k, im.fill.b * k, im.fill.a);
            if (im.edge_width > 0) {
                // With an edge 2 wide, e is 1 from d = -1.5 outwards and 0 from d = -2.5 inwards.
                const float e = std::clamp(d + static_cast<float>(im.edge_width) + 0.5f, 0.0f, 1.0f);
                c = over(Vec4(im.edge.r, im.edge.g, im.edge.b, im.edge.a * e), c);
            }
            const std::size_t i = static_cast<std::size_t>((y * w + x) * 4);
            px[i] = byte(c.r);
            px[i + 1] = byte(c.g);
            px[i + 2] = byte(c.b);
            // Coverage goes into alpha alone; the colour stays undimmed, as straight alpha needs.
            px[i + 3] = byte(c.a * cover);
        }
    return px;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: uigen STYLE_TABLE OUT_DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    try {
        const content::ui::Style st = content::ui::load_style(argv[1]);
        const fs::path out = argv[2];
        for (const SliceImage& im : st.images) {
            const fs::path file = out / im.file;
            fs::create_directories(file.parent_path());
            const std::vector<std::uint8_t> px = paint(im);
            if (!stbi_write_png(file.string().c_str(), im.width, im.height, 4, px.data(), im.width * 4)) {
                std::fprintf(stderr, "uigen: cannot write %s\n", file.string().c_str());
                return 1;
            }
        }
        fs::create_directories(out / "ui");
        // The early returns above skip this, so the stamp appears after the last image has been
        // written.
        std::ofstream(out / "ui" / ".stamp") << "ok\n";
    } catch (const game::DataError& e) {
        std::fprintf(stderr, "uigen: %s\n", e.what());
        return 1;
    }
    return 0;
}
