// Checks a screenshot of a mission in play: the right size, a lit world (many colours,
// light and shade), the heads-up display's white text and green health bar.
#include <cstdio>
#include <set>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

// `--turned A B`: the second picture shows another view than the first. Pixels of the
// lower 60 % of the frame (the world, not the sky) are compared; at least a quarter of them
// must have changed clearly.
int turned(const char* a, const char* b) {
    int w = 0, h = 0, n = 0, w2 = 0, h2 = 0;
    unsigned char* pa = stbi_load(a, &w, &h, &n, 3);
    unsigned char* pb = stbi_load(b, &w2, &h2, &n, 3);
    if (!pa || !pb || w != w2 || h != h2) {
        std::fprintf(stderr, "%s, %s: not two readable PNGs of one size\n", a, b);
        return 1;
    }
    long changed = 0, total = 0;
    for (int y = h * 4 / 10; y < h; ++y)
        for (int x = 0; x < w; ++x, ++total) {
            const int i = 3 * (y * w + x);
            int d = 0;
            for (int c = 0; c < 3; ++c) d += pa[i + c] > pb[i + c] ? pa[i + c] - pb[i + c] : pb[i + c] - pa[i + c];
            if (d > 60) ++changed;
        }
    stbi_image_free(pa);
    stbi_image_free(pb);
    const double share = static_cast<double>(changed) / static_cast<double>(total);
    std::printf("%.1f %% of the view changed\n", 100.0 * share);
    if (share < 0.25) std::fprintf(stderr, "%s and %s show the same view: the look did not turn\n", a, b);
    return share >= 0.25 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--turned") return turned(argv[2], argv[3]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: check_screenshot FILE.png | check_screenshot --turned A.png B.png\n");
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
