// The saved game: its bytes, the round trip, the shared token, the checks before anything of a
// loaded file is applied, and the unlocks and table kept across a load.
#include "scores_fixture.h"

namespace scores {
namespace {

// A run in the middle of world 3.
void set_run() {
    // Each value shows one case of the layout: g_node -1 is stored as 0, the total clear time is
    // the largest uint32_t, and the shield has more decimals than the file keeps. This lets
    // FileBytesFollowTheLayout check exact bytes.
    g_rank = 3;
    g_score = 123456;
    g_difficulty = 2;
    g_lives = 4;
    g_cheated = 1;
    g_node = -1;
    g_total_clear_time = 4294967295u;
    g_levels_completed = 17;
    g_carried_shield = 12.345678f;
    g_carried_hull = 100;
    g_accuracy_sum = 3.5f;
    g_accuracy_samples = 7;
    g_world = 2;
    g_continues = 2;
    for (LevelNode& n : g_level_nodes) n = LevelNode{};
    // Nodes 0, 3 and 11 are completed and node 5 is only present, which gives the twelve node
    // bytes 1,0,0,1,0,0,0,0,0,0,0,1 in the saved file.
    g_level_nodes[0].flags = g_level_nodes[3].flags = g_level_nodes[11].flags = NODE_PRESENT | NODE_COMPLETED;
    g_level_nodes[5].flags = NODE_PRESENT;
    const uint8_t weapons[6] = {1, 1, 0, 1, 0, 0};
    std::memcpy(g_weapon_owned, weapons, 6);
}

// Something else in every field a load writes.
void scramble_run() {
    // Every value differs from set_run's. A field that a load fails to restore, or that a refused
    // load still writes, then shows up in the RunState comparison.
    g_rank = 0;
    g_score = 7;
    g_difficulty = 3;
    g_lives = 1;
    g_cheated = 0;
    g_node = 4;
    g_total_clear_time = 1;
    g_levels_completed = 1;
    g_carried_shield = g_carried_hull = 50;
    g_accuracy_sum = 0;
    g_accuracy_samples = 0;
    g_world = 0;
    g_continues = 9;
    for (LevelNode& n : g_level_nodes) n = LevelNode{};
    std::memset(g_weapon_owned, 1, 6);
}

// Copy of the globals a load writes, taken by now() and compared byte for byte. g_node is not in
// it and is checked on its own.
struct RunState {
    int32_t rank, score, lives, continues, samples;
    uint8_t difficulty, cheated, world, levels;
    uint32_t total;
    float hull, shield, accuracy;
    uint8_t weapons[6];
    uint32_t flags[12];
    static RunState now() {
        RunState s{g_rank, g_score, g_lives, g_continues, g_accuracy_samples, g_difficulty, g_cheated, g_world,
                   g_levels_completed, g_total_clear_time, g_carried_hull, g_carried_shield, g_accuracy_sum, {}, {}};
        std::memcpy(s.weapons, g_weapon_owned, 6);
        for (int i = 0; i < 12; ++i) s.flags[i] = g_level_nodes[i].flags;
        return s;
    }
    bool operator==(const RunState& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

// Writes v big-endian at offset at, the file's byte order: 0xFFFFFFFD becomes FF FF FF FD in b[at]
// to b[at + 3]. The string must already hold at + 4 bytes.
void put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

struct SnapshotTest : ScoresTest {
    void SetUp() override {
        ScoresTest::SetUp();
        // The high-score file is written first because a load does not proceed without
        // resource/game.qar, as WithoutAHighScoreFileNothingLoads shows. That file also carries
        // the token a saved game is matched against.
        ASSERT_EQ(hiscore_save(), 1);
        set_run();
    }
    // A saved game of the run, as bytes, with its token in game.qar.
    std::string saved() {
        // set_run again so the bytes do not depend on what the test changed before. The result is
        // the 78 unpacked bytes, with the token from offset 62.
        set_run();
        EXPECT_EQ(snapshot_save(), 1);
        return unpacked("resource/snapshot.qar");
    }
};

TEST_F(SnapshotTest, FileBytesFollowTheLayout) {
    ASSERT_EQ(snapshot_save(), 1);
    // Fields are big-endian with no padding between them. The floats are stored as fixed point
    // times 100000 with the fraction cut off, so 12.345678 gives 1234567 and 100 gives 10000000.
    // The token fills the last 16 bytes.
    std::string want = std::string("\x00\x00\x00\x03", 4)   // rank
                       + std::string("\x00\x01\xE2\x40", 4)  // score 123456
                       + "\x02"                               // difficulty
                       + std::string("\x00\x00\x00\x04", 4)  // lives
                       + "\x01"                               // cheated
                       + std::string("\x00\x00\x00\x00", 4)  // no current node: 0
                       + "\xFF\xFF\xFF\xFF"                   // total clear time, saturated
                       + "\x11"                               // levels completed
                       + std::string("\x00\x12\xD6\x87", 4)  // shield 12.345678: 1234567
                       + std::string("\x00\x98\x96\x80", 4)  // hull 100: 10000000
                       + std::string("\x00\x05\x57\x30", 4)  // accuracy 3.5: 350000
                       + std::string("\x00\x00\x00\x07", 4)  // samples
                       + "\x02"                               // world
                       + std::string("\x00\x00\x00\x02", 4)  // continues
                       + std::string("\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01", 12)
                       + std::string("\x01\x01\x00\x01\x00\x00", 6);
    want += std::string(reinterpret_cast<const char*>(g_snapshot_token), 16);
    ASSERT_EQ(want.size(), 78u);
    EXPECT_EQ(unpacked("resource/snapshot.qar"), want);
    // On disk the file is packed, so its first four bytes are the library's signature, not the
    // rank.
    EXPECT_EQ(read_file("resource/snapshot.qar").substr(0, 4), "slh!");
    // Both files carry the new token.
    EXPECT_EQ(unpacked("resource/game.qar").substr(170), want.substr(62));
    // The save drew a new token rather than keeping the one SetUp put in memory.
    EXPECT_NE(want.substr(62), "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF");
    EXPECT_EQ(log_count("Game saved successfully.\n"), 1);
    // A successful save leaves neither the temporary nor the backup file behind.
    EXPECT_FALSE(file_exists("resource/snapshot.tmp"));
    EXPECT_FALSE(file_exists("resource/snapshot.old"));
}

TEST_F(SnapshotTest, LoadRestoresTheRunOnceAndDeletesTheFile) {
    ASSERT_EQ(snapshot_save(), 1);
    RunState want = RunState::now();
    scramble_run();
    ASSERT_EQ(snapshot_load(), 1);
    RunState got = RunState::now();
    EXPECT_EQ(g_node, -1);
    EXPECT_EQ(got.total, 4294967295u);  // a stored value of all ones is a value
    EXPECT_FLOAT_EQ(g_carried_hull, 100.0f);
    EXPECT_FLOAT_EQ(g_carried_shield, 12.34567f);
    EXPECT_FLOAT_EQ(g_accuracy_sum, 3.5f);
    // The fixed point cut 12.345678 to 12.34567, so the loaded shield is put into want before the
    // byte comparison.
    want.shield = g_carried_shield;
    for (int i : {0, 3, 11}) EXPECT_TRUE(g_level_nodes[i].flags & NODE_COMPLETED) << i;
    // Only the completion bit goes through the file, so the flags are compared on that bit alone.
    for (int i = 0; i < 12; ++i) want.flags[i] &= NODE_COMPLETED, got.flags[i] &= NODE_COMPLETED;
    EXPECT_TRUE(want == got);
    // A successful load deletes the file, so the same saved game cannot be loaded a second time.
    EXPECT_FALSE(file_exists("resource/snapshot.qar"));
    // The second load finds nothing.
    scramble_run();
    RunState before = RunState::now();
    EXPECT_EQ(snapshot_load(), 0);
    EXPECT_TRUE(RunState::now() == before);
    EXPECT_EQ(log_count("Unable to load saved game.\n"), 1);
}

TEST_F(SnapshotTest, SaveLoadSaveGivesTheSameBytesApartFromTheToken) {
    std::string first = saved();
    scramble_run();
    ASSERT_EQ(snapshot_load(), 1);
    ASSERT_EQ(snapshot_save(), 1);
    std::string second = unpacked("resource/snapshot.qar");
    // The 62 bytes before the token survive a full round trip. The second save drew a new token,
    // so the last 16 bytes differ.
    EXPECT_EQ(first.substr(0, 62), second.substr(0, 62));
    EXPECT_NE(first.substr(62), second.substr(62));
}

TEST_F(SnapshotTest, DamagedFilesLeaveEverythingAsItWas) {
    struct Row {
        const char* what;
        int cut;      // bytes kept, -1 all
        int flip;     // token byte changed, -1 none
        int lines;    // consistency lines
    };
    // The flip keeps the length but breaks the token match. The cuts keep 70 and 40 of the 78
    // bytes, and cut 0 writes no file at all. Here lines is the count of consistency-error lines
    // that row's load must log.
    const Row rows[] = {{"one token byte off", -1, 5, 1}, {"cut inside the token", 70, -1, 8},
                        {"cut before the token", 40, -1, 16}, {"no file", 0, -1, 16}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string b = saved();
        // Offset 62 is the token's first byte, so flip 5 changes the sixth token byte.
        if (r.flip >= 0) b[62 + r.flip] ^= 1;
        if (r.cut >= 0) b.resize(r.cut);
        std::remove("resource/snapshot.qar");
        if (r.cut != 0) write_raw_packed("resource/snapshot.qar", b);
        scramble_run();
        // An unlock and a table entry held only in memory must survive a refused load, and so must
        // the token.
        g_unlocked[2] = 1;  // unlocked in memory, not yet saved
        hiscore_set_entry(9, "MEMORY", 10500, 0);
        uint8_t token[16];
        std::memcpy(token, g_snapshot_token, 16);
        HiscoreEntry table[10];
        std::memcpy(table, g_hiscores, sizeof table);
        RunState before = RunState::now();
        // Cleared so the count below covers this row's load only, not the earlier rows'.
        clear_log();
        EXPECT_EQ(snapshot_load(), 0);
        EXPECT_TRUE(RunState::now() == before);
        EXPECT_EQ(std::memcmp(table, g_hiscores, sizeof table), 0);
        EXPECT_EQ(std::memcmp(token, g_snapshot_token, 16), 0);
        EXPECT_EQ(g_unlocked[2], 1);
        EXPECT_EQ(log_count("Unable to load saved game, consistency error.\n"), r.lines);
        EXPECT_EQ(r.cut != 0, file_exists("resource/snapshot.qar"));  // a failed load deletes nothing
        g_unlocked[2] = 0;
    }
}

TEST_F(SnapshotTest, ValuesNoRunCanHaveAreRefusedOrClamped) {
    struct Row {
        const char* what;
        size_t at;
        int size;  // 1 or 4
        uint32_t value;
        int32_t result;
    };
    // Result 0 means the load is refused and nothing changes. Result 1 means it loads and the
    // values are clamped into the ranges checked below. Offsets follow the layout in
    // FileBytesFollowTheLayout: 27 is the hull, 23 the shield and 39 the world. Hull 20000000 is
    // 200 at the factor 100000, over the cap of 100.
    const Row rows[] = {
        {"world 7", 39, 1, 6, 0},         {"difficulty 0", 8, 1, 0, 0},      {"difficulty 4", 8, 1, 4, 0},
        {"rank above the cap", 0, 4, 5, 0},  // difficulty 2 caps at 4
        {"negative rank", 0, 4, 0xFFFFFFFFu, 0},
        {"negative lives", 9, 4, 0xFFFFFFFDu, 1}, {"negative continues", 40, 4, 0xFFFFFFFFu, 1},
        {"empty hull", 27, 4, 0, 1},      {"negative hull", 27, 4, 0xFFFFFFFBu, 1},
        {"hull over full", 27, 4, 20000000, 1}, {"negative shield", 23, 4, 0xFFFFFFFFu, 1},
        {"negative accuracy", 31, 4, 0xFFFFFFFFu, 1}, {"negative samples", 35, 4, 0xFFFFFFFFu, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string b = saved();
        if (r.size == 1)
            b[r.at] = static_cast<char>(r.value);
        else
            put32(b, r.at, r.value);
        write_raw_packed("resource/snapshot.qar", b);
        scramble_run();
        RunState before = RunState::now();
        EXPECT_EQ(snapshot_load(), r.result);
        if (r.result == 0) {
            EXPECT_TRUE(RunState::now() == before);
            continue;
        }
        EXPECT_GE(g_lives, 0);
        EXPECT_GE(g_continues, 0);
        EXPECT_GT(g_carried_hull, 0);
        EXPECT_LE(g_carried_hull, 100);
        EXPECT_GE(g_carried_shield, 0);
        EXPECT_GE(g_accuracy_sum, 0);
        EXPECT_GE(g_accuracy_samples, 0);
    }
}

TEST_F(SnapshotTest, WeaponAndCompletionBytes) {
    std::string b = saved();
    const char weapons[6] = {0, 0, 7, 0, 1, 0};
    // Offset 56 starts the six weapon bytes. Any non-zero byte counts as owned, so the 7 loads as
    // 1.
    b.replace(56, 6, weapons, 6);
    // Offset 44 starts the twelve node bytes, so 44 + 5 is node 5's byte.
    b[44 + 5] = 2;  // only a 1 completes a node
    b[44 + 6] = 1;
    write_raw_packed("resource/snapshot.qar", b);
    scramble_run();
    ASSERT_EQ(snapshot_load(), 1);
    const uint8_t want[6] = {1, 0, 1, 0, 1, 0};  // the single shot is always owned
    EXPECT_EQ(std::memcmp(g_weapon_owned, want, 6), 0);
    EXPECT_FALSE(g_level_nodes[5].flags & NODE_COMPLETED);
    EXPECT_TRUE(g_level_nodes[6].flags & NODE_COMPLETED);
}

TEST_F(SnapshotTest, LoadKeepsTheTableAndMergesTheUnlocks) {
    g_unlocked[0] = 1;
    ASSERT_EQ(snapshot_save(), 1);  // the file holds unlock 0
    g_unlocked[0] = 0;
    g_unlocked[4] = 1;  // unlocked since, not saved
    hiscore_set_entry(9, "MEMORY", 10500, 0);
    // The load merges the saved unlocks into those in memory, keeps the table in memory rather
    // than the saved one, and writes game.qar again.
    ASSERT_EQ(snapshot_load(), 1);
    EXPECT_EQ(g_unlocked[0], 1);
    EXPECT_EQ(g_unlocked[4], 1);
    EXPECT_STREQ(g_hiscores[9].name, "MEMORY");
    // ... and the file now holds both and the table from memory.
    std::string f = unpacked("resource/game.qar");
    // In game.qar, bytes 160 and 164 are unlocks 0 and 4, and the name of entry 9 begins at 144.
    EXPECT_EQ(f[160], 1);
    EXPECT_EQ(f[164], 1);
    EXPECT_EQ(f.substr(144, 6), "MEMORY");
    EXPECT_EQ(f.substr(170), std::string(reinterpret_cast<const char*>(g_snapshot_token), 16));
}

TEST_F(SnapshotTest, WithoutAHighScoreFileNothingLoads) {
    ASSERT_EQ(snapshot_save(), 1);
    std::remove("resource/game.qar");
    scramble_run();
    RunState before = RunState::now();
    EXPECT_EQ(snapshot_load(), 0);
    EXPECT_TRUE(RunState::now() == before);
    EXPECT_EQ(log_count("Unable to proceed with game state loading.\n"), 1);
    // A load refused for want of the high-score file leaves the saved game in place.
    EXPECT_TRUE(file_exists("resource/snapshot.qar"));
}

TEST_F(SnapshotTest, FileLeftAfterALoadFailsItsTokenCheck) {
    ASSERT_EQ(snapshot_save(), 1);
    // The removal fault lets the load succeed while leaving the file on disk.
    install_faults({{OP_REMOVE, "snapshot.qar"}});
    ASSERT_EQ(snapshot_load(), 1);
    EXPECT_EQ(log_count("Game loaded, but removal of old state failed.\n"), 1);
    clear_faults();
    ASSERT_TRUE(file_exists("resource/snapshot.qar"));
    scramble_run();
    // The test expects the leftover to fail its token check on a second load, so it cannot be
    // loaded twice. Any count of consistency lines from 1 to 16 is accepted.
    EXPECT_EQ(snapshot_load(), 0);
    int lines = log_count("Unable to load saved game, consistency error.\n");
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 16);
}

TEST_F(SnapshotTest, CopyingAnOlderSavedGameBackDoesNotBringItBack) {
    // The comma operator runs saved() first, then reads the packed file it wrote as raw bytes.
    std::string older = read_file((saved(), "resource/snapshot.qar"));
    g_score = 999;
    ASSERT_EQ(snapshot_save(), 1);  // a newer saved game over the older one
    // Put back byte for byte, the older file carries the older token, which no longer matches
    // game.qar.
    write_file("resource/snapshot.qar", older);
    EXPECT_EQ(snapshot_load(), 0);
}

TEST_F(SnapshotTest, FailedSaveKeepsTheTokenSoTheEarlierSavedGameStillLoads) {
    ASSERT_EQ(snapshot_save(), 1);
    uint8_t token[16];
    std::memcpy(token, g_snapshot_token, 16);
    // Only the creation of the temporary file fails, and the token in memory stays as it was.
    install_faults({{OP_OPEN_WRITE, "snapshot.tmp"}});
    g_score = 5;
    EXPECT_EQ(snapshot_save(), 0);
    clear_faults();
    EXPECT_EQ(std::memcmp(token, g_snapshot_token, 16), 0);
    EXPECT_EQ(log_count("Unable to save game.\n"), 1);
    // game.qar is written with the token from memory, which is still the first save's, so that
    // saved game still matches.
    hiscore_insert("LATER", 900000, 0);  // the next high-score save writes the token in memory
    scramble_run();
    ASSERT_EQ(snapshot_load(), 1);
    // 123456 is set_run's score from the first save, not the 5 of the failed one.
    EXPECT_EQ(g_score, 123456);
}

}  // namespace
}  // namespace scores
