// Stand-in for animations, fonts and resource slots.
#include "engine/anim.h"
#include "engine/font.h"
#include "engine/res.h"

Font* g_slot_font1 = nullptr;
Font* g_slot_font2 = nullptr;

void anim_init() {}
void anim_cleanup() {}
void anim_destroy(Animation*) {}
void font_free(Font*) {}
void font_print(Font*, float, float, float, uint8_t, const char*, ...) {}
Font* res_slot_get(Font** slot) { return *slot; }
void res_free_slots() {}
void res_forget_slots(bool) {}
