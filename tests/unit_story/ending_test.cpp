// The ending: its pages and fade to black, the comets, the per-frame sepia fades, the way out.
#include <vector>

#include "menu/verdict.h"
#include "story_fixture.h"

namespace {

// Adds a fireworks counter to the story fixture, so the ending's tests can tell on which frame
// comets appear.
struct EndingTest : StoryTest {
    // Fireworks created in the frame just run (their life is still whole).
    static int new_fireworks() {
        int n = 0;
        // Both lists are walked, since an entity made during this frame may still sit in the
        // pending list rather than the live one.
        for (ListNode* list : {g_entities, g_entities_pending})
            for (ListNode* it = list; it; it = it->next) {
                const Entity* e = static_cast<Entity*>(it->data);
                // A firework whose life still equals its life_total has not yet aged a frame, so
                // it was made in the frame just run.
                if (e->state == ES_FIREWORK && e->life == e->life_total) ++n;
            }
        return n;
    }
};

}  // namespace

// Runs the ending with a tick on every frame and records how many ticks each page lasts, up to
// page 14, after the fade to black.
TEST_F(EndingTest, TwelvePagesAndTheFadeToBlackThenAftermathIsRequested) {
    ASSERT_EQ(game_set_screen(SCREEN_ENDING), 1);
    EXPECT_EQ(g_story_page, 1);
    EXPECT_EQ(g_ending_reached, 1);
    // page is the last page seen and since is the tick of the last page change, so tick - since is
    // the length of the page just left.
    int page = 1, tick = 0, since = 0;
    std::vector<int> lengths;
    // The 10000-tick bound only stops the loop if the ending never reaches page 14.
    while (g_story_page < 14 && tick < 10000) {
        step(true);
        ++tick;
        if (g_story_page != page) {
            lengths.push_back(tick - since);
            since = tick;
            page = g_story_page;
            // The ship of the ending exists by the time page 1 gives way to page 2.
            if (page == 2) {
                EXPECT_EQ(count_state(ES_ENDING_SHIP), 1);
            }
        }
    }
    // Thirteen changes: twelve text pages, then the black page 13 moving on to 14.
    ASSERT_EQ(lengths.size(), 13u);
    // Each text page takes 374 ticks, the same 106, 136 and 132 phases as the intro's text pages.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(lengths[i], 106 + 136 + 132) << "page " << i + 1;
    EXPECT_EQ(lengths[12], 150);  // black in 4-unit steps of 600
    EXPECT_EQ(count_state(ES_ENDING_SHIP), 0);  // the pass was cleared for the verdict
    EXPECT_EQ(g_menu_request, MENU_AFTERMATH);
    EXPECT_EQ(g_menu_state, MENU_NONE);
    EXPECT_EQ(g_menu_fade, 0);
    EXPECT_EQ(g_story_phase, 0);
    EXPECT_EQ(g_fade_is_flash, 1);
}

// Feeds eight seconds of 60 ticked frames, with page 6 set at the start of the third second, and
// records each second in which a frame made fresh fireworks.
TEST_F(EndingTest, CometsComeOnTheFirstSecondOfPageSixThenEveryOtherSecond) {
    game_set_screen(SCREEN_ENDING);
    g_story_page = 5;
    std::vector<int> comet_seconds;
    for (int second = 1; second <= 8; ++second) {
        if (second == 3) g_story_page = 6;
        for (int t = 0; t < 60; ++t) {
            // Only the last frame of each second raises g_timer_second, so each simulated second
            // carries one second-timer event.
            if (t == 59) g_timer_second = 1;
            g_story_phase = 1;  // hold the page where it is
            g_story_fade = 0;
            step(true);
            // A comet spread over several frames would push the same second more than once, so the
            // expected list also shows one spawning frame per comet second.
            if (new_fireworks()) comet_seconds.push_back(second);
        }
    }
    EXPECT_EQ(comet_seconds, (std::vector<int>{3, 5, 7}));
}

// Each pass runs the sepia pages 14 and 16 once with a tick on every frame and once with a tick on
// every third frame. Both fades must take 150 frames either way.
TEST_F(EndingTest, TheSepiaFadesLastOneHundredFiftyFramesWhateverTheTicks) {
    for (bool ticks_between : {false, true}) {
        SCOPED_TRACE(ticks_between);
        // g_screen is set to 255 before each entry, so every pass enters the ending afresh.
        g_screen = 255;
        game_set_screen(SCREEN_ENDING);
        g_story_page = 14;
        g_story_phase = 0;
        // The fade out of page 14 ends with g_screen_ticks back at 0, whatever it held.
        g_screen_ticks = 400;
        int frames = 0;
        while (g_story_page == 14 && frames < 1000) {
            step(ticks_between && frames % 3 == 0);
            ++frames;
        }
        EXPECT_EQ(frames, 150);
        EXPECT_EQ(g_story_page, 15);
        EXPECT_EQ(g_screen_ticks, 0);
        // With page 15 and no menu move, 200 further frames change nothing.
        for (int i = 0; i < 200; ++i) step(false);
        EXPECT_EQ(g_story_page, 15);  // held while the verdict menus run
        // Closing the secrets menu through menu_aftermath_next starts page 16, the second sepia
        // fade.
        g_menu_state = MENU_SECRETS;
        menu_aftermath_next();
        frames = 0;
        while (g_story_page == 16 && frames < 1000) {
            step(ticks_between && frames % 3 == 0);
            ++frames;
        }
        EXPECT_EQ(frames, 150);
        EXPECT_EQ(g_story_page, 17);
        EXPECT_EQ(g_frame_fn, screen_ending);
        // Page 17 is left on the next frame. With g_score at 0 the way out goes to the main menu.
        step(false);
        EXPECT_EQ(g_frame_fn, screen_main_menu);  // a score of 0 has no place in the start-up table
        EXPECT_EQ(g_menu_request, MENU_MAIN);
    }
}

// On page 17 a single frame picks the next screen from the score, the rank and the cheat flag.
TEST_F(EndingTest, TheWayOutLeadsToTheNameEntryOnlyForAScoreThatPlaces) {
    // The start-up table holds 28000 down to 10000 in steps of 2000, the last at rank 0.
    struct Case {
        int32_t score, rank;
        uint8_t cheated;
        FrameFn screen;
    } cases[] = {
        {0, 0, 0, screen_main_menu},
        {9999, 5, 0, screen_main_menu},
        {10000, 0, 0, screen_hiscore_entry},  // level with the last entry at its rank
        {30000, 2, 0, screen_hiscore_entry},
        {30000, 2, 1, screen_main_menu},  // a cheated run enters nothing
    };
    // Each case enters the ending afresh and jumps straight to page 17, so only the way-out frame
    // is exercised.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        SCOPED_TRACE(c.rank);
        SCOPED_TRACE(static_cast<int>(c.cheated));
        g_score = c.score;
        g_rank = c.rank;
        g_cheated = c.cheated;
        g_screen = 255;
        game_set_screen(SCREEN_ENDING);
        g_story_page = 17;
        step(false);
        EXPECT_EQ(g_frame_fn, c.screen);
        EXPECT_EQ(g_menu_request, MENU_MAIN);
    }
}

// Without ticks the first page keeps its starting fade of 640. A black page 13 in phase 0 also
// stays put.
TEST_F(EndingTest, FramesWithoutATickLeaveThePagesAndTheFadeToBlackWhereTheyAre) {
    game_set_screen(SCREEN_ENDING);
    for (int i = 0; i < 500; ++i) step(false);
    EXPECT_EQ(g_story_page, 1);
    EXPECT_EQ(g_story_fade, 640);
    g_story_page = 13;
    g_story_phase = 0;
    for (int i = 0; i < 500; ++i) step(false);
    EXPECT_EQ(g_story_page, 13);
    EXPECT_EQ(g_story_phase, 0);
}

// Pushes g_world past its table range through the ending's clock, then calls each world-indexed
// routine with 6, 7, 200 and 255. level_start must still leave the level screen running.
TEST_F(EndingTest, WorldIndexedTablesStayGuardedAfterTheStoryScreensSteppedTheWorld) {
    // The decoration clock steps g_world without bound; what reads a table by world must cope.
    game_set_screen(SCREEN_ENDING);
    g_world = 5;
    // With 600 ticks already counted, one more tick is the 601st, which steps the world from 5 to
    // 6.
    g_screen_ticks = 600;
    step(true);
    EXPECT_EQ(g_world, 6);
    for (uint8_t w : {6, 7, 200, 255}) {
        SCOPED_TRACE(static_cast<int>(w));
        g_world = w;
        step(true);  // the ending's own clouds past world 1
        draw_level_background();
        level_ambient_spawn();
        worldmap_setup(1);
        g_node = 0;
        g_screen = 255;
        g_frame_fn = screen_level;
        level_start();
        EXPECT_EQ(g_frame_fn, screen_level);
        g_screen = 255;
        game_set_screen(SCREEN_ENDING);
    }
}

namespace {

// Collects the GUI elements of one type in the order of g_gui_elements, which the reversal in
// oldest_first shows to be newest first.
std::vector<GuiElement*> elements_of(uint8_t type) {
    std::vector<GuiElement*> out;
    for (ListNode* n = g_gui_elements; n; n = n->next) {
        GuiElement* el = static_cast<GuiElement*>(n->data);
        if (el->type == type) out.push_back(el);
    }
    return out;
}

// Oldest first, as the builder made them.
std::vector<GuiElement*> oldest_first(std::vector<GuiElement*> v) { return {v.rbegin(), v.rend()}; }

}  // namespace

// Builds the aftermath menu from a fixed run in both arcade settings. It checks six result lines,
// the last being the verdict, 50 units apart from y 125. It also checks the unlock level the run
// earns, and the NEXT button preselected with no back action.
TEST_F(EndingTest, AftermathShowsTheRunsLinesAndPreselectsNext) {
    for (uint8_t arcade : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(arcade));
        g_cfg_arcade_mode = arcade;
        g_score = 370000;
        g_levels_completed = 58;
        g_accuracy_sum = 33;
        g_accuracy_samples = 33;
        g_unlock_level = 0;
        gui_free_all();
        gui_build_screen(MENU_AFTERMATH);
        Verdict v = verdict_from_run();
        std::vector<GuiElement*> lines = oldest_first(elements_of(GUI_RESULT_LINE));
        ASSERT_EQ(lines.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(lines[i]->x, 320);
            EXPECT_EQ(lines[i]->y, 125 + 50 * i);
            // Only the verdict line carries index 1. The five figure lines carry 0.
            EXPECT_EQ(lines[i]->index, i == 5 ? 1 : 0);
            EXPECT_STREQ(static_cast<const char*>(lines[i]->value), i == 5 ? v.verdict.c_str() : v.lines[i].c_str());
        }
        EXPECT_EQ(v.verdict, "VERDICT                      GOOD (20/25)");
        EXPECT_EQ(g_unlock_level, 3);
        std::vector<GuiElement*> next = elements_of(GUI_BUTTON_OK);
        ASSERT_EQ(next.size(), 1u);
        EXPECT_STREQ(static_cast<const char*>(next[0]->label), "NEXT");
        // Arcade mode places NEXT at x 800 instead of 245, at the same height.
        EXPECT_EQ(next[0]->x, arcade ? 800 : 245);
        EXPECT_EQ(next[0]->y, 420);
        EXPECT_EQ(g_menu_selected, next[0]);
        ASSERT_EQ(elements_of(GUI_TEXT_CENTER).size(), 1u);
        EXPECT_STREQ(static_cast<const char*>(elements_of(GUI_TEXT_CENTER)[0]->label), "AFTERMATH");
        EXPECT_EQ(g_menu_back, nullptr);
        gui_free_all();
    }
    // The arcade flag is a global the fixture does not reset, so the test puts it back.
    g_cfg_arcade_mode = 0;
}

// With unlock level 2, the three rows above it show their point requirements with index 2, and the
// two cheats below are shown by name with index 0.
TEST_F(EndingTest, UnlockedSecretsShowsTheRowsAndPreselectsBack) {
    for (uint8_t& u : g_unlocked) u = 0;
    g_unlock_level = 2;
    gui_free_all();
    gui_build_screen(MENU_SECRETS);
    std::vector<GuiElement*> rows = oldest_first(elements_of(GUI_RESULT_LINE));
    ASSERT_EQ(rows.size(), 5u);
    const char* want[5] = {"AT LEAST 23 POINTS REQUIRED", "AT LEAST 21 POINTS REQUIRED", "AT LEAST 19 POINTS REQUIRED",
                           "NINE LIVES", "NINE CONTINUES"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i]->y, 140 + 50 * i);
        EXPECT_STREQ(static_cast<const char*>(rows[i]->value), want[i]);
        EXPECT_EQ(rows[i]->index, i < 3 ? 2 : 0);
    }
    // The GUI_BUTTON_BACK element carries the OK label and the GUI_BUTTON_OK element the BACK
    // label. The variables are named after the labels.
    std::vector<GuiElement*> ok = elements_of(GUI_BUTTON_BACK), back = elements_of(GUI_BUTTON_OK);
    ASSERT_EQ(ok.size(), 1u);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_STREQ(static_cast<const char*>(ok[0]->label), "OK");
    EXPECT_EQ(ok[0]->y, 370);
    EXPECT_EQ(gui_element_action(ok[0]), menu_aftermath_next);
    EXPECT_STREQ(static_cast<const char*>(back[0]->label), "BACK");
    EXPECT_EQ(back[0]->index, 1);
    EXPECT_EQ(gui_element_action(back[0]), menu_open_aftermath);
    EXPECT_EQ(g_menu_selected, back[0]);
    // Building the menu at level 2 unlocks NINE LIVES but not RESTORE.
    EXPECT_EQ(g_unlocked[CHEAT_NINE_LIVES], 1);
    EXPECT_EQ(g_unlocked[CHEAT_RESTORE], 0);
    gui_free_all();
}

// With arcade mode on, the ending must go from page 1 to the main menu with no input, and must
// never open the secrets menu or unlock anything.
TEST_F(EndingTest, InArcadeModeTheEndingRunsUnattendedToItsEnd) {
    // Once with a tick on every frame, once with frames that carry no tick between them (a faster
    // display): the verdict presses NEXT by itself and nothing is unlocked.
    for (int every : {1, 3}) {
        SCOPED_TRACE(every);
        g_cfg_arcade_mode = 1;
        for (uint8_t& u : g_unlocked) u = 0;
        g_screen = 255;
        ent_clear_all();
        gui_free_all();
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_NONE;
        game_set_screen(SCREEN_ENDING);
        int frames = 0;
        bool saw_aftermath = false;
        // 12 * 374 and 150 are the text pages and the black fade measured in the first test. The
        // factor 3 covers the run with a tick on only every third frame.
        const int kBound = 3 * (12 * 374 + 150 + 1001 + 400);
        while (g_frame_fn == screen_ending && frames < kBound) {
            step(frames % every == 0);
            ++frames;
            if (g_menu_state == MENU_AFTERMATH) saw_aftermath = true;
            EXPECT_NE(g_menu_state, MENU_SECRETS);
        }
        EXPECT_LT(frames, kBound);
        EXPECT_TRUE(saw_aftermath);
        EXPECT_EQ(g_frame_fn, screen_main_menu);
        for (uint8_t u : g_unlocked) EXPECT_EQ(u, 0);
    }
    g_cfg_arcade_mode = 0;
}

// Starts the ending through F1 on the intro and holds Action through the pages. It then walks
// NEXT, BACK and NEXT again, and takes OK to the name entry, since the preview's 370000 places in
// the table.
TEST_F(EndingTest, ThePreviewGoesThroughBothVerdictMenusWithTheKeysToTheNameEntry) {
    hiscore_defaults();
    for (uint8_t& u : g_unlocked) u = 0;
    game_set_screen(SCREEN_INTRO);
    key[KEY_F1] = 1;
    step(true);
    key[KEY_F1] = 0;
    ASSERT_EQ(g_frame_fn, screen_ending);
    for (int i = 0; i < 20000 && g_menu_state != MENU_AFTERMATH; ++i) step(true, {CTL_ACTION});
    ASSERT_EQ(g_menu_state, MENU_AFTERMATH);
    // settle waits, for at most 100 ticks, until the menu has faded fully in and no menu change is
    // pending, so the next press lands on a shown menu.
    auto settle = [this] {
        for (int i = 0; i < 100 && (g_menu_fade < 100 || g_menu_request != MENU_NONE); ++i) step(true);
    };
    settle();
    step(true, {CTL_ACTION});  // NEXT
    settle();
    ASSERT_EQ(g_menu_state, MENU_SECRETS);
    // The preview run's result unlocks RESTORE, NINE LIVES and NINE CONTINUES but not ALL WEAPONS.
    EXPECT_EQ(g_unlocked[CHEAT_RESTORE], 1);
    EXPECT_EQ(g_unlocked[CHEAT_NINE_LIVES], 1);
    EXPECT_EQ(g_unlocked[CHEAT_NINE_CONTINUES], 1);
    EXPECT_EQ(g_unlocked[CHEAT_ALL_WEAPONS], 0);
    step(true, {CTL_ACTION});  // BACK
    settle();
    ASSERT_EQ(g_menu_state, MENU_AFTERMATH);
    step(true, {CTL_ACTION});  // NEXT again
    settle();
    ASSERT_EQ(g_menu_state, MENU_SECRETS);
    // BACK is preselected in the secrets menu, so Up moves the selection to OK.
    step(true, {CTL_UP});
    step(true, {CTL_ACTION});  // OK
    EXPECT_EQ(g_story_page, 16);
    // The fade of page 16 counts frames, so frames without a tick are enough to reach the name
    // entry.
    for (int i = 0; i < 400 && g_frame_fn == screen_ending; ++i) step(false);
    EXPECT_EQ(g_frame_fn, screen_hiscore_entry);
}
