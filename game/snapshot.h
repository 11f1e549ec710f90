// The saved game in resource/snapshot.qar: one suspended run, loadable once. It shares a random
// token with the high-score file; a saved game loads only while its token is the one there.
#pragma once
#include <cstddef>
#include <cstdint>

extern uint8_t g_snapshot_token[16];

// The file's 78 bytes, 32-bit values big-endian; the three floats as floor(value * 100000).
constexpr size_t SNAPSHOT_FILE_SIZE = 78;

struct SnapshotRecord {
    int32_t rank = 0;
    int32_t score = 0;
    uint8_t difficulty = 0;
    int32_t lives = 0;
    uint8_t cheated = 0;
    int32_t node = 0;               // written as 0 for no node; a load never keeps it
    uint32_t total_clear_time = 0;
    uint8_t levels_completed = 0;
    int32_t shield = 0;             // the three floats, times 100000
    int32_t hull = 0;
    int32_t accuracy_sum = 0;
    int32_t accuracy_samples = 0;
    uint8_t world = 0;
    int32_t continues = 0;
    uint8_t completed[12] = {};     // 1: the node has NODE_COMPLETED
    uint8_t weapons[6] = {};
    uint8_t token[16] = {};
};

void snapshot_encode(const SnapshotRecord& r, uint8_t out[SNAPSHOT_FILE_SIZE]);
// 0 when the bytes are fewer than the file's 78.
int32_t snapshot_decode(const uint8_t* data, size_t size, SnapshotRecord* r);
// How many of the 16 token bytes at the end of the data are missing or differ from token.
int32_t snapshot_token_mismatches(const uint8_t* data, size_t size, const uint8_t token[16]);
// Brings a decoded record into the ranges a run can have: 0 (refused) for a world, difficulty
// or rank no run can reach; lives, continues, hull, shield, accuracy and weapons are clamped.
// Records the game wrote come out unchanged.
int32_t snapshot_sanitise(SnapshotRecord* r);
// The run in memory as a record, with the token in memory.
void snapshot_capture(SnapshotRecord* r);

void snapshot_new_token();
// 1 when the saved game was written, checked and rotated in and the high scores carry its
// token; 0 leaves both files, and the token in memory, as they were.
int32_t snapshot_save();
// 1 when the run was restored (the file is then deleted and can never load again); 0 leaves
// the run, the table, the unlocks and the token as they were.
int32_t snapshot_load();
