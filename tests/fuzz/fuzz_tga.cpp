// The TGA decoder over arbitrary bytes.
#include <allegro.h>

#include <cstddef>
#include <cstdint>

#include "engine/tga.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init_library();
    if (size > 0x7FFFFFFF) return 0;
    BITMAP* b = tga_load_mem(data, static_cast<int32_t>(size));
    if (b) {
        // Touch every pixel row the decoder claims to have written.
        volatile unsigned sum = 0;
        for (int y = 0; y < b->h; y++) sum = sum ^ static_cast<unsigned>(getpixel(b, b->w - 1, y));
        destroy_bitmap(b);
    }
    return 0;
}
