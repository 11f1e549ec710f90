// The ten screens and the one routine that switches between them.
#pragma once
#include <cstdint>

enum ScreenId : uint8_t {
    SCREEN_INTRO = 0, SCREEN_LEVEL, SCREEN_MAIN_MENU, SCREEN_WORLD_MAP, SCREEN_TUTORIAL,
    SCREEN_WORLD_COMPLETE, SCREEN_LEVEL_COMPLETE, SCREEN_GAME_OVER, SCREEN_HISCORE_ENTRY, SCREEN_ENDING
};

int32_t game_set_screen(uint8_t id);

void screen_intro();
void screen_level();
void screen_main_menu();
void screen_world_map();
void screen_tutorial();
void screen_level_complete();
void screen_game_over();
void screen_hiscore_entry();
void screen_ending();

// The controls step the main-menu and world-map screens share: menu navigation, sliders and
// choice cycles, activation and the back element.
// The plain menu navigation of a tick: up and down move the selection, action or Enter activates.
void menu_navigate();
void menu_screen_controls();
void draw_main_menu_backdrop();
void draw_game_over_backdrop();
