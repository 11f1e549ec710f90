// The high-score table and its file.
#include "game/hiscore.h"

#include <cstring>
#include <string>

#include "engine/msg.h"
#include "game/game.h"
#include "game/snapshot.h"
#include "game/store.h"
#include "menu/menu.h"

// The defaults until a table is loaded (game start-up loads one before anything reads it).
HiscoreEntry g_hiscores[10] = {{"Morrowfin", 28000, 5}, {"Morrowfin", 26000, 4}, {"Morrowfin", 24000, 3},
                               {"Morrowfin", 22000, 2}, {"Morrowfin", 20000, 1}, {"Morrowfin", 18000, 0},
                               {"Morrowfin", 16000, 0}, {"Morrowfin", 14000, 0}, {"Morrowfin", 12000, 0},
                               {"Morrowfin", 10000, 0}};

namespace {

const char kMain[] = "resource/game.qar";
const char kTmp[] = "resource/game.tmp";
const char kOld[] = "resource/game.old";
const char kBad[] = "resource/game.bad";

void apply(const HiscoreFile& f) {
    std::memcpy(g_hiscores, f.entries, sizeof g_hiscores);
    std::memcpy(g_unlocked, f.unlocked, sizeof f.unlocked);
    std::memcpy(g_snapshot_token, f.token, sizeof f.token);
}

// A file that is there but does not read whole; a missing file is a first start.
bool damaged_at_main() {
    HiscoreFile probe;
    return store_ops().exists(kMain) && hiscore_read_file(kMain, &probe) != HISCORE_COMPLETE;
}

// Set when a damaged file could not be kept aside: it is the only copy of the player's table, so
// nothing is saved over it while it stands there.
bool s_damaged_in_place = false;

// A damaged file is moved aside for the player, before a save can write over it.
void keep_damaged_aside() {
    s_damaged_in_place = false;
    if (!damaged_at_main()) return;
    if (store_ops().rename(kMain, kBad) == 0) {
        msg_output(MSG_ERROR, "Damaged high scores kept aside as %s.\n", kBad);
        return;
    }
    s_damaged_in_place = true;
    // Saving a game and loading one write the table's new token: they fail as well.
    msg_output(MSG_ERROR,
               "Unable to keep damaged high scores aside as %s! High scores will not be saved, and no game can be "
               "saved or loaded, while the damaged %s remains.\n",
               kBad, kMain);
}

}  // namespace

void hiscore_current(HiscoreFile* f) {
    std::memcpy(f->entries, g_hiscores, sizeof g_hiscores);
    std::memcpy(f->unlocked, g_unlocked, sizeof f->unlocked);
    std::memcpy(f->token, g_snapshot_token, sizeof f->token);
}

void hiscore_clear_entry(int32_t index) {
    if (index < 0 || index > 9) return;
    std::memset(&g_hiscores[index], 0, sizeof g_hiscores[index]);
}

void hiscore_clear_all() {
    for (int i = 0; i < 10; ++i) hiscore_clear_entry(i);
}

void hiscore_set_entry(int32_t index, const char* name, uint32_t score, uint8_t rank) {
    if (index < 0 || index > 9) return;
    HiscoreEntry& e = g_hiscores[index];
    std::memset(e.name, 0, sizeof e.name);
    if (name) std::strncpy(e.name, name, 10);
    e.score = score;
    e.rank = rank;
}

void hiscore_defaults() {
    static const uint8_t kRanks[10] = {5, 4, 3, 2, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) hiscore_set_entry(i, "Morrowfin", 28000u - 2000u * i, kRanks[i]);
}

int32_t hiscore_position(int32_t score, int32_t rank) {
    if (g_cheated) return 0;
    uint32_t s = static_cast<uint32_t>(score);
    for (int i = 0; i < 10; ++i) {
        const HiscoreEntry& e = g_hiscores[i];
        if ((s == e.score && rank >= e.rank) || s > e.score) return i + 1;
    }
    return 0;
}

void hiscore_insert(const char* name, int32_t score, uint8_t rank) {
    int32_t p = hiscore_position(score, rank) - 1;
    if (p < 0) return;
    for (int i = 8; i >= p; --i) g_hiscores[i + 1] = g_hiscores[i];
    hiscore_set_entry(p, name, static_cast<uint32_t>(score), rank);
    hiscore_save();
}

int32_t hiscore_load() {
    HiscoreFile f;
    hiscore_current(&f);
    HiscoreRead r = hiscore_read_stored(&f);
    keep_damaged_aside();
    if (r == HISCORE_SHORT) {
        hiscore_clear_all();
        hiscore_defaults();
        return 0;
    }
    apply(f);
    return 1;
}

int32_t hiscore_save() {
    if (s_damaged_in_place && damaged_at_main()) {
        // The player was told once, at start-up.
        msg_output(MSG_INFO, "High scores not saved: the damaged file in %s is kept.\n", kMain);
        return 0;
    }
    HiscoreFile f;
    hiscore_current(&f);
    uint8_t bytes[HISCORE_FILE_SIZE];
    hiscore_encode(f, bytes);
    std::string tmp;
    if (!store_write(kTmp, bytes, sizeof bytes, &tmp)) {
        msg_output(MSG_ERROR, "Unable to save high scores - temp creation error!\n");
        return 0;
    }
    bool had_main;
    switch (store_rotate(tmp.c_str(), kMain, kOld, false, &had_main)) {
        case STORE_BACKUP_FAILED:
            msg_output(MSG_ERROR, "Unable to save high scores - backup creation error!\n");
            return 0;
        case STORE_REPLACE_FAILED:
            msg_output(MSG_ERROR, "Unable to save high scores - replacement error!\n");
            return 0;
        case STORE_ROTATED:
            break;
    }
    // The new table is in place: a backup that stays behind costs nothing but this line.
    const StoreOps& ops = store_ops();
    if (ops.exists(kOld) && ops.remove(kOld) != 0)
        msg_output(MSG_INFO, "High scores saved, but removal of old backup failed.\n");
    return 1;
}
