// The high-score table in resource/game.qar and the name entry.
#pragma once
#include <cstdint>

struct HiscoreEntry {
    char name[12];   // terminated: up to 10 characters typed, 11 from the file
    uint32_t score;  // compared unsigned
    uint8_t rank;    // 0..5, shown as 'F' - rank
};
// The ten best, best first.
extern HiscoreEntry g_hiscores[10];

extern char g_name_entry[11];
extern int8_t g_name_cursor;
extern int8_t g_name_wheel_sel;

int32_t hiscore_load();
int32_t hiscore_save();
void hiscore_insert(const char* name, int32_t score, uint8_t rank);
// The 1-based place the score would take, 0 for none.
int32_t hiscore_position(int32_t score, int32_t rank);
