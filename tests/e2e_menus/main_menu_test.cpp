// The real solvar binary on its own X server, driven with real key events (XTest): the main menu
// shows, the selection moves, CREDITS opens and Escape comes back, EXIT and its YES end the game.
// Each key waits for what the window shows; a wait for what shows already sends no key.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/e2e.h"
#include "support/support.h"

namespace {

// The credits screen's panel: its outline runs down the left side, bluish white.
bool credits_panel(const Image& img) {
    for (int x = 16; x <= 20; ++x) {
        const uint8_t* p = img.at(x, 225);
        if (p[2] > 200 && p[0] + p[1] + p[2] > 500) return true;
    }
    return false;
}

}  // namespace

TEST(MainMenuEndToEnd, NavigateCreditsAndQuit) {
    E2eDisplay x;
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    e2e_prepare_folder(dir, "[System]\nSkipIntro = 1\nLogging = 1\n");
    E2eGame game(&x, dir);
    ASSERT_TRUE(game.wait_window()) << game.output();
    int step = 0;
    auto shot = [&] { return "e2e_menus_" + std::to_string(step++) + ".png"; };

    // No saved game: NEW GAME 50, OPTIONS 100, TOP TEN 150, CREDITS 200, EXIT 250.
    ASSERT_TRUE(game.wait_for([](const Image& img) { return e2e_menu_at(img, 480, 50, {100, 150, 200, 250}); }, 60000,
                              shot()))
        << "the main menu with NEW GAME selected";
    ASSERT_TRUE(game.move("Down", 480, 100, {50, 150}, shot()))
        << "OPTIONS selected";
    ASSERT_TRUE(game.move("Down", 480, 150, {100, 200}));
    ASSERT_TRUE(game.move("Down", 480, 200, {50, 100, 150, 250}, shot()))
        << "CREDITS selected";
    ASSERT_TRUE(game.activate("Return", 480, 200, [](const Image& img) { return credits_panel(img) && e2e_menu_at(img, 480, 50); },
                              60000, shot()))
        << "the credits";
    // Back on the main menu, CREDITS preselected.
    ASSERT_TRUE(game.activate("Escape", 480, 50, [](const Image& img) {
        return !credits_panel(img) && e2e_menu_at(img, 480, 200, {50, 100, 150, 250});
    }, 60000, shot())) << "the main menu again";
    ASSERT_TRUE(game.move("Down", 480, 250, {50, 200}, shot()))
        << "EXIT selected";
    // The exit question: NO at 50 preselected, YES at 100.
    ASSERT_TRUE(game.activate("Return", 480, 250, [](const Image& img) {
        return e2e_menu_at(img, 480, 50, {100}) && e2e_plate(img, 480, 250) < 300;
    }, 60000, shot())) << "the exit question";
    ASSERT_TRUE(game.move("Down", 480, 100, {50}, shot()))
        << "YES selected";
    game.press("Return", [](const Image& img) { return !e2e_settled(img, 480, 100); });
    ASSERT_TRUE(game.wait_exit(60000)) << game.output();
    EXPECT_EQ(game.exit_code(), 0) << game.output();

    std::string text = read_file(dir.file("system.cfg"));
    std::map<std::string, std::string> cfg = cfg_values(text);
    EXPECT_EQ(cfg.size(), 40u) << text;
    EXPECT_EQ(cfg["System.SkipIntro"], "1");
    EXPECT_EQ(cfg["System.FirstRun"], "0") << text;
    EXPECT_NE(game.log().find("Solvar exited."), std::string::npos);
}

// A key whose wait already holds would be let go at once, and a press and release inside one tick
// can be missed: the helpers send no key and fail the test at its own line.
TEST(MainMenuEndToEnd, AWaitForWhatShowsAlreadySendsNoKey) {
    E2eDisplay x;
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    e2e_prepare_folder(dir, "[System]\nSkipIntro = 1\nLogging = 1\n");
    E2eGame game(&x, dir);
    ASSERT_TRUE(game.wait_window()) << game.output();
    auto new_game = [](const Image& img) { return e2e_menu_at(img, 480, 50, {100, 150, 200, 250}); };
    ASSERT_TRUE(game.wait_for(new_game));

    testing::TestPartResultArray failures;
    int lines[4];
    {
        testing::ScopedFakeTestPartResultReporter catcher(testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                          &failures);
        lines[0] = __LINE__ + 1;
        EXPECT_FALSE(game.press("Down", new_game));
        lines[1] = __LINE__ + 1;
        EXPECT_FALSE(game.move("Down", 480, 50, {100}));
        lines[2] = __LINE__ + 1;
        EXPECT_FALSE(game.activate("Return", 480, 50, new_game));
        lines[3] = __LINE__ + 1;
        EXPECT_FALSE(game.leave("Escape", new_game));
    }
    const char* calls[] = {"press(\"Down\")", "move(\"Down\")", "activate(\"Return\") at (480, 50)", "leave(\"Escape\")"};
    ASSERT_EQ(failures.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const testing::TestPartResult& f = failures.GetTestPartResult(i);
        EXPECT_TRUE(f.nonfatally_failed());
        EXPECT_NE(std::string(f.message()).find(calls[i]), std::string::npos) << f.message();
        EXPECT_NE(std::string(f.message()).find("before the key is sent"), std::string::npos) << f.message();
        EXPECT_NE(std::string(f.file_name()).find("main_menu_test.cpp"), std::string::npos) << f.file_name();
        EXPECT_EQ(f.line_number(), lines[i]) << calls[i];
    }
    // None of the keys came: NEW GAME stays selected and the menu stays.
    ASSERT_TRUE(game.wait_still(470, 0, 639, 300));
    EXPECT_TRUE(new_game(game.capture()));
    EXPECT_TRUE(game.close(60000));
}
