// The high-score table and its file.
#include "game/hiscore.h"

#include <cstring>
#include <vector>

#include "engine/msg.h"
#include "game/game.h"
#include "game/snapshot.h"
#include "game/store.h"
#include "menu/menu.h"

HiscoreEntry g_hiscores[10];

namespace {

const char kMain[] = "resource/game.qar";
const char kTmp[] = "resource/game.tmp";
const char kOld[] = "resource/game.old";

void put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void apply(const HiscoreFile& f) {
    std::memcpy(g_hiscores, f.entries, sizeof g_hiscores);
    std::memcpy(g_unlocked, f.unlocked, sizeof f.unlocked);
    std::memcpy(g_snapshot_token, f.token, sizeof f.token);
}

}  // namespace

void hiscore_encode(const HiscoreFile& f, uint8_t out[HISCORE_FILE_SIZE]) {
    for (int i = 0; i < 10; ++i) {
        uint8_t* p = out + 16 * i;
        std::memcpy(p, f.entries[i].name, 11);
        p[11] = f.entries[i].rank;
        put32(p + 12, f.entries[i].score);
    }
    std::memcpy(out + 160, f.unlocked, 10);
    std::memcpy(out + 170, f.token, 16);
}

HiscoreRead hiscore_decode(const uint8_t* data, size_t size, HiscoreFile* f) {
    if (size < HISCORE_ENTRIES_SIZE) return HISCORE_SHORT;
    for (int i = 0; i < 10; ++i) {
        const uint8_t* p = data + 16 * i;
        HiscoreEntry& e = f->entries[i];
        std::memcpy(e.name, p, 11);
        e.name[11] = 0;
        e.rank = p[11];
        e.score = get32(p + 12);
    }
    for (size_t i = 0; i < 10 && 160 + i < size; ++i) f->unlocked[i] = data[160 + i];
    for (size_t i = 0; i < 16 && 170 + i < size; ++i) f->token[i] = data[170 + i];
    return size >= HISCORE_FILE_SIZE ? HISCORE_COMPLETE : HISCORE_ENTRIES;
}

HiscoreRead hiscore_read_file(const char* path, HiscoreFile* f) {
    std::vector<uint8_t> bytes;
    if (!store_read(path, HISCORE_FILE_SIZE, &bytes)) return HISCORE_SHORT;
    return hiscore_decode(bytes.data(), bytes.size(), f);
}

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

HiscoreRead hiscore_read_stored(HiscoreFile* f) {
    HiscoreFile backup = *f;
    HiscoreRead m = hiscore_read_file(kMain, f);
    if (m == HISCORE_COMPLETE) return m;
    HiscoreFile main_file = *f;
    HiscoreRead b = hiscore_read_file(kOld, &backup);
    if (b == HISCORE_COMPLETE || (m == HISCORE_SHORT && b == HISCORE_ENTRIES)) {
        *f = backup;
        return b;
    }
    *f = main_file;
    return m;
}

int32_t hiscore_load() {
    HiscoreFile f;
    hiscore_current(&f);
    if (hiscore_read_stored(&f) == HISCORE_SHORT) {
        hiscore_clear_all();
        hiscore_defaults();
        return 0;
    }
    apply(f);
    return 1;
}

int32_t hiscore_save() {
    HiscoreFile f;
    hiscore_current(&f);
    uint8_t bytes[HISCORE_FILE_SIZE];
    hiscore_encode(f, bytes);
    if (!store_write(kTmp, bytes, sizeof bytes)) {
        msg_output(MSG_ERROR, "Unable to save high scores - temp creation error!\n");
        return 0;
    }
    bool had_main;
    switch (store_rotate(kTmp, kMain, kOld, &had_main)) {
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
