// The menu screens: the builder of every menu state and the actions that only request a state.
#include "engine/ctl.h"
#include "game/game.h"
#include "menu/gui.h"
#include "menu/menu.h"

uint8_t g_unlocked[10];
uint8_t g_cheats_enabled[10];

namespace {

// Finishing a build shows the state built, except for the states that leave play running.
bool finishes_as_none(int32_t state) { return state == MENU_RESUME || state == MENU_START_LEVEL; }

void request(int32_t s) { g_menu_request = s; }

}  // namespace

void gui_build_screen(int32_t state) {
    g_menu_back = nullptr;
    g_menu_selected = nullptr;
    switch (state) {
        case MENU_OPTIONS: case MENU_VIDEO: case MENU_AUDIO: case MENU_CONTROLS: case MENU_KEYBOARD:
        case MENU_JOYSTICK: case MENU_CHEATS: case MENU_SYSTEM:
            menu_build_settings(state);
            break;
        case MENU_AFTERMATH: case MENU_SECRETS:
            menu_build_verdict(state);
            break;
        case MENU_WORLD_MAP: case MENU_LEAVE_LEVEL: case MENU_ENTER_MAP: case MENU_TO_MAIN:
        case MENU_PENALTY_TO_MAP: case MENU_TO_INTRO: case MENU_START_LEVEL: case MENU_RESPAWN:
        case MENU_WORLD_DONE: case MENU_SAVE_EXIT: case MENU_LOAD_GAME:
            menu_build_map(state);
            break;
        case MENU_TUTORIAL_PAGE:
            menu_build_tutorial_page();
            break;
        case MENU_RESUME:
            request(MENU_NONE);
            break;
        default:
            break;
    }
    g_menu_pressed = nullptr;
    g_menu_state = finishes_as_none(state) ? MENU_NONE : state;
}

void menu_open_new_game() { request(MENU_NEW_GAME); }
void menu_hidden_new_game() {
    if (g_continues) request(MENU_NEW_GAME);
}
void menu_open_pause() { request(MENU_PAUSE); }
void menu_open_main() { request(MENU_MAIN); }
void menu_open_top_ten() { request(MENU_TOP_TEN); }
void menu_open_options() { request(MENU_OPTIONS); }
void menu_open_credits() { request(MENU_CREDITS); }
void menu_resume() {
    request(MENU_RESUME);
    g_input_mode = INPUT_MODE_GAME;
}
void menu_open_give_up() { request(MENU_GIVE_UP); }
void menu_quit() { request(MENU_QUIT); }
void menu_open_world_map() { request(MENU_WORLD_MAP); }
void menu_return_to_map() { request(MENU_ENTER_MAP); }
void menu_give_up() { request(MENU_TO_MAIN); }
void menu_give_up_confirm() {
    if (g_menu_state == MENU_GIVE_UP) g_gave_up = 1;
    request(MENU_LEAVE_LEVEL);
}
void menu_open_joystick() { request(MENU_JOYSTICK); }
void menu_open_keyboard() { request(MENU_KEYBOARD); }
void menu_save_exit() { request(MENU_SAVE_EXIT); }
void menu_load_game() { request(MENU_LOAD_GAME); }
