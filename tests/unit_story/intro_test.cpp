// The intro: its page and phase timeline, the skips, the F1 preview; the page tables and layout.
#include <cctype>
#include <vector>

#include "story_fixture.h"

namespace {

// A page or phase change seen at a given tick. Page and phase -1 mark the tick the intro was left.
struct Mark {
    int page, phase, tick;
};

// Runs the intro with no input until it leaves, recording every page or phase change.
std::vector<Mark> run_intro_unattended(StoryTest& t, int max_ticks) {
    std::vector<Mark> marks;
    int page = g_story_page, phase = g_story_phase;
    // Ticks are numbered from 1, so a mark's tick is the count of ticks run when the change
    // showed.
    for (int tick = 1; tick <= max_ticks && g_frame_fn == screen_intro; ++tick) {
        t.step(true);
        // Leaving is checked before the page comparison, so the hand-over is recorded as its own
        // mark and ends the run.
        if (g_frame_fn != screen_intro) {
            marks.push_back({-1, -1, tick});  // left for the main menu
            break;
        }
        if (g_story_page != page || g_story_phase != phase) {
            page = g_story_page;
            phase = g_story_phase;
            marks.push_back({page, phase, tick});
        }
    }
    return marks;
}

// story_page_lines gives inclusive first and last indices, so the count is last - first + 1. For
// example, page 3 of the table below gives 5..7, which is 3 lines, the empty one included.
int count_lines(const char* const* table, int page) {
    int first = 0, last = 0;
    story_page_lines(table, page, &first, &last);
    return last - first + 1;
}

}  // namespace

// Checks every page and phase change of an unattended intro against a timeline built from fixed
// phase lengths.
TEST_F(StoryTest, IntroRunsTheLogoAndFifteenPagesThenTheMainMenu) {
    ASSERT_EQ(game_set_screen(SCREEN_INTRO), 1);
    EXPECT_EQ(g_story_page, 0);
    EXPECT_EQ(g_story_fade, 640);
    std::vector<Mark> marks = run_intro_unattended(*this, 20000);

    // The logo fades in over 216 ticks, holds 61 and rises out in 165; every text page takes
    // 106, 136 and 132.
    std::vector<Mark> want;
    // The marks add up: logo phases end at 216, 277 and 442, and each text page adds 374. Page 15
    // thus ends at 442 + 15 * 374 = 6052, and the intro is left at 6053.
    int t = 216;
    want.push_back({0, 1, t});
    want.push_back({0, 2, t += 61});
    want.push_back({1, 0, t += 165});
    for (int page = 1; page <= 15; ++page) {
        want.push_back({page, 1, t += 106});
        want.push_back({page, 2, t += 136});
        want.push_back({page + 1, 0, t += 132});
    }
    want.push_back({-1, -1, t + 1});  // page 16 hands over on the next frame
    ASSERT_EQ(marks.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(marks[i].page, want[i].page);
        EXPECT_EQ(marks[i].phase, want[i].phase);
        EXPECT_EQ(marks[i].tick, want[i].tick);
    }
    EXPECT_EQ(g_frame_fn, screen_main_menu);
    // The hand-over to the main menu starts a flash fade that is still mostly opaque on the first
    // menu frame.
    EXPECT_EQ(g_fade_is_flash, 1);
    EXPECT_GT(g_fade_alpha, 0.5f);
}

TEST_F(StoryTest, FramesWithoutATickDoNotAdvanceTheIntro) {
    game_set_screen(SCREEN_INTRO);
    for (int i = 0; i < 300; ++i) step(false);
    EXPECT_EQ(g_story_page, 0);
    EXPECT_EQ(g_story_phase, 0);
    EXPECT_EQ(g_story_fade, 640);
    EXPECT_EQ(g_frame_fn, screen_intro);
}

// Each case gives one start input or one credit on the first ticked frame. Every case must reach
// the main menu at once with a flash.
TEST_F(StoryTest, AnyStartInputOrACreditSkipsTheIntroOnTheFirstTick) {
    struct Case {
        const char* what;
        int control;  // -1: none
        bool enter;
        int credits;
    };
    const Case cases[] = {
        {"action", CTL_ACTION, false, 0},
        {"cancel", CTL_CANCEL, false, 0},
        {"pause", CTL_PAUSE_CANCEL, false, 0},
        {"enter", -1, true, 0},
        {"credit", -1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_screen = 255;
        game_set_screen(SCREEN_INTRO);
        // The fade is cleared first, so the alpha checked afterwards comes from the skip itself.
        fade_set(0, 0, 0, 0);
        g_continues = c.credits;
        key[KEY_ENTER] = c.enter ? 1 : 0;
        if (c.control >= 0)
            step(true, {c.control});
        else
            step(true);
        EXPECT_EQ(g_frame_fn, screen_main_menu);
        // The skip clears the Enter key byte, so the same press does not also act on the main
        // menu.
        EXPECT_EQ(key[KEY_ENTER], 0);
        EXPECT_EQ(g_fade_is_flash, 1);
        EXPECT_GT(g_fade_alpha, 0.5f);
        g_continues = 0;
    }
}

// Enter held on a frame without a tick is not acted on until the next ticked frame.
TEST_F(StoryTest, TheSkipWaitsForATick) {
    game_set_screen(SCREEN_INTRO);
    key[KEY_ENTER] = 1;
    step(false);
    EXPECT_EQ(g_frame_fn, screen_intro);
    step(true);
    EXPECT_EQ(g_frame_fn, screen_main_menu);
}

// F1 on the intro's first frame opens the ending at page 1 with a fixed run loaded over g_score,
// rank, accuracy and level count.
TEST_F(StoryTest, F1OnTheFirstFrameStartsTheEndingPreview) {
    // With or without a tick, and also when the same frame's Action has just entered the main menu.
    struct Case {
        bool tick;
        bool action;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
        // The trace value 2, 0 or 3 tells the three cases apart.
        SCOPED_TRACE(c.tick * 2 + c.action);
        g_screen = 255;
        g_cheated = 0;
        g_score = 5;
        game_set_screen(SCREEN_INTRO);
        key[KEY_F1] = 1;
        if (c.action)
            step(c.tick, {CTL_ACTION});
        else
            step(c.tick);
        EXPECT_EQ(g_frame_fn, screen_ending);
        EXPECT_EQ(g_story_page, 1);
        EXPECT_EQ(g_score, 370000);
        EXPECT_EQ(g_levels_completed, 58);
        EXPECT_EQ(g_rank, 0);
        EXPECT_EQ(g_accuracy_sum, 33.0f);
        EXPECT_EQ(g_accuracy_samples, 33);
        EXPECT_EQ(g_cheated, 0);   // the preview may place in the table
        EXPECT_EQ(key[KEY_F1], 1);  // the key byte is left as it is
        key[KEY_F1] = 0;
    }
}

// One tick in every 601 steps the world and restarts g_screen_ticks. Starting from 255 shows the
// byte wrap to 0.
TEST_F(StoryTest, TheDecorationClockStepsTheWorldEvery601Ticks) {
    game_set_screen(SCREEN_INTRO);
    g_world = 255;  // an unsigned byte: it wraps
    for (int i = 0; i < 601; ++i) step(true);
    EXPECT_EQ(g_world, 0);
    EXPECT_EQ(g_screen_ticks, 0);
    for (int i = 0; i < 601; ++i) step(true);
    EXPECT_EQ(g_world, 1);
}

// Checks each page's line count, then scans each table up to "-end-". It requires one "-page-"
// between pages, at most 33 characters a line, no lowercase and no '%'. Finally it checks a few
// fixed lines.
TEST_F(StoryTest, PageTablesHaveTheirLineCountsAndFitTheScreen) {
    const int intro[15] = {1, 1, 5, 6, 5, 5, 6, 5, 6, 7, 6, 6, 4, 6, 5};
    const int ending[12] = {3, 4, 4, 3, 1, 4, 4, 1, 3, 2, 3, 4};
    struct Table {
        const char* const* lines;
        const int* counts;
        int pages;
    };
    for (const Table& t : {Table{g_intro_pages, intro, 15}, Table{g_ending_pages, ending, 12}}) {
        for (int p = 1; p <= t.pages; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(count_lines(t.lines, p), t.counts[p - 1]);
        }
        int separators = 0, i = 0;
        // The scan relies on each table ending with "-end-". Separators are counted and skipped,
        // not checked as text.
        for (; std::strcmp(t.lines[i], "-end-") != 0; ++i) {
            const char* line = t.lines[i];
            if (std::strcmp(line, "-page-") == 0) {
                ++separators;
                continue;
            }
            SCOPED_TRACE(line);
            EXPECT_LE(std::strlen(line), 33u);
            for (const char* c = line; *c; ++c) {
                EXPECT_FALSE(std::islower(static_cast<unsigned char>(*c)));
                EXPECT_NE(*c, '%');  // the lines are print formats
            }
        }
        EXPECT_EQ(separators, t.pages - 1);
    }
    EXPECT_STREQ(g_intro_pages[0], "3512 AD");
    int first = 0, last = 0;
    story_page_lines(g_intro_pages, 15, &first, &last);
    EXPECT_STREQ(g_intro_pages[last], "..THE SOLVAR.");
    story_page_lines(g_ending_pages, 5, &first, &last);
    EXPECT_STREQ(g_ending_pages[first], "CONGRATULATIONS!");
    story_page_lines(g_ending_pages, 8, &first, &last);
    EXPECT_STREQ(g_ending_pages[first], "THANK YOU.");
}

// Pages are split at "-page-" and ended by "-end-". An empty string counts as a line. Any page
// number past the last page gets the last page's range, here 5..7.
TEST_F(StoryTest, PageLinesAreFoundBetweenSeparatorsAndBeyondTheTableTheLastPageShows) {
    static const char* const kTable[] = {"A", "-page-", "B", "C", "-page-", "", "D", "E", "-end-"};
    struct Case {
        int page, first, last;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{2, 2, 3}, Case{3, 5, 7}, Case{4, 5, 7}, Case{99, 5, 7}}) {
        SCOPED_TRACE(c.page);
        // The outputs start at -5, so a call that left them unset would show in the comparison.
        int first = -5, last = -5;
        story_page_lines(kTable, c.page, &first, &last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST_F(StoryTest, PageLinesAreCentredOnY240TwentyUnitsApart) {
    // One line at 240, five at 200..280, and every count up to the longest page centred alike.
    EXPECT_EQ(story_line_y(7, 7, 7, 0), 240);
    const float five[5] = {200, 220, 240, 260, 280};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(story_line_y(3, 7, 3 + i, 0), five[i]);
    const float top[7] = {240, 230, 220, 210, 200, 190, 180};  // the first line of n = 1..7 lines
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(story_line_y(0, n - 1, 0, 0), top[n - 1]);
        EXPECT_EQ(story_line_y(0, n - 1, n - 1, 0), 480 - top[n - 1]);
    }
    EXPECT_EQ(story_line_y(0, 0, 0, 32), 272);   // coming in from below
    EXPECT_EQ(story_line_y(0, 0, 0, -32), 208);  // going out upwards
}
