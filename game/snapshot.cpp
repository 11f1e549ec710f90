// The saved game: one suspended run in resource/snapshot.qar.
#include "game/snapshot.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/list.h"
#include "engine/msg.h"
#include "game/game.h"
#include "game/hiscore.h"
#include "game/store.h"
#include "game/worldmap.h"
#include "menu/menu.h"

uint8_t g_snapshot_token[16];

namespace {

const char kMain[] = "resource/snapshot.qar";
const char kTmp[] = "resource/snapshot.tmp";
const char kOld[] = "resource/snapshot.old";

constexpr int32_t kScale = 100000;
constexpr int32_t kFullGauge = 100 * kScale;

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

struct Reader {
    const uint8_t* p;
    uint8_t u8() { return *p++; }
    uint32_t u32() {
        uint32_t v = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                     static_cast<uint32_t>(p[2]) << 8 | p[3];
        p += 4;
        return v;
    }
    int32_t s32() { return static_cast<int32_t>(u32()); }
    void bytes(uint8_t* v, size_t n) {
        std::memcpy(v, p, n);
        p += n;
    }
};

float unscaled(int32_t v) { return static_cast<float>(v) / kScale; }

// floor(v * 100000), held inside the 32 bits the file has; a value that came from the file goes
// back as the number it was read from (its float can lie a hair below that number / 100000).
int32_t scaled(float v) {
    double d = std::floor(static_cast<double>(v) * kScale);
    if (!(d > -2147483648.0)) return INT32_MIN;
    if (d >= 2147483647.0) return INT32_MAX;
    int32_t n = static_cast<int32_t>(d);
    return unscaled(n + 1) == v ? n + 1 : n;
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A saved game whose bytes are complete, whose token is the high-score file's and whose values
// a run can have.
bool usable(const std::vector<uint8_t>& bytes, const uint8_t token[16], SnapshotRecord* r) {
    return snapshot_token_mismatches(bytes.data(), bytes.size(), token) == 0 &&
           snapshot_decode(bytes.data(), bytes.size(), r) && snapshot_sanitise(r);
}

void apply(const SnapshotRecord& r) {
    menu_start_easy();
    g_rank = r.rank;
    g_score = r.score;
    g_difficulty = r.difficulty;
    g_lives = r.lives;
    g_cheated = r.cheated;
    g_total_clear_time = r.total_clear_time;
    g_levels_completed = r.levels_completed;
    g_carried_shield = unscaled(r.shield);
    g_carried_hull = unscaled(r.hull);
    g_accuracy_sum = unscaled(r.accuracy_sum);
    g_accuracy_samples = r.accuracy_samples;
    g_world = r.world;
    // A loaded run starts on the map of its world with no current node.
    worldmap_setup(1);
    g_continues = r.continues;
    for (int i = 0; i < 12; ++i)
        if (r.completed[i] == 1) g_level_nodes[i].flags |= NODE_COMPLETED;
    for (int i = 0; i < 6; ++i) g_weapon_owned[i] = r.weapons[i];
}

}  // namespace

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
        if (at >= size || data[at] != token[i]) ++n;
    }
    return n;
}

int32_t snapshot_sanitise(SnapshotRecord* r) {
    if (r->world > 5 || r->difficulty < 1 || r->difficulty > 3) return 0;
    if (r->rank < 0 || r->rank > r->difficulty + 2) return 0;
    if (r->lives < 0) r->lives = 0;
    if (r->continues < 0) r->continues = 0;
    // A ship never carries an empty hull into a level: it would be lost on its first tick.
    if (r->hull <= 0 || r->hull > kFullGauge) r->hull = kFullGauge;
    r->shield = clamp(r->shield, 0, kFullGauge);
    if (r->accuracy_sum < 0) r->accuracy_sum = 0;
    if (r->accuracy_samples < 0) r->accuracy_samples = 0;
    // Every run owns the single shot; the weapon search needs one weapon to find.
    for (uint8_t& w : r->weapons) w = w ? 1 : 0;
    r->weapons[0] = 1;
    return 1;
}

void snapshot_capture(SnapshotRecord* r) {
    r->rank = g_rank;
    r->score = g_score;
    r->difficulty = g_difficulty;
    r->lives = g_lives;
    r->cheated = g_cheated;
    r->node = g_node < 0 ? 0 : g_node;
    r->total_clear_time = g_total_clear_time;
    r->levels_completed = g_levels_completed;
    r->shield = scaled(g_carried_shield);
    r->hull = scaled(g_carried_hull);
    r->accuracy_sum = scaled(g_accuracy_sum);
    r->accuracy_samples = g_accuracy_samples;
    r->world = g_world;
    r->continues = g_continues;
    for (int i = 0; i < 12; ++i) r->completed[i] = (g_level_nodes[i].flags & NODE_COMPLETED) ? 1 : 0;
    std::memcpy(r->weapons, g_weapon_owned, 6);
    std::memcpy(r->token, g_snapshot_token, 16);
}

void snapshot_new_token() {
    for (uint8_t& b : g_snapshot_token) b = static_cast<uint8_t>(math_rand(256));
}

int32_t snapshot_save() {
    uint8_t previous[16];
    std::memcpy(previous, g_snapshot_token, sizeof previous);
    // Until both files carry the new token, the one in memory stays the one on disk.
    auto fail = [&previous]() {
        std::memcpy(g_snapshot_token, previous, sizeof previous);
        return 0;
    };
    snapshot_new_token();
    SnapshotRecord r;
    snapshot_capture(&r);
    uint8_t bytes[SNAPSHOT_FILE_SIZE];
    snapshot_encode(r, bytes);
    if (!store_write(kTmp, bytes, sizeof bytes)) {
        msg_output(MSG_INFO, "Unable to save game.\n");
        return fail();
    }
    bool had_main;
    switch (store_rotate(kTmp, kMain, kOld, &had_main)) {
        case STORE_BACKUP_FAILED:
            msg_output(MSG_ERROR, "Unable to save game - backup creation error!\n");
            return fail();
        case STORE_REPLACE_FAILED:
            msg_output(MSG_ERROR, "Unable to save game - replacement error!\n");
            return fail();
        case STORE_ROTATED:
            break;
    }
    const StoreOps& ops = store_ops();
    if (!hiscore_save()) {
        // The high-score file keeps the old token: the earlier saved game is the one that loads.
        if (had_main)
            ops.rename(kOld, kMain);
        else
            ops.remove(kMain);
        msg_output(MSG_INFO, "Unable to save game.\n");
        return fail();
    }
    if (had_main && ops.remove(kOld) != 0) {
        msg_output(MSG_INFO, "Game saved, but removal of old backup failed.\n");
        return 1;
    }
    msg_output(MSG_INFO, "Game saved successfully.\n");
    return 1;
}

int32_t snapshot_load() {
    HiscoreFile stored;
    hiscore_current(&stored);
    if (hiscore_read_stored(&stored) == HISCORE_SHORT) {
        msg_output(MSG_INFO, "Unable to proceed with game state loading.\n");
        return 0;
    }
    std::vector<uint8_t> bytes;
    SnapshotRecord r;
    const char* loaded = nullptr;
    bool opened = store_read(kMain, SNAPSHOT_FILE_SIZE, &bytes);
    if (opened && usable(bytes, stored.token, &r)) {
        loaded = kMain;
    } else {
        // A save stopped between its rotation and the high-score save leaves the earlier
        // saved game, with the token still in the high-score file, as the backup.
        std::vector<uint8_t> backup;
        if (store_read(kOld, SNAPSHOT_FILE_SIZE, &backup) && usable(backup, stored.token, &r)) loaded = kOld;
    }
    if (!loaded) {
        int32_t n = snapshot_token_mismatches(bytes.data(), bytes.size(), stored.token);
        for (int32_t i = 0; i < n; ++i) msg_output(MSG_INFO, "Unable to load saved game, consistency error.\n");
        msg_output(MSG_INFO, "Unable to load saved game.\n");
        return 0;
    }
    // A new token in both memory and the high-score file makes this saved game unloadable from
    // now on; the table in memory is kept, and secrets unlocked in either place stay unlocked.
    uint8_t token[16], unlocked[10];
    std::memcpy(token, g_snapshot_token, sizeof token);
    std::memcpy(unlocked, g_unlocked, sizeof unlocked);
    for (int i = 0; i < 10; ++i) g_unlocked[i] |= stored.unlocked[i];
    snapshot_new_token();
    if (!hiscore_save()) {
        std::memcpy(g_snapshot_token, token, sizeof token);
        std::memcpy(g_unlocked, unlocked, sizeof unlocked);
        msg_output(MSG_INFO, "Unable to proceed with game state loading.\n");
        return 0;
    }
    apply(r);
    const StoreOps& ops = store_ops();
    if (ops.exists(loaded) && ops.remove(loaded) != 0)
        msg_output(MSG_INFO, "Game loaded, but removal of old state failed.\n");
    // The other name can hold only a saved game that lost its token.
    const char* other = loaded == kMain ? kOld : kMain;
    if (ops.exists(other)) ops.remove(other);
    return 1;
}
