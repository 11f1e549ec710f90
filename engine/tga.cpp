#include "engine/tga.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cstring>

int32_t g_tga_pos = 0;

namespace {

// The buffer being decoded. Reads past its end give 0 and mark the decode as failed, so a
// truncated image never reads foreign memory and never yields a bitmap.
const uint8_t* s_buf = nullptr;
int32_t s_size = 0;
bool s_short = false;

int tga_getc() {
    if (g_tga_pos < 0 || g_tga_pos >= s_size) {
        s_short = true;
        return 0;
    }
    return s_buf[g_tga_pos++];
}

int tga_getw() {
    int lo = tga_getc();
    int hi = tga_getc();
    return lo | hi << 8;
}

int32_t tga_read_bytes(int32_t n) {
    for (int32_t i = 0; i < n; i++) tga_getc();
    return n;
}

uint32_t tga_single32() {
    int b = tga_getc(), g = tga_getc(), r = tga_getc(), a = tga_getc();
    return static_cast<uint32_t>(makeacol32(r, g, b, a));
}

uint32_t tga_single24() {
    int b = tga_getc(), g = tga_getc(), r = tga_getc();
    return static_cast<uint32_t>(makecol24(r, g, b));
}

uint16_t tga_single16() {
    int v = tga_getw();
    int r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
    return static_cast<uint16_t>(r << _rgb_r_shift_15 | g << _rgb_g_shift_15 | b << _rgb_b_shift_15);
}

void store(uint8_t* row, int depth, int x, uint32_t c) {
    switch (depth) {
        case 32: memcpy(row + 4 * x, &c, 4); break;
        case 24:
            row[3 * x] = static_cast<uint8_t>(c);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
            break;
        default: {
            uint16_t v = static_cast<uint16_t>(c);
            memcpy(row + 2 * x, &v, 2);
        }
    }
}

uint32_t read_pixel(int depth) {
    switch (depth) {
        case 32: return tga_single32();
        case 24: return tga_single24();
        default: return tga_single16();
    }
}

// Stores n pixels from x on; returns the position after them. Whole rows of 32-bit pixels that
// lie inside the buffer take the short road (pictures are mostly that).
int tga_raw(uint8_t* row, int depth, int x, int n) {
    if (depth == 32 && g_tga_pos >= 0 && static_cast<int64_t>(s_size) - g_tga_pos >= 4 * static_cast<int64_t>(n)) {
        const uint8_t* p = s_buf + g_tga_pos;
        uint32_t* out = reinterpret_cast<uint32_t*>(row) + x;
        for (int i = 0; i < n; i++, p += 4) out[i] = static_cast<uint32_t>(makeacol32(p[2], p[1], p[0], p[3]));
        g_tga_pos += 4 * n;
        return x + n;
    }
    for (int i = 0; i < n; i++) store(row, depth, x + i, read_pixel(depth));
    return x + n;
}

// One row from run-length packets; a packet that overruns the row is read whole and its excess
// pixels are dropped.
void tga_rle(uint8_t* row, int depth, int width) {
    int count = 0;
    while (count < width && !s_short) {
        int c = tga_getc();
        int len = (c & 0x7F) + 1;
        if (c & 0x80) {
            uint32_t p = read_pixel(depth);
            for (int i = 0; i < len; i++)
                if (count + i < width) store(row, depth, count + i, p);
        } else {
            for (int i = 0; i < len; i++) {
                uint32_t p = read_pixel(depth);
                if (count + i < width) store(row, depth, count + i, p);
            }
        }
        count += len;
    }
}

}  // namespace

BITMAP* tga_load_mem(const uint8_t* buf, int32_t size) {
    if (!buf || size < 18) return nullptr;
    // Every decode reads its buffer from the start.
    g_tga_pos = 0;
    s_buf = buf;
    s_size = size;
    s_short = false;
    int id_length = tga_getc();
    int palette_type = tga_getc();
    int image_type = tga_getc();
    tga_getw();  // first colour-map entry
    tga_getw();  // colour-map length
    tga_getc();  // colour-map entry size
    tga_getw();  // x origin
    tga_getw();  // y origin
    int width = tga_getw();
    int height = tga_getw();
    int bpp = tga_getc();
    int descriptor = tga_getc();
    tga_read_bytes(id_length);
    if (s_short || palette_type != 0) return nullptr;
    bool packed = (image_type & 8) != 0;
    if ((image_type & 7) != 2) return nullptr;
    int depth, want, bytes;
    if (bpp == 15 || bpp == 16) {
        depth = 15;
        bytes = 2;
        want = _color_load_depth(15, FALSE);
    } else if (bpp == 24 || bpp == 32) {
        depth = bpp;
        bytes = bpp / 8;
        want = _color_load_depth(bpp, bpp == 32);
    } else {
        return nullptr;
    }
    // Sizes come from the file: refuse what the data cannot fill before allocating anything.
    if (width <= 0 || height <= 0 || width > TGA_MAX_SIDE || height > TGA_MAX_SIDE) return nullptr;
    int64_t left = size - g_tga_pos;
    int64_t need = packed ? static_cast<int64_t>(height) * ((width + 127) / 128) * (1 + bytes)
                          : static_cast<int64_t>(width) * height * bytes;
    if (need > left) return nullptr;

    BITMAP* bmp = create_bitmap_ex(depth, width, height);
    if (!bmp) return nullptr;
    *allegro_errno = 0;
    for (int y = height; y >= 1 && !s_short; y--) {
        int target = (descriptor & 0x20) ? height - y : y - 1;
        uint8_t* row = bmp->line[target];
        if (packed) tga_rle(row, depth, width);
        else tga_raw(row, depth, 0, width);
    }
    if (s_short || *allegro_errno) {
        destroy_bitmap(bmp);
        return nullptr;
    }
    if (want != depth) bmp = _fixup_loaded_bitmap(bmp, nullptr, want);
    return bmp;
}
