// The bitmap fonts and text output.
#pragma once
#include <cstdint>

struct Font;

enum FontFlags : uint8_t { FONT_FIXED = 0x01, FONT_RIGHT = 0x02, FONT_LEFT = 0x04, FONT_CENTER = 0x10, FONT_VCENTER = 0x20 };

void font_free(Font* font);
void font_print(Font* font, float x, float y, float scale, uint8_t flags, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));
