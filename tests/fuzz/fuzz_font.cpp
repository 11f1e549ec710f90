// The font grid cutter: arbitrary bytes as a grid image, cut into cells, each cell cut out and
// padded the way the loader does (headless: no textures).
#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/anim.h"
#include "engine/font.h"
#include "engine/tga.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init_library();
    if (size > 0x7FFFFFFF) return 0;
    BITMAP* grid = tga_load_mem(data, static_cast<int32_t>(size));
    if (!grid) return 0;
    std::vector<FontCell> cells;
    if (font_cut_grid(grid, &cells) == 0) {
        Animation* a = anim_create("", 256);
        int last = -1;
        for (const FontCell& c : cells) {
            if (c.code <= last || c.code > 255) __builtin_trap();  // codes only grow, and stay glyphs
            last = c.code;
            if (c.w < 1 || c.h < 1) continue;
            if (c.x < 0 || c.y < 0 || c.x + c.w > grid->w || c.y + c.h > grid->h) __builtin_trap();
            BITMAP* sub = create_sub_bitmap(grid, c.x, c.y, c.w, c.h);
            if (!sub) continue;
            anim_set_frame_image(a, static_cast<uint32_t>(c.code), sub);
            destroy_bitmap(sub);
        }
        anim_destroy(a);
    }
    destroy_bitmap(grid);
    return 0;
}
