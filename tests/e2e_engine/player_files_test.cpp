// The player's files on the real binary: what the game finds at the names it writes (leftovers at
// its temporary names, a link at system.cfg, modes the player set, a damaged high-score file with
// nowhere to keep it) and where its saves then go.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game_run.h"
#include "support/e2e.h"
#include "support/support.h"

namespace {

const char* const kCfg = "[System]\nLogging = 1\nSkipIntro = 1\n";

bool plain_file(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool stands(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// What the link at `path` says, empty when no link stands there.
std::string link_text(const std::string& path) {
    char buf[4096];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The names in the folder of `path` that start with its own name: a save that made its file
// under a name of its own and left it behind shows here.
std::vector<std::string> names_beside(const std::string& path) {
    size_t slash = path.rfind('/');
    return folder_names(path.substr(0, slash), path.substr(slash + 1));
}

// What a save writes: system.cfg with every setting, this run's among them; a whole table.
void expect_saved(const std::string& dir_path, const std::string& name) {
    const std::string path = dir_path + "/" + name;
    EXPECT_TRUE(plain_file(path)) << name << " is not a plain file (a link: " << link_text(path) << ")";
    if (name == "system.cfg") {
        auto cfg = cfg_values(read_file(path));
        EXPECT_EQ(cfg.size(), 40u) << read_file(path);
        EXPECT_EQ(cfg["System.FirstRun"], "0");  // written by this run's shut-down
    } else {
        EXPECT_FALSE(first_pilot(path).empty()) << name << " does not read whole";
    }
}

RunExtras as_normal_user() {
    RunExtras e;
    e.user = E2eUser::normal;
    return e;
}

}  // namespace

// Whatever a stopped save, or anything else, left at a temporary name: a link is never written
// through (it led a save into a file outside the folder, and the link then stood as the player's
// file), a FIFO is never opened (the shut-down waited on it for ever), a folder stays and the
// save goes beside it (the settings were not saved at all).
TEST(PlayerFiles, LeftoversAtTheTemporaryNamesAreNeitherWrittenThroughNorWaitedOn) {
    enum Leftover { LINK_OUT, FIFO, FOLDER };
    const char* const kinds[] = {"a link to a file outside the folder", "a FIFO", "a folder with a file in it"};
    struct Case {
        const char* tmp;
        Leftover left;
        const char* saved;  // the file the save at that name writes
    } cases[] = {
        {"system.cfg.tmp", LINK_OUT, "system.cfg"},   {"resource/game.tmp", LINK_OUT, "resource/game.qar"},
        {"system.cfg.tmp", FIFO, "system.cfg"},       {"resource/game.tmp", FIFO, "resource/game.qar"},
        {"system.cfg.tmp", FOLDER, "system.cfg"},     {"resource/game.tmp", FOLDER, "resource/game.qar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tmp) + " as " + kinds[c.left]);
        [&] {
            E2eDisplay x(24);
            ASSERT_TRUE(x.ok());
            TempDir dir(false), outside(false);
            e2e_prepare_folder(dir, kCfg);
            const std::string tmp = dir.file(c.tmp), notes = outside.file("notes.txt");
            const std::string mine = "the player's own notes\n";
            write_file(notes, mine);
            if (c.left == LINK_OUT) {
                ASSERT_EQ(symlink(notes.c_str(), tmp.c_str()), 0);
            }
            if (c.left == FIFO) {
                ASSERT_EQ(mkfifo(tmp.c_str(), 0644), 0);
            }
            if (c.left == FOLDER) {
                ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
                write_file(tmp + "/kept.txt", mine);
            }

            GameRun r = run_prepared(dir, &x, true);
            EXPECT_EQ(r.killed_by, 0);
            EXPECT_EQ(r.exit_code, 0) << r.output << r.log;
            expect_saved(dir.path, c.saved);
            EXPECT_EQ(read_file(notes), mine);
            std::vector<std::string> left_beside = names_beside(tmp);
            if (c.left == FOLDER) {
                EXPECT_TRUE(folder(tmp));
                EXPECT_EQ(read_file(tmp + "/kept.txt"), mine);
                EXPECT_EQ(left_beside, std::vector<std::string>{tmp.substr(tmp.rfind('/') + 1)});
            } else {
                // The new file took the name and was moved in.
                EXPECT_FALSE(stands(tmp)) << link_text(tmp);
                EXPECT_EQ(left_beside, std::vector<std::string>{});
            }
        }();
    }
}

// A player who keeps the settings elsewhere keeps the link at system.cfg: the save goes into the
// file it leads to (it replaced the link by a plain file and left that file as it was).
TEST(PlayerFiles, ALinkAtSystemCfgStaysAndTheFileItLeadsToGetsTheSettings) {
    struct Case {
        const char* name;
        bool outside;  // the file out of the game folder, the link by its full path
    } cases[] = {{"settings/my.cfg in the folder", false}, {"a file outside the folder", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        [&] {
            E2eDisplay x(24);
            ASSERT_TRUE(x.ok());
            TempDir dir(false), elsewhere(false);
            e2e_prepare_folder(dir, "");
            std::string target = elsewhere.file("my.cfg"), link = target;
            if (!c.outside) {
                ASSERT_EQ(mkdir(dir.file("settings").c_str(), 0755), 0);
                target = dir.file("settings/my.cfg");
                link = "settings/my.cfg";
            }
            write_file(target, "[Audio]\nMusicVol = 17\n[System]\nLogging = 1\nSkipIntro = 1\n");
            ASSERT_EQ(symlink(link.c_str(), dir.file("system.cfg").c_str()), 0);

            GameRun r = run_prepared(dir, &x, true);
            EXPECT_EQ(r.exit_code, 0) << r.output << r.log;
            EXPECT_EQ(link_text(dir.file("system.cfg")), link);
            auto cfg = cfg_values(read_file(target));
            EXPECT_EQ(cfg.size(), 40u) << read_file(target);
            EXPECT_EQ(cfg["Audio.MusicVol"], "17");
            EXPECT_EQ(cfg["System.FirstRun"], "0");  // written by this run
            EXPECT_EQ(names_beside(target), std::vector<std::string>{"my.cfg"});
            EXPECT_EQ(names_beside(dir.file("system.cfg")), std::vector<std::string>{"system.cfg"});
        }();
    }
}

// Root writes any file whatever its mode: these runs are a normal user's. A system.cfg the
// player made read-only is not written over (a new file was moved onto it); in a folder that
// takes no new file the settings go into the file in place (they were not saved at all).
TEST(PlayerFiles, ANormalUsersModesDecideWhereTheSettingsGo) {
    struct Case {
        const char* name;
        unsigned cfg_mode, folder_mode;
        bool saved;
    } cases[] = {
        {"system.cfg read-only", 0444, 0755, false},
        {"a folder that takes no new file, system.cfg writable", 0644, 0555, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        [&] {
            E2eDisplay x(24);
            ASSERT_TRUE(x.ok());
            TempDir dir(false);
            const std::string cfg = "[Audio]\nMusicVol = 17\n[System]\nLogging = 1\nSkipIntro = 1\n";
            e2e_prepare_folder(dir, cfg);
            ASSERT_TRUE(e2e_give_closable_folder(dir));
            ModeBack cfg_back{dir.file("system.cfg"), 0644}, folder_back{dir.path, 0700};
            ASSERT_EQ(chmod(dir.file("system.cfg").c_str(), c.cfg_mode), 0);
            ASSERT_EQ(chmod(dir.path.c_str(), c.folder_mode), 0);

            GameRun r = run_prepared(dir, &x, true, as_normal_user());
            EXPECT_EQ(r.exit_code, 0) << r.output << r.log;
            if (c.saved) {
                expect_saved(dir.path, "system.cfg");
                EXPECT_EQ(cfg_values(r.cfg)["Audio.MusicVol"], "17");
                EXPECT_NE(r.log.find("0: Settings saved.\n"), std::string::npos) << r.log;
            } else {
                EXPECT_EQ(r.cfg, cfg);
                EXPECT_NE(r.log.find("0: Settings could not be saved.\n"), std::string::npos) << r.log;
            }
            struct stat st;
            ASSERT_EQ(stat(dir.file("system.cfg").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.cfg_mode);
        }();
    }
}

// A damaged high-score file that cannot be moved aside (a folder stands at game.bad) is the only
// copy of the player's table: the start-up says so and the shut-down leaves it as it is (the
// shut-down's save wrote the defaults over it).
TEST(PlayerFiles, DamagedHighScoresWithNowhereToKeepThemAreNotWrittenOver) {
    E2eDisplay x(24);
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    e2e_prepare_folder(dir, kCfg);
    const std::string main = dir.file("resource/game.qar");
    write_file(main, "slh." + table_of_pilots());
    // A real saved table: the one this run's shut-down writes.
    GameRun first = run_prepared(dir, &x, true);
    ASSERT_EQ(first.exit_code, 0) << first.output;
    const std::string saved = read_file(main);
    ASSERT_GT(saved.size(), 100u);
    const std::string cut = saved.substr(0, 100);
    write_file(main, cut);
    // A whole save keeps no backup, which would be read in its place: the damaged file is the only copy.
    ASSERT_FALSE(stands(dir.file("resource/game.old")));
    ASSERT_EQ(mkdir(dir.file("resource/game.bad").c_str(), 0755), 0);
    write_file(dir.file("resource/game.bad/earlier.qar"), "an earlier damaged table");
    std::remove(dir.file("boxes.txt").c_str());

    GameRun r = run_prepared(dir, &x, true);
    EXPECT_EQ(r.exit_code, 0) << r.output << r.log;
    EXPECT_NE(r.boxes.find("Unable to keep damaged high scores aside as resource/game.bad! High scores will not be "
                           "saved, and no game can be saved or loaded, while the damaged resource/game.qar remains."),
              std::string::npos)
        << r.boxes;
    EXPECT_EQ(read_file(main), cut);
    EXPECT_TRUE(folder(dir.file("resource/game.bad")));
    EXPECT_EQ(read_file(dir.file("resource/game.bad/earlier.qar")), "an earlier damaged table");
}
