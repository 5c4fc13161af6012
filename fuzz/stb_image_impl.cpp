// The image decoders compiled into the harness itself, so libFuzzer sees (and steers by)
// their branches; the game links Debian's build of the same header.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
