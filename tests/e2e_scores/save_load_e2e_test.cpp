// The real solvar binary on its own X server, played with real key events (XTest), each key
// waiting for what the window shows: a new game from the menus, the run saved with SAVE/EXIT from the map, the program
// closed; a second start shows LOAD GAME, which loads the run onto the map and removes the saved
// game; the high-score table the first run wrote is read back unchanged by the second.
#include <allegro.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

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

// From a first start's main menu (no saved game) through NEW GAME and EASY onto the map, then from
// its back element SAVE/EXIT, until the main menu is back, now with LOAD GAME.
void new_game_saved_from_the_map(E2eGame& g, Titles* t) {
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
    // Saved, the run ends on the main menu, now with LOAD GAME.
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
