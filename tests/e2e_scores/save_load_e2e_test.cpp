// The real solvar binary on its own X server, played with real key events (XTest), each key
// waiting for what the window shows: a new game from the menus, the run saved with SAVE/EXIT from the map, the program
// closed; a second start shows LOAD GAME, which loads the run onto the map and removes the saved
// game; the high-score table the first run wrote is read back unchanged by the second.
#include <allegro.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "game/snapshot.h"
#include "game/store.h"
#include "support/e2e.h"
#include "support/support.h"

namespace {

bool red(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return p[0] > 120 && p[0] > p[1] + 60;
}

// The world map with OPTIONS selected: the entry node of world 1 (55, 374) open, and the map's
// title over the side panel.
bool on_map(const Image& img, int title) {
    return e2e_menu_at(img, 480, 50, {100}) && red(img, 55, 374) && e2e_title_width(img) == title;
}

std::string unpacked(const std::string& path) {
    std::vector<uint8_t> b;
    if (!store_read(path.c_str(), 1 << 16, &b)) return "";
    return std::string(b.begin(), b.end());
}

// A first start: its difficulty menu starts on TUTORIAL with EASY below it; no mouse, no sound.
const char* const kFirstStart =
    "[System]\nSkipIntro = 1\nFirstRun = 1\nLogging = 1\n[Audio]\nEnable = 0\n[Controls]\nUseMouse = 0\n";

// A table of ten pilots of our own, as the unpacked content of a high-score file.
std::string table_of_pilots() {
    std::string t;
    for (int i = 0; i < 10; ++i) {
        std::string name = "PILOT " + std::to_string(i);
        name.resize(11, '\0');
        uint32_t score = 90000 - 7000 * i;
        t += name + std::string(1, static_cast<char>(5 - i / 2));
        for (int s = 24; s >= 0; s -= 8) t += static_cast<char>(score >> s);
    }
    t += std::string(10, '\0') + "0123456789ABCDEF";
    return t;
}

// The widths of the titles a first start passes on its way to the map.
struct Titles {
    int main_menu = 0, new_game = 0, map = 0;
};

// From a first start's main menu through NEW GAME and EASY onto the map, then from its back
// element to SAVE/EXIT, selected on the give-up question.
void new_game_to_save_exit(E2eGame& g, Titles* t) {
    ASSERT_TRUE(g.wait_window()) << g.output();
    // No saved game: NEW GAME, OPTIONS, TOP TEN, CREDITS, EXIT.
    ASSERT_TRUE(g.wait_for([&](const Image& img) {
        return e2e_menu_at(img, 480, 50, {100, 150, 200, 250}) && (t->main_menu = e2e_title_width(img)) > 0;
    }));
    ASSERT_TRUE(g.activate("Return", 480, 50, [&](const Image& img) {
        t->new_game = e2e_title_width(img);
        return e2e_menu_at(img, 480, 50, {100}) && t->new_game > 0 && t->new_game != t->main_menu;
    }));
    ASSERT_TRUE(g.move("Down", 480, 100, {50}));  // EASY
    ASSERT_TRUE(g.activate("Return", 480, 100, [&](const Image& img) {
        t->map = e2e_title_width(img);
        return e2e_menu_at(img, 480, 50, {100}) && red(img, 55, 374) && t->map != t->new_game;
    }, 60000, "e2e_scores_map.png"));
    // The map's back element: the give-up question, NO preselected; SAVE/EXIT below it.
    ASSERT_TRUE(g.activate("Escape", 480, 50, [&](const Image& img) {
        return e2e_menu_at(img, 480, 50, {100, 150}) && e2e_title_width(img) != t->map;
    }));
    ASSERT_TRUE(g.move("Down", 480, 100, {50, 150}, "e2e_scores_save_exit.png"));
}

// The same, then SAVE/EXIT taken: saved, the run ends on the main menu, now with LOAD GAME.
void new_game_saved_from_the_map(E2eGame& g, Titles* t) {
    ASSERT_NO_FATAL_FAILURE(new_game_to_save_exit(g, t));
    ASSERT_TRUE(g.activate("Return", 480, 100, [&](const Image& img) {
        return e2e_menu_at(img, 480, 50, {100, 150, 200, 250, 300}) && e2e_title_width(img) == t->main_menu;
    })) << g.log();
}

}  // namespace

TEST(SavedGameEndToEnd, SaveExitFromTheMapThenLoadGameInASecondStart) {
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, nullptr), 0);  // to read the packed files
    E2eDisplay x;
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    e2e_prepare_folder(dir, kFirstStart);
    const std::string game_qar = dir.file("resource/game.qar"), snapshot = dir.file("resource/snapshot.qar");
    std::remove(game_qar.c_str());
    std::remove(snapshot.c_str());
    write_file(game_qar, "slh." + table_of_pilots());

    std::string first_run, first_table;
    Titles titles;
    {
        E2eGame g(&x, dir);
        ASSERT_NO_FATAL_FAILURE(new_game_saved_from_the_map(g, &titles));
        EXPECT_TRUE(file_exists(snapshot));
        ASSERT_TRUE(g.close(60000));
        EXPECT_EQ(g.exit_code(), 0);
        first_run = unpacked(snapshot);
        first_table = unpacked(game_qar);
    }
    std::string log = read_file(dir.file("system.log"));
    EXPECT_NE(log.find("Game saved successfully."), std::string::npos) << log;
    ASSERT_EQ(first_run.size(), 78u);
    ASSERT_EQ(first_table.size(), 186u);
    // The run as a new game on EASY leaves it: rank 0, score 0, difficulty 1, 3 lives, world 1,
    // two continues, the single shot.
    EXPECT_EQ(first_run.substr(0, 9), std::string("\0\0\0\0\0\0\0\0\x01", 9));
    EXPECT_EQ(first_run.substr(9, 4), std::string("\0\0\0\x03", 4));
    EXPECT_EQ(first_run[39], 0);
    EXPECT_EQ(first_run.substr(40, 4), std::string("\0\0\0\x02", 4));
    EXPECT_EQ(first_run[56], 1);
    // The table came through the first run unchanged, and carries the saved game's token.
    EXPECT_EQ(first_table.substr(0, 160), table_of_pilots().substr(0, 160));
    EXPECT_EQ(first_table.substr(170), first_run.substr(62));

    std::string second_run, second_table;
    {
        E2eGame g(&x, dir);
        ASSERT_TRUE(g.wait_window()) << g.output();
        // NEW GAME, then LOAD GAME, there while a saved game exists.
        ASSERT_TRUE(g.wait_for([](const Image& img) { return e2e_menu_at(img, 480, 50, {100, 150, 200, 250, 300}); }));
        ASSERT_TRUE(g.move("Down", 480, 100, {50, 150}, "e2e_scores_load_game.png"));
        ASSERT_TRUE(g.activate("Return", 480, 100, [&](const Image& img) { return on_map(img, titles.map); }, 60000,
                               "e2e_scores_loaded_map.png"));
        EXPECT_FALSE(file_exists(snapshot)) << "the loaded saved game is still there";
        // Saved again from the map it was loaded onto: the same run.
        ASSERT_TRUE(g.activate("Escape", 480, 50, [&](const Image& img) {
            return e2e_menu_at(img, 480, 50, {100, 150}) && e2e_title_width(img) != titles.map;
        }));
        ASSERT_TRUE(g.move("Down", 480, 100, {50, 150}));
        ASSERT_TRUE(g.activate("Return", 480, 100, [&](const Image& img) {
            return e2e_menu_at(img, 480, 50, {100, 150, 200, 250, 300}) && e2e_title_width(img) == titles.main_menu;
        })) << g.log();
        ASSERT_TRUE(g.close(60000));
        second_run = unpacked(snapshot);
        second_table = unpacked(game_qar);
    }
    log = read_file(dir.file("system.log"));
    for (const char* bad : {"Unable to load saved game", "Unable to proceed", "Unable to save", "removal"})
        EXPECT_EQ(log.find(bad), std::string::npos) << log;
    EXPECT_EQ(log.find("Game saved successfully."), log.rfind("Game saved successfully.")) << "one save a run";
    ASSERT_EQ(second_run.size(), 78u);
    EXPECT_EQ(second_run.substr(0, 62), first_run.substr(0, 62)) << "score, lives, world ... as saved";
    EXPECT_NE(second_run.substr(62), first_run.substr(62)) << "a new token";
    EXPECT_EQ(second_table.substr(0, 160), first_table.substr(0, 160));
    EXPECT_EQ(read_file(dir.file("boxes.txt")), "");
}

// What a stopped save, or anything else, left at resource/snapshot.tmp when the player saves: a
// link is never written through (the saved game went into the file it led to, and the link then
// stood as resource/snapshot.qar), a FIFO is never opened (SAVE/EXIT waited on it for ever).
TEST(SavedGameEndToEnd, ALeftoverAtTheTemporaryNameIsNeitherWrittenThroughNorWaitedOn) {
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, nullptr), 0);  // to read the packed files
    struct Case {
        const char* name;
        bool fifo;  // else a link to a file outside the folder
    } cases[] = {{"a link to a file outside the folder", false}, {"a FIFO", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        [&] {
            E2eDisplay x;
            ASSERT_TRUE(x.ok());
            TempDir dir(false), outside(false);
            e2e_prepare_folder(dir, kFirstStart);
            const std::string tmp = dir.file("resource/snapshot.tmp"), snapshot = dir.file("resource/snapshot.qar");
            const std::string notes = outside.file("notes.txt"), mine = "the player's own notes\n";
            write_file(notes, mine);
            if (c.fifo) {
                ASSERT_EQ(mkfifo(tmp.c_str(), 0644), 0);
            } else {
                ASSERT_EQ(symlink(notes.c_str(), tmp.c_str()), 0);
            }
            E2eGame g(&x, dir);
            Titles titles;
            ASSERT_NO_FATAL_FAILURE(new_game_saved_from_the_map(g, &titles));
            ASSERT_TRUE(g.close(60000));
            EXPECT_EQ(g.exit_code(), 0) << g.output();
            struct stat st;
            ASSERT_EQ(lstat(snapshot.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << "resource/snapshot.qar is not a plain file";
            EXPECT_EQ(unpacked(snapshot).size(), 78u);
            EXPECT_EQ(read_file(notes), mine);
            EXPECT_NE(lstat(tmp.c_str(), &st), 0) << "something still stands at resource/snapshot.tmp";
            EXPECT_NE(g.log().find("Game saved successfully."), std::string::npos) << g.log();
        }();
    }
}

// A run as root (sudo) that saves over the player's saved game leaves it, and the high scores
// saved with it, the player's with their mode (they became root's, readable by all).
TEST(SavedGameEndToEnd, ARootRunSavingOverAPlayersSavedGameLeavesItTheirs) {
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, nullptr), 0);  // to read the packed files
    E2eDisplay x;
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    e2e_prepare_folder(dir, kFirstStart);
    const std::string game_qar = dir.file("resource/game.qar"), snapshot = dir.file("resource/snapshot.qar");
    write_file(game_qar, "slh." + table_of_pilots());
    // Any file at the name offers LOAD GAME; NEW GAME and SAVE/EXIT then replace it.
    write_file(snapshot, "slh." + std::string(78, '\x01'));
    for (const char* name : {"system.log", "boxes.txt", "output.txt"}) write_file(dir.file(name), "");
    ASSERT_TRUE(e2e_give_to_normal_user(dir.path));
    ASSERT_EQ(chmod(game_qar.c_str(), 0640), 0);
    ASSERT_EQ(chmod(snapshot.c_str(), 0600), 0);

    E2eGame g(&x, dir);
    Titles titles;
    ASSERT_NO_FATAL_FAILURE(new_game_saved_from_the_map(g, &titles));
    ASSERT_TRUE(g.close(60000));
    EXPECT_EQ(g.exit_code(), 0) << g.output();
    EXPECT_NE(g.log().find("Game saved successfully."), std::string::npos) << g.log();
    EXPECT_EQ(unpacked(snapshot).size(), 78u);
    EXPECT_NE(unpacked(snapshot), std::string(78, '\x01'));
    const struct {
        std::string path;
        unsigned mode;
    } files[] = {{snapshot, 0600}, {game_qar, 0640}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        struct stat st;
        ASSERT_EQ(lstat(f.path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, e2e_normal_uid());
        EXPECT_EQ(st.st_gid, e2e_normal_gid());
        EXPECT_EQ(st.st_mode & 07777, f.mode) << std::oct << (st.st_mode & 07777);
    }
}

namespace {

// The map, loaded or new: OPTIONS selected, the entry node of world 1 open.
bool map_shows(const Image& img) { return e2e_menu_at(img, 480, 50, {100}) && red(img, 55, 374); }

// The main menu's EXIT, the one plate drawn red (its top strip's red above its green by a mean of
// about 12, the others' not at all): at 300 below LOAD GAME, at 250 without it.
bool exit_plate_at(const Image& img, int y) {
    int r = 0, g = 0;
    for (int x = 486; x < 520; ++x)
        for (int dy = 3; dy < 9; ++dy) {
            r += img.at(x, y + dy)[0];
            g += img.at(x, y + dy)[1];
        }
    return r > g + 6 * 34 * 6;
}

// A saved game that loads against table_of_pilots()'s token, packed as the game reads it.
std::string loadable_saved_game() {
    SnapshotRecord r;
    r.score = 4242;
    r.difficulty = 1;
    r.lives = 3;
    r.world = 0;  // the first, as a new game's
    r.continues = 2;
    r.weapons[0] = 1;
    std::memcpy(r.token, "0123456789ABCDEF", 16);
    uint8_t bytes[SNAPSHOT_FILE_SIZE];
    snapshot_encode(r, bytes);
    return "slh." + std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

// A file of root's (0600, in a folder of root's of mode 0700) outside the game folder, whose bytes
// and inode are compared once the game has run.
struct RootsFile {
    TempDir folder{false};
    std::string path = folder.file("saved.qar"), bytes = loadable_saved_game();
    struct stat st = {};
    bool make() {
        write_file(path, bytes);
        return chmod(folder.path.c_str(), 0700) == 0 && chmod(path.c_str(), 0600) == 0 && lstat(path.c_str(), &st) == 0;
    }
    void expect_unchanged() const {
        struct stat now;
        ASSERT_EQ(lstat(path.c_str(), &now), 0) << "root's file is gone";
        EXPECT_TRUE(S_ISREG(now.st_mode));
        EXPECT_EQ(now.st_ino, st.st_ino) << "root's file was replaced";
        EXPECT_EQ(now.st_uid, 0u);
        EXPECT_EQ(now.st_gid, 0u);
        EXPECT_EQ(now.st_mode & 07777, 0600u) << std::oct << (now.st_mode & 07777);
        EXPECT_EQ(read_file(path), bytes) << "root's file was written";
        EXPECT_EQ(folder_names(folder.path), std::vector<std::string>{"saved.qar"}) << "something was made beside it";
    }
};

// The mode fopen gives a new file.
unsigned new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// Links of nobody's in the player's resource folder at the saved game's three names, leading to a
// saved game of root's that the player may not touch: a root run (sudo) neither reads it, nor
// writes, moves or removes it, and leaves the player a saved game of their own; a run as nobody
// through its own links cannot reach it either. The first saved game a root run makes in the
// player's folder is the player's.
TEST(SavedGameEndToEnd, LinksAtTheSavedGamesNamesToRootsFileLeaveItAlone) {
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, nullptr), 0);  // to read the packed files
    const struct Row {
        const char* name;
        const char* link;     // the name in resource/ that leads to root's file; null: none
        E2eUser user;         // test: root
        bool saved_before;    // a saved game of nobody's (0600) stands at snapshot.qar first
    } rows[] = {
        {"root run, a link at snapshot.qar", "snapshot.qar", E2eUser::test, false},
        {"root run, a link at snapshot.tmp", "snapshot.tmp", E2eUser::test, true},
        {"root run, a link at snapshot.old", "snapshot.old", E2eUser::test, true},
        {"nobody's run, its own link at snapshot.qar", "snapshot.qar", E2eUser::normal, false},
        {"nobody's run, its own link at snapshot.tmp", "snapshot.tmp", E2eUser::normal, true},
        {"nobody's run, its own link at snapshot.old", "snapshot.old", E2eUser::normal, true},
        {"root run, the first saved game", nullptr, E2eUser::test, false},
    };
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to make files of root's and of nobody's";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        [&] {
            E2eDisplay x;
            ASSERT_TRUE(x.ok());
            TempDir dir(false);
            RootsFile roots;
            ASSERT_TRUE(roots.make());
            e2e_prepare_folder(dir, kFirstStart);
            const std::string game_qar = dir.file("resource/game.qar"), snapshot = dir.file("resource/snapshot.qar");
            write_file(game_qar, "slh." + table_of_pilots());
            const std::string before(78, '\x01');
            if (row.saved_before) write_file(snapshot, "slh." + before);
            const std::string link = row.link ? dir.file(std::string("resource/") + row.link) : "";
            if (row.link) {
                ASSERT_EQ(symlink(roots.path.c_str(), link.c_str()), 0);
            }
            for (const char* name : {"system.log", "boxes.txt", "output.txt"}) write_file(dir.file(name), "");
            ASSERT_TRUE(e2e_give_to_normal_user(dir.path));
            if (row.saved_before) {
                ASSERT_EQ(chmod(snapshot.c_str(), 0600), 0);
            }

            if (row.link && !std::strcmp(row.link, "snapshot.qar")) {
                // Not loaded: LOAD GAME is left out, or taken it loads nothing.
                E2eGame g(&x, dir, {}, row.user);
                ASSERT_TRUE(g.wait_window()) << g.output();
                Image menu;
                ASSERT_TRUE(g.wait_for([&](const Image& img) {
                    menu = img;
                    return e2e_menu_at(img, 480, 50, {100, 150, 200, 250}) &&
                           (exit_plate_at(img, 250) || exit_plate_at(img, 300));
                }));
                if (exit_plate_at(menu, 300)) {
                    ASSERT_TRUE(g.move("Down", 480, 100, {50, 150}));
                    const char* refused = "Unable to load saved game.\n";
                    ASSERT_TRUE(g.activate("Return", 480, 100, [&](const Image& img) {
                        return map_shows(img) ||
                               (e2e_menu_at(img, 480, 100, {50, 150}) && g.log().find(refused) != std::string::npos);
                    }, 60000, "e2e_scores_load_through_a_link.png"));
                    EXPECT_FALSE(map_shows(g.capture())) << "root's saved game was loaded";
                    EXPECT_NE(g.log().find(refused), std::string::npos) << g.log();
                }
                ASSERT_TRUE(g.close(60000));
                roots.expect_unchanged();
                // A first start again: the close saved the settings.
                write_file(dir.file("system.cfg"), kFirstStart);
                for (const char* name : {"system.log", "boxes.txt", "output.txt"}) write_file(dir.file(name), "");
                ASSERT_TRUE(e2e_give_to_normal_user(dir.path));
            }

            E2eGame g(&x, dir, {}, row.user);
            Titles titles;
            ASSERT_NO_FATAL_FAILURE(new_game_saved_from_the_map(g, &titles));
            ASSERT_TRUE(g.close(60000));
            EXPECT_EQ(g.exit_code(), 0) << g.output();
            EXPECT_NE(g.log().find("Game saved successfully."), std::string::npos) << g.log();
            EXPECT_EQ(g.boxes(), "");
            roots.expect_unchanged();
            struct stat st;
            ASSERT_EQ(lstat(snapshot.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << "resource/snapshot.qar is not a plain file";
            EXPECT_EQ(st.st_uid, e2e_normal_uid());
            EXPECT_EQ(st.st_gid, e2e_normal_gid());
            // The mode of the saved game it replaced, else that of a new file.
            EXPECT_EQ(st.st_mode & 07777, row.saved_before ? 0600u : new_file_mode()) << std::oct << (st.st_mode & 07777);
            const std::string run = unpacked(snapshot), table = unpacked(game_qar);
            ASSERT_EQ(run.size(), 78u);
            ASSERT_EQ(table.size(), 186u);
            EXPECT_EQ(table.substr(170), run.substr(62)) << "the high scores carry another token";
            ASSERT_EQ(lstat(game_qar.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, e2e_normal_uid());
            EXPECT_EQ(st.st_gid, e2e_normal_gid());
            if (row.link && std::strcmp(row.link, "snapshot.qar") != 0) {
                EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link still stands at resource/" << row.link;
            }
        }();
    }
}

// The resource folder itself a link of nobody's to a folder of root's that holds the game data and
// root's high scores: a root run reads the data and plays, but makes, moves and removes nothing
// there; SAVE/EXIT fails as any failed save does and leaves the give-up question up.
TEST(SavedGameEndToEnd, AResourceFolderLinkedToRootsFolderIsNotSavedInto) {
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, nullptr), 0);  // to read the packed files
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to make files of root's and of nobody's";
    E2eDisplay x;
    ASSERT_TRUE(x.ok());
    TempDir dir(false), roots(false);
    e2e_prepare_folder(dir, kFirstStart);
    const std::string data = roots.file("resource"), table = "slh." + table_of_pilots();
    ASSERT_EQ(chmod(roots.path.c_str(), 0700), 0);
    ASSERT_EQ(rename(dir.file("resource").c_str(), data.c_str()), 0);
    write_file(data + "/game.qar", table);
    ASSERT_EQ(chmod((data + "/game.qar").c_str(), 0600), 0);
    ASSERT_EQ(symlink(data.c_str(), dir.file("resource").c_str()), 0);
    for (const char* name : {"system.log", "boxes.txt", "output.txt"}) write_file(dir.file(name), "");
    ASSERT_TRUE(e2e_give_to_normal_user(dir.path));
    const std::vector<std::string> names = folder_names(data);
    struct stat st;
    ASSERT_EQ(lstat((data + "/game.qar").c_str(), &st), 0);
    const ino_t table_inode = st.st_ino;

    E2eGame g(&x, dir);
    Titles titles;
    ASSERT_NO_FATAL_FAILURE(new_game_to_save_exit(g, &titles));
    const char* refused = "Unable to save game.\n";
    ASSERT_TRUE(g.activate("Return", 480, 100, [&](const Image& img) {
        bool back = e2e_menu_at(img, 480, 100, {50, 150}) && g.log().find(refused) != std::string::npos;
        return back || (e2e_menu_at(img, 480, 50, {100, 150, 200, 250}) && e2e_title_width(img) == titles.main_menu);
    }, 60000, "e2e_scores_save_into_a_linked_folder.png"));
    EXPECT_NE(g.log().find(refused), std::string::npos) << g.log();
    EXPECT_EQ(g.log().find("Game saved"), std::string::npos) << g.log();
    ASSERT_TRUE(g.close(60000));
    EXPECT_EQ(g.exit_code(), 0) << g.output();
    // The high scores, saved as the game closes, fail the same way.
    EXPECT_NE(g.boxes().find("Unable to save high scores - temp creation error!"), std::string::npos) << g.boxes();
    EXPECT_EQ(folder_names(data), names);
    ASSERT_EQ(lstat((data + "/game.qar").c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, table_inode);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(read_file(data + "/game.qar"), table);
    ASSERT_EQ(lstat(dir.file("resource").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}
