// The end-of-run verdict: points by band, totals, verdict words, unlock levels, the secrets rows
// and the NEXT, OK and BACK routing.
#include "menu/verdict.h"
#include "story_fixture.h"

namespace {

// Fixture over StoryTest; run_worth builds a run from the wanted points per line, so each verdict
// case can be written as five small numbers.
struct VerdictTest : StoryTest {
    // A run worth the given points on each line: score, rank, time, accuracy, completion.
    static void run_worth(int s, int r, int t, int a, int c) {
        // Indexed by the points wanted, 0 to 5, each entry sits on the edge of that band as
        // EachLineScoresByItsBands pins it: kMinutes[4] is 35 minutes, 2100 s, the first time
        // worth 4, and kMinutes[5] is 0, under the 35-minute edge and so worth 5.
        static const uint32_t kMinutes[6] = {60, 50, 45, 40, 35, 0};
        // Used as the accuracy sum over 100 samples, so 75 gives a mean of 0.75, shown as 75 and
        // worth 1; 95 is the first percent worth 5.
        static const int kPercent[6] = {0, 75, 80, 85, 90, 95};
        // Levels completed out of 58, with the rate rounded up: 44 gives 75.9, shown 76, worth 1;
        // 53 gives 91.4, shown 92, worth 4; 58 gives 100.
        static const uint8_t kLevels[6] = {0, 44, 47, 50, 53, 58};
        // Each 70000 of score is one point, so s * 70000 is the lowest score of band s; 350000 and
        // above stay at 5.
        g_score = s * 70000;
        // The rank value is its points directly: 0 reads F, 3 reads C, 5 reads A.
        g_rank = r;
        g_total_clear_time = kMinutes[t] * 60;
        g_accuracy_sum = static_cast<float>(kPercent[a]);
        // With 100 samples the sum reads as a percent; each sample is one level's hits over shots,
        // 0 to 1, as the give-up tests show.
        g_accuracy_samples = 100;
        g_levels_completed = kLevels[c];
    }
};

}  // namespace

// 34:59 is one second under the 35-minute edge and 19 of 20 samples average 0.95, so every line is
// worth 5. Each line is its label, the value right-aligned and the points in brackets, padded to
// exactly 41 characters, and so is the verdict line.
TEST_F(VerdictTest, APerfectRunReadsExcellentAndEveryLineIsFortyOneWide) {
    g_score = 350000;
    g_rank = 5;
    g_total_clear_time = 34 * 60 + 59;
    g_accuracy_sum = 19;
    g_accuracy_samples = 20;
    g_levels_completed = 58;
    Verdict v = verdict_from_run();
    EXPECT_EQ(v.lines[0], "FINAL SCORE                  350000 (5/5)");
    EXPECT_EQ(v.lines[1], "FINAL RANK                        A (5/5)");
    EXPECT_EQ(v.lines[2], "CLEAR TIME                  0:34:59 (5/5)");
    EXPECT_EQ(v.lines[3], "TOTAL ACCURACY                   95 (5/5)");
    EXPECT_EQ(v.lines[4], "LEVEL COMPLETION RATE           100 (5/5)");
    EXPECT_EQ(v.verdict, "VERDICT                 EXCELLENT (25/25)");
    EXPECT_EQ(v.total, 25);
    EXPECT_EQ(v.unlock_level, 5);
    for (const std::string& l : v.lines) EXPECT_EQ(l.size(), 41u) << l;
    EXPECT_EQ(v.verdict.size(), 41u);
}

// Walks each line's band edges one at a time with the other inputs zero, and checks in every case
// that the total is the plain sum of the five points.
TEST_F(VerdictTest, EachLineScoresByItsBands) {
    struct Case {
        const char* what;
        int32_t score, rank;
        uint32_t time;
        float sum;
        int32_t samples;
        uint8_t levels;
        int line;
        int points;
        const char* text;  // null: not checked
    };
    // Time bands are five minutes wide: under 35:00 is 5, 35:00 to 39:59 is 4, and so on down to
    // 55:00 and over at 0. The hours field grows to two digits at 12:00:00 without breaking the
    // width. No accuracy samples shows 0 instead of dividing; 47/50 is 94 and worth 4, and 1/3 is
    // 33.3 shown as 34, so the percent rounds up. 57 of 58 levels is 98.3, shown 99.
    const Case cases[] = {
        {"score 69999", 69999, 0, 0, 0, 0, 0, 0, 0, "FINAL SCORE                   69999 (0/5)"},
        {"score 70000", 70000, 0, 0, 0, 0, 0, 0, 1, nullptr},
        {"score 349999", 349999, 0, 0, 0, 0, 0, 0, 4, nullptr},
        {"score 500000", 500000, 0, 0, 0, 0, 0, 0, 5, "FINAL SCORE                  500000 (5/5)"},
        {"rank F", 0, 0, 0, 0, 0, 0, 1, 0, "FINAL RANK                        F (0/5)"},
        {"rank C", 0, 3, 0, 0, 0, 0, 1, 3, "FINAL RANK                        C (3/5)"},
        {"time 0", 0, 0, 0, 0, 0, 0, 2, 5, "CLEAR TIME                  0:00:00 (5/5)"},
        {"time 34:59", 0, 0, 2099, 0, 0, 0, 2, 5, nullptr},
        {"time 35:00", 0, 0, 2100, 0, 0, 0, 2, 4, "CLEAR TIME                  0:35:00 (4/5)"},
        {"time 44:59", 0, 0, 2699, 0, 0, 0, 2, 3, nullptr},
        {"time 54:59", 0, 0, 3299, 0, 0, 0, 2, 1, nullptr},
        {"time 55:00", 0, 0, 3300, 0, 0, 0, 2, 0, nullptr},
        {"time 1:00:00", 0, 0, 3600, 0, 0, 0, 2, 0, "CLEAR TIME                  1:00:00 (0/5)"},
        {"time 1:02:05", 0, 0, 3725, 0, 0, 0, 2, 0, "CLEAR TIME                  1:02:05 (0/5)"},
        {"time 12:00:00", 0, 0, 43200, 0, 0, 0, 2, 0, "CLEAR TIME                 12:00:00 (0/5)"},
        {"no accuracy sample", 0, 0, 0, 0, 0, 0, 3, 0, "TOTAL ACCURACY                    0 (0/5)"},
        {"accuracy 95", 0, 0, 0, 95, 100, 0, 3, 5, nullptr},
        {"accuracy 94", 0, 0, 0, 47, 50, 0, 3, 4, "TOTAL ACCURACY                   94 (4/5)"},
        {"accuracy 89", 0, 0, 0, 89, 100, 0, 3, 3, nullptr},
        {"accuracy 75", 0, 0, 0, 3, 4, 0, 3, 1, nullptr},
        {"accuracy 74", 0, 0, 0, 74, 100, 0, 3, 0, nullptr},
        {"accuracy rounds up", 0, 0, 0, 1, 3, 0, 3, 0, "TOTAL ACCURACY                   34 (0/5)"},
        {"no level", 0, 0, 0, 0, 0, 0, 4, 0, "LEVEL COMPLETION RATE             0 (0/5)"},
        {"57 levels", 0, 0, 0, 0, 0, 57, 4, 5, "LEVEL COMPLETION RATE            99 (5/5)"},
        {"55 levels", 0, 0, 0, 0, 0, 55, 4, 5, "LEVEL COMPLETION RATE            95 (5/5)"},
        {"52 levels", 0, 0, 0, 0, 0, 52, 4, 4, "LEVEL COMPLETION RATE            90 (4/5)"},
        // Replays count again: the rate shown stops at 100.
        {"63 levels", 0, 0, 0, 0, 0, 63, 4, 5, "LEVEL COMPLETION RATE           100 (5/5)"},
        {"255 levels", 0, 0, 0, 0, 0, 255, 4, 5, "LEVEL COMPLETION RATE           100 (5/5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_score = c.score;
        g_rank = c.rank;
        g_total_clear_time = c.time;
        g_accuracy_sum = c.sum;
        g_accuracy_samples = c.samples;
        g_levels_completed = c.levels;
        Verdict v = verdict_from_run();
        // Only the line under test is checked for points; the other lines get zero inputs and
        // still count in the total below.
        EXPECT_EQ(v.points[c.line], c.points);
        if (c.text) {
            EXPECT_EQ(v.lines[c.line], c.text);
        }
        // The total is neither weighted nor capped: it equals the sum of the five points.
        int sum = 0;
        for (int p : v.points) sum += p;
        EXPECT_EQ(v.total, sum);
    }
}

// The table fixes the bands of the total: 23 to 25 EXCELLENT, 20 to 22 GOOD, 17 to 19 AVERAGE, 14
// to 16 BAD, 11 to 13 POOR, 10 and below ABYSMAL. The unlock level rises one step at 15, 17, 19,
// 21 and 23, the same thresholds the secrets rows name. A total under ten prints zero-padded, as
// 00/25.
TEST_F(VerdictTest, TheTotalGivesTheVerdictWordAndTheUnlockLevel) {
    struct Case {
        int s, r, t, a, c;
        int total;
        const char* verdict;
        int unlock;
    };
    const Case cases[] = {
        {5, 5, 5, 5, 5, 25, "VERDICT                 EXCELLENT (25/25)", 5},
        {5, 5, 5, 5, 3, 23, "VERDICT                 EXCELLENT (23/25)", 5},
        {5, 5, 5, 5, 2, 22, "VERDICT                      GOOD (22/25)", 4},
        {5, 5, 5, 5, 1, 21, "VERDICT                      GOOD (21/25)", 4},
        {5, 5, 5, 5, 0, 20, "VERDICT                      GOOD (20/25)", 3},
        {5, 5, 5, 4, 0, 19, "VERDICT                   AVERAGE (19/25)", 3},
        {5, 5, 5, 3, 0, 18, "VERDICT                   AVERAGE (18/25)", 2},
        {5, 5, 5, 2, 0, 17, "VERDICT                   AVERAGE (17/25)", 2},
        {5, 5, 5, 1, 0, 16, "VERDICT                       BAD (16/25)", 1},
        {5, 5, 5, 0, 0, 15, "VERDICT                       BAD (15/25)", 1},
        {5, 5, 4, 0, 0, 14, "VERDICT                       BAD (14/25)", 0},
        {5, 5, 3, 0, 0, 13, "VERDICT                      POOR (13/25)", 0},
        {5, 5, 1, 0, 0, 11, "VERDICT                      POOR (11/25)", 0},
        {5, 5, 0, 0, 0, 10, "VERDICT                   ABYSMAL (10/25)", 0},
        {0, 0, 0, 0, 0, 0, "VERDICT                   ABYSMAL (00/25)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        run_worth(c.s, c.r, c.t, c.a, c.c);
        Verdict v = verdict_from_run();
        // run_worth must land every line exactly in the wanted band, or the total would drift from
        // the case.
        const int want[5] = {c.s, c.r, c.t, c.a, c.c};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(v.points[i], want[i]) << i;
        EXPECT_EQ(v.total, c.total);
        EXPECT_EQ(v.verdict, c.verdict);
        EXPECT_EQ(v.unlock_level, c.unlock);
    }
}

// A cheated run prints CHEATER and -- in place of the word and the shown total, but v.total still
// holds 19, and the unlock level follows it to 3 as for an honest 19.
TEST_F(VerdictTest, ACheatedRunReadsCheaterAndStillUnlocksByItsPoints) {
    run_worth(5, 5, 5, 4, 0);
    g_cheated = 1;
    Verdict v = verdict_from_run();
    EXPECT_EQ(v.verdict, "VERDICT                   CHEATER (--/25)");
    EXPECT_EQ(v.total, 19);
    EXPECT_EQ(v.unlock_level, 3);
}

// Row i is open once the unlock level reaches 5 - i: level 1 opens only NINE CONTINUES and level 5
// opens all five. Open rows show the reward in colour 0, closed ones the points needed in colour
// 2, and the rows stand 50 apart from y 140.
TEST_F(VerdictTest, SecretsRowsShowWhatEachUnlockLevelEarnsAndSetTheirEntries) {
    const char* kNames[5] = {"GENOCIDE CHEAT", "ALL WEAPONS CHEAT", "RESTORE CHEAT", "NINE LIVES", "NINE CONTINUES"};
    const char* kNeeds[5] = {"AT LEAST 23 POINTS REQUIRED", "AT LEAST 21 POINTS REQUIRED", "AT LEAST 19 POINTS REQUIRED",
                             "AT LEAST 17 POINTS REQUIRED", "AT LEAST 15 POINTS REQUIRED"};
    // unlocked[level]: the entries 0..5 of g_unlocked after the build.
    const uint8_t kUnlocked[6][6] = {
        {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 1},
        {1, 1, 0, 0, 1, 1}, {1, 1, 1, 0, 1, 1}, {1, 1, 1, 1, 1, 1},
    };
    for (uint8_t level = 0; level <= 5; ++level) {
        SCOPED_TRACE(static_cast<int>(level));
        // Cleared before each level, so the entries checked below come from this build alone.
        for (uint8_t& u : g_unlocked) u = 0;
        SecretRow rows[5];
        verdict_secret_rows(level, rows);
        for (int i = 0; i < 5; ++i) {
            // For level 2, 5 - 2 = 3, so rows 3 and 4 are open.
            bool open = i >= 5 - level;
            EXPECT_STREQ(rows[i].text, open ? kNames[i] : kNeeds[i]);
            EXPECT_EQ(rows[i].colour, open ? 0 : 2);
            EXPECT_EQ(rows[i].y, 140 + 50 * i);
        }
        // Entry 0 is set at every level from 1 up, together with the entries of the open rows;
        // entries 6 to 9 stay 0 at every level.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(g_unlocked[k], kUnlocked[level][k]) << k;
        for (int k = 6; k < 10; ++k) EXPECT_EQ(g_unlocked[k], 0);
        // A second build changes nothing.
        verdict_secret_rows(level, rows);
        // Building again at the same level leaves the same entries: setting an entry is
        // repeatable, not a toggle.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(g_unlocked[k], kUnlocked[level][k]) << k;
    }
}

// A secret already set in g_unlocked counts as open at level 0, and so does every row below it:
// RESTORE opens NINE LIVES and NINE CONTINUES as well, and their entries and CHEAT_ANY are set,
// while ALL WEAPONS above it stays locked.
TEST_F(VerdictTest, ASecretUnlockedInAnEarlierRunStaysShownWithTheOnesBelowIt) {
    for (uint8_t& u : g_unlocked) u = 0;
    g_unlocked[CHEAT_RESTORE] = 1;
    SecretRow rows[5];
    verdict_secret_rows(0, rows);
    EXPECT_STREQ(rows[0].text, "AT LEAST 23 POINTS REQUIRED");
    EXPECT_STREQ(rows[1].text, "AT LEAST 21 POINTS REQUIRED");
    EXPECT_STREQ(rows[2].text, "RESTORE CHEAT");
    EXPECT_STREQ(rows[3].text, "NINE LIVES");
    EXPECT_STREQ(rows[4].text, "NINE CONTINUES");
    EXPECT_EQ(g_unlocked[CHEAT_NINE_LIVES], 1);
    EXPECT_EQ(g_unlocked[CHEAT_NINE_CONTINUES], 1);
    EXPECT_EQ(g_unlocked[CHEAT_ANY], 1);
    EXPECT_EQ(g_unlocked[CHEAT_ALL_WEAPONS], 0);
}

// menu_aftermath_next chooses by the menu shown and by arcade mode. Outside arcade, NEXT on
// AFTERMATH only requests SECRETS, and OK on SECRETS requests ENDING_DONE and starts the final
// fade. Arcade mode skips the secrets menu and goes from AFTERMATH straight to ENDING_DONE. Page
// 15 and phase 7 are set first, so the fade shows as page 16, phase 0.
TEST_F(VerdictTest, NextOkAndBackRouteBetweenTheVerdictMenusAndTheFinalFade) {
    struct Case {
        const char* what;
        int32_t shown;
        uint8_t arcade;
        int32_t request;
        bool final_fade;
    };
    const Case cases[] = {
        {"NEXT on AFTERMATH", MENU_AFTERMATH, 0, MENU_SECRETS, false},
        {"OK on UNLOCKED SECRETS", MENU_SECRETS, 0, MENU_ENDING_DONE, true},
        {"NEXT on AFTERMATH, arcade", MENU_AFTERMATH, 1, MENU_ENDING_DONE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_cfg_arcade_mode = c.arcade;
        g_menu_state = c.shown;
        g_menu_request = MENU_NONE;
        g_story_page = 15;
        g_story_phase = 7;
        menu_aftermath_next();
        EXPECT_EQ(g_menu_request, c.request);
        EXPECT_EQ(g_story_page, c.final_fade ? 16 : 15);
        EXPECT_EQ(g_story_phase, c.final_fade ? 0 : 7);
    }
    // BACK on the secrets menu, through menu_open_aftermath, requests AFTERMATH again.
    g_cfg_arcade_mode = 0;
    g_menu_state = MENU_SECRETS;
    menu_open_aftermath();
    EXPECT_EQ(g_menu_request, MENU_AFTERMATH);
}
