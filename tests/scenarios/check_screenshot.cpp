// Checks a screenshot of a mission in play: the right size, a lit world (many colours,
// light and shade), the heads-up display's white text and green health bar.
// `check_screenshot --same A.png B.png` compares two pictures of the same frame (the
// desktop GL and the GLES context): see same_picture() for the tolerance.
// `check_screenshot --letterbox FILE.png` checks a portrait window's picture.
// `check_screenshot --placeholders FILE.png`: the missing icons' placeholders show.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <set>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

// Both contexts run on the same rasteriser here, so the pictures may differ only where
// shader arithmetic rounds differently: at most 0.5 % of pixels may differ by more than 8
// levels in a channel, none by more than 64 outside 0.05 % (edge pixels, glyph seams), and
// the mean difference must stay under 0.5 levels. A wrong precision, a missing effect or a
// lost draw moves thousands of pixels by far more.
int same_picture(const char* a_path, const char* b_path) {
    int w = 0, h = 0, n = 0, w2 = 0, h2 = 0;
    unsigned char* a = stbi_load(a_path, &w, &h, &n, 3);
    unsigned char* b = stbi_load(b_path, &w2, &h2, &n, 3);
    if (!a || !b) {
        std::fprintf(stderr, "%s: not a readable PNG\n", a ? b_path : a_path);
        return 1;
    }
    if (w != w2 || h != h2) {
        std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", w, h, w2, h2);
        return 1;
    }
    long over8 = 0, over64 = 0;
    double sum = 0;
    for (long i = 0; i < static_cast<long>(w) * h; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int d = std::abs(a[3 * i + c] - b[3 * i + c]);
            sum += d;
            if (d > worst) worst = d;
        }
        if (worst > 8) ++over8;
        if (worst > 64) ++over64;
    }
    stbi_image_free(a);
    stbi_image_free(b);
    const double pixels = static_cast<double>(w) * h;
    const double mean = sum / (pixels * 3);
    std::printf("%dx%d: %ld pixels differ by more than 8, %ld by more than 64, mean difference %.3f\n", w, h, over8,
                over64, mean);
    bool ok = over8 <= pixels * 0.005 && over64 <= pixels * 0.0005 && mean < 0.5;
    if (!ok) std::fprintf(stderr, "%s and %s are not the same picture\n", a_path, b_path);
    return ok ? 0 : 1;
}

// A portrait window: black bars above and below a 16:9 band that holds the lit level and
// its heads-up display.
int letterboxed(const char* path) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path, &w, &h, &n, 3);
    if (!px) {
        std::fprintf(stderr, "%s: not a readable PNG\n", path);
        return 1;
    }
    const int band = w * 9 / 16, top = (h - band) / 2;
    long lit_bars = 0, white = 0;
    std::set<int> colours;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px + 3 * (static_cast<long>(y) * w + x);
            const bool in_band = y >= top + 2 && y < top + band - 2;
            const bool in_bar = y < top - 1 || y > top + band + 1;
            if (in_bar && (p[0] > 8 || p[1] > 8 || p[2] > 8)) ++lit_bars;
            if (in_band) {
                colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
                if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++white;
            }
        }
    stbi_image_free(px);
    std::printf("%dx%d letterboxed: %ld lit pixels in the bars, %zu colours and %ld white in the band\n", w, h,
                lit_bars, colours.size(), white);
    bool ok = h > w && lit_bars == 0 && colours.size() > 100 && white > 100;
    if (!ok) std::fprintf(stderr, "%s is not the level in a landscape band between black bars\n", path);
    return ok ? 0 : 1;
}

}  // namespace

// Shadowed ground: in the band of street below the horizon and above the heads-up
// controls, a share of the ground lies in shade, well darker than the sunlit ground
// around it (texture detail alone stays within a narrow range of the lit level).
int shadowed_ground(const char* path) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path, &w, &h, &n, 3);
    if (!px) {
        std::fprintf(stderr, "%s: not a readable PNG\n", path);
        return 1;
    }
    std::vector<int> lum;
    for (int y = h * 62 / 100; y < h * 76 / 100; ++y)
        for (int x = w * 30 / 100; x < w * 62 / 100; ++x) {
            const unsigned char* p = px + 3 * (static_cast<long>(y) * w + x);
            lum.push_back(p[0] * 3 + p[1] * 6 + p[2]);
        }
    stbi_image_free(px);
    std::sort(lum.begin(), lum.end());
    const int lit = lum[lum.size() * 9 / 10];
    long shade = 0;
    for (int l : lum)
        if (l * 10 < lit * 6) ++shade;
    const double share = static_cast<double>(shade) / static_cast<double>(lum.size());
    std::printf("%s: lit ground %d, %.1f %% of the ground in shade\n", path, lit / 10, share * 100.0);
    const bool ok = lit > 400 && share > 0.08;
    if (!ok) std::fprintf(stderr, "%s shows no shadowed ground\n", path);
    return ok ? 0 : 1;
}

// An icon whose file is missing is drawn as magenta and black squares: they show.
int shows_placeholders(const char* path) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path, &w, &h, &n, 3);
    if (!px) {
        std::fprintf(stderr, "%s: not a readable PNG\n", path);
        return 1;
    }
    long magenta = 0;
    for (long i = 0; i < static_cast<long>(w) * h; ++i)
        if (px[3 * i] > 200 && px[3 * i + 1] < 60 && px[3 * i + 2] > 150) ++magenta;
    stbi_image_free(px);
    std::printf("%ld magenta pixels\n", magenta);
    if (magenta < 2000) std::fprintf(stderr, "%s shows no placeholder where the icons belong\n", path);
    return magenta < 2000 ? 1 : 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--same") == 0) return same_picture(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--shadowed-ground") == 0) return shadowed_ground(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--placeholders") == 0) return shows_placeholders(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--letterbox") == 0) return letterboxed(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: check_screenshot FILE.png\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 3);
    if (!px) {
        std::fprintf(stderr, "%s: not a readable PNG\n", argv[1]);
        return 1;
    }
    std::set<int> colours;
    long white = 0, green = 0, dark = 0, bright = 0;
    for (int i = 0; i < w * h; ++i) {
        int r = px[3 * i], g = px[3 * i + 1], b = px[3 * i + 2];
        colours.insert((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        if (r > 230 && g > 230 && b > 230) ++white;
        if (g > 150 && r < 100 && b < 100) ++green;
        int lum = (r + g + b) / 3;
        if (lum < 50) ++dark;
        if (lum > 110) ++bright;
    }
    stbi_image_free(px);
    std::printf("%dx%d, %zu colours, white %ld, green %ld, dark %ld, bright %ld\n", w, h, colours.size(), white,
                green, dark, bright);
    bool ok = w == 1280 && h == 720 && colours.size() > 150 && white > 500 && green > 2000 && dark > 10000 &&
              bright > 10000;
    if (!ok) std::fprintf(stderr, "%s does not look like a lit level with its heads-up display\n", argv[1]);
    return ok ? 0 : 1;
}
