// The menu screens: layout where it matters, preselection by the state left, the back element,
// what activation requests, the hand-offs and the texts of our own.
#include <cstring>

#include "support/menu_fixture.h"
#include "support/support.h"

namespace {

struct ScreensTest : MenuTest {
    TempDir dir;  // the working folder: resource/snapshot.qar is created here when a test wants it
    void SetUp() override {
        MenuTest::SetUp();
        mkdir_resource();
    }
    void mkdir_resource() { std::system(("mkdir -p '" + dir.file("resource") + "'").c_str()); }
    void saved_game(bool present) {
        if (present)
            write_file(dir.file("resource/snapshot.qar"), "x");
        else
            std::remove(dir.file("resource/snapshot.qar").c_str());
    }
    // Activates the element labelled text and shows what it leads to.
    static void choose(const char* text) {
        GuiElement* el = find(text);
        ASSERT_NE(el, nullptr) << text;
        gui_activate(el);
        settle();
    }
    static std::vector<std::string> button_labels() {
        std::vector<std::string> v;
        for (GuiElement* el : elements())
            if (el->type >= GUI_BUTTON && el->type <= GUI_BUTTON_BACK) v.push_back(text_of(el) ? text_of(el) : "");
        return v;
    }
};

}  // namespace

// Two layouts, with and without the saved game. Each is walked in navigation order and the
// collected labels, heights and indexes are compared with the expected lists.
TEST_F(ScreensTest, MainMenuHasLoadGameOnlyWithASavedGame) {
    struct Case {
        bool saved;
        std::vector<std::string> labels;
        std::vector<float> ys;
        std::vector<int32_t> indexes;
    };
    // Without a saved game, index 1 (LOAD GAME) is absent, so the indexes run 0, 2, 3, 4, 5. The
    // heights still step by 50 from 50, so the five buttons close up rather than leaving a gap.
    const Case cases[] = {
        {false, {"NEW GAME", "OPTIONS", "TOP TEN", "CREDITS", "EXIT"}, {50, 100, 150, 200, 250}, {0, 2, 3, 4, 5}},
        {true, {"NEW GAME", "LOAD GAME", "OPTIONS", "TOP TEN", "CREDITS", "EXIT"}, {50, 100, 150, 200, 250, 300},
         {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? "with a saved game" : "without");
        saved_game(c.saved);
        show(MENU_MAIN);
        std::vector<std::string> labels;
        std::vector<float> ys;
        std::vector<int32_t> indexes;
        // In navigation order, which is the order on the screen.
        GuiElement* el = find("NEW GAME");
        // The walk starts at NEW GAME and takes one step per expected label. After the last step
        // the selection must have wrapped back to the first button.
        for (size_t i = 0; i < c.labels.size(); ++i) {
            labels.push_back(text_of(el));
            ys.push_back(el->y);
            indexes.push_back(el->index);
            EXPECT_EQ(el->x, 480);
            // gui_select_next takes the current element's index and moves g_menu_selected, which
            // is read back as the next element.
            gui_select_next(el->index);
            el = g_menu_selected;
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(indexes, c.indexes);
        EXPECT_EQ(el, find("NEW GAME"));  // wrapped
        // EXIT doubles as the back element, so the back control on the main menu leads to the exit
        // question.
        EXPECT_EQ(g_menu_back, find("EXIT"));
        // Both notice lines must appear as elements of their own, found by their exact text
        // pointers.
        EXPECT_NE(find(g_menu_notice[0]), nullptr);
        EXPECT_NE(find(g_menu_notice[1]), nullptr);
        EXPECT_NE(find_type(GUI_HELP_LINE), nullptr);
    }
}

// The main menu chooses its selected button from the state it is built over. Each case sets
// g_menu_state to the screen left, rebuilds, and checks the selection and that the state became
// MENU_MAIN.
TEST_F(ScreensTest, MainMenuPreselectsByTheStateLeft) {
    struct Case {
        int32_t left;
        bool saved;
        const char* selected;
    };
    // MENU_PAUSE stands for the exit question answered NO, so EXIT is preselected. A LOAD GAME
    // left without a saved game file falls back to NEW GAME, because that button no longer exists.
    const Case cases[] = {
        {MENU_NONE, false, "NEW GAME"},      {MENU_OPTIONS, false, "OPTIONS"}, {MENU_PAUSE, false, "EXIT"},
        {MENU_CREDITS, false, "CREDITS"},    {MENU_TOP_TEN, true, "TOP TEN"},  {MENU_LOAD_GAME, true, "LOAD GAME"},
        {MENU_LOAD_GAME, false, "NEW GAME"},  // the failed load took the saved game with it
        {MENU_NEW_GAME, true, "NEW GAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left));
        saved_game(c.saved);
        // Elements are freed before the state is set, so the build sees only the state given here
        // and no elements left over from the previous case.
        gui_free_all();
        g_menu_state = c.left;
        gui_build_screen(MENU_MAIN);
        EXPECT_EQ(selected_label(), c.selected);
        EXPECT_EQ(g_menu_state, MENU_MAIN);
    }
}

TEST_F(ScreensTest, MainMenuButtonsLeadOn) {
    // The saved game file must exist, or there would be no LOAD GAME button to activate.
    saved_game(true);
    struct Case {
        const char* button;
        int32_t requests;
    };
    const Case cases[] = {{"NEW GAME", MENU_NEW_GAME}, {"LOAD GAME", MENU_LOAD_GAME}, {"OPTIONS", MENU_OPTIONS},
                          {"TOP TEN", MENU_TOP_TEN},   {"CREDITS", MENU_CREDITS},     {"EXIT", MENU_PAUSE}};
    // Each button is activated on a freshly built main menu, and the request it leaves in
    // g_menu_request is compared with the expected one. EXIT requests MENU_PAUSE, the exit
    // question.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        show(MENU_MAIN);
        gui_activate(find(c.button));
        EXPECT_EQ(g_menu_request, c.requests);
    }
}

// In arcade mode the main menu has one hidden button, with a null label and placed off screen. It
// starts a new game only when a continue is available.
TEST_F(ScreensTest, ArcadeMainMenuWaitsForACredit) {
    g_cfg_arcade_mode = 1;
    show(MENU_MAIN);
    EXPECT_EQ(g_arcade_countdown, 600);  // counted down by the frame end, not by the menu
    ASSERT_NE(g_menu_selected, nullptr);
    EXPECT_EQ(g_menu_selected->label, nullptr);
    EXPECT_GE(g_menu_selected->x, 640);  // off screen: only the action control reaches it
    EXPECT_EQ(g_menu_back, nullptr);
    EXPECT_EQ(find_type(GUI_HELP_LINE), nullptr);
    EXPECT_EQ(find(g_menu_notice[0])->x, 320);
    // With no continues the activation requests nothing; with one it requests MENU_NEW_GAME.
    g_continues = 0;
    gui_activate(g_menu_selected);
    EXPECT_EQ(g_menu_request, MENU_NONE);
    g_continues = 1;
    gui_activate(g_menu_selected);
    EXPECT_EQ(g_menu_request, MENU_NEW_GAME);
}

// EXIT opens a NO/YES question with NO preselected and no back element. NO returns to the main
// menu with EXIT preselected; YES sets g_quit and leaves nothing selected.
TEST_F(ScreensTest, ExitQuestionAndQuit) {
    show(MENU_MAIN);
    // choose settles after activating, so the request is already processed and g_menu_state shows
    // the new screen.
    choose("EXIT");
    EXPECT_EQ(g_menu_state, MENU_PAUSE);
    EXPECT_EQ(selected_label(), "NO");
    EXPECT_EQ(g_menu_back, nullptr);
    EXPECT_EQ(button_labels(), (std::vector<std::string>{"NO", "YES"}));
    choose("NO");
    EXPECT_EQ(g_menu_state, MENU_MAIN);
    EXPECT_EQ(selected_label(), "EXIT");
    choose("EXIT");
    choose("YES");
    EXPECT_EQ(g_quit, 1);
    EXPECT_EQ(g_menu_state, MENU_QUIT);
    EXPECT_EQ(g_menu_selected, nullptr);
}

// The pause dialog's buttons, title and preselection depend on the current frame function and on
// the state left. Only the level screen switches input to menu mode.
TEST_F(ScreensTest, PauseDialogByScreen) {
    struct Case {
        FrameFn screen;
        int32_t left;
        std::vector<std::string> buttons;
        const char* title;
        const char* selected;
    };
    const Case cases[] = {
        {screen_level, MENU_NONE, {"RESUME", "WORLD MAP"}, "GAME PAUSED", "RESUME"},
        {screen_level, MENU_GIVE_UP, {"RESUME", "WORLD MAP"}, "GAME PAUSED", "WORLD MAP"},
        {screen_tutorial, MENU_NONE, {"RESUME", "EXIT"}, "EXIT TUTORIAL?", "RESUME"},
        {screen_main_menu, MENU_MAIN, {"NO", "YES"}, "EXIT", "NO"},
        {screen_world_map, MENU_WORLD_MAP, {"NO", "SAVE/EXIT", "YES"}, "GIVE UP", "NO"},
        {screen_world_map, MENU_SAVE_EXIT, {"NO", "SAVE/EXIT", "YES"}, "GIVE UP", "SAVE/EXIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(" from ") + std::to_string(c.left));
        g_frame_fn = c.screen;
        // Input starts in game mode for every case, so a switch to INPUT_MODE_MENU can only come
        // from the build.
        g_input_mode = INPUT_MODE_GAME;
        gui_free_all();
        g_menu_state = c.left;
        gui_build_screen(MENU_PAUSE);
        EXPECT_EQ(g_menu_state, MENU_PAUSE);
        EXPECT_EQ(button_labels(), c.buttons);
        EXPECT_NE(find(c.title), nullptr);
        EXPECT_EQ(selected_label(), c.selected);
        EXPECT_EQ(g_menu_back, nullptr);
        EXPECT_EQ(g_input_mode, c.screen == screen_level ? INPUT_MODE_MENU : INPUT_MODE_GAME);
    }
}

// The game-over screen has no pause dialog. A pause request there must be dropped rather than
// rebuilt each tick, leaving no state, request or elements.
TEST_F(ScreensTest, APauseDialogOnAScreenWithoutOneShowsNoMenu) {
    g_frame_fn = screen_game_over;
    g_menu_state = MENU_NONE;
    g_menu_request = MENU_PAUSE;
    // settle returns how many ticks it took. Fewer than 60 shows the request did not keep renewing
    // itself.
    int ticks = settle();
    EXPECT_LT(ticks, 60);  // not rebuilt forever
    EXPECT_EQ(g_menu_state, MENU_NONE);
    EXPECT_EQ(g_menu_request, MENU_NONE);
    EXPECT_EQ(g_gui_elements, nullptr);
}

// In a level, RESUME hands control back at once. WORLD MAP opens the give-up question; NO returns
// to the pause dialog, and YES asks to leave the level with the run marked as given up.
TEST_F(ScreensTest, PauseInALevelGiveUpAndBack) {
    g_frame_fn = screen_level;
    show(MENU_PAUSE, MENU_NONE);
    // RESUME hands play back; WORLD MAP asks first.
    gui_activate(find("RESUME"));
    EXPECT_EQ(g_menu_request, MENU_RESUME);
    EXPECT_EQ(g_input_mode, INPUT_MODE_GAME);
    // The RESUME request is cleared by hand, since it was never settled and would otherwise be
    // handled by the next choose.
    g_menu_request = MENU_NONE;
    choose("WORLD MAP");
    ASSERT_EQ(g_menu_state, MENU_GIVE_UP);
    EXPECT_EQ(selected_label(), "NO");
    EXPECT_NE(find("REALLY GIVE UP?"), nullptr);
    EXPECT_EQ(g_menu_back, nullptr);
    // No ship on the field: the carried hull and shield are full.
    EXPECT_EQ(g_carried_hull, 100);
    EXPECT_EQ(g_carried_shield, 100);
    choose("NO");
    EXPECT_EQ(g_menu_state, MENU_PAUSE);
    // Back on the pause dialog, the preselection follows the give-up state that was left.
    EXPECT_EQ(selected_label(), "WORLD MAP");
    choose("WORLD MAP");
    // gui_activate is used here instead of choose, so the leave request stays in g_menu_request to
    // be checked.
    gui_activate(find("YES"));
    EXPECT_EQ(g_menu_request, MENU_LEAVE_LEVEL);
    EXPECT_EQ(g_gave_up, 1);
}

// Building the give-up question copies the player ship's hull and shield into the carried values,
// for example 42 and 17 here.
TEST_F(ScreensTest, GiveUpCarriesTheShipsHullAndShield) {
    Entity* ship = ent_create("player", 0);
    ASSERT_NE(ship, nullptr);
    ship->hull = 42;
    ship->shield = 17;
    g_player = ship;
    g_frame_fn = screen_level;
    gui_build_screen(MENU_GIVE_UP);
    EXPECT_EQ(g_carried_hull, 42);
    EXPECT_EQ(g_carried_shield, 17);
    // The ship is removed and g_player cleared so later tests start with no ship on the field.
    ent_clear_all();
    g_player = nullptr;
}

// menu_give_up_confirm always requests MENU_LEAVE_LEVEL, but it sets g_gave_up only when the
// current state is the give-up question.
TEST_F(ScreensTest, GiveUpConfirmMarksTheRunOnlyFromTheQuestion) {
    const std::pair<int32_t, uint8_t> cases[] = {{MENU_GIVE_UP, 1}, {MENU_PAUSE, 0}, {MENU_NONE, 0}};
    for (const auto& c : cases) {
        g_gave_up = 0;
        g_menu_state = c.first;
        menu_give_up_confirm();
        EXPECT_EQ(g_gave_up, c.second) << c.first;
        EXPECT_EQ(g_menu_request, MENU_LEAVE_LEVEL);
    }
}

// The difficulty screen by mode. Normally MAIN MENU comes first in element order but last in
// navigation. On a first run TUTORIAL moves up and is preselected. Arcade mode drops both,
// preselects NORMAL, has no back element and starts a 960 countdown.
TEST_F(ScreensTest, DifficultyLayoutsAndPreselection) {
    struct Case {
        const char* name;
        uint8_t arcade, first_run;
        int32_t left;
        std::vector<std::string> buttons;
        const char* selected;
        const char* back;
    };
    const Case cases[] = {
        {"from the main menu", 0, 0, MENU_MAIN, {"MAIN MENU", "EASY", "NORMAL", "HARD", "TUTORIAL"}, "MAIN MENU",
         "MAIN MENU"},
        {"after leaving the tutorial", 0, 0, MENU_EXIT_TUTORIAL, {"MAIN MENU", "EASY", "NORMAL", "HARD", "TUTORIAL"},
         "TUTORIAL", "MAIN MENU"},
        {"first run", 0, 1, MENU_MAIN, {"MAIN MENU", "TUTORIAL", "EASY", "NORMAL", "HARD"}, "TUTORIAL", "MAIN MENU"},
        {"arcade", 1, 0, MENU_MAIN, {"EASY", "NORMAL", "HARD"}, "NORMAL", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_cfg_arcade_mode = c.arcade;
        g_cfg_first_run = c.first_run;
        gui_free_all();
        g_menu_state = c.left;
        gui_build_screen(MENU_NEW_GAME);
        EXPECT_EQ(button_labels(), c.buttons);
        EXPECT_EQ(selected_label(), c.selected);
        EXPECT_EQ(g_menu_back, c.back ? find(c.back) : nullptr);
        if (c.arcade) {
            EXPECT_EQ(g_arcade_countdown, 960);
            EXPECT_NE(find_type(GUI_COUNTDOWN), nullptr);
        } else {
            // The buttons stand in one column, in navigation order from the top.
            GuiElement* top = find(c.buttons[1].c_str());
            EXPECT_EQ(top->y, 50);
            EXPECT_EQ(top->index, 0);
            EXPECT_EQ(find("MAIN MENU")->index, 4);
            EXPECT_NE(find("NEW GAME"), nullptr);
            // help is an array of help lines, and its third entry is checked.
            ASSERT_NE(find("HARD")->help, nullptr);
            EXPECT_STREQ(find("HARD")->help[2], "- no rank cap");
        }
    }
    // The config globals set by the cases are reset so the following tests start in normal,
    // non-first-run mode.
    g_cfg_arcade_mode = 0;
    g_cfg_first_run = 0;
}

TEST_F(ScreensTest, CreditsTopTenAndBack) {
    struct Case {
        int32_t state;
        const char* title;
        const char* back;
    };
    const Case cases[] = {{MENU_CREDITS, "CREDITS", "MAIN MENU"}, {MENU_TOP_TEN, "TOP TEN", "BACK"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The main menu is shown first so that g_menu_state names it when the credits or top ten
        // screen is built over it.
        show(MENU_MAIN);
        show(c.state, MENU_MAIN);
        EXPECT_EQ(g_menu_state, c.state);
        EXPECT_EQ(selected_label(), c.back);
        EXPECT_EQ(g_menu_back, find(c.back));
        EXPECT_NE(find(c.title), nullptr);
        // Escape on the main-menu screen activates the back element.
        key[KEY_ESC] = 1;
        menu_screen_controls();
        // menu_screen_controls consumes the escape key by clearing it, so one press acts once.
        EXPECT_EQ(key[KEY_ESC], 0);
        settle();
        EXPECT_EQ(g_menu_state, MENU_MAIN);
        EXPECT_EQ(selected_label(), c.title);  // the main menu preselects the button that led there
    }
    // The credits text block uses the credits line array itself as its label. The back element's
    // second help line is the version line pointer.
    show(MENU_CREDITS);
    GuiElement* block = find_type(GUI_TEXT_BLOCK);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->label, g_credits_lines);
    EXPECT_STREQ(g_menu_back->help[1], g_menu_version_line);
}

// The top ten table has ten score rows. Each row's value, after gui_untag, is its row number, and
// its height is 140 + 30 × row, so row 3 sits at 230. In arcade mode the back element is a hidden
// button, with a countdown and no help line.
TEST_F(ScreensTest, TopTenRowsAndTheArcadeAttractTable) {
    for (uint8_t arcade : {0, 1}) {
        SCOPED_TRACE(arcade ? "arcade" : "normal");
        g_cfg_arcade_mode = arcade;
        gui_free_all();
        g_menu_state = MENU_MAIN;
        gui_build_screen(MENU_TOP_TEN);
        int rows = 0;
        for (GuiElement* el : elements())
            if (el->type == GUI_SCORE_ROW) {
                EXPECT_EQ(gui_untag(el->value), rows);
                EXPECT_EQ(el->y, 140 + 30 * rows);
                ++rows;
            }
        EXPECT_EQ(rows, 10);
        ASSERT_NE(g_menu_selected, nullptr);
        EXPECT_EQ(g_menu_selected, g_menu_back);
        if (arcade) {
            EXPECT_EQ(g_arcade_countdown, 600);
            EXPECT_EQ(g_menu_selected->label, nullptr);  // the hidden button
            EXPECT_EQ(find_type(GUI_HELP_LINE), nullptr);
        }
    }
    g_cfg_arcade_mode = 0;
}

// The continue screen in both modes: CONTINUE is preselected, there is no back element, input is
// switched to menu mode and the countdown is 960. Arcade mode drops GIVE UP and the help line.
TEST_F(ScreensTest, ContinueAndInsertCoin) {
    struct Case {
        uint8_t arcade;
        std::vector<std::string> buttons;
        bool help_line;
    };
    const Case cases[] = {{0, {"CONTINUE", "RESTART", "GIVE UP"}, true}, {1, {"CONTINUE", "RESTART"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arcade ? "arcade" : "normal");
        g_cfg_arcade_mode = c.arcade;
        g_input_mode = INPUT_MODE_GAME;
        gui_free_all();
        gui_build_screen(MENU_CONTINUE);
        EXPECT_EQ(button_labels(), c.buttons);
        EXPECT_EQ(selected_label(), "CONTINUE");
        EXPECT_EQ(g_menu_back, nullptr);
        EXPECT_EQ(g_arcade_countdown, 960);
        EXPECT_EQ(g_input_mode, INPUT_MODE_MENU);
        EXPECT_EQ(find_type(GUI_HELP_LINE) != nullptr, c.help_line);
        EXPECT_EQ(find_type(GUI_TEXT_BLOCK)->label, g_continue_text);
    }
    // The insert-coin screen keeps a countdown that is already running instead of setting its own.
    // Its single button has nothing to move to, so selecting onward leaves nothing selected.
    g_cfg_arcade_mode = 1;
    g_arcade_countdown = 500;  // left running since the game-over screen began
    gui_free_all();
    gui_build_screen(MENU_INSERT_COIN);
    EXPECT_EQ(g_arcade_countdown, 500);
    EXPECT_EQ(selected_label(), "INSERT COIN");
    gui_select_next(g_menu_selected->index);
    EXPECT_EQ(g_menu_selected, nullptr);  // nothing to move to
    g_cfg_arcade_mode = 0;
}

// Worlds 1 to 5 show story page w − 1; world 0 and world 6 show no text block. Every case still
// has NEXT preselected, which requests the world map.
TEST_F(ScreensTest, WorldStoryPageOfTheWorldJustCompleted) {
    for (int w = 0; w <= 6; ++w) {
        SCOPED_TRACE("world " + std::to_string(w));
        g_world = static_cast<uint8_t>(w);
        gui_free_all();
        gui_build_screen(MENU_WORLD_STORY);
        GuiElement* block = find_type(GUI_TEXT_BLOCK);
        if (w >= 1 && w <= 5) {
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->label, g_world_story_pages[w - 1]);
        } else {
            EXPECT_EQ(block, nullptr);
        }
        // NEXT reaches the map in every case.
        EXPECT_EQ(selected_label(), "NEXT");
        EXPECT_NE(find("RESPITE"), nullptr);
        gui_activate(g_menu_selected);
        EXPECT_EQ(g_menu_request, MENU_WORLD_MAP);
        g_menu_request = MENU_NONE;
    }
}

// The hand-off states build no screen. After 11 ticks, nothing is selected and no elements are
// left. A case whose expected request equals its final state expects the request to be cleared.
TEST_F(ScreensTest, HandOffsLeaveNothingSelected) {
    struct Case {
        int32_t state;
        int32_t shown_after;
        int32_t request_after;
    };
    const Case cases[] = {
        {MENU_RESUME, MENU_NONE, MENU_NONE},
        {MENU_QUIT, MENU_QUIT, MENU_QUIT},
        {MENU_START_TUTORIAL, MENU_START_TUTORIAL, MENU_TUTORIAL_PAGE},
        {MENU_EXIT_TUTORIAL, MENU_EXIT_TUTORIAL, MENU_NEW_GAME},
        {MENU_ENDING_DONE, MENU_ENDING_DONE, MENU_ENDING_DONE},
        {11, 11, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        show(MENU_MAIN);
        // Leaving the tutorial is tested from the tutorial screen and must end on
        // screen_main_menu; every other case runs from the main menu.
        g_frame_fn = c.state == MENU_EXIT_TUTORIAL ? screen_tutorial : screen_main_menu;
        g_screen = c.state == MENU_EXIT_TUTORIAL ? SCREEN_TUTORIAL : SCREEN_MAIN_MENU;
        g_quit = 0;
        g_tutorial_step = 7;
        g_menu_request = c.state;
        for (int i = 0; i < 11; ++i) tick();
        EXPECT_EQ(g_menu_state, c.shown_after);
        EXPECT_EQ(g_menu_request, c.request_after == c.shown_after ? MENU_NONE : c.request_after);
        EXPECT_EQ(g_menu_selected, nullptr);
        EXPECT_EQ(g_gui_elements, nullptr);
        if (c.state == MENU_QUIT) {
            EXPECT_EQ(g_quit, 1);
        }
        if (c.state == MENU_START_TUTORIAL) {
            EXPECT_EQ(g_frame_fn, screen_tutorial);
            EXPECT_EQ(g_tutorial_step, 0);
        }
        if (c.state == MENU_EXIT_TUTORIAL) {
            EXPECT_EQ(g_frame_fn, screen_main_menu);
        }
    }
    g_quit = 0;
}

// The table holds 115 labels. Every text built on the listed screens must be one of the table's
// own pointers, since they are compared with ==, not strcmp.
TEST_F(ScreensTest, EveryLabelComesFromTheLabelTable) {
    EXPECT_EQ(sizeof g_menu_labels / sizeof g_menu_labels[0], 115u);
    EXPECT_STREQ(g_menu_labels[46], "NEW GAME");
    // menu_label, given the first notice line, must return table entry 47 itself.
    EXPECT_EQ(g_menu_labels[47], menu_label(g_menu_notice[0]));
    EXPECT_STREQ(g_menu_labels[49], "OPTIONS");
    EXPECT_STREQ(g_menu_labels[114], "SOUND SYSTEM ENABLED");
    struct Build {
        int32_t state;
        uint8_t arcade;
        FrameFn screen;
    };
    // The saved game makes the main menu include LOAD GAME, so its label is checked too.
    saved_game(true);
    const Build builds[] = {
        {MENU_MAIN, 0, screen_main_menu},  {MENU_MAIN, 1, screen_main_menu},     {MENU_PAUSE, 0, screen_level},
        {MENU_PAUSE, 0, screen_tutorial},  {MENU_PAUSE, 0, screen_main_menu},   {MENU_PAUSE, 0, screen_world_map},
        {MENU_NEW_GAME, 0, screen_main_menu}, {MENU_NEW_GAME, 1, screen_main_menu}, {MENU_CREDITS, 0, screen_main_menu},
        {MENU_TOP_TEN, 0, screen_main_menu}, {MENU_TOP_TEN, 1, screen_main_menu}, {MENU_GIVE_UP, 0, screen_level},
        {MENU_CONTINUE, 0, screen_game_over}, {MENU_CONTINUE, 1, screen_game_over},
        {MENU_INSERT_COIN, 1, screen_game_over}, {MENU_WORLD_STORY, 0, screen_world_map},
    };
    for (const Build& b : builds) {
        SCOPED_TRACE(b.state);
        g_cfg_arcade_mode = b.arcade;
        g_frame_fn = b.screen;
        gui_free_all();
        gui_build_screen(b.state);
        for (GuiElement* el : elements()) {
            const char* t = text_of(el);
            if (!t) continue;
            bool in_table = false;
            for (const char* label : g_menu_labels) in_table |= label == t;
            EXPECT_TRUE(in_table) << t;
        }
    }
    g_cfg_arcade_mode = 0;
}

// Credits are a null-terminated array of 17 lines, and the story pages are null-terminated arrays
// of 16 to 18 lines. Each page opens with a heading and an empty line, followed by uppercase lines
// of at most 29 characters.
TEST_F(ScreensTest, OurTextsKeepTheirShape) {
    int credits = 0;
    while (g_credits_lines[credits]) ++credits;
    EXPECT_EQ(credits, 17);
    EXPECT_STREQ(g_credits_lines[4], "-- PRETTY MUCH EVERYTHING --");
    EXPECT_STREQ(g_credits_lines[7], "----- BETA TEST AND QA -----");
    EXPECT_STREQ(g_credits_lines[16], "SEE MANUAL FOR FULL CREDITS!");
    EXPECT_STREQ(g_credits_lines[1], g_menu_notice[0]);
    EXPECT_STREQ(g_credits_lines[2], g_menu_notice[1]);
    EXPECT_EQ(g_credits_lines[8][0], '"');
    EXPECT_NE(std::strstr(g_menu_version_line, "SOLVAR 1.0"), nullptr);
    EXPECT_NE(std::strstr(g_menu_version_line, "FINAL"), nullptr);

    // Our lines are drawn as formats and by their first character: no '%', '*' or stray '-'.
    auto plain = [](const char* line) { return !std::strchr(line, '%') && line[0] != '*'; };
    for (int i = 0; i < credits; ++i) {
        EXPECT_TRUE(plain(g_credits_lines[i])) << g_credits_lines[i];
        if (i != 4 && i != 7) {
            EXPECT_NE(g_credits_lines[i][0], '-') << g_credits_lines[i];
        }
    }
    EXPECT_TRUE(plain(g_menu_version_line));

    const char* bosses[5] = {"TRITON", "JORMUNGAND", "SHELL", "ZERO", "SATELLITE"};
    for (int w = 1; w <= 5; ++w) {
        SCOPED_TRACE("page " + std::to_string(w));
        // Each page is a null-terminated array; n counts its lines, and all joins them with spaces
        // for the name searches.
        const char* const* page = g_world_story_pages[w - 1];
        int n = 0;
        std::string all;
        while (page[n]) {
            all += page[n];
            all += ' ';
            ++n;
        }
        EXPECT_GE(n, 16);
        EXPECT_LE(n, 18);
        EXPECT_EQ(std::string(page[0]), "-- WORLD " + std::to_string(w) + " COMPLETED --");
        EXPECT_STREQ(page[1], "");
        // The limits start at index 2, after the heading and the empty line.
        for (int i = 2; i < n; ++i) {
            EXPECT_LE(std::strlen(page[i]), 29u) << page[i];
            EXPECT_TRUE(plain(page[i])) << page[i];
            EXPECT_NE(page[i][0], '-') << page[i];
            for (const char* c = page[i]; *c; ++c) EXPECT_FALSE(*c >= 'a' && *c <= 'z') << page[i];
        }
        EXPECT_NE(all.find(bosses[w - 1]), std::string::npos);
        // No page names a boss two worlds ahead: the flight goes from one to the next.
        for (int later = w + 1; later < 5; ++later) EXPECT_EQ(all.find(bosses[later]), std::string::npos) << bosses[later];
    }
}
