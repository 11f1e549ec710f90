// TGA decoder for true-colour images (types 2 and 10) at 15, 16, 24 and 32 bits, either row order.
#pragma once
#include <cstdint>

struct BITMAP;

// Largest width or height accepted; bigger (or 0) images are refused before anything is allocated.
constexpr int32_t TGA_MAX_SIDE = 8192;

// Read position in the buffer being decoded (qar_convert_item resets it before each decode).
extern int32_t g_tga_pos;

// Decodes the image in buf (size bytes) into a new memory bitmap, or null.
BITMAP* tga_load_mem(const uint8_t* buf, int32_t size);
