// A new run at each difficulty, RESTART and CONTINUE, and the tutorial's step machine and pages.
#include <cstring>
#include <string>

#include "game/tutorial.h"
#include "support/level_fixture.h"

namespace {

struct RunStartTest : LevelTest {
    void TearDown() override {
        gui_free_all();
        LevelTest::TearDown();
    }
};

int owned_count() {
    int n = 0;
    for (uint8_t w : g_weapon_owned) n += w ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(RunStartTest, NewGameByModeAndCheats) {
    struct Case {
        int arcade, nine_lives, nine_continues;
        int32_t lives, continues;  // continues before the start: 5 (the arcade credits)
        uint8_t cheated;
    };
    const Case kCases[] = {
        {0, 0, 0, 3, 2, 0}, {0, 1, 0, 9, 2, 1}, {0, 0, 1, 3, 9, 1}, {0, 1, 1, 9, 9, 1},
        {1, 0, 0, 3, 4, 0}, {1, 1, 0, 9, 4, 1}, {1, 0, 1, 3, 4, 0}, {1, 1, 1, 9, 4, 1},
    };
    void (*const kStarts[3])() = {menu_start_easy, menu_start_normal, menu_start_hard};
    for (const Case& c : kCases) {
        for (int d = 0; d < 3; ++d) {
            // Each of the 8 cases runs at all 3 difficulties, so a failure names the arcade flag,
            // both cheats and the difficulty it came from.
            SCOPED_TRACE("arcade " + std::to_string(c.arcade) + " lives " + std::to_string(c.nine_lives) +
                         " continues " + std::to_string(c.nine_continues) + " difficulty " + std::to_string(d + 1));
            g_cfg_arcade_mode = c.arcade;
            g_cheats_enabled[CHEAT_NINE_LIVES] = static_cast<uint8_t>(c.nine_lives);
            g_cheats_enabled[CHEAT_NINE_CONTINUES] = static_cast<uint8_t>(c.nine_continues);
            // Every field below is given a value a fresh run never has, so each reset the start
            // performs shows up in the checks; g_cheated starts at 1 to prove the start clears it
            // when no cheat counts.
            g_continues = 5;
            g_cheated = 1;
            g_menu_state = MENU_NEW_GAME;
            g_menu_request = MENU_NONE;
            g_rank = 4;
            g_score = 777;
            g_world = 3;
            g_levels_completed = 12;
            g_total_clear_time = 999;
            g_carried_hull = g_carried_shield = 5;
            g_ending_reached = 1;
            g_accuracy_sum = 3;
            g_accuracy_samples = 4;
            for (uint8_t& w : g_weapon_owned) w = 1;
            g_node = 5;
            // Builds a map and marks node 6 completed, so the check on node 6 shows the start
            // rebuilds the nodes instead of keeping this state.
            worldmap_setup(1);
            g_level_nodes[6].flags |= NODE_COMPLETED;
            kStarts[d]();
            EXPECT_EQ(g_difficulty, d + 1);
            EXPECT_EQ(g_lives, c.lives);
            EXPECT_EQ(g_continues, c.continues);
            EXPECT_EQ(g_cheated, c.cheated);
            EXPECT_EQ(g_rank, 0);
            EXPECT_EQ(g_score, 0);
            EXPECT_EQ(g_world, 0);
            EXPECT_EQ(g_levels_completed, 0);
            EXPECT_EQ(g_total_clear_time, 0u);
            EXPECT_EQ(g_carried_hull, 100);
            EXPECT_EQ(g_carried_shield, 100);
            EXPECT_EQ(g_ending_reached, 0);
            EXPECT_EQ(g_accuracy_sum, 0);
            EXPECT_EQ(g_accuracy_samples, 0);
            EXPECT_EQ(owned_count(), 1);
            EXPECT_EQ(g_weapon_owned[0], 1);
            EXPECT_EQ(g_node, -1);
            EXPECT_EQ(g_node_target, -1);
            EXPECT_EQ(g_level_nodes[6].flags, NODE_PRESENT | NODE_ENTRY);  // world 1, nothing completed
            EXPECT_EQ(g_menu_request, MENU_ENTER_MAP);
        }
    }
}

// Started from the main menu rather than the new-game menu, the count comes out as 5, not the 2 or
// 9 a new-game start gives, and the enabled cheat leaves g_cheated at 0.
TEST_F(RunStartTest, AStartFromAnotherMenuKeepsTheContinues) {
    // The loaded game: the loader resets the run from the main menu.
    g_cheats_enabled[CHEAT_NINE_CONTINUES] = 1;
    g_menu_state = MENU_MAIN;
    g_continues = 6;
    menu_start_normal();
    EXPECT_EQ(g_continues, 5);
    EXPECT_EQ(g_cheated, 0);
}

TEST_F(RunStartTest, RestartKeepsTheDifficultyAndGoesOnWithTwoContinues) {
    struct Case {
        uint8_t difficulty_before, difficulty_after;
        int arcade;
        int32_t continues_after;
    };
    // Difficulties outside 1..3, here 0 and 7, fall back to 1. Arcade mode restarts with 3
    // continues instead of 2, and the continues held before (4) are never kept.
    const Case kCases[] = {{1, 1, 0, 2}, {2, 2, 0, 2}, {3, 3, 0, 2}, {0, 1, 0, 2},
                           {7, 1, 0, 2}, {2, 2, 1, 3}, {3, 3, 1, 3}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.difficulty_before) + " arcade " + std::to_string(c.arcade));
        g_cfg_arcade_mode = c.arcade;
        g_cheats_enabled[CHEAT_NINE_CONTINUES] = 1;  // plays no part in a restart
        g_menu_state = MENU_CONTINUE;
        g_difficulty = c.difficulty_before;
        g_continues = 4;
        g_world = 2;
        menu_restart_game();
        EXPECT_EQ(g_difficulty, c.difficulty_after);
        EXPECT_EQ(g_continues, c.continues_after);
        EXPECT_EQ(g_world, 0);
        EXPECT_EQ(g_cheated, 0);
        EXPECT_EQ(g_menu_request, MENU_ENTER_MAP);
    }
}

// Continue subtracts the nodes completed in this world from the run's count: 20 - 3 = 17. It
// clears those flags, takes one continue (2 to 1), gives 3 lives and resets score, rank, node and
// hull. Clear time, accuracy, weapons, world and difficulty are kept.
TEST_F(RunStartTest, ContinueStartsTheWorldAgainWithTheRunsWorldWeaponsAndDifficulty) {
    g_world = 2;
    worldmap_setup(1);
    for (int n : {4, 7, 9}) g_level_nodes[n].flags |= NODE_COMPLETED;
    g_levels_completed = 20;
    g_difficulty = 3;
    for (int i = 0; i < 6; ++i) g_weapon_owned[i] = static_cast<uint8_t>(i % 2);
    g_score = 5000;
    g_rank = 3;
    g_lives = -1;
    g_continues = 2;
    g_total_clear_time = 321;
    g_accuracy_samples = 5;
    g_node = 9;
    g_carried_hull = 3;
    menu_continue_world();
    EXPECT_EQ(g_levels_completed, 17);
    EXPECT_EQ(g_world, 2);
    EXPECT_EQ(g_difficulty, 3);
    for (int i = 0; i < 6; ++i) { EXPECT_EQ(g_weapon_owned[i], i % 2); }
    EXPECT_EQ(g_score, 0);
    EXPECT_EQ(g_rank, 0);
    EXPECT_EQ(g_lives, 3);
    EXPECT_EQ(g_continues, 1);
    EXPECT_EQ(g_total_clear_time, 321u);
    EXPECT_EQ(g_accuracy_samples, 5);
    EXPECT_EQ(g_node, -1);
    EXPECT_EQ(g_carried_hull, 100);
    EXPECT_EQ(g_cheated, 0);
    for (const LevelNode& n : g_level_nodes) { EXPECT_EQ(n.flags & NODE_COMPLETED, 0u); }
    EXPECT_EQ(g_menu_request, MENU_ENTER_MAP);

    // The nine-lives cheat also applies on a continue, and it marks the run as cheated.
    g_cheats_enabled[CHEAT_NINE_LIVES] = 1;
    menu_continue_world();
    EXPECT_EQ(g_lives, 9);
    EXPECT_EQ(g_cheated, 1);
}

TEST_F(RunStartTest, ContinueNeverTakesTheCompletedCountBelowZero) {
    // A bonus level given up is marked completed without being counted.
    g_world = 0;
    worldmap_setup(1);
    for (int n : {1, 6, 4}) g_level_nodes[n].flags |= NODE_COMPLETED;
    g_levels_completed = 2;
    // Three completed nodes against a count of 2 would give -1; the result is clamped at 0.
    menu_continue_world();
    EXPECT_EQ(g_levels_completed, 0);
}

TEST_F(RunStartTest, EachTextStepShowsItsPageAndTheLastReadsExit) {
    // Maps each step to its page number. A 0 marks a step with no text page: the exercises 3, 5,
    // 9, 11, 14 and 18, plus step 21.
    const int kPageOf[22] = {1, 2, 3, 0, 4, 0, 5, 6, 7, 0, 8, 0, 9, 10, 0, 11, 12, 13, 0, 14, 15, 0};
    // Runs from -2 to 23 so that out-of-range steps on both sides fall into the no-page case.
    for (int step = -2; step < 24; ++step) {
        SCOPED_TRACE(step);
        gui_free_all();
        g_tutorial_step = step;
        g_tutorial_glow = 50;
        g_tutorial_glow_f = 0.5f;
        // Building a page also zeroes both glow counters, which the checks below confirm from
        // their seeded values of 50 and 0.5.
        menu_build_tutorial_page();
        // A step with no page of its own gets the page-15 title, and the builder moves
        // g_tutorial_step to 19.
        int page = step >= 0 && step < 22 ? kPageOf[step] : 0;
        GuiElement *ok = nullptr, *block = nullptr, *panel = nullptr;
        for (ListNode* n = g_gui_elements; n; n = n->next) {
            GuiElement* el = static_cast<GuiElement*>(n->data);
            if (el->type == GUI_BUTTON_OK) ok = el;
            if (el->type == GUI_TEXT_BLOCK) block = el;
            if (el->type == GUI_PANEL) panel = el;
        }
        ASSERT_TRUE(ok && block && panel);
        // Only step 20 labels its button EXIT; every other page reads OK.
        EXPECT_STREQ(static_cast<const char*>(ok->label), step == 20 ? "EXIT" : "OK");
        // The OK button carries menu_tutorial_next as its action and is preselected, so a single
        // confirm advances the step.
        EXPECT_EQ(ok->value, reinterpret_cast<void*>(menu_tutorial_next));
        EXPECT_EQ(g_menu_selected, ok);
        const char* const* lines = static_cast<const char* const*>(block->label);
        char title[64];
        std::snprintf(title, sizeof title, "-- SOLVAR TUTORIAL PAGE %02d/15 --", page ? page : 15);
        EXPECT_STREQ(lines[0], title);
        EXPECT_EQ(g_tutorial_step, page ? step : 19);
        int n = 0;
        while (lines[n]) ++n;
        // The layout grows with the line count n, the title included. The panel's top moves up 10
        // per line and its height grows 20 per line, the OK button moves down 10 per line, and the
        // text block stays at y 200.
        EXPECT_EQ(panel->y, 180 - 10 * n);
        EXPECT_EQ(panel->h, 120 + 20 * n);
        EXPECT_EQ(ok->x, 245);
        EXPECT_EQ(ok->y, 240 + 10 * n);
        EXPECT_EQ(block->y, 200);
        EXPECT_EQ(g_tutorial_glow, 0);
        EXPECT_EQ(g_tutorial_glow_f, 0);
    }
}

// Step 20's page has 6 lines. That gives a panel top of 180 - 60 = 120 and a height of 120 + 120 =
// 240, ending at 360, with OK at 240 + 60 = 300.
TEST_F(RunStartTest, TheLastPageSpansOneTwentyToThreeSixty) {
    g_tutorial_step = 20;
    menu_build_tutorial_page();
    for (ListNode* n = g_gui_elements; n; n = n->next) {
        GuiElement* el = static_cast<GuiElement*>(n->data);
        if (el->type == GUI_PANEL) {
            EXPECT_EQ(el->y, 120);
            EXPECT_EQ(el->y + el->h, 360);
        }
        if (el->type == GUI_BUTTON_OK) { EXPECT_EQ(el->y, 300); }
    }
}

TEST_F(RunStartTest, PagesNameEachWeaponAsTheWeaponListDoes) {
    // Weapon 6 is the Void Blaster on every page that names it.
    for (const char* const* page : g_tutorial_pages)
        for (int i = 0; page[i]; ++i) {
            std::string line = page[i];
            if (line.rfind("-- WEAPON 6:", 0) == 0) { EXPECT_EQ(line, "-- WEAPON 6:    VOID BLASTER --"); }
            if (line.rfind("-- WEAPON 4:", 0) == 0) { EXPECT_EQ(line, "-- WEAPON 4:      PEACEMAKER --"); }
            EXPECT_EQ(line.find('%'), std::string::npos);  // lines are printed as formats
        }
    EXPECT_STREQ(g_tutorial_pages[6][8], "-- WEAPON 6:    VOID BLASTER --");
}
