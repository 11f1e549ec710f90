// Named resource slots: every sprite and font the game draws, loaded on first use.
#pragma once
#include "engine/anim.h"
#include "engine/font.h"

extern Font* g_slot_font1;
extern Font* g_slot_font2;

Font* res_slot_get(Font** slot);

// For the game layer's picture groups (every slot but the menu picture set "imgs"):
// frees what each slot holds, fonts first, and empties it.
void res_free_slots();
// Empties those slots without freeing anything; the font slots too when fonts is set.
void res_forget_slots(bool fonts);
