// Flash texts: short centred message lines near the top of the playfield that fade out.
#pragma once
#include <cstdint>

#include "engine/list.h"

struct FlashText {
    char* text = nullptr;     // own copy
    int32_t ticks_left = 0;
    int32_t total_ticks = 0;  // lifetime given at creation
};

// Newest at the head; the list owns the records and their texts.
extern ListNode* g_flash_texts;

FlashText* flash_add(const char* text, int32_t ticks);
void flash_remove(FlashText* ft);
void flash_clear_all();
// Draws every text (with a GL window) and, when advance is set, ages them.
void flash_draw(uint8_t advance);
// The alpha a text is drawn with: 1 for its first half, then fading to 0.
float flash_alpha(const FlashText* ft);
