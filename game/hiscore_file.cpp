// The high-score file's bytes and how the stored table is read; nothing here touches the game's state.
#include <cstring>
#include <vector>

#include "game/hiscore.h"
#include "game/store.h"

namespace {

const char kMain[] = "resource/game.qar";
const char kOld[] = "resource/game.old";

// Big-endian: 28000, 0x6D60, is written as 00 00 6D 60.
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

}  // namespace

// Only 11 name bytes are stored per entry; the twelfth is the terminator, which decode restores.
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
    // A file shorter than the 160 bytes of entries leaves *f untouched.
    if (size < HISCORE_ENTRIES_SIZE) return HISCORE_SHORT;
    for (int i = 0; i < 10; ++i) {
        const uint8_t* p = data + 16 * i;
        HiscoreEntry& e = f->entries[i];
        std::memcpy(e.name, p, 11);
        e.name[11] = 0;
        e.rank = p[11];
        e.score = get32(p + 12);
    }
    // Unlock and token bytes are taken only as far as the file goes: 175 bytes give all ten
    // unlocks and the first five token bytes.
    for (size_t i = 0; i < 10 && 160 + i < size; ++i) f->unlocked[i] = data[160 + i];
    for (size_t i = 0; i < 16 && 170 + i < size; ++i) f->token[i] = data[170 + i];
    return size >= HISCORE_FILE_SIZE ? HISCORE_COMPLETE : HISCORE_ENTRIES;
}

HiscoreRead hiscore_read_file(const char* path, HiscoreFile* f) {
    std::vector<uint8_t> bytes;
    if (!store_read(path, HISCORE_FILE_SIZE, &bytes)) return HISCORE_SHORT;
    return hiscore_decode(bytes.data(), bytes.size(), f);
}

HiscoreRead hiscore_read_stored(HiscoreFile* f) {
    // The backup read starts from the caller's values, so whatever the backup file does not reach
    // keeps what was in memory.
    HiscoreFile backup = *f;
    HiscoreRead m = hiscore_read_file(kMain, f);
    if (m == HISCORE_COMPLETE) return m;
    HiscoreFile main_file = *f;
    HiscoreRead b = hiscore_read_file(kOld, &backup);
    // The backup wins when it is whole, or when the main file gave nothing and the backup at least
    // has its entries. Both holding entries only keeps the main file's.
    if (b == HISCORE_COMPLETE || (m == HISCORE_SHORT && b == HISCORE_ENTRIES)) {
        *f = backup;
        return b;
    }
    *f = main_file;
    return m;
}
