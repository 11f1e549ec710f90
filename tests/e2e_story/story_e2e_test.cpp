// The real solvar binary on its own X server with default settings (the intro on), played with
// real key events (XTest), each key waiting for what the window shows: the intro's first page, F1
// for the ending preview, its pages, AFTERMATH and UNLOCKED SECRETS with the keys, a typed name in
// the name entry; then a second start shows that name first in TOP TEN and CHEATS in OPTIONS; the
// file holds the name with the unlocked cheats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "game/hiscore.h"
#include "menu/menu.h"
#include "support/e2e.h"
#include "support/support.h"

namespace {

int count(const Image& img, int x1, int y1, int x2, int y2, const std::function<bool(const uint8_t*)>& f) {
    return e2e_count(img, x1, y1, x2, y2, f);
}
bool white(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool sepia(const uint8_t* p) { return std::abs(p[0] - 169) < 6 && std::abs(p[1] - 133) < 6 && std::abs(p[2] - 75) < 6; }
// A letter typed at place k of the name entry: white, where an empty place shows a red dot.
bool typed(const Image& img, int k) {
    int x = 138 + 40 * k;
    return count(img, x - 14, 224, x + 14, 256, white) > 15;
}
// The name entry: ten places, the first empty.
bool name_entry(const Image& img) {
    auto red_dot = [](const uint8_t* p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; };
    return count(img, 124, 215, 152, 245, red_dot) > 2 && count(img, 484, 215, 512, 245, red_dot) > 2 && !typed(img, 0);
}
// The verdict screens' button at (245, y) is selected, over the sepia that shows through the
// others (`other`: the y of one, or 0 for none).
bool chosen(const Image& img, int y, int other) {
    int end = 0;
    for (int x = 246; x < 250; ++x) end += e2e_sum(img, x, y + 5);
    return e2e_plate(img, 245, y) > 400 && (other == 0 || e2e_plate(img, 245, y) > e2e_plate(img, 245, other) + 50) &&
           end / 4 > 400;
}
// The TOP TEN table: BACK selected, PILOT on the first row.
bool top_ten(const Image& img) { return e2e_menu_at(img, 480, 50) && count(img, 40, 140, 140, 156, white) > 20; }

}  // namespace

TEST(StoryEndToEnd, IntroPreviewVerdictNameEntryAndTheSecondStart) {
    E2eDisplay x;
    ASSERT_TRUE(x.ok());
    TempDir dir(false);
    // Default settings; only the sound is off (no card here) and the log on.
    e2e_prepare_folder(dir, "[System]\nLogging = 1\n[Audio]\nEnable = 0\n");
    ASSERT_EQ(system(("rm -f '" + dir.file("resource/game.qar") + "'*").c_str()), 0);  // no table yet

    {
        E2eGame g(&x, dir);
        ASSERT_TRUE(g.wait_window()) << g.output();
        // The logo, then page 1: one line of white text on y 240 and the logo's ring gone.
        ASSERT_TRUE(g.wait_for([](const Image& img) {
            return count(img, 270, 232, 370, 248, white) > 30 && count(img, 200, 180, 240, 300, white) == 0 &&
                   count(img, 200, 180, 240, 300, [](const uint8_t* p) { return p[0] > 200 && p[1] > 130 && p[2] < 90; }) < 5;
        }, 120000, "e2e_story_intro_page1.png"));
        // F1: the ending preview, page 1 with its three lines at 220, 240 and 260.
        ASSERT_TRUE(g.press("F1", [](const Image& img) {
            return count(img, 150, 214, 490, 226, white) > 30 && count(img, 150, 254, 490, 266, white) > 30;
        }, 60000, "e2e_story_ending_page1.png"));
        // The twelve pages and the fade to black run by themselves; then AFTERMATH over sepia with
        // NEXT selected.
        ASSERT_TRUE(g.wait_for([](const Image& img) {
            return count(img, 0, 200, 30, 300, sepia) > 2000 &&
                   count(img, 120, 367, 520, 383, [](const uint8_t* p) { return p[1] > 200 && p[0] < 180; }) > 20 &&
                   chosen(img, 420, 0);
        }, 600000, "e2e_story_aftermath.png"));
        // NEXT: the secrets. The preview scores 20: two requirements in red, three names in white;
        // BACK (420) is selected, OK above it.
        ASSERT_TRUE(g.press("Return", [](const Image& img) { return !chosen(img, 420, 0); }));
        ASSERT_TRUE(g.wait_for([](const Image& img) {
            return count(img, 120, 132, 520, 148, [](const uint8_t* p) { return p[0] > 200 && p[1] < 160; }) > 20 &&
                   count(img, 120, 282, 520, 298, white) > 20 && chosen(img, 420, 370);
        }, 60000, "e2e_story_secrets.png"));
        ASSERT_TRUE(g.move("Up", [](const Image& img) { return chosen(img, 370, 420); }, 245, 360, 395, 460));
        // OK: the sepia fades out, then the name entry (370000 places first). Each letter is held
        // until it shows in its place.
        ASSERT_TRUE(g.press("Return", [](const Image& img) { return !chosen(img, 370, 420); }));
        ASSERT_TRUE(g.wait_for(name_entry, 120000, "e2e_story_name_entry.png"));
        const char* letters[] = {"p", "i", "l", "o", "t"};
        for (int k = 0; k < 5; ++k)
            ASSERT_TRUE(g.press(letters[k], [k](const Image& img) { return typed(img, k); })) << letters[k];
        ASSERT_FALSE(typed(g.capture(), 5)) << "a letter came twice";
        // Return confirms the name: the entry is left.
        ASSERT_TRUE(g.press("Return", [](const Image& img) { return !typed(img, 0); }, 60000, "e2e_story_after_name.png"));
        ASSERT_TRUE(g.close(60000)) << g.output();
        EXPECT_EQ(g.exit_code(), 0);
    }

    HiscoreFile file{};
    ASSERT_NE(hiscore_read_file(dir.file("resource/game.qar").c_str(), &file), HISCORE_SHORT);
    EXPECT_STREQ(file.entries[0].name, "PILOT");
    EXPECT_EQ(file.entries[0].score, 370000u);
    for (int c : {CHEAT_ANY, CHEAT_RESTORE, CHEAT_NINE_LIVES, CHEAT_NINE_CONTINUES}) EXPECT_EQ(file.unlocked[c], 1) << c;
    for (int c : {CHEAT_ALL_WEAPONS, CHEAT_GENOCIDE}) EXPECT_EQ(file.unlocked[c], 0) << c;

    // The second start, straight to the main menu: TOP TEN with the name first, then OPTIONS,
    // which now offers CHEATS (a sixth button, the back one at 300).
    write_file(dir.file("system.cfg"), "[System]\nLogging = 1\nSkipIntro = 1\n[Audio]\nEnable = 0\n");
    E2eGame g2(&x, dir);
    ASSERT_TRUE(g2.wait_window()) << g2.output();
    ASSERT_TRUE(g2.wait_for([](const Image& img) { return e2e_menu_at(img, 480, 50, {100, 150, 200, 250}); }));
    ASSERT_TRUE(g2.move("Down", 480, 100, {50}));
    ASSERT_TRUE(g2.move("Down", 480, 150, {100}));
    ASSERT_TRUE(g2.activate("Return", 480, 150, top_ten, 60000, "e2e_story_top_ten.png"));
    // Back on the main menu with TOP TEN selected; OPTIONS is one up.
    ASSERT_TRUE(g2.activate("Escape", 480, 50, [](const Image& img) { return e2e_menu_at(img, 480, 150, {50, 100}); }));
    ASSERT_TRUE(g2.move("Up", 480, 100, {150}));
    ASSERT_TRUE(g2.activate("Return", 480, 100, [](const Image& img) { return e2e_menu_at(img, 480, 300, {250}); }, 60000,
                            "e2e_story_options.png"));
    ASSERT_TRUE(g2.close(60000)) << g2.output();
    EXPECT_EQ(g2.exit_code(), 0);
    EXPECT_EQ(g2.boxes(), "");
}
