// Whose files the real binary leaves in a player's folder: a run as root (sudo) over the player's
// high scores left them root's, with the default mode.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/hiscore.h"
#include "game_run.h"
#include "support/e2e.h"
#include "support/support.h"

namespace {

const char* const kCfg = "[System]\nLogging = 1\nSkipIntro = 1\n";

// A whole table led by a pilot of the player's, as a high-score file holds it unpacked.
std::string players_table() {
    HiscoreFile f = {};
    for (int i = 0; i < 10; ++i) {
        std::snprintf(f.entries[i].name, sizeof f.entries[i].name, "OWNER %d", i);
        f.entries[i].score = 50000u - 4000u * i;
        f.entries[i].rank = static_cast<uint8_t>(5 - i / 2);
    }
    std::memcpy(f.token, "owner-test-token", 16);
    uint8_t bytes[HISCORE_FILE_SIZE];
    hiscore_encode(f, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The table at `path` as the game's start-up reads it: its first pilot, empty when it does not read whole.
std::string first_pilot(const std::string& path) {
    if (install_allegro(SYSTEM_NONE, &errno, nullptr) != 0) return "";
    HiscoreFile f;
    bool whole = hiscore_read_file(path.c_str(), &f) == HISCORE_COMPLETE;
    allegro_exit();
    return whole ? f.entries[0].name : "";
}

}  // namespace

// The player's game.qar, saved over at the shut-down of a run as root, stays theirs with its mode,
// and the player's own next run saves over it again.
TEST(FileOwner, ARootRunLeavesThePlayersHighScoresTheirs) {
    E2eDisplay x(24);
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    e2e_prepare_folder(dir, kCfg);
    const std::string main = dir.file("resource/game.qar");
    write_file(main, "slh." + players_table());
    ASSERT_TRUE(e2e_give_closable_folder(dir));
    ASSERT_EQ(chmod(main.c_str(), 0640), 0);
    const std::string before = read_file(main);

    GameRun root_run = run_prepared(dir, &x, true);
    ASSERT_EQ(root_run.exit_code, 0) << root_run.output << root_run.log;
    EXPECT_EQ(root_run.log.find("Unable to save high scores"), std::string::npos) << root_run.log;
    struct stat st;
    ASSERT_EQ(lstat(main.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, e2e_normal_uid());
    EXPECT_EQ(st.st_gid, e2e_normal_gid());
    EXPECT_EQ(st.st_mode & 07777, 0640u) << std::oct << (st.st_mode & 07777);
    // Saved, not left alone: the game packs what it writes.
    EXPECT_NE(read_file(main), before);
    EXPECT_EQ(first_pilot(main), "OWNER 0");

    RunExtras normal;
    normal.user = E2eUser::normal;
    GameRun player_run = run_prepared(dir, &x, true, normal);
    EXPECT_EQ(player_run.exit_code, 0) << player_run.output << player_run.log;
    EXPECT_EQ(player_run.log.find("Unable to save high scores"), std::string::npos) << player_run.log;
    struct stat now;
    ASSERT_EQ(lstat(main.c_str(), &now), 0);
    // A save moves a new file in: another inode, as the previous one still stood while it was made.
    EXPECT_NE(now.st_ino, st.st_ino) << "game.qar was not saved again";
    EXPECT_EQ(now.st_uid, e2e_normal_uid());
    EXPECT_EQ(now.st_mode & 07777, 0640u) << std::oct << (now.st_mode & 07777);
    EXPECT_EQ(first_pilot(main), "OWNER 0");
}
