// The real solvar binary on its own X server, played with real key events (XTest): NEW GAME, the
// easiest difficulty, the map, the first level with its HUD, the pause menu, and back out through
// the menus until the game ends with exit code 0. Each key waits for what the window shows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/e2e.h"
#include "support/support.h"

namespace {

bool red(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return p[0] > 120 && p[0] > p[1] + 60;
}

// The titles over the side panel, by their width in pixels.
struct Titles {
    int main_menu, new_game, world_map, give_up, exit;
};

}  // namespace

TEST(WorldMapEndToEnd, NewGameMapFirstLevelPauseAndOutThroughTheMenus) {
    E2eDisplay x;
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    // Not the first run: the difficulty menu starts on MAIN MENU, EASY comes first; no mouse, no
    // sound.
    e2e_prepare_folder(dir, "[System]\nSkipIntro = 1\nFirstRun = 0\nLogging = 1\n[Audio]\nEnable = 0\n[Controls]\nUseMouse = 0\n");
    E2eGame g(&x, dir);
    ASSERT_TRUE(g.wait_window()) << g.output();

    // The main menu with NEW GAME selected; the other menus of the side panel have other titles.
    Titles t{};
    ASSERT_TRUE(g.wait_for([&](const Image& img) {
        return e2e_menu_at(img, 480, 50, {100, 150, 200, 250}) && (t.main_menu = e2e_title_width(img)) > 0;
    }, 60000, "e2e_worldmap_main.png"));
    // The difficulty menu with MAIN MENU selected, then EASY.
    ASSERT_TRUE(g.activate("Return", 480, 50, [&](const Image& img) {
        t.new_game = e2e_title_width(img);
        return e2e_menu_at(img, 480, 250, {50}) && t.new_game > 0 && t.new_game != t.main_menu;
    }));
    ASSERT_TRUE(g.move("Down", 480, 50, {250}));
    // World 1: the entry node (55, 374) is open (a red symbol), OPTIONS is selected.
    ASSERT_TRUE(g.activate("Return", 480, 50, [&](const Image& img) {
        t.world_map = e2e_title_width(img);
        return e2e_menu_at(img, 480, 50, {100}) && red(img, 55, 374) && t.world_map != t.new_game;
    }));
    // The white flash of the screen change dies away: the final node (400, 100) shows shut (black)
    // and the side panel darkens the map.
    ASSERT_TRUE(g.wait_for([](const Image& img) { return e2e_sum(img, 400, 100) < 130 && e2e_sum(img, 475, 300) < 130; },
                           20000, "e2e_worldmap_map.png"));
    Image map = g.capture();
    ASSERT_EQ(map.w, 640);
    const uint8_t* entry = map.at(55, 374);
    EXPECT_GT(entry[0], 150) << e2e_rgb(map, 55, 374);
    EXPECT_LT(entry[1], 100) << e2e_rgb(map, 55, 374);

    // GIVE UP, then the entry node, the only one open (no button selected).
    ASSERT_TRUE(g.move("Down", 480, 100, {50}));
    ASSERT_TRUE(g.move("Down", [](const Image& img) { return e2e_plate(img, 480, 50) < 300 && e2e_plate(img, 480, 100) < 300; }, 470, 40, 639, 200));
    // Fire sends the ship to the node and, once it stands on it, starts the level; there, after
    // "! GET READY !", it takes the ship, and the HUD shows its red hull and blue shield gauges.
    // On the map a press acts once however long it is held: it is given again until the HUD shows.
    auto hud = [](const Image& img) { return red(img, 13, 45); };
    bool in_play = false;
    for (int i = 0; i < 30 && !in_play; ++i) {
        in_play = g.press("space", hud, 5000);
        if (!in_play) std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a gap the game sees
        in_play = in_play || g.wait_for(hud, 0);  // the last press was taken after all
    }
    if (!in_play) g.wait_for(hud, 0, "e2e_worldmap_no_ship.png");
    ASSERT_TRUE(in_play);
    // The gauges fade in; the capture follows before the level's enemies can wear the shield down.
    ASSERT_TRUE(g.wait_for([](const Image& img) {
        const uint8_t* s = img.at(626, 30);
        return s[2] > 150 && s[2] > s[0] + 60;
    }, 20000, "e2e_worldmap_level.png"));
    Image level = g.capture();
    ASSERT_EQ(level.w, 640);
    const uint8_t* hull = level.at(13, 45);
    EXPECT_GT(hull[0], 120) << e2e_rgb(level, 13, 45);
    EXPECT_GT(hull[0], hull[2] + 60) << e2e_rgb(level, 13, 45);

    // Escape: the pause menu with RESUME selected.
    ASSERT_TRUE(g.press("Escape", [](const Image& img) { return e2e_menu_at(img, 245, 200, {250}); }, 60000,
                        "e2e_worldmap_pause.png"));
    int paused_title = 0;
    ASSERT_TRUE(g.wait_for([&](const Image& img) { return (paused_title = e2e_text_width(img, 20, 120, 620, 150)) > 0; }));
    // WORLD MAP, then REALLY GIVE UP? (another title) with NO selected, then YES: back on the map.
    ASSERT_TRUE(g.move("Down", 245, 250, {200}));
    ASSERT_TRUE(g.activate("Return", 245, 250, [&](const Image& img) {
        int w = e2e_text_width(img, 20, 120, 620, 150);
        return e2e_menu_at(img, 245, 200, {250}) && w > 0 && w != paused_title;
    }));
    ASSERT_TRUE(g.move("Down", 245, 250, {200}));
    // (The ship now stands on the entry node and covers its symbol.)
    ASSERT_TRUE(g.activate("Return", 245, 250, [&](const Image& img) {
        return e2e_menu_at(img, 480, 50, {100}) && e2e_title_width(img) == t.world_map;
    }, 60000, "e2e_worldmap_back_on_map.png"));

    // Escape activates the map's back element, GIVE UP: its question (NO, SAVE/EXIT, YES) ends the
    // run on YES.
    ASSERT_TRUE(g.activate("Escape", 480, 50, [&](const Image& img) {
        t.give_up = e2e_title_width(img);
        return e2e_menu_at(img, 480, 50, {100, 150}) && t.give_up > 0 && t.give_up != t.world_map;
    }));
    ASSERT_TRUE(g.move("Down", 480, 100, {50, 150}));
    ASSERT_TRUE(g.move("Down", 480, 150, {50, 100}));
    ASSERT_TRUE(g.activate("Return", 480, 150, [&](const Image& img) {
        return e2e_menu_at(img, 480, 50, {100, 150, 200, 250}) && e2e_title_width(img) == t.main_menu;
    }));

    // On the main menu Escape is EXIT; YES on its question ends the game.
    ASSERT_TRUE(g.activate("Escape", 480, 50, [&](const Image& img) {
        t.exit = e2e_title_width(img);
        return e2e_menu_at(img, 480, 50, {100}) && t.exit > 0 && t.exit != t.main_menu;
    }));
    ASSERT_TRUE(g.move("Down", 480, 100, {50}));
    g.press("Return", [&](const Image& img) { return !e2e_settled(img, 480, 100); });
    ASSERT_TRUE(g.wait_exit(60000)) << g.output() << g.log();
    EXPECT_EQ(g.exit_code(), 0);
    EXPECT_NE(g.log().find("Solvar exited."), std::string::npos) << g.log();
    EXPECT_EQ(g.boxes(), "");
}
