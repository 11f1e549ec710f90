// Both rotations with each step made to fail in turn, a full disk, and the process killed between
// steps: afterwards the previous table, unlocks and saved game still load, and the next save works.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "scores_fixture.h"

namespace scores {
namespace {

constexpr int32_t kPreviousRun = 4242, kNewRun = 9999;

void set_run(int32_t score) {
    g_score = score;
    g_rank = 1;
    g_difficulty = 2;
    g_lives = 3;
    g_world = 1;
    g_node = -1;
    g_carried_hull = g_carried_shield = 100;
    std::memset(g_weapon_owned, 0, 6);
    g_weapon_owned[0] = 1;
}

struct Case {
    const char* name;
    bool snapshot;                       // the saved game's rotation, else the high scores'
    std::function<void()> setup;         // before the save
    std::vector<Fault> faults;
    int32_t result;
    const char* box;                     // the message box shown, or null
    const char* line;                    // a log line written, or null
    bool no_earlier_game = false;        // no saved game on disk before the save
    std::function<void()> cleanup = [] {};
    bool writes_lost = false;            // every write reports success, and the file stays empty
};

// Puts the state a player has on disk: a table, an unlocked secret, a saved game.
void previous_state() {
    hiscore_clear_all();
    hiscore_defaults();
    hiscore_set_entry(0, "PREVIOUS", 77777, 5);
    std::memset(g_unlocked, 0, sizeof g_unlocked);
    g_unlocked[1] = 1;
    ASSERT_EQ(hiscore_save(), 1);
    set_run(kPreviousRun);
    ASSERT_EQ(snapshot_save(), 1);
}

struct Rotation : ScoresTest {
    void SetUp() override {
        ScoresTest::SetUp();
        previous_state();
    }

    // From disk alone: the table (entry 0 named table), the unlock, and the saved game (its
    // score run; 0 for none).
    void expect_stored(const std::vector<std::string>& tables, std::vector<int32_t> runs) {
        clear_faults();
        hiscore_clear_all();
        std::memset(g_unlocked, 0, sizeof g_unlocked);
        std::memset(g_snapshot_token, 0, sizeof g_snapshot_token);
        EXPECT_EQ(hiscore_load(), 1);
        bool known = false;
        for (const std::string& t : tables) known = known || t == g_hiscores[0].name;
        EXPECT_TRUE(known) << "table starts with " << g_hiscores[0].name;
        EXPECT_EQ(g_unlocked[1], 1);
        set_run(0);
        int32_t loaded = snapshot_load() ? g_score : 0;
        bool ok = false;
        for (int32_t r : runs) ok = ok || r == loaded;
        EXPECT_TRUE(ok) << "saved game loaded with score " << loaded;
    }

    void expect_next_save_works() {
        clear_faults();
        hiscore_set_entry(0, "NEXT", 88888, 5);
        EXPECT_EQ(hiscore_save(), 1);
        set_run(5151);
        EXPECT_EQ(snapshot_save(), 1);
        expect_stored({"NEXT"}, {5151});
    }
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct RotationFaults : Rotation, testing::WithParamInterface<Case> {};

TEST_P(RotationFaults, PreviousDataStillLoadsAndTheNextSaveWorks) {
    const Case& c = GetParam();
    if (c.no_earlier_game) std::remove("resource/snapshot.qar");
    c.setup();
    install_faults(c.faults);
    lose_writes() = c.writes_lost;
    g_test_boxes.clear();
    clear_log();
    uint8_t token[16];
    std::memcpy(token, g_snapshot_token, 16);
    int32_t result;
    if (c.snapshot) {
        set_run(kNewRun);
        result = snapshot_save();
    } else {
        hiscore_set_entry(0, "NEW", 99999, 5);
        result = hiscore_save();
    }
    clear_faults();
    EXPECT_EQ(result, c.result);
    if (c.box) {
        ASSERT_EQ(g_test_boxes.size(), 1u);
        EXPECT_EQ(g_test_boxes[0], c.box);
    } else {
        EXPECT_TRUE(g_test_boxes.empty()) << g_test_boxes[0];
    }
    if (c.line) {
        EXPECT_EQ(log_count(c.line), 1);
    }
    if (!result) {
        EXPECT_EQ(std::memcmp(token, g_snapshot_token, 16), 0) << "a failed save changed the token";
    }
    c.cleanup();

    std::vector<std::string> tables = {result && !c.snapshot ? "NEW" : "PREVIOUS"};
    int32_t run = result && c.snapshot ? kNewRun : c.no_earlier_game ? 0 : kPreviousRun;
    expect_stored(tables, {run});
    expect_next_save_works();
}

const char kTempBox[] = "Unable to save high scores - temp creation error!\n";
const char kBackupBox[] = "Unable to save high scores - backup creation error!\n";
const char kReplaceBox[] = "Unable to save high scores - replacement error!\n";
const char kGameBackupBox[] = "Unable to save game - backup creation error!\n";
const char kGameReplaceBox[] = "Unable to save game - replacement error!\n";
const char kGameFailed[] = "Unable to save game.\n";

void none() {}
std::function<void()> folder(const char* path) {
    return [path] { block_with_folder(path); };
}
std::function<void()> unfolder(const char* path) {
    return [path] { unblock(path); };
}
// The main file sits in the way as a folder, its content only in the backup: a save that was
// stopped between its two moves, and then something made a folder of the name.
std::function<void()> main_in_backup(const char* main, const char* backup) {
    return [main, backup] {
        ASSERT_EQ(std::rename(main, backup), 0);
        block_with_folder(main);
    };
}

// A save stopped after its rotation, before its high-score step: the earlier saved game is the
// backup, and the main name holds a newer one whose token never reached the high-score file.
std::string newer_without_token(const std::string& game_bytes) {
    std::string b = game_bytes;
    b[b.size() - 1] = static_cast<char>(b.back() ^ 0x5A);
    return b;
}
void interrupted_save() {
    std::string game = unpacked("resource/snapshot.qar");
    ASSERT_EQ(std::rename("resource/snapshot.qar", "resource/snapshot.old"), 0);
    write_raw_packed("resource/snapshot.qar", newer_without_token(game));
}

const Case kCases[] = {
    // The high scores.
    {"ScoresFolderAtBackup", false, folder("resource/game.old"), {}, 0, kBackupBox, nullptr, false,
     unfolder("resource/game.old")},
    {"ScoresFolderAtMain", false, main_in_backup("resource/game.qar", "resource/game.old"), {}, 0, kReplaceBox,
     nullptr, false, unfolder("resource/game.qar")},
    {"ScoresOpenFails", false, none, {{OP_OPEN_WRITE, "game.tmp"}}, 0, kTempBox, nullptr},
    {"ScoresDiskFullAtOnce", false, none, {{OP_PUT, "game.tmp", 0}}, 0, kTempBox, nullptr},
    {"ScoresDiskFullAtByte100", false, none, {{OP_PUT, "game.tmp", 100}}, 0, kTempBox, nullptr},
    {"ScoresCloseFails", false, none, {{OP_CLOSE, "game.tmp"}}, 0, kTempBox, nullptr},
    {"ScoresSyncFails", false, none, {{OP_SYNC, "game.tmp"}}, 0, kTempBox, nullptr},
    {"ScoresWritesLost", false, none, {}, 0, kTempBox, nullptr, false, [] {}, true},
    {"ScoresBackupFails", false, none, {{OP_LINK, "game.qar"}}, 0, kBackupBox, nullptr},
    {"ScoresFinalMoveFails", false, none, {{OP_RENAME, "game.tmp"}}, 0, kReplaceBox, nullptr},
    {"ScoresBackupNotRemoved", false, none, {{OP_REMOVE, "game.old"}}, 1, nullptr,
     "High scores saved, but removal of old backup failed.\n"},
    {"ScoresStaleBackup", false, [] { write_file("resource/game.old", "stale"); }, {}, 1, nullptr, nullptr},
    {"ScoresWithoutLinks", false, none, {{OP_NO_LINKS, ""}}, 1, nullptr, nullptr},
    {"ScoresWithoutLinksCopyFails", false, none, {{OP_NO_LINKS, ""}, {OP_COPY, "game.qar"}}, 0, kBackupBox,
     nullptr},
    // The saved game.
    {"GameFolderAtBackup", true, folder("resource/snapshot.old"), {}, 0, kGameBackupBox, nullptr, false,
     unfolder("resource/snapshot.old")},
    {"GameFolderAtMain", true, main_in_backup("resource/snapshot.qar", "resource/snapshot.old"), {}, 0,
     kGameReplaceBox, nullptr, false, unfolder("resource/snapshot.qar")},
    {"GameDiskFull", true, none, {{OP_PUT, "snapshot.tmp", 10}}, 0, nullptr, kGameFailed},
    {"GameWritesLost", true, none, {}, 0, nullptr, kGameFailed, false, [] {}, true},
    {"GameSyncFails", true, none, {{OP_SYNC, "snapshot.tmp"}}, 0, nullptr, kGameFailed},
    {"GameBackupFails", true, none, {{OP_LINK, "snapshot.qar"}}, 0, kGameBackupBox, nullptr},
    {"GameFinalMoveFails", true, none, {{OP_RENAME, "snapshot.tmp"}}, 0, kGameReplaceBox, nullptr},
    {"GameScoresTempFails", true, none, {{OP_OPEN_WRITE, "game.tmp"}}, 0, kTempBox, kGameFailed},
    {"GameScoresFinalMoveFails", true, none, {{OP_RENAME, "game.tmp"}}, 0, kReplaceBox, kGameFailed},
    {"GameScoresFailWithoutEarlierGame", true, none, {{OP_OPEN_WRITE, "game.tmp"}}, 0, kTempBox, kGameFailed, true},
    {"GameBackupNotRemoved", true, none, {{OP_REMOVE, "snapshot.old"}}, 1, nullptr,
     "Game saved, but removal of old backup failed.\n"},
    {"GameScoresBackupNotRemoved", true, none, {{OP_REMOVE, "game.old"}}, 1, nullptr,
     "High scores saved, but removal of old backup failed.\n"},
    {"GameStaleBackup", true, [] { write_file("resource/snapshot.old", "stale"); }, {}, 1, nullptr,
     "Game saved successfully.\n"},
    {"GameWithoutLinks", true, none, {{OP_NO_LINKS, ""}}, 1, nullptr, "Game saved successfully.\n"},
    {"GameWithoutLinksCopyFails", true, none, {{OP_NO_LINKS, ""}, {OP_COPY, "snapshot.qar"}}, 0, kGameBackupBox,
     nullptr},
    {"GameAfterAnInterruptedSave", true, interrupted_save, {}, 1, nullptr, "Game saved successfully.\n"},
    {"GameScoresFailAfterAnInterruptedSave", true, interrupted_save, {{OP_RENAME, "game.tmp"}}, 0, kReplaceBox,
     kGameFailed},
};

INSTANTIATE_TEST_SUITE_P(EachStep, RotationFaults, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// What a stopped save, or anything else, can leave at the name a save writes its new file under:
// the save makes a file of its own, never writes through what stands there (nothing outside the
// folder changes), never hangs on it, and is not stopped by it; a folder there stays.
enum Leftover { LEFT_FILE, LEFT_LINK_OUT, LEFT_LINK_NOWHERE, LEFT_LINK_DEVICE, LEFT_FIFO, LEFT_FOLDER, LEFT_EMPTY_FOLDER };

struct LeftoverCase {
    const char* name;
    Leftover what;
    bool snapshot;   // the saved game's save, else the high scores'
    const char* at;  // the name it stands at
    std::vector<Fault> faults;
};
void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

const LeftoverCase* s_leftover;

void save_in_child() {
    install_faults(s_leftover->faults);
    alarm(30);  // a save that hangs ends the child by SIGALRM
    int32_t ok;
    if (s_leftover->snapshot) {
        set_run(kNewRun);
        ok = snapshot_save();
    } else {
        hiscore_set_entry(0, "NEW", 99999, 5);
        ok = hiscore_save();
    }
    _exit(ok ? 0 : 3);
}

struct Leftovers : Rotation, testing::WithParamInterface<LeftoverCase> {
    TempDir outside{false};
};

TEST_P(Leftovers, AreNeitherWrittenThroughNorInTheWay) {
    const LeftoverCase& c = GetParam();
    const std::string target = outside.file("elsewhere.dat");
    write_file(target, "the player's own file");
    switch (c.what) {
        case LEFT_FILE: write_file(c.at, "slh.half a file"); break;
        case LEFT_LINK_OUT: ASSERT_EQ(symlink(target.c_str(), c.at), 0); break;
        case LEFT_LINK_NOWHERE: ASSERT_EQ(symlink(outside.file("missing/none").c_str(), c.at), 0); break;
        case LEFT_LINK_DEVICE: ASSERT_EQ(symlink("/dev/full", c.at), 0); break;
        case LEFT_FIFO: ASSERT_EQ(mkfifo(c.at, 0644), 0); break;
        case LEFT_FOLDER: block_with_folder(c.at); break;
        case LEFT_EMPTY_FOLDER: ASSERT_EQ(mkdir(c.at, 0755), 0); break;
    }
    s_leftover = &c;
    EXPECT_EQ(run_in_child(save_in_child), 0) << "the save failed (3) or hung (-14)";
    EXPECT_EQ(read_file(target), "the player's own file");
    for (const char* f : {"resource/game.qar", "resource/snapshot.qar"}) {
        struct stat st;
        ASSERT_EQ(lstat(f, &st), 0) << f;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << f << " is not a plain file";
    }
    struct stat st;
    if (c.what == LEFT_FOLDER || c.what == LEFT_EMPTY_FOLDER) {
        EXPECT_TRUE(lstat(c.at, &st) == 0 && S_ISDIR(st.st_mode)) << "the folder was removed";
        if (c.what == LEFT_FOLDER) {
            EXPECT_EQ(read_file(std::string(c.at) + "/keep"), "x");
        }
    } else if (c.faults.empty()) {
        // The temporary name was moved in: nothing stays at it.
        EXPECT_NE(lstat(c.at, &st), 0) << c.at << " is still there";
    }
    // Nor is a file under a name of its own left behind.
    for (const std::string& f : folder_names("resource"))
        EXPECT_TRUE(f.find(".tmp.") == std::string::npos) << f << " left behind";
    expect_stored({c.snapshot ? "PREVIOUS" : "NEW"}, {c.snapshot ? kNewRun : kPreviousRun});
    if (c.what == LEFT_FOLDER) unblock(c.at);
    if (c.what == LEFT_EMPTY_FOLDER) rmdir(c.at);
    expect_next_save_works();
}

const LeftoverCase kLeftovers[] = {
    {"ScoresPartialFile", LEFT_FILE, false, "resource/game.tmp", {}},
    {"ScoresLinkOutside", LEFT_LINK_OUT, false, "resource/game.tmp", {}},
    {"ScoresLinkToNothing", LEFT_LINK_NOWHERE, false, "resource/game.tmp", {}},
    {"ScoresLinkToAFullDevice", LEFT_LINK_DEVICE, false, "resource/game.tmp", {}},
    {"ScoresFifo", LEFT_FIFO, false, "resource/game.tmp", {}},
    {"ScoresFolder", LEFT_FOLDER, false, "resource/game.tmp", {}},
    {"ScoresEmptyFolder", LEFT_EMPTY_FOLDER, false, "resource/game.tmp", {}},
    {"GamePartialFile", LEFT_FILE, true, "resource/snapshot.tmp", {}},
    {"GameLinkOutside", LEFT_LINK_OUT, true, "resource/snapshot.tmp", {}},
    {"GameLinkToAFullDevice", LEFT_LINK_DEVICE, true, "resource/snapshot.tmp", {}},
    {"GameFifo", LEFT_FIFO, true, "resource/snapshot.tmp", {}},
    {"GameFolder", LEFT_FOLDER, true, "resource/snapshot.tmp", {}},
    // The backup, a copy where the disk has no links.
    {"ScoresBackupLinkOutside", LEFT_LINK_OUT, false, "resource/game.old", {{OP_NO_LINKS, ""}}},
    {"ScoresBackupLinkToNothing", LEFT_LINK_NOWHERE, false, "resource/game.old", {}},
    {"ScoresBackupFifo", LEFT_FIFO, false, "resource/game.old", {{OP_NO_LINKS, ""}}},
    {"GameBackupLinkOutside", LEFT_LINK_OUT, true, "resource/snapshot.old", {{OP_NO_LINKS, ""}}},
    {"GameBackupFifo", LEFT_FIFO, true, "resource/snapshot.old", {}},
};

INSTANTIATE_TEST_SUITE_P(AtEachName, Leftovers, testing::ValuesIn(kLeftovers),
                         [](const testing::TestParamInfo<LeftoverCase>& i) { return std::string(i.param.name); });

// A FIFO standing as a file the game reads, the high scores or the saved game, reads as no
// file: neither the start nor LOAD GAME waits on it for ever, and the next save puts a plain
// file in its place.
const char* s_fifo_at;

void read_and_save_over_a_fifo() {
    alarm(30);  // a read that waits ends the child by SIGALRM
    bool scores = std::strcmp(s_fifo_at, "resource/game.qar") == 0;
    if (scores) {
        hiscore_load();
        hiscore_set_entry(0, "NEW", 99999, 5);
        _exit(hiscore_save() ? 0 : 3);
    }
    _exit(snapshot_load() ? 4 : snapshot_save() ? 0 : 3);
}

TEST_F(Rotation, AFifoAtTheMainNameIsReadAsNoFileAndReplaced) {
    for (const char* at : {"resource/game.qar", "resource/snapshot.qar"}) {
        SCOPED_TRACE(at);
        previous_state();
        ASSERT_EQ(unlink(at), 0);
        ASSERT_EQ(mkfifo(at, 0644), 0);
        s_fifo_at = at;
        EXPECT_EQ(run_in_child(read_and_save_over_a_fifo), 0) << "waited (-14), loaded (4) or not saved (3)";
        struct stat st;
        ASSERT_EQ(lstat(at, &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << at << " is not a plain file";
    }
}

// Killing the process before each step in turn, on a disk with links and on one without, and
// after an earlier save was stopped before its high-score step.
enum KillWhat { KILL_SCORES, KILL_GAME_SAVE, KILL_GAME_LOAD };

struct KillCase {
    const char* name;
    KillWhat what;
    std::vector<Fault> faults;
    bool interrupted;                 // the disk as an interrupted save left it
    std::vector<std::string> tables;  // the tables that may load afterwards
    std::vector<int32_t> runs;        // the saved games that may load afterwards (0: none)
    int min_steps;
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

const KillCase* s_case;
int s_step;

void killed_child() {
    install_faults(s_case->faults);
    hiscore_load();
    if (s_case->what == KILL_SCORES) hiscore_set_entry(0, "NEW", 99999, 5);
    if (s_case->what == KILL_GAME_SAVE) set_run(kNewRun);
    steps() = 0;
    kill_at() = s_step;
    if (s_case->what == KILL_SCORES) hiscore_save();
    if (s_case->what == KILL_GAME_SAVE) snapshot_save();
    if (s_case->what == KILL_GAME_LOAD) snapshot_load();
}

struct RotationKills : Rotation, testing::WithParamInterface<KillCase> {
    std::string scores, game;
    void SetUp() override {
        Rotation::SetUp();
        scores = read_file("resource/game.qar");
        game = read_file("resource/snapshot.qar");
    }
    void restore_disk(bool interrupted) {
        for (const char* f : {"resource/game.qar", "resource/game.tmp", "resource/game.old", "resource/snapshot.qar",
                              "resource/snapshot.tmp", "resource/snapshot.old"})
            std::remove(f);
        write_file("resource/game.qar", scores);
        write_file("resource/snapshot.qar", game);
        if (interrupted) interrupted_save();
    }
};

// Killed before step 1, 2, ... until a child finishes: each time the stored data loads, a save
// leaves the main names there for the menu to find, and the next save works.
TEST_P(RotationKills, EachStepLeavesTheDataLoadable) {
    const KillCase& c = GetParam();
    s_case = &c;
    for (s_step = 1; s_step < 100; ++s_step) {
        SCOPED_TRACE("killed before step " + std::to_string(s_step));
        restore_disk(c.interrupted);
        int code = run_in_child(killed_child);
        if (c.what != KILL_GAME_LOAD) {
            EXPECT_TRUE(file_exists("resource/game.qar"));
            EXPECT_TRUE(file_exists("resource/snapshot.qar"));
        }
        expect_stored(c.tables, c.runs);
        expect_next_save_works();
        if (code == 0) break;
        EXPECT_EQ(code, -SIGKILL);
    }
    EXPECT_GT(s_step, c.min_steps);
    EXPECT_LT(s_step, 100);
}

// Once the new token is in the high-score file a loaded saved game has been used up; before that
// it still loads. Either way the table and the unlocks stay.
const KillCase kKills[] = {
    {"HighScoreSave", KILL_SCORES, {}, false, {"PREVIOUS", "NEW"}, {kPreviousRun}, 8},
    {"HighScoreSaveWithoutLinks", KILL_SCORES, {{OP_NO_LINKS, ""}}, false, {"PREVIOUS", "NEW"}, {kPreviousRun}, 8},
    {"SavedGameSave", KILL_GAME_SAVE, {}, false, {"PREVIOUS"}, {kPreviousRun, kNewRun}, 16},
    {"SavedGameSaveWithoutLinks", KILL_GAME_SAVE, {{OP_NO_LINKS, ""}}, false, {"PREVIOUS"}, {kPreviousRun, kNewRun},
     16},
    {"SavedGameSaveAfterAnInterruptedSave", KILL_GAME_SAVE, {}, true, {"PREVIOUS"}, {kPreviousRun, kNewRun}, 12},
    {"SavedGameLoad", KILL_GAME_LOAD, {}, false, {"PREVIOUS"}, {kPreviousRun, 0}, 8},
    {"SavedGameLoadWithoutLinks", KILL_GAME_LOAD, {{OP_NO_LINKS, ""}}, false, {"PREVIOUS"}, {kPreviousRun, 0}, 8},
};

INSTANTIATE_TEST_SUITE_P(EachStep, RotationKills, testing::ValuesIn(kKills),
                         [](const testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace scores
