// The high-score table: its defaults and place rules, insertion, and resource/game.qar as bytes.
#include "scores_fixture.h"

namespace scores {
namespace {

using HiscoreTest = ScoresTest;

// Entry i of the file as the layout gives it: 11 name bytes, the rank, the score big-endian.
std::string entry(const char (&name11)[12], uint8_t rank, const char (&score4)[5]) {
    return std::string(name11, 11) + std::string(1, static_cast<char>(rank)) + std::string(score4, 4);
}

TEST_F(HiscoreTest, DefaultTable) {
    const uint32_t scores[10] = {28000, 26000, 24000, 22000, 20000, 18000, 16000, 14000, 12000, 10000};
    const uint8_t ranks[10] = {5, 4, 3, 2, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(g_hiscores[i].name, "Morrowfin");
        EXPECT_EQ(g_hiscores[i].score, scores[i]);
        EXPECT_EQ(g_hiscores[i].rank, ranks[i]);
    }
}

TEST_F(HiscoreTest, PlaceRulesOnTheDefaultTable) {
    struct Row {
        int32_t score, rank;
        uint8_t cheated;
        int32_t place;
    };
    const Row rows[] = {
        {10000, 0, 0, 10},  // ties win against the same rank
        {9999, 0, 0, 0},
        {28000, 5, 0, 1},
        {28000, 4, 0, 2},
        {20000, 1, 0, 5},
        {20000, 0, 0, 6},   // a tie with a higher rank stays below it
        {27999, 5, 0, 2},
        {static_cast<int32_t>(0x80000000u), 0, 0, 1},  // the top bit set beats every score without it
        {-1, 0, 0, 1},
        {1000000, 5, 1, 0},                            // a cheated run never places
        {10000, 0, 1, 0},
    };
    for (const Row& r : rows) {
        g_cheated = r.cheated;
        EXPECT_EQ(hiscore_position(r.score, r.rank), r.place) << r.score << " rank " << r.rank << " cheated "
                                                              << int(r.cheated);
    }
}

TEST_F(HiscoreTest, InsertMovesLowerEntriesDownAndSaves) {
    struct Row {
        int32_t score;
        uint8_t rank;
        int index;  // where it lands, -1 for nowhere
    };
    const Row rows[] = {{40000, 5, 0}, {21000, 2, 4}, {10000, 0, 9}, {9999, 5, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.score);
        hiscore_clear_all();
        hiscore_defaults();
        std::remove("resource/game.qar");
        HiscoreEntry before[10];
        std::memcpy(before, g_hiscores, sizeof before);
        hiscore_insert("ACE", r.score, r.rank);
        if (r.index < 0) {
            EXPECT_EQ(std::memcmp(before, g_hiscores, sizeof before), 0);
            EXPECT_FALSE(file_exists("resource/game.qar"));  // nothing to save
            continue;
        }
        for (int i = 0; i < r.index; ++i) EXPECT_EQ(g_hiscores[i].score, before[i].score);
        EXPECT_STREQ(g_hiscores[r.index].name, "ACE");
        EXPECT_EQ(g_hiscores[r.index].score, static_cast<uint32_t>(r.score));
        EXPECT_EQ(g_hiscores[r.index].rank, r.rank);
        for (int i = r.index + 1; i < 10; ++i) {
            EXPECT_EQ(g_hiscores[i].score, before[i - 1].score);
            EXPECT_STREQ(g_hiscores[i].name, before[i - 1].name);
        }
        // The insertion wrote the file.
        HiscoreEntry mem[10];
        std::memcpy(mem, g_hiscores, sizeof mem);
        hiscore_clear_all();
        EXPECT_EQ(hiscore_load(), 1);
        EXPECT_EQ(std::memcmp(mem, g_hiscores, sizeof mem), 0);
    }
}

TEST_F(HiscoreTest, NamesKeepAtMostTenLetters) {
    hiscore_set_entry(0, "ABCDEFGHIJKLMN", 1, 1);
    EXPECT_STREQ(g_hiscores[0].name, "ABCDEFGHIJ");
    hiscore_set_entry(10, "X", 1, 1);   // ignored
    hiscore_set_entry(-1, "X", 1, 1);
    hiscore_clear_entry(12);
    EXPECT_STREQ(g_hiscores[9].name, "Morrowfin");
}

TEST_F(HiscoreTest, FileBytesFollowTheLayout) {
    hiscore_set_entry(0, "ABCDEFGHIJ", 0xFFFFFFFFu, 5);
    hiscore_set_entry(1, "Zed", 0x7FFFFFFFu, 0);
    hiscore_set_entry(2, "", 0x80000000u, 255);
    for (int i = 0; i < 10; ++i) g_unlocked[i] = static_cast<uint8_t>(i % 3 == 0);
    ASSERT_EQ(hiscore_save(), 1);

    std::string want;
    want += entry("ABCDEFGHIJ\0", 5, "\xFF\xFF\xFF\xFF");
    want += entry("Zed\0\0\0\0\0\0\0\0", 0, "\x7F\xFF\xFF\xFF");
    want += entry("\0\0\0\0\0\0\0\0\0\0\0", 255, "\x80\x00\x00\x00");
    want += entry("Morrowfin\0\0", 2, "\x00\x00\x55\xF0");  // 22000
    want += entry("Morrowfin\0\0", 1, "\x00\x00\x4E\x20");  // 20000
    want += entry("Morrowfin\0\0", 0, "\x00\x00\x46\x50");  // 18000
    want += entry("Morrowfin\0\0", 0, "\x00\x00\x3E\x80");  // 16000
    want += entry("Morrowfin\0\0", 0, "\x00\x00\x36\xB0");  // 14000
    want += entry("Morrowfin\0\0", 0, "\x00\x00\x2E\xE0");  // 12000
    want += entry("Morrowfin\0\0", 0, "\x00\x00\x27\x10");  // 10000
    want += std::string("\x01\x00\x00\x01\x00\x00\x01\x00\x00\x01", 10);
    want += "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF";
    ASSERT_EQ(want.size(), 186u);
    EXPECT_EQ(unpacked("resource/game.qar"), want);
    EXPECT_EQ(read_file("resource/game.qar").substr(0, 4), "slh!");  // the library's packing
    EXPECT_FALSE(file_exists("resource/game.tmp"));
    EXPECT_FALSE(file_exists("resource/game.old"));

    // Read back: the ten-letter name and the score with all bits set survive.
    HiscoreEntry mem[10];
    std::memcpy(mem, g_hiscores, sizeof mem);
    hiscore_clear_all();
    std::memset(g_unlocked, 0, sizeof g_unlocked);
    std::memset(g_snapshot_token, 0, sizeof g_snapshot_token);
    EXPECT_EQ(hiscore_load(), 1);
    EXPECT_EQ(std::memcmp(mem, g_hiscores, sizeof mem), 0);
    EXPECT_STREQ(g_hiscores[0].name, "ABCDEFGHIJ");
    EXPECT_EQ(g_hiscores[0].score, 0xFFFFFFFFu);
    EXPECT_EQ(g_unlocked[9], 1);
    EXPECT_EQ(g_snapshot_token[15], 0xAF);
}

TEST_F(HiscoreTest, ShortFilesFollowTheLoadRules) {
    ASSERT_EQ(hiscore_save(), 1);
    const std::string full = unpacked("resource/game.qar");
    ASSERT_EQ(full.size(), 186u);
    // The stored table differs from the defaults in memory at entry 0.
    std::string changed = full;
    changed[0] = 'Q';
    struct Row {
        size_t size;
        int32_t result;
        bool entries;   // the table comes from the file
        int unlocks;    // how many unlock bytes the file gives
        int token;      // how many token bytes
    };
    const Row rows[] = {{0, 0, false, 0, 0},     {100, 0, false, 0, 0},  {159, 0, false, 0, 0},
                        {160, 1, true, 0, 0},    {165, 1, true, 5, 0},   {175, 1, true, 10, 5},
                        {186, 1, true, 10, 16},  {400, 1, true, 10, 16}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.size);
        std::string bytes = changed + std::string(400, '\x01');
        for (size_t i = 160; i < 186; ++i) bytes[i] = '\x07';
        write_raw_packed("resource/game.qar", bytes.substr(0, r.size));
        hiscore_clear_all();
        hiscore_defaults();
        std::memset(g_unlocked, 0x33, sizeof g_unlocked);
        std::memset(g_snapshot_token, 0x44, sizeof g_snapshot_token);
        EXPECT_EQ(hiscore_load(), r.result);
        EXPECT_EQ(g_hiscores[0].name[0], r.entries ? 'Q' : 'M');
        for (int i = 0; i < 10; ++i) EXPECT_EQ(g_unlocked[i], i < r.unlocks ? 7 : 0x33) << i;
        for (int i = 0; i < 16; ++i) EXPECT_EQ(g_snapshot_token[i], i < r.token ? 7 : 0x44) << i;
        // Only a file that does not give all its bytes is kept aside, with a box that says so.
        EXPECT_EQ(g_test_boxes.size(), r.size < 186 ? 1u : 0u);
        g_test_boxes.clear();
    }
}

TEST_F(HiscoreTest, FilesThatDoNotOpenGiveTheDefaults) {
    struct Row {
        const char* what;
        const char* bytes;  // null: no file
        size_t size;
    };
    const Row rows[] = {{"no file", nullptr, 0}, {"empty", "", 0}, {"under four bytes", "slh", 3},
                        {"no signature", "not a packed file at all", 24}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::remove("resource/game.qar");
        if (r.bytes) write_file("resource/game.qar", std::string(r.bytes, r.size));
        hiscore_clear_all();
        g_test_boxes.clear();
        EXPECT_EQ(hiscore_load(), 0);
        EXPECT_STREQ(g_hiscores[3].name, "Morrowfin");
        EXPECT_EQ(g_hiscores[3].score, 22000u);
        // A first start is quiet; a file there that does not open is kept aside, with a box.
        EXPECT_EQ(g_test_boxes.size(), r.bytes ? 1u : 0u);
    }
}

// A high-score file that is there but does not read whole gives the defaults, or the entries it
// holds, as ever; before the next save writes over it, it is moved to resource/game.bad (the
// newest replacing an older one) and its name is given as an error. Where it cannot be kept
// aside it is the only copy of the table: nothing is saved over it, and the player is told once.
TEST_F(HiscoreTest, DamagedFileIsKeptAsideBeforeASaveWritesOverIt) {
    const char kKept[] = "Damaged high scores kept aside as resource/game.bad.\n";
    const char kNotKept[] =
        "Unable to keep damaged high scores aside as resource/game.bad! High scores will not be saved, and no game "
        "can be saved or loaded, while the damaged resource/game.qar remains.\n";
    const char* names[10] = {"VEGA", "ALTAIR", "DENEB", "RIGEL", "SIRIUS", "CAPELLA", "POLLUX", "SPICA",
                             "ANTARES", "MIRA"};
    for (int i = 0; i < 10; ++i) hiscore_set_entry(i, names[i], 91000u - 7919u * i, static_cast<uint8_t>(i % 6));
    g_unlocked[4] = 1;
    ASSERT_EQ(hiscore_save(), 1);
    const std::string good = read_file("resource/game.qar");
    ASSERT_GT(good.size(), 100u);
    const std::string table = unpacked("resource/game.qar");
    struct Row {
        const char* what;
        std::string file;  // the bytes at resource/game.qar; "-": none
        int32_t result;
        bool kept;         // moved to resource/game.bad
        bool older_bad = false;  // an older resource/game.bad is there
        bool bad_blocked = false;  // a folder stands at resource/game.bad
    };
    const Row rows[] = {
        {"cut at 0", good.substr(0, 0), 0, true},
        {"cut at 3", good.substr(0, 3), 0, true},
        {"cut at 4", good.substr(0, 4), 0, true},
        {"cut at 5", good.substr(0, 5), 0, true},
        {"cut at 20", good.substr(0, 20), 0, true},
        {"cut at 60", good.substr(0, 60), 0, true},
        {"cut at 100", good.substr(0, 100), 0, true},
        {"cut at 100 over an older one", good.substr(0, 100), 0, true, true},
        {"no signature", "not a packed file at all", 0, true},
        {"the entries without the token", "slh." + table.substr(0, 170), 1, true},
        {"whole", good, 1, false},
        {"whole with an older one", good, 1, false, true},
        {"missing", "-", 0, false},
        {"cut, nowhere to keep it", good.substr(0, 100), 0, false, false, true},
        {"no signature, nowhere to keep it", "not a packed file at all", 0, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const char* f : {"resource/game.qar", "resource/game.old", "resource/game.bad"}) std::remove(f);
        if (r.file != "-") write_file("resource/game.qar", r.file);
        if (r.older_bad) write_file("resource/game.bad", "older");
        if (r.bad_blocked) block_with_folder("resource/game.bad");
        g_test_boxes.clear();
        clear_log();
        hiscore_clear_all();
        EXPECT_EQ(hiscore_load(), r.result);
        EXPECT_STREQ(g_hiscores[0].name, r.result ? "VEGA" : "Morrowfin");
        EXPECT_EQ(log_count(kKept), r.kept ? 1 : 0);
        EXPECT_EQ(log_count(kNotKept), r.bad_blocked ? 1 : 0);
        EXPECT_EQ(g_test_boxes.size(), r.kept || r.bad_blocked ? 1u : 0u);
        // A new entry's save, then the shut-down's.
        for (int save = 0; save < 2; ++save) ASSERT_EQ(hiscore_save(), r.bad_blocked ? 0 : 1);
        EXPECT_EQ(g_test_boxes.size(), r.kept || r.bad_blocked ? 1u : 0u);
        if (r.bad_blocked) {
            EXPECT_EQ(read_file("resource/game.qar"), r.file);
            EXPECT_FALSE(file_exists("resource/game.tmp"));
            unblock("resource/game.bad");
            continue;
        }
        if (r.kept) {
            EXPECT_EQ(read_file("resource/game.bad"), r.file);
        } else if (r.older_bad) {
            EXPECT_EQ(read_file("resource/game.bad"), "older");
        } else {
            EXPECT_FALSE(file_exists("resource/game.bad"));
        }
        EXPECT_STREQ(unpacked("resource/game.qar").c_str(), r.result ? "VEGA" : "Morrowfin");
    }
}

TEST_F(HiscoreTest, EveryNameFromTheFileIsTerminated) {
    write_raw_packed("resource/game.qar", std::string(186, '\xFF'));
    EXPECT_EQ(hiscore_load(), 1);
    for (const HiscoreEntry& e : g_hiscores) {
        EXPECT_EQ(e.name[11], 0);
        EXPECT_EQ(std::strlen(e.name), 11u);
        EXPECT_EQ(e.score, 0xFFFFFFFFu);  // all four bytes 255 is a score, not the end of the file
    }
}

TEST_F(HiscoreTest, MissingOrShortMainFileIsLoadedFromItsBackup) {
    hiscore_set_entry(0, "BACKUP", 50000, 5);
    ASSERT_EQ(hiscore_save(), 1);
    const std::string backup = unpacked("resource/game.qar");
    std::string newer = backup;
    newer[0] = 'N';
    struct Row {
        const char* what;
        const char* main;  // null: none; "short": 100 bytes of the newer table; "full": the newer table
        char expect;       // first letter of entry 0
    };
    const Row rows[] = {{"main missing", nullptr, 'B'}, {"main cut short", "short", 'B'}, {"main whole", "full", 'N'}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::remove("resource/game.qar");
        write_raw_packed("resource/game.old", backup);
        if (r.main) write_raw_packed("resource/game.qar", std::string(r.main) == "short" ? newer.substr(0, 100) : newer);
        hiscore_clear_all();
        EXPECT_EQ(hiscore_load(), 1);
        EXPECT_EQ(g_hiscores[0].name[0], r.expect);
        EXPECT_EQ(g_hiscores[0].score, 50000u);
    }
}

}  // namespace
}  // namespace scores
