// The high-score table in resource/game.qar (with the unlocked secrets and the saved-game token)
// and the name-entry screen.
#pragma once
#include <cstddef>
#include <cstdint>

struct HiscoreEntry {
    char name[12];    // terminated: up to 10 characters from the name entry, up to 11 from the file
    uint32_t score;   // compared unsigned
    uint8_t rank;     // 0..5, shown as 'F' - rank
};

extern HiscoreEntry g_hiscores[10];

// The file's 186 bytes: for entry i at 16 i the 11 name bytes, the rank, the score big-endian;
// then the ten unlock bytes at 160 and the token at 170.
constexpr size_t HISCORE_FILE_SIZE = 186;
constexpr size_t HISCORE_ENTRIES_SIZE = 160;

struct HiscoreFile {
    HiscoreEntry entries[10];
    uint8_t unlocked[10];
    uint8_t token[16];
};

enum HiscoreRead : uint8_t {
    HISCORE_SHORT = 0,     // ends inside the entries: nothing taken
    HISCORE_ENTRIES,       // the entries, and the unlock and token bytes as far as the file goes
    HISCORE_COMPLETE,      // all 186 bytes
};

void hiscore_encode(const HiscoreFile& f, uint8_t out[HISCORE_FILE_SIZE]);
// Takes from the bytes what they hold into *f; values the bytes do not reach stay as they were.
// Every name comes out terminated.
HiscoreRead hiscore_decode(const uint8_t* data, size_t size, HiscoreFile* f);
// The packed file at path decoded into *f (HISCORE_SHORT also when it does not open).
HiscoreRead hiscore_read_file(const char* path, HiscoreFile* f);
// The stored table: resource/game.qar, or its backup when that file is missing or cut short
// (a save stopped between its steps), whichever holds more.
HiscoreRead hiscore_read_stored(HiscoreFile* f);
// The table, the unlocks and the token as they are in memory.
void hiscore_current(HiscoreFile* f);

void hiscore_clear_entry(int32_t index);
void hiscore_clear_all();
void hiscore_set_entry(int32_t index, const char* name, uint32_t score, uint8_t rank);
void hiscore_defaults();
// The 1-based place the score would take, 0 for none or for a cheated run.
int32_t hiscore_position(int32_t score, int32_t rank);
void hiscore_insert(const char* name, int32_t score, uint8_t rank);
// 1 when a whole table was read (from resource/game.qar, or from its backup when that file is
// missing or cut short); else the defaults, and 0. A resource/game.qar that is there but does not
// read whole is moved to resource/game.bad, with an error that names it.
int32_t hiscore_load();
// 1 when the file was written, checked and rotated in; 0 leaves resource/game.qar as it was.
int32_t hiscore_save();

// The name entry.
extern char g_name_entry[11];
extern int8_t g_name_cursor;
extern int8_t g_name_wheel_sel;
extern float g_name_wheel_angle;
extern float g_name_wheel_target;

void name_entry_draw();
