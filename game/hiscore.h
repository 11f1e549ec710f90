// The high-score table in resource/game.qar and the name entry.
#pragma once
#include <cstdint>

extern char g_name_entry[11];

int32_t hiscore_load();
int32_t hiscore_save();
void hiscore_insert(const char* name, int32_t score, uint8_t rank);
