// The results screens: the bonuses, the rank thresholds, the time helpers, the confirmation and
// its totals, and the hand-off to the map, the next world or the ending.
#include <allegro.h>
#include <gtest/gtest.h>

#include "engine/ctl.h"
#include "engine/settings.h"
#include "game/game.h"
#include "game/results.h"
#include "game/screen.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"

namespace {

// Each test starts from node 2 as the current node, present with a par of 60, and a level of 1000
// points, no shots and 60 seconds, so a test changes only what it checks.
struct ResultsTest : testing::Test {
    void SetUp() override {
        g_cfg_arcade_mode = 0;
        g_cfg_dynamic_resources = 0;
        g_difficulty = 3;
        g_rank = 0;
        g_score = 0;
        g_world = 0;
        g_node = 2;
        g_total_clear_time = 0;
        g_levels_completed = 0;
        g_accuracy_sum = 0;
        g_accuracy_samples = 0;
        for (LevelNode& n : g_level_nodes) n = LevelNode{};
        g_level_nodes[2].flags = NODE_PRESENT;
        g_level_nodes[2].par = 60;
        set_level(1000, 0, 0, 60);
        g_screen = 255;
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_NONE;
        // Clears held input so that nothing pressed in an earlier test or row confirms a screen
        // early.
        release();
    }
    void TearDown() override { release(); }
    static void release() {
        // Both active and latch are cleared, so that no held or latched state from a previous run
        // remains.
        for (ControlSlot& c : g_controls) c.active = c.latch = 0;
        key[KEY_ENTER] = 0;
    }
    static void set_level(int32_t points, int32_t hits, int32_t fired, int32_t time) {
        g_level_points = points;
        g_shots_hit = hits;
        g_shots_fired = fired;
        g_level_time = time;
    }
    // Enters the screen, then runs ticks until it is left (or max ticks) with the input held.
    static int run(uint8_t screen, int max, int held_ctl = -1, bool enter = false) {
        // Returns the tick on which the frame function stopped being screen_level_complete, or 0
        // if it is still that after max ticks; the world-complete screen is driven through the
        // same function.
        game_set_screen(screen);
        for (int t = 1; t <= max; ++t) {
            // The input is set again on every tick because the screen clears it, as Enter reads 0
            // after leaving.
            if (held_ctl >= 0) g_controls[held_ctl].active = 1;
            if (enter) key[KEY_ENTER] = 1;
            // g_tick is raised only around the call and then lowered, so each loop pass counts as
            // exactly one tick.
            g_tick = 1;
            screen_level_complete();
            g_tick = 0;
            if (g_frame_fn != screen_level_complete) return t;
        }
        return 0;
    }
};

// Gain is points plus time bonus plus accuracy bonus; e.g. 1000 + 300 + 1000 = 2300. The time
// bonus is 300 only when time is strictly under par, so 60 against 60 earns none. The accuracy
// bonus is points times the float hit ratio: 3000 × 2/3 = 2000, while the shown accuracy truncates
// to 66.
TEST_F(ResultsTest, BonusesAndGain) {
    struct Row {
        const char* what;
        int32_t points, hits, fired, par, time;
        bool completed;
        int32_t accuracy, time_bonus, accuracy_bonus, gain;
    };
    const Row rows[] = {
        {"no shot fired counts as every shot a hit", 1000, 0, 0, 60, 70, false, 100, 0, 1000, 2000},
        {"more hits than shots count as 100 %", 1000, 12, 10, 60, 50, false, 100, 300, 1000, 2300},
        {"equal counts", 800, 7, 7, 100, 90, false, 100, 300, 800, 1900},
        {"half the shots hit", 1000, 5, 10, 60, 60, false, 50, 0, 500, 1500},
        {"a second over par earns no time bonus", 1000, 5, 10, 30, 31, false, 50, 0, 500, 1500},
        {"10 seconds under par", 0, 0, 10, 40, 30, false, 0, 300, 0, 300},
        // The ratio is a single-precision float, as the run's accuracy totals are.
        {"two of three in single precision", 3000, 2, 3, 0, 0, false, 66, 0, 2000, 5000},
        {"a replayed node earns nothing", 1000, 5, 10, 60, 50, true, 50, 300, 500, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        set_level(r.points, r.hits, r.fired, r.time);
        g_level_nodes[2].par = r.par;
        g_level_nodes[2].flags = NODE_PRESENT | (r.completed ? uint32_t{NODE_COMPLETED} : 0u);
        g_score = 100;
        // Normalising comes before computing, so 0 of 0 shots becomes 1 of 1 and reads as 100 %.
        results_normalise();
        LevelResults got = results_compute();
        EXPECT_EQ(got.accuracy, r.accuracy);
        EXPECT_EQ(got.time_bonus, r.time_bonus);
        EXPECT_EQ(got.accuracy_bonus, r.accuracy_bonus);
        EXPECT_EQ(got.gain, r.gain);
        EXPECT_EQ(got.new_score, 100 + r.gain);
    }
}

TEST_F(ResultsTest, DrawingNormalisesTheShotCounters) {
    // Each row is hits and shots before, then after: equal counts become 1/1 (5/5 → 1/1), and more
    // hits than shots raise the shots to the hits (12/10 → 12/12, 4/0 → 4/4).
    const int32_t rows[][4] = {{0, 0, 1, 1}, {5, 5, 1, 1}, {12, 10, 12, 12}, {3, 10, 3, 10}, {4, 0, 4, 4}};
    for (const auto& r : rows) {
        g_shots_hit = r[0];
        g_shots_fired = r[1];
        results_draw();  // headless: draws nothing, normalises all the same
        EXPECT_EQ(g_shots_hit, r[2]) << r[0] << "/" << r[1];
        EXPECT_EQ(g_shots_fired, r[3]) << r[0] << "/" << r[1];
    }
}

// A threshold t counts only when from < t ≤ to: t-1 → t crosses it, but t → t+999 does not. From k
// = 1 (6000) to k = 32 (500 × 1314 = 657000) there are 32 thresholds.
TEST_F(ResultsTest, RankThresholdsAndTheirCap) {
    // Written out from t(k) = 500 (k^2 + 9k + 2): the first ten and the last four.
    const uint32_t first[] = {6000, 12000, 19000, 27000, 36000, 46000, 57000, 69000, 82000, 96000};
    const uint32_t last[] = {552000, 586000, 621000, 657000};
    g_difficulty = 255;  // lifts the cap, so that every threshold counts
    g_rank = 0;
    for (uint32_t t : first) {
        EXPECT_EQ(score_rank_increase(t - 1, t), 1) << t;
        EXPECT_EQ(score_rank_increase(t, t + 999), 0) << t;
    }
    for (uint32_t t : last) EXPECT_EQ(score_rank_increase(t - 1, t), 1) << t;
    EXPECT_EQ(score_rank_increase(0, 657000), 32);
    EXPECT_EQ(score_rank_increase(657000, 4294967295u), 0);

    struct Row {
        uint8_t difficulty;
        int32_t rank;
        uint32_t from, to;
        int32_t expect;
    };
    // In these rows the cap works out as difficulty + 2 (1 → 3, 2 → 4, 3 → 5). The result is the
    // crossings limited to cap minus rank, never below 0: on EASY, rank 2, 50000 → 70000 crosses
    // 57000 and 69000 but yields 1.
    const Row rows[] = {
        {3, 0, 5999, 6000, 1},       {3, 0, 6000, 12000, 1},   {3, 0, 50000, 70000, 2},
        {1, 2, 50000, 70000, 1},     // rank D on EASY: capped at C
        {1, 3, 50000, 70000, 0},     {2, 0, 0, 657000, 4},     {3, 0, 0, 657000, 5},
        {3, 0, 0, 0x80000000u, 5},   // compared unsigned
        {3, 0, 70000, 50000, 0},     // no crossing backwards
        {1, 5, 0, 6000, 0},          // a rank above the cap never steps down
        {1, 5, 0, 0, 0},
    };
    for (const Row& r : rows) {
        g_difficulty = r.difficulty;
        g_rank = r.rank;
        EXPECT_EQ(score_rank_increase(r.from, r.to), r.expect)
            << "d " << int(r.difficulty) << " rank " << r.rank << " " << r.from << " -> " << r.to;
    }
}

// Each row is seconds, hours, total minutes and seconds part. Division floors, so -61 gives -2
// minutes and 59 seconds, since -120 + 59 = -61. The minutes are a running total, so 7325 gives
// 122, not 2.
TEST_F(ResultsTest, TimeHelpersFloorTheQuotient) {
    const int32_t rows[][4] = {{0, 0, 0, 0},         {59, 0, 0, 59},      {60, 0, 1, 0},
                               {3599, 0, 59, 59},    {3600, 1, 60, 0},    {7325, 2, 122, 5},
                               {-1, -1, -1, 59},     {-60, -1, -1, 0},    {-61, -1, -2, 59},
                               {-3601, -2, -61, 59}};
    for (const auto& r : rows) {
        EXPECT_EQ(time_hours(r[0]), r[1]) << r[0];
        EXPECT_EQ(time_minutes_total(r[0]), r[2]) << r[0];
        EXPECT_EQ(time_seconds_part(r[0]), r[3]) << r[0];
    }
}

TEST_F(ResultsTest, ConfirmationIsAcceptedFromTheTickAfter180) {
    struct Row {
        const char* what;
        int ctl;
        bool enter;
    };
    const Row rows[] = {{"action", CTL_ACTION, false},
                        {"cancel", CTL_CANCEL, false},
                        {"pause/cancel", CTL_PAUSE_CANCEL, false},
                        {"enter", -1, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // SetUp runs again because the previous row left the screen, the menu request and the
        // totals changed.
        SetUp();
        // Input held from the first tick is ignored for 180 ticks and accepted on tick 181.
        EXPECT_EQ(run(SCREEN_LEVEL_COMPLETE, 400, r.ctl, r.enter), 181);
        EXPECT_EQ(g_frame_fn, screen_world_map);
        // Enter is cleared on leaving, so the same press does not act on the map as well.
        EXPECT_EQ(key[KEY_ENTER], 0);
        EXPECT_EQ(g_menu_request, MENU_WORLD_MAP);
    }
}

// In arcade mode the screen confirms itself on tick 300 with no input at all.
TEST_F(ResultsTest, ArcadeModeConfirmsAfterFiveSeconds) {
    g_cfg_arcade_mode = 1;
    EXPECT_EQ(run(SCREEN_LEVEL_COMPLETE, 400), 300);
    EXPECT_EQ(g_frame_fn, screen_world_map);
    g_cfg_arcade_mode = 0;
    SetUp();
    // Without input the screen stays, its tick counter stops at 300 and the fade holds at full
    // alpha.
    EXPECT_EQ(run(SCREEN_LEVEL_COMPLETE, 400), 0);  // outside arcade mode the screen waits
    EXPECT_EQ(g_results_ticks, 300);
    EXPECT_FLOAT_EQ(g_screen_alpha, 1);
}

TEST_F(ResultsTest, ConfirmationAddsTheGainAndTheRunTotals) {
    g_score = 50000;
    g_difficulty = 1;
    g_rank = 2;
    set_level(12000, 8, 10, 50);  // gain 12000 + 300 + 9600 = 21900: past 57000 and 69000
    g_total_clear_time = 100;
    g_levels_completed = 4;
    g_accuracy_sum = 1.5f;
    g_accuracy_samples = 2;
    run(SCREEN_LEVEL_COMPLETE, 400, CTL_ACTION);
    EXPECT_EQ(g_score, 71900);
    EXPECT_EQ(g_rank, 3);  // two thresholds, capped at C on EASY
    EXPECT_TRUE(g_level_nodes[2].flags & NODE_COMPLETED);
    // The clear time adds the level's 50 seconds, and the total from before the addition is kept
    // separately. The accuracy sum gains this level's 0.8.
    EXPECT_EQ(g_total_clear_time, 150u);
    EXPECT_EQ(g_total_time_prev, 100u);
    EXPECT_EQ(g_levels_completed, 5);
    EXPECT_FLOAT_EQ(g_accuracy_sum, 2.3f);
    EXPECT_EQ(g_accuracy_samples, 3);
}

// A completed node adds no gain and no rank, but its time, its count and its ratio still go into
// the run totals; 0 of 0 shots counts as a ratio of 1.
TEST_F(ResultsTest, ReplayedNodeStillCountsTowardsTheTotals) {
    g_score = 5000;
    g_level_nodes[2].flags |= NODE_COMPLETED;
    set_level(9000, 0, 0, 20);
    run(SCREEN_LEVEL_COMPLETE, 400, CTL_ACTION);
    EXPECT_EQ(g_score, 5000);
    EXPECT_EQ(g_rank, 0);
    EXPECT_EQ(g_total_clear_time, 20u);
    EXPECT_EQ(g_levels_completed, 1);
    EXPECT_FLOAT_EQ(g_accuracy_sum, 1);
    EXPECT_EQ(g_accuracy_samples, 1);
}

// 4294967290 + 10 would pass the 32-bit limit, so the total stops at 4294967295; the level count
// stops at 255.
TEST_F(ResultsTest, TotalsSaturateInsteadOfWrapping) {
    g_total_clear_time = 4294967290u;
    g_levels_completed = 255;
    set_level(0, 0, 0, 10);
    run(SCREEN_LEVEL_COMPLETE, 400, CTL_ACTION);
    EXPECT_EQ(g_total_clear_time, 4294967295u);
    EXPECT_EQ(g_total_time_prev, 4294967290u);
    EXPECT_EQ(g_levels_completed, 255);
}

// 1/2 shots give 1000 + 0 + 500 = 1500, and no node is marked completed.
TEST_F(ResultsTest, NoCurrentNodeReadsParZeroAndMarksNothing) {
    g_node = -1;
    set_level(1000, 1, 2, 30);
    run(SCREEN_LEVEL_COMPLETE, 400, CTL_ACTION);
    EXPECT_EQ(g_score, 1500);  // no time bonus without a par
    for (const LevelNode& n : g_level_nodes) EXPECT_FALSE(n.flags & NODE_COMPLETED);
}

// Finishing world index 0 or 4 advances the world by one and asks for its story page, or in arcade
// mode enters the map directly. Finishing index 5 goes to the ending, with the world reset to 0
// and the world-map request.
TEST_F(ResultsTest, HandOffAfterTheLevel) {
    struct Row {
        const char* what;
        uint8_t world;
        uint8_t screen;
        int arcade;
        FrameFn fn;
        uint8_t world_after;
        int32_t request;
    };
    const Row rows[] = {
        {"an ordinary level", 0, SCREEN_LEVEL_COMPLETE, 0, screen_world_map, 0, MENU_WORLD_MAP},
        {"world 1 done: its story page", 0, SCREEN_WORLD_COMPLETE, 0, screen_world_map, 1, MENU_WORLD_STORY},
        {"world 5 done: world 6 with RESPITE", 4, SCREEN_WORLD_COMPLETE, 0, screen_world_map, 5, MENU_WORLD_STORY},
        {"arcade: straight to the map", 4, SCREEN_WORLD_COMPLETE, 1, screen_world_map, 5, MENU_ENTER_MAP},
        {"world 6 done: the ending", 5, SCREEN_WORLD_COMPLETE, 0, screen_ending, 0, MENU_WORLD_MAP},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        g_cfg_arcade_mode = r.arcade;
        g_world = r.world;
        // Only leaving the screen matters here, on whatever tick it happens.
        EXPECT_NE(run(r.screen, 400, CTL_ACTION), 0);
        EXPECT_EQ(g_frame_fn, r.fn);
        EXPECT_EQ(g_world, r.world_after);
        EXPECT_EQ(g_menu_request, r.request);
    }
    // TearDown does not reset arcade mode, so the last row's setting is cleared here.
    g_cfg_arcade_mode = 0;
}

}  // namespace
