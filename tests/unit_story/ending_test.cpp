// The ending: its pages and fade to black, the comets, the per-frame sepia fades, the way out.
#include <vector>

#include "story_fixture.h"

namespace {

struct EndingTest : StoryTest {
    // Fireworks created in the frame just run (their life is still whole).
    static int new_fireworks() {
        int n = 0;
        for (ListNode* list : {g_entities, g_entities_pending})
            for (ListNode* it = list; it; it = it->next) {
                const Entity* e = static_cast<Entity*>(it->data);
                if (e->state == ES_FIREWORK && e->life == e->life_total) ++n;
            }
        return n;
    }
};

}  // namespace

TEST_F(EndingTest, TwelvePagesAndTheFadeToBlackThenAftermathIsRequested) {
    ASSERT_EQ(game_set_screen(SCREEN_ENDING), 1);
    EXPECT_EQ(g_story_page, 1);
    EXPECT_EQ(g_ending_reached, 1);
    int page = 1, tick = 0, since = 0;
    std::vector<int> lengths;
    while (g_story_page < 14 && tick < 10000) {
        step(true);
        ++tick;
        if (g_story_page != page) {
            lengths.push_back(tick - since);
            since = tick;
            page = g_story_page;
            if (page == 2) {
                EXPECT_EQ(count_state(ES_ENDING_SHIP), 1);
            }
        }
    }
    ASSERT_EQ(lengths.size(), 13u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(lengths[i], 106 + 136 + 132) << "page " << i + 1;
    EXPECT_EQ(lengths[12], 150);  // black in 4-unit steps of 600
    EXPECT_EQ(count_state(ES_ENDING_SHIP), 0);  // the pass was cleared for the verdict
    EXPECT_EQ(g_menu_request, MENU_AFTERMATH);
    EXPECT_EQ(g_menu_state, MENU_NONE);
    EXPECT_EQ(g_menu_fade, 0);
    EXPECT_EQ(g_story_phase, 0);
    EXPECT_EQ(g_fade_is_flash, 1);
}

TEST_F(EndingTest, CometsComeOnTheFirstSecondOfPageSixThenEveryOtherSecond) {
    game_set_screen(SCREEN_ENDING);
    g_story_page = 5;
    std::vector<int> comet_seconds;
    for (int second = 1; second <= 8; ++second) {
        if (second == 3) g_story_page = 6;
        for (int t = 0; t < 60; ++t) {
            if (t == 59) g_timer_second = 1;
            g_story_phase = 1;  // hold the page where it is
            g_story_fade = 0;
            step(true);
            if (new_fireworks()) comet_seconds.push_back(second);
        }
    }
    EXPECT_EQ(comet_seconds, (std::vector<int>{3, 5, 7}));
}

TEST_F(EndingTest, TheSepiaFadesLastOneHundredFiftyFramesWhateverTheTicks) {
    for (bool ticks_between : {false, true}) {
        SCOPED_TRACE(ticks_between);
        g_screen = 255;
        game_set_screen(SCREEN_ENDING);
        g_story_page = 14;
        g_story_phase = 0;
        g_screen_ticks = 400;
        int frames = 0;
        while (g_story_page == 14 && frames < 1000) {
            step(ticks_between && frames % 3 == 0);
            ++frames;
        }
        EXPECT_EQ(frames, 150);
        EXPECT_EQ(g_story_page, 15);
        EXPECT_EQ(g_screen_ticks, 0);
        for (int i = 0; i < 200; ++i) step(false);
        EXPECT_EQ(g_story_page, 15);  // held while the verdict menus run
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
        step(false);
        EXPECT_EQ(g_frame_fn, hiscore_position(g_score, g_rank) ? screen_hiscore_entry : screen_main_menu);
        EXPECT_EQ(g_menu_request, MENU_MAIN);
    }
}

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

TEST_F(EndingTest, WorldIndexedTablesStayGuardedAfterTheStoryScreensSteppedTheWorld) {
    // The decoration clock steps g_world without bound; what reads a table by world must cope.
    game_set_screen(SCREEN_ENDING);
    g_world = 5;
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
