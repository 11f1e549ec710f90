// The bitmap fonts: a grid image cut into 256 glyph textures, and text output.
#pragma once
#include <cstdint>
#include <vector>

struct Animation;
struct BITMAP;

struct Font {
    Animation* anim = nullptr;  // 256 frames, glyph i = frame i; registered without a name
};

enum FontFlags : uint8_t { FONT_FIXED = 0x01, FONT_RIGHT = 0x02, FONT_LEFT = 0x04, FONT_CENTER = 0x10, FONT_VCENTER = 0x20 };

Font* font_create();
void font_free(Font* font);
Font* font_load(const char* name);
int32_t font_draw_char(Font* font, float x, float y, float scale, uint8_t flags, uint8_t c);
void font_print(Font* font, float x, float y, float scale, uint8_t flags, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));
void font_flash_text(Font* font, float x, float y, float scale, float progress, uint8_t flags, const char* fmt, ...)
    __attribute__((format(printf, 7, 8)));
// Width of text as font_print measures it.
float font_text_width(Font* font, float scale, uint8_t flags, const char* text);

// One glyph cell of a grid image: code, left, top, width, height (width or height 0: empty).
struct FontCell {
    int32_t code, x, y, w, h;
};
// Cuts a grid image into cells in reading order. 0 ok, 1 when pixel (0, 0) is not magenta,
// 2 when fewer than 15 row lines are found.
int32_t font_cut_grid(BITMAP* grid, std::vector<FontCell>* cells);
