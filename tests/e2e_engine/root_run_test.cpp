// A run as root (sudo, an administrator) in a game folder that belongs to a player, the normal
// user: the player's links at the names the game opens are followed only into what is the
// player's, what the run makes new is the player's, and a file the player made read-only stays so.
// The cases that need root skip without it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_run.h"
#include "support/e2e.h"
#include "support/support.h"

namespace {

const char* const kCfg = "[System]\nLogging = 1\nSkipIntro = 1\n";
const char* const kLogBox = "Log file could not be opened for writing.";

#define NEEDS_ROOT()                                                                     \
    do {                                                                                 \
        if (geteuid() != 0) GTEST_SKIP() << "a run as root in the normal user's folder"; \
    } while (0)

// A link at `at` to `to`, the normal user's.
bool players_link(const std::string& to, const std::string& at) {
    return symlink(to.c_str(), at.c_str()) == 0 && lchown(at.c_str(), e2e_normal_uid(), e2e_normal_gid()) == 0;
}

// A file of root's that only root may read (its folder, a TempDir, is root's with mode 0700).
void root_file(const std::string& path, const std::string& text) {
    write_file(path, text);
    chmod(path.c_str(), 0600);
}

bool owned_by_player(const std::string& path, std::string* why) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        *why = path + " is not there";
        return false;
    }
    const std::string d = describe(path);
    *why = path + ": " + d.substr(0, d.find(" holding:"));
    return st.st_uid == e2e_normal_uid() && st.st_gid == e2e_normal_gid();
}

const char* user_name(E2eUser user) { return user == E2eUser::test ? "as root" : "as the normal user"; }

}  // namespace

// The player's link leads into root's: nothing there is written, made or replaced, and settings
// are not read through such a link either (a run reads the file it would write). The game runs
// and closes as it does without the file. The save replaced root's file by the settings, made the
// new name in root's folder, cut root's file to write the log into it, read root's table of high
// scores into the player's new game.qar and saved the high scores into root's data folder.
TEST(RootRun, APlayersLinksIntoRootsFilesAndFoldersAreNotFollowed) {
    NEEDS_ROOT();
    struct Case {
        const char* name;
        const char* link;  // the name in the game folder that is the player's link
        // Puts in root's folder `out` what the link leads to; gives the link's target.
        std::function<std::string(const TempDir& dir, const TempDir& out)> make;
        const char* box;  // a box the run must show; null: none expected
        bool link_stays = true;  // else the save may put a file of the player's own in its place
    } cases[] = {
        {"system.cfg to a file of root's", "system.cfg",
         [](const TempDir&, const TempDir& out) {
             // Read through the link, it would turn the log on.
             root_file(out.file("root.cfg"), std::string(kCfg) + "# root's own lines\n");
             return out.file("root.cfg");
         },
         nullptr},
        {"system.cfg to a name still to be made in a folder of root's", "system.cfg",
         [](const TempDir&, const TempDir& out) { return out.file("new.cfg"); }, nullptr},
        {"system.log to a file of root's", "system.log",
         [](const TempDir& dir, const TempDir& out) {
             write_file(dir.file("system.cfg"), kCfg);
             root_file(out.file("root.log"), "root's own log\n");
             return out.file("root.log");
         },
         kLogBox},
        {"resource/game.qar to a table of root's", "resource/game.qar",
         [](const TempDir& dir, const TempDir& out) {
             write_file(dir.file("system.cfg"), kCfg);
             root_file(out.file("root.qar"), "slh." + table_of_pilots());
             return out.file("root.qar");
         },
         nullptr, false},
        {"resource/ to a folder of root's that holds the game data", "resource",
         [](const TempDir& dir, const TempDir& out) {
             write_file(dir.file("system.cfg"), kCfg);
             const std::string data = out.file("data");
             return rename(dir.file("resource").c_str(), data.c_str()) == 0 ? data : std::string();
         },
         "Unable to save high scores - temp creation error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        [&] {
            E2eDisplay x(24);
            ASSERT_TRUE(x.ok());
            TempDir dir(false), out(false);
            e2e_prepare_folder(dir, "");
            const std::string target = c.make(dir, out);
            ASSERT_FALSE(target.empty());
            // The boxes and the run's output are recorded into files of root's in the folder.
            ASSERT_TRUE(e2e_give_to_normal_user(dir.path));
            const std::string link = dir.file(c.link);
            ASSERT_TRUE(players_link(target, link));
            const auto out_before = snapshot(out.path);
            const std::string link_before = describe(link);

            GameRun r = run_prepared(dir, &x, true);
            EXPECT_EQ(r.killed_by, 0);
            EXPECT_EQ(r.exit_code, 0) << r.output << r.log;
            EXPECT_TRUE(unchanged(out_before, snapshot(out.path)));
            if (c.link_stays) {
                EXPECT_EQ(describe(link), link_before);
            } else if (describe(link).compare(0, 5, "file ") == 0) {
                // Root's table was not read into it.
                EXPECT_NE(first_pilot(link), "ARKWRIGHT");
            }
            if (std::string(c.link) == "system.cfg") {
                // The defaults, and no log: the settings were not read through the link.
                EXPECT_FALSE(file_exists(dir.file("system.log"))) << read_file(dir.file("system.log"));
                EXPECT_EQ(folder_names(dir.path, "system.cfg"), std::vector<std::string>{"system.cfg"});
            } else {
                // The settings are the folder's own and were saved.
                EXPECT_EQ(cfg_values(r.cfg).size(), 40u) << r.cfg;
            }
            if (c.box) {
                EXPECT_NE(r.boxes.find(c.box), std::string::npos) << r.boxes;
            }
        }();
    }
}

// The log is only ever a plain file: a FIFO that something reads gets nothing (it got the whole
// log), whoever runs and whoever's the link to it is, and a device node the runner's own link
// leads to is not opened (the log went into the device).
TEST(RootRun, TheLogIsOnlyEverAPlainFile) {
    enum At { LINK_TO_FIFO, FIFO_AT_NAME, LINK_TO_DEVICE };
    struct Case {
        const char* name;
        At at;
    } cases[] = {
        {"system.log a link of the player's to the player's FIFO", LINK_TO_FIFO},
        {"system.log itself a FIFO", FIFO_AT_NAME},
        {"system.log the runner's own link to a char device", LINK_TO_DEVICE},
    };
    for (E2eUser user : {E2eUser::test, E2eUser::normal}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + user_name(user));
            [&] {
                // Only root makes a device node, and the root runs are the point here.
                if (geteuid() != 0 && (c.at == LINK_TO_DEVICE || user == E2eUser::test)) return;
                E2eDisplay x(24);
                ASSERT_TRUE(x.ok());
                TempDir dir(false), elsewhere(false);
                e2e_prepare_folder(dir, kCfg);
                const std::string log = dir.file("system.log");
                std::string fifo = c.at == FIFO_AT_NAME ? log : elsewhere.file("log.pipe");
                if (c.at != LINK_TO_DEVICE) {
                    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
                }
                if (c.at == LINK_TO_FIFO) {
                    ASSERT_EQ(symlink(fifo.c_str(), log.c_str()), 0);
                }
                // A null device of the test's own: nothing of the system's is at stake.
                const std::string node = elsewhere.file("null");
                if (c.at == LINK_TO_DEVICE) {
                    ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
                }
                ASSERT_TRUE(e2e_give_to_normal_user(dir.path));
                ASSERT_TRUE(e2e_give_to_normal_user(elsewhere.path));
                if (c.at == LINK_TO_DEVICE) {
                    ASSERT_EQ(symlink(node.c_str(), log.c_str()), 0);
                    if (user == E2eUser::normal) {
                        ASSERT_TRUE(e2e_give_to_normal_user(log));
                    }
                }
                const std::string node_before = describe(node), log_before = describe(log);
                std::unique_ptr<FifoReader> reader;
                if (c.at != LINK_TO_DEVICE) reader.reset(new FifoReader(fifo));

                GameRun r = run_prepared(dir, &x, true, as(user));
                EXPECT_EQ(r.killed_by, 0);
                EXPECT_EQ(r.exit_code, 0) << r.output;
                EXPECT_NE(r.boxes.find(kLogBox), std::string::npos) << r.boxes;
                if (reader) {
                    ASSERT_GE(reader->fd, 0);
                    const std::string got = reader->finish();
                    EXPECT_EQ(got.size(), 0u) << got;
                }
                EXPECT_EQ(describe(log), log_before);
                EXPECT_EQ(describe(node), node_before);
                EXPECT_EQ(cfg_values(r.cfg).size(), 40u) << r.cfg;
            }();
        }
    }
}

// The player's links to the player's own files keep working, for the player's runs and for
// root's: the settings are saved into the file the link leads to, which stays the player's with
// its mode, and the log is written into the file its link leads to.
TEST(RootRun, APlayersLinksToTheirOwnFilesKeepWorking) {
    for (E2eUser user : {E2eUser::test, E2eUser::normal}) {
        SCOPED_TRACE(user_name(user));
        E2eDisplay x(24);
        ASSERT_TRUE(x.ok());
        TempDir dir(false), elsewhere(false);
        e2e_prepare_folder(dir, "");
        const std::string my_cfg = elsewhere.file("my.cfg"), my_log = elsewhere.file("my.log");
        write_file(my_cfg, "[Audio]\nMusicVol = 17\n[System]\nLogging = 1\nSkipIntro = 1\n");
        write_file(my_log, "an older log\n");
        ASSERT_EQ(chmod(my_cfg.c_str(), 0640), 0);
        ASSERT_EQ(chmod(my_log.c_str(), 0600), 0);
        ASSERT_EQ(symlink(my_cfg.c_str(), dir.file("system.cfg").c_str()), 0);
        ASSERT_EQ(symlink(my_log.c_str(), dir.file("system.log").c_str()), 0);
        ASSERT_TRUE(e2e_give_to_normal_user(dir.path));
        ASSERT_TRUE(e2e_give_to_normal_user(elsewhere.path));
        const std::string cfg_link = describe(dir.file("system.cfg")), log_link = describe(dir.file("system.log"));

        GameRun r = run_prepared(dir, &x, true, as(user));
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(describe(dir.file("system.cfg")), cfg_link);
        EXPECT_EQ(describe(dir.file("system.log")), log_link);
        auto cfg = cfg_values(read_file(my_cfg));
        EXPECT_EQ(cfg.size(), 40u) << read_file(my_cfg);
        EXPECT_EQ(cfg["Audio.MusicVol"], "17");
        EXPECT_EQ(cfg["System.FirstRun"], "0");  // written by this run
        const std::string log = read_file(my_log);
        expect_in_order(log, {"0: Launching Solvar..\n", "0: Settings saved.\n"});
        EXPECT_EQ(log.find("an older log"), std::string::npos) << log;
        for (const std::string& path : {my_cfg, my_log}) {
            std::string why;
            EXPECT_TRUE(owned_by_player(path, &why)) << why;
        }
        struct stat st;
        ASSERT_EQ(stat(my_cfg.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(folder_names(elsewhere.path), (std::vector<std::string>{"my.cfg", "my.log"}));
    }
}

// What a first run as root makes in the player's folder is the player's (it was root's, and every
// later run of the player's could not save its settings): the settings, the high scores and the
// log. The player's next run saves a changed setting.
TEST(RootRun, WhatAFirstRootRunMakesInThePlayersFolderIsThePlayers) {
    NEEDS_ROOT();
    struct Case {
        const char* name;
        const char* cfg;  // the player's system.cfg before the root run; empty: none
    } cases[] = {
        {"no system.cfg yet", ""},
        {"a system.cfg with the log on and no system.log yet", kCfg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        [&] {
            E2eDisplay x(24);
            ASSERT_TRUE(x.ok());
            TempDir dir(false);
            e2e_prepare_folder(dir, c.cfg);
            ASSERT_TRUE(e2e_give_to_normal_user(dir.path));

            GameRun root_run = run_prepared(dir, &x, true);
            ASSERT_EQ(root_run.exit_code, 0) << root_run.output << root_run.log;
            std::vector<std::string> made = {"system.cfg", "resource/game.qar"};
            if (*c.cfg) made.push_back("system.log");
            for (const std::string& name : made) {
                std::string why;
                EXPECT_TRUE(owned_by_player(dir.file(name), &why)) << why;
            }
            EXPECT_EQ(cfg_values(root_run.cfg).size(), 40u) << root_run.cfg;

            // A setting the player changed, and the log on, in the file as it stands.
            write_file(dir.file("system.cfg"), std::string(kCfg) + "[Controls]\nQuickturnDelay = 9\n");
            // The root run's boxes file would not take the player's; its log must not show as theirs.
            std::remove(dir.file("boxes.txt").c_str());
            if (file_exists(dir.file("system.log"))) write_file(dir.file("system.log"), "");
            GameRun player_run = run_prepared(dir, &x, true, as(E2eUser::normal));
            EXPECT_EQ(player_run.exit_code, 0) << player_run.output;
            EXPECT_NE(player_run.log.find("0: Settings saved.\n"), std::string::npos) << player_run.log;
            auto cfg = cfg_values(player_run.cfg);
            EXPECT_EQ(cfg.size(), 40u) << player_run.cfg;
            EXPECT_EQ(cfg["Controls.QuickturnDelay"], "9");
        }();
    }
}

// A system.cfg the player made read-only is not written by root either (root may write any file,
// and the save took that for leave).
TEST(RootRun, APlayersReadOnlySystemCfgIsNotWrittenByRoot) {
    NEEDS_ROOT();
    E2eDisplay x(24);
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    e2e_prepare_folder(dir, kCfg);
    ASSERT_TRUE(e2e_give_closable_folder(dir));
    const std::string cfg = dir.file("system.cfg");
    ASSERT_EQ(chmod(cfg.c_str(), 0444), 0);
    const std::string before = describe(cfg);

    GameRun r = run_prepared(dir, &x, true);
    EXPECT_EQ(r.exit_code, 0) << r.output << r.log;
    EXPECT_EQ(describe(cfg), before);
    EXPECT_NE(r.log.find("0: Settings could not be saved.\n"), std::string::npos) << r.log;
    EXPECT_EQ(folder_names(dir.path, "system.cfg"), std::vector<std::string>{"system.cfg"});
}
