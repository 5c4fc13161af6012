// Checks a windowed screenshot of the main menu on a phone stand-in: the network's test
// banner (320 x 50, its pale card with dark lettering) is drawn at the bottom centre.
#include <cstdio>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: check_ad_banner FILE.png\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 3);
    if (!px) {
        std::fprintf(stderr, "%s: not a readable PNG\n", argv[1]);
        return 1;
    }
    long card = 0, ink = 0, total = 0;
    for (int y = h - 50; y < h; ++y)
        for (int x = w / 2 - 160; x < w / 2 + 160; ++x) {
            const unsigned char* p = px + 3 * (y * w + x);
            ++total;
            if (p[0] > 230 && p[1] > 220 && p[2] > 160 && p[2] < 200) ++card;
            if (p[0] < 90 && p[1] < 90 && p[2] < 90) ++ink;
        }
    stbi_image_free(px);
    std::printf("%dx%d, banner area: card %ld, lettering %ld of %ld\n", w, h, card, ink, total);
    const bool ok = w == 1280 && h == 720 && card > total * 6 / 10 && ink > 100;
    if (!ok) std::fprintf(stderr, "%s shows no test banner at the bottom centre\n", argv[1]);
    return ok ? 0 : 1;
}
