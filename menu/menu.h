// Menu screens and their actions; unlocked secrets and switched-on cheats.
#pragma once
#include <cstdint>

enum CheatId : uint8_t { CHEAT_ANY = 0, CHEAT_RESTORE, CHEAT_ALL_WEAPONS, CHEAT_GENOCIDE, CHEAT_NINE_LIVES, CHEAT_NINE_CONTINUES };

extern uint8_t g_unlocked[10];
extern uint8_t g_cheats_enabled[10];

void menu_give_up();
void menu_resume();
