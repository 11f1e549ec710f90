// Stand-in for the menu engine and the menu screens.
#include <GL/gl.h>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "menu/gui.h"
#include "game/game.h"
#include "menu/menu.h"

int32_t g_menu_state = MENU_NONE;
// Requests are atomic, so one can be stored from another thread. The request functions below only
// store into it; only gui_reset here ever writes g_menu_state.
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
// As globals, these two tables start zero-filled.
uint8_t g_unlocked[10];
uint8_t g_cheats_enabled[10];

// Clears the shown state and asks for the main menu in one step.
void gui_reset() { g_menu_state = MENU_NONE; g_menu_request = MENU_MAIN; }
void gui_free_all() {}
void gui_activate(GuiElement*) {}
// No menu state is built yet: a requested one shows nothing.
void gui_update(uint8_t) {}
void gui_build_screen(int32_t) {}
void gui_select_prev(int32_t) {}
void gui_select_next(int32_t) {}
// Draws an untextured quad at depth -1.01 in the current GL colour, since the colour and the last
// argument are ignored. Texturing is turned back on afterwards.
void gui_draw_quad(float x1, float y1, float x2, float y2, uint32_t, int) {
    // Before GL is ready there is no context to draw into, so the call does nothing.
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

// Every request function below goes through this one store into g_menu_request.
static void request(int32_t s) { g_menu_request = s; }
void menu_open_new_game() { request(MENU_NEW_GAME); }
void menu_hidden_new_game() {
    // The hidden new-game entry asks for the new-game screen only while g_continues is nonzero.
    if (g_continues) request(MENU_NEW_GAME);
}
void menu_open_pause() { request(MENU_PAUSE); }
void menu_open_main() { request(MENU_MAIN); }
void menu_open_top_ten() { request(MENU_TOP_TEN); }
void menu_open_options() { request(MENU_OPTIONS); }
void menu_open_credits() { request(MENU_CREDITS); }
// Nothing builds the requested states yet, so resuming or giving up requests nothing.
void menu_resume() {}
void menu_open_give_up() { request(MENU_GIVE_UP); }
void menu_quit() { request(MENU_QUIT); }
void menu_open_world_map() { request(MENU_WORLD_MAP); }
void menu_return_to_map() { request(MENU_ENTER_MAP); }
void menu_give_up() {}
void menu_give_up_confirm() {
    // g_gave_up is set only when the confirmation comes from the give-up screen. Leaving the level
    // is requested either way.
    if (g_menu_state == MENU_GIVE_UP) g_gave_up = 1;
    request(MENU_LEAVE_LEVEL);
}
void menu_open_joystick() { request(MENU_JOYSTICK); }
void menu_open_keyboard() { request(MENU_KEYBOARD); }
void menu_save_exit() { request(MENU_SAVE_EXIT); }
void menu_load_game() { request(MENU_LOAD_GAME); }
