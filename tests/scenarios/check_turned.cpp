// Checks two screenshots of one run: the second shows another view than the first. Pixels
// of the lower 60 % of the frame (the world, not the sky) are compared; at least a quarter of
// them must have changed clearly.
#include <cstdio>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: check_turned BEFORE.png AFTER.png\n");
        return 2;
    }
    int w = 0, h = 0, n = 0, w2 = 0, h2 = 0;
    unsigned char* pa = stbi_load(argv[1], &w, &h, &n, 3);
    unsigned char* pb = stbi_load(argv[2], &w2, &h2, &n, 3);
    if (!pa || !pb || w != w2 || h != h2) {
        std::fprintf(stderr, "%s, %s: not two readable PNGs of one size\n", argv[1], argv[2]);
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
    if (share < 0.25) std::fprintf(stderr, "%s and %s show the same view: the look did not turn\n", argv[1], argv[2]);
    return share >= 0.25 ? 0 : 1;
}
