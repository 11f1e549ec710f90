// Stand-in for the menu engine and the menu screens.
#include <GL/gl.h>

#include "engine/engine.h"
#include "menu/gui.h"
#include "menu/menu.h"

int32_t g_menu_state = MENU_NONE;
std::atomic<int32_t> g_menu_request{MENU_NONE};
GuiElement* g_menu_selected = nullptr;
GuiElement* g_menu_timeout_node = nullptr;
float g_menu_fade = 0;
uint8_t g_menu_countdown_drawn = 0;
GuiElement* g_menu_back = nullptr;
GuiElement* g_menu_pressed = nullptr;
float g_menu_alpha = 0, g_menu_alpha_half = 0, g_menu_alpha_quarter = 0;
int32_t g_menu_res_choice = 1;
int32_t g_menu_particle_choice = 1;
uint8_t g_unlocked[10];
uint8_t g_cheats_enabled[10];

void gui_reset() { g_menu_state = MENU_NONE; g_menu_request = MENU_MAIN; }
void gui_free_all() {}
void gui_activate(GuiElement*) {}
// No menu state is built yet: a requested one shows nothing.
void gui_update(uint8_t) {}
void gui_select_prev(int32_t) {}
void gui_select_next(int32_t) {}
void gui_draw_quad(float x1, float y1, float x2, float y2, uint32_t, int) {
    if (!g_gl_ready) return;
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glVertex3f(x1, y1, -1.01f);
    glVertex3f(x2, y1, -1.01f);
    glVertex3f(x2, y2, -1.01f);
    glVertex3f(x1, y2, -1.01f);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}
void menu_give_up() {}
void menu_resume() {}
