// The saved game's bytes and the ranges a loaded record is held to; nothing here touches the
// game's state.
#include <cstring>

#include "game/snapshot.h"

namespace {

// A full gauge of 100 in the file's units, which store values times 100000.
constexpr int32_t kFullGauge = 100 * 100000;

// Writes big-endian with no bounds check; the caller's buffer must hold all 78 bytes.
struct Writer {
    uint8_t* p;
    void u8(uint8_t v) { *p++ = v; }
    void u32(uint32_t v) {
        u8(static_cast<uint8_t>(v >> 24));
        u8(static_cast<uint8_t>(v >> 16));
        u8(static_cast<uint8_t>(v >> 8));
        u8(static_cast<uint8_t>(v));
    }
    void bytes(const uint8_t* v, size_t n) {
        std::memcpy(p, v, n);
        p += n;
    }
};

// Reads with no bounds check; snapshot_decode checks the size before any read.
struct Reader {
    const uint8_t* p;
    uint8_t u8() { return *p++; }
    uint32_t u32() {
        uint32_t v = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                     static_cast<uint32_t>(p[2]) << 8 | p[3];
        p += 4;
        return v;
    }
    // Reinterprets the four bytes as two's complement, so 0xFFFFFFFF reads as -1.
    int32_t s32() { return static_cast<int32_t>(u32()); }
    void bytes(uint8_t* v, size_t n) {
        std::memcpy(v, p, n);
        p += n;
    }
};

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// The order of writes is the file layout: 40 bytes of scalars up to world, continues ending at 44,
// the completed flags at 44..55, the weapons at 56..61 and the token at 62..77.
void snapshot_encode(const SnapshotRecord& r, uint8_t out[SNAPSHOT_FILE_SIZE]) {
    Writer w{out};
    w.u32(static_cast<uint32_t>(r.rank));
    w.u32(static_cast<uint32_t>(r.score));
    w.u8(r.difficulty);
    w.u32(static_cast<uint32_t>(r.lives));
    w.u8(r.cheated);
    w.u32(static_cast<uint32_t>(r.node));
    w.u32(r.total_clear_time);
    w.u8(r.levels_completed);
    w.u32(static_cast<uint32_t>(r.shield));
    w.u32(static_cast<uint32_t>(r.hull));
    w.u32(static_cast<uint32_t>(r.accuracy_sum));
    w.u32(static_cast<uint32_t>(r.accuracy_samples));
    w.u8(r.world);
    w.u32(static_cast<uint32_t>(r.continues));
    w.bytes(r.completed, 12);
    w.bytes(r.weapons, 6);
    w.bytes(r.token, 16);
}

int32_t snapshot_decode(const uint8_t* data, size_t size, SnapshotRecord* r) {
    // Bytes beyond the first 78 are ignored.
    if (size < SNAPSHOT_FILE_SIZE) return 0;
    Reader in{data};
    r->rank = in.s32();
    r->score = in.s32();
    r->difficulty = in.u8();
    r->lives = in.s32();
    r->cheated = in.u8();
    r->node = in.s32();
    r->total_clear_time = in.u32();
    r->levels_completed = in.u8();
    r->shield = in.s32();
    r->hull = in.s32();
    r->accuracy_sum = in.s32();
    r->accuracy_samples = in.s32();
    r->world = in.u8();
    r->continues = in.s32();
    in.bytes(r->completed, 12);
    in.bytes(r->weapons, 6);
    in.bytes(r->token, 16);
    return 1;
}

int32_t snapshot_token_mismatches(const uint8_t* data, size_t size, const uint8_t token[16]) {
    int32_t n = 0;
    for (size_t i = 0; i < 16; ++i) {
        size_t at = SNAPSHOT_FILE_SIZE - 16 + i;
        // Each position at or past size counts as a mismatch. Empty data gives 16, and 70 bytes
        // gives 8 plus any differences in bytes 62..69. The size test comes first, so short data
        // is never read past its end.
        if (at >= size || data[at] != token[i]) ++n;
    }
    return n;
}

int32_t snapshot_sanitise(SnapshotRecord* r) {
    if (r->world > 5 || r->difficulty < 1 || r->difficulty > 3) return 0;
    // The rank may reach difficulty plus 2: at difficulty 1 ranks 0..3 pass, and rank 4 refuses
    // the record.
    if (r->rank < 0 || r->rank > r->difficulty + 2) return 0;
    if (r->lives < 0) r->lives = 0;
    if (r->continues < 0) r->continues = 0;
    // A ship never carries an empty hull into a level: it would be lost on its first tick.
    if (r->hull <= 0 || r->hull > kFullGauge) r->hull = kFullGauge;
    // Shield is clamped to 0..kFullGauge, unlike hull, which is reset to full.
    r->shield = clamp(r->shield, 0, kFullGauge);
    if (r->accuracy_sum < 0) r->accuracy_sum = 0;
    if (r->accuracy_samples < 0) r->accuracy_samples = 0;
    // Every run owns the single shot; the weapon search needs one weapon to find.
    for (uint8_t& w : r->weapons) w = w ? 1 : 0;
    r->weapons[0] = 1;
    return 1;
}
