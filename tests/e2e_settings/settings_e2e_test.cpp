// The real solvar binary on its own X server, driven with real key events: the music volume
// lowered and a key redefined through the settings screens and saved, the program left from
// its menus; system.cfg holds both, and a second start is driven with the redefined key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/e2e.h"
#include "support/support.h"

namespace {

// A settings row (x 40, 390 wide) is selected: its highlight box lights the strip above its text.
bool row_lit(const Image& img, int y) {
    int sum = 0;
    for (int x = 300; x < 420; ++x) sum += e2e_sum(img, x, y - 3);
    return sum / 120 > 200;
}
// No button of the side panel's column (y 50, 100, 150) is selected.
bool no_button(const Image& img) {
    return e2e_plate(img, 480, 50) < 300 && e2e_plate(img, 480, 100) < 300 && e2e_plate(img, 480, 150) < 300;
}
// The slider bar of the row at y is filled (bluish) at x.
bool filled(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y + 8);
    return p[2] > p[0] + 60;
}
// The key capture's panel, "REDEFINING" over the rows.
bool capturing(const Image& img) { return e2e_text_width(img, 150, 138, 310, 156) > 40; }

void prepare(const TempDir& dir) {
    // Straight to the main menu, no sound card, no pointer in the way. The library's settings
    // format ends a section at a blank line: keys it adds go there.
    e2e_prepare_folder(dir,
               "[Audio]\nEnable = 0\n\n[Controls]\nUseMouse = 0\nUseJoystick = 0\n\n[System]\nSkipIntro = 1\nFirstRun = 0\nLogging = 1\n\n");
}

}  // namespace

TEST(SettingsEndToEnd, VolumeAndKeyChangedThroughTheMenusSurviveARestart) {
    TempDir dir(false);
    prepare(dir);
    std::string down_before = cfg_values(read_file(dir.file("system.cfg")))["Controls.Down"];
    EXPECT_EQ(down_before, "");  // not in the file yet: the default
    auto shot = [](const std::string& name) { return "e2e_settings_" + name + ".png"; };
    auto at = [](int y, std::vector<int> others) {
        return [y, others](const Image& img) { return e2e_menu_at(img, 480, y, others); };
    };
    int main_title = 0, options_title = 0;
    {
        E2eDisplay x;
        ASSERT_TRUE(x.ok());
        E2eGame g(&x, dir);
        ASSERT_TRUE(g.wait_window()) << g.output();
        // Main menu (no saved game): NEW GAME preselected; OPTIONS is next.
        ASSERT_TRUE(g.wait_for([&](const Image& img) {
            return e2e_menu_at(img, 480, 50, {100, 150, 200, 250}) && (main_title = e2e_title_width(img)) > 0;
        }, 60000, shot("0_main")));
        ASSERT_TRUE(g.move("Down", 480, 100, {50, 150}));
        // Options: MAIN MENU preselected (250); AUDIO is three up.
        ASSERT_TRUE(g.leave("Return", [&](const Image& img) {
            return e2e_menu_at(img, 480, 250, {100}) && (options_title = e2e_title_width(img)) != main_title;
        }));
        ASSERT_TRUE(g.move("Up", 480, 200, {250}));
        ASSERT_TRUE(g.move("Up", 480, 150, {200}));
        ASSERT_TRUE(g.move("Up", 480, 100, {150}));
        // Audio: BACK preselected (150); MUSIC is next; Left held lowers it a step a tick, until
        // the bar's end shows empty.
        ASSERT_TRUE(g.leave("Return", at(150, {50, 100})));
        ASSERT_TRUE(g.press("Down", [](const Image& img) { return no_button(img) && row_lit(img, 40) && filled(img, 425, 40); }, 60000,
                            shot("1_audio")));
        ASSERT_TRUE(g.press("Left", [](const Image& img) { return !filled(img, 425, 40) && filled(img, 350, 40); }, 60000,
                            shot("2_audio_lowered")));
        ASSERT_TRUE(g.move("Up", 480, 150, {50, 100}));  // BACK, DEFAULTS, SAVE
        ASSERT_TRUE(g.move("Up", 480, 100, {50, 150}));
        ASSERT_TRUE(g.move("Up", 480, 50, {100, 150}));
        // Options with AUDIO preselected: CONTROLS is next.
        ASSERT_TRUE(g.leave("Return", at(100, {150, 250})));
        ASSERT_TRUE(g.move("Down", 480, 150, {100, 250}));
        // Controls: BACK preselected, where CONTROLS stood lit on the options, so the title tells
        // them apart; the keyboard REDEFINE (y 237) is three down (USE JOYSTICK, USE MOUSE).
        ASSERT_TRUE(g.leave("Return", [&](const Image& img) {
            return e2e_menu_at(img, 480, 150, {50, 100}) && e2e_title_width(img) != options_title;
        }));
        ASSERT_TRUE(g.move("Down", [](const Image& img) { return no_button(img) && row_lit(img, 40); }, 30, 30, 639, 440));
        ASSERT_TRUE(g.move("Down", [](const Image& img) { return no_button(img) && row_lit(img, 70) && !row_lit(img, 40); }, 30, 30, 639, 440));
        ASSERT_TRUE(g.move("Down", 280, 237, {}));
        // Keyboard: BACK preselected; the DOWN row (y 65) is two down. Redefine it as S: the
        // capture's panel shows until a key other than Enter comes.
        ASSERT_TRUE(g.leave("Return", at(150, {50, 100})));
        ASSERT_TRUE(g.move("Down", [](const Image& img) { return no_button(img) && row_lit(img, 40); }, 30, 30, 639, 440));
        ASSERT_TRUE(g.move("Down", [](const Image& img) { return row_lit(img, 65) && !row_lit(img, 40); }, 30, 30, 639, 440));
        ASSERT_TRUE(g.press("Return", capturing));
        ASSERT_TRUE(g.press("s", [](const Image& img) { return !capturing(img) && row_lit(img, 65); }, 60000,
                            shot("3_keyboard_redefined")));
        ASSERT_TRUE(g.move("Up", [](const Image& img) { return row_lit(img, 40) && !row_lit(img, 65); }, 30, 30, 639, 440));  // UP row
        ASSERT_TRUE(g.move("Up", 480, 150, {50, 100}));  // BACK, DEFAULTS, SAVE
        ASSERT_TRUE(g.move("Up", 480, 100, {50, 150}));
        ASSERT_TRUE(g.move("Up", 480, 50, {100, 150}));
        // SAVE: the controls again, with the keyboard's REDEFINE preselected.
        ASSERT_TRUE(g.leave("Return", [](const Image& img) { return e2e_menu_at(img, 280, 237) && no_button(img); }));
        // Escape twice leads back to the main menu (OPTIONS preselected), a third time asks to leave.
        ASSERT_TRUE(g.leave("Escape", at(150, {100, 250}), 60000, shot("4_options")));
        ASSERT_TRUE(g.leave("Escape", [&](const Image& img) { return e2e_menu_at(img, 480, 100, {50}) && e2e_title_width(img) == main_title; }));
        ASSERT_TRUE(g.leave("Escape", [&](const Image& img) { return e2e_menu_at(img, 480, 50, {100}) && e2e_title_width(img) != main_title; },
                            60000, shot("5_leave_question")));
        // The leave question: NO preselected, YES below it, reached now with S.
        ASSERT_TRUE(g.move("s", 480, 100, {50}, shot("6_leave_yes")));
        g.press("Return", [](const Image& img) { return !e2e_settled(img, 480, 100); });
        ASSERT_TRUE(g.wait_exit(60000));
        EXPECT_EQ(g.exit_code(), 0) << g.output() << g.log();
    }

    std::string cfg_text = read_file(dir.file("system.cfg"));
    auto cfg = cfg_values(cfg_text);
    int music = std::atoi(cfg["Audio.MusicVol"].c_str());
    EXPECT_LT(music, 255) << "music volume";
    EXPECT_GT(music, 100) << cfg_text;
    // The DOWN control: key S (scancode 19) over its default joystick part.
    EXPECT_EQ(cfg["Controls.Down"], std::to_string(0x31620000u | 19u));
    EXPECT_EQ(cfg["Controls.Up"], std::to_string(0x31610054u));
    EXPECT_EQ(read_file(dir.file("boxes.txt")), "");

    // Second start, on a fresh server: S moves down; Escape, S and Return leave the program from
    // its menus. Only the new key reaches YES; without it, Return would take NO.
    E2eDisplay x2;
    ASSERT_TRUE(x2.ok());
    E2eGame g2(&x2, dir);
    ASSERT_TRUE(g2.wait_window()) << g2.output();
    ASSERT_TRUE(g2.wait_for(at(50, {100, 150, 200, 250})));
    ASSERT_TRUE(g2.leave("Escape", [&](const Image& img) { return e2e_menu_at(img, 480, 50, {100}) && e2e_title_width(img) != main_title; }));
    ASSERT_TRUE(g2.move("s", 480, 100, {50}, shot("7_second_start_yes")));
    g2.press("Return", [](const Image& img) { return !e2e_settled(img, 480, 100); });
    ASSERT_TRUE(g2.wait_exit(60000)) << "the second start did not leave through YES\n" << g2.output();
    EXPECT_EQ(g2.exit_code(), 0);
    auto cfg2 = cfg_values(read_file(dir.file("system.cfg")));
    EXPECT_EQ(cfg2["Audio.MusicVol"], cfg["Audio.MusicVol"]);
    EXPECT_EQ(cfg2["Controls.Down"], cfg["Controls.Down"]);
}
