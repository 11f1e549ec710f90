// Drawing of the menu elements by type.
#include "engine/engine.h"
#include "menu/gui.h"

void gui_draw_element(GuiElement* el) {
    if (!el) return;
    if (el->type == GUI_COUNTDOWN) g_menu_countdown_drawn = 1;
}

void gui_draw_map_link(int32_t, int32_t, int32_t) {}
