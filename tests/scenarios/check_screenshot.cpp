// Checks a screenshot of a mission in play: the right size, a lit world (many colours,
// light and shade), the heads-up display's white text and green health bar.
#include <cstdio>
#include <set>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

int main(int argc, char** argv) {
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
