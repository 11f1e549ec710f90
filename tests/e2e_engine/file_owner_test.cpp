// Whose files the real binary leaves in a player's folder: a run as root (sudo) over the player's
// high scores left them root's, with the default mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "game_run.h"
#include "support/e2e.h"
#include "support/support.h"

namespace {

const char* const kCfg = "[System]\nLogging = 1\nSkipIntro = 1\n";

}  // namespace

// The player's game.qar, saved over at the shut-down of a run as root, stays theirs with its mode,
// and the player's own next run saves over it again.
TEST(FileOwner, ARootRunLeavesThePlayersHighScoresTheirs) {
    E2eDisplay x(24);
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    e2e_prepare_folder(dir, kCfg);
    const std::string main = dir.file("resource/game.qar");
    write_file(main, "slh." + table_of_pilots());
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
    EXPECT_EQ(first_pilot(main), "ARKWRIGHT");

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
    EXPECT_EQ(first_pilot(main), "ARKWRIGHT");
}
