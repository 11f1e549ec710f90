// Stand-in for the high-score table and the name-entry screen.
#include "game/hiscore.h"
#include "game/screen.h"

HiscoreEntry g_hiscores[10];
char g_name_entry[11];
int8_t g_name_cursor = 0;
int8_t g_name_wheel_sel = 0;

int32_t hiscore_load() { return 0; }
int32_t hiscore_save() { return 1; }
void hiscore_insert(const char*, int32_t, uint8_t) {}
int32_t hiscore_position(int32_t, int32_t) { return 0; }

void screen_hiscore_entry() {}
