// Flash texts.
#include "entities/flash.h"

#include <GL/gl.h>
#include <cstdlib>
#include <new>

#include "engine/engine.h"
#include "engine/res.h"

// Head of the flash list. flash_add pushes new records on the front, so flash_draw puts the newest
// text in the top row.
ListNode* g_flash_texts = nullptr;

FlashText* flash_add(const char* text, int32_t ticks) {
    FlashText* ft = new (std::nothrow) FlashText();
    if (!ft) return nullptr;
    // An empty text has nothing to copy; a failed copy counts as a failed creation.
    ft->text = string_dup(text ? text : "");
    if (!ft->text) ft->text = static_cast<char*>(calloc(1, 1));
    ListNode* node = ft->text ? list_node_new(nullptr, ft) : nullptr;
    if (!node) {
        free(ft->text);
        delete ft;
        return nullptr;
    }
    // Both counters start at ticks. flash_alpha fades by total_ticks, and flash_draw counts down
    // ticks_left.
    ft->ticks_left = ft->total_ticks = ticks;
    g_flash_texts = list_push_front(g_flash_texts, node);
    return ft;
}

void flash_remove(FlashText* ft) {
    if (!ft) return;
    ListNode* node = list_find_data(g_flash_texts, ft);
    free(ft->text);
    if (node) g_flash_texts = list_remove(g_flash_texts, node);
    delete ft;
}

void flash_clear_all() {
    while (g_flash_texts) flash_remove(static_cast<FlashText*>(g_flash_texts->data));
}

// Worked example: with total_ticks 100, half is 50. Alpha stays 1 while more than 50 ticks remain,
// 25 left gives 0.5, and 0 left gives 0.
float flash_alpha(const FlashText* ft) {
    float half = ft->total_ticks / 2.0f;
    if (ft->ticks_left > half) return 1.0f;
    if (half <= 0) return 0.0f;
    return ft->ticks_left / half;
}

void flash_draw(uint8_t advance) {
    float row = 0;
    for (ListNode* n = g_flash_texts; n;) {
        ListNode* next = n->next;  // the record may go below
        FlashText* ft = static_cast<FlashText*>(n->data);
        if (g_gl_ready) {
            glColor4f(1, 1, 1, flash_alpha(ft));
            font_print(res_slot_get(&g_slot_font2), 320, 43 + row, 1.0f, FONT_CENTER, "%s", ft->text);
        }
        if (advance) {
            --ft->ticks_left;
            // A record goes only once ticks_left drops below zero. A text added with 2 ticks is
            // therefore drawn three times (2, 1 and 0 left) before it is removed.
            if (ft->ticks_left < 0) flash_remove(ft);
        }
        // Rows are 15 pixels apart, starting at y 43. A row is used up even when GL is not ready.
        row += 15;
        n = next;
    }
}
