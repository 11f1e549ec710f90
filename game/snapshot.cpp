// The saved game: one suspended run in resource/snapshot.qar.
#include "game/snapshot.h"

#include <cmath>
#include <cstring>
#include <string>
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

// A saved game whose bytes are complete, whose token is the high-score file's and whose values
// a run can have.
bool usable(const std::vector<uint8_t>& bytes, const uint8_t token[16], SnapshotRecord* r) {
    return snapshot_token_mismatches(bytes.data(), bytes.size(), token) == 0 &&
           snapshot_decode(bytes.data(), bytes.size(), r) && snapshot_sanitise(r);
}

// Which copy of the saved game loads against the token: the main file, else the backup, which a
// save stopped between its rotation and its high-score step leaves as the earlier saved game with
// the token still in the high-score file. Null when neither does; *main_bytes: the main file's.
const char* loading_copy(const uint8_t token[16], SnapshotRecord* r, std::vector<uint8_t>* main_bytes) {
    if (store_read(kMain, SNAPSHOT_FILE_SIZE, main_bytes) && usable(*main_bytes, token, r)) return kMain;
    std::vector<uint8_t> backup;
    if (store_read(kOld, SNAPSHOT_FILE_SIZE, &backup) && usable(backup, token, r)) return kOld;
    return nullptr;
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
    std::string tmp;
    if (!store_write(kTmp, bytes, sizeof bytes, &tmp, kMain)) {
        msg_output(MSG_INFO, "Unable to save game.\n");
        return fail();
    }
    // After a save stopped before its high-score step the backup is the saved game that loads:
    // it stays the backup, and only the newer file, whose token was never kept, is replaced.
    SnapshotRecord loaded;
    std::vector<uint8_t> main_bytes;
    bool keep_backup = loading_copy(previous, &loaded, &main_bytes) == kOld;
    bool had_main;
    switch (store_rotate(tmp.c_str(), kMain, kOld, keep_backup, &had_main)) {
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
    const char* loaded = loading_copy(stored.token, &r, &bytes);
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
