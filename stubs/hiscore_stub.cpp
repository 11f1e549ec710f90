// Stand-in for the high-score table.
#include "game/hiscore.h"

char g_name_entry[11];

int32_t hiscore_load() { return 0; }
int32_t hiscore_save() { return 1; }
void hiscore_insert(const char*, int32_t, uint8_t) {}
