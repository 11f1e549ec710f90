// Stand-in for the world-map panel, its hand-offs, the run start and the tutorial steps.
#include "menu/menu.h"

void menu_build_map(int32_t) {}
void menu_build_tutorial_page() {}
void menu_open_tutorial() {}
void menu_tutorial_exit() {}
void menu_tutorial_next() {}
void menu_tutorial_resume() {}
void menu_start_easy() {}
void menu_start_normal() {}
void menu_start_hard() {}
void menu_restart_game() {}
void menu_continue_world() {}

#include "entities/ent.h"

Entity* g_tutorial_drone = nullptr;
