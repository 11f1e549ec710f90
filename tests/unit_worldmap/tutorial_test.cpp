// The tutorial's step machine walked through its 22 steps as the tutorial screen moves it on;
// the target drone and the ship across an exit and a restart.
#include <string>

#include "game/tutorial.h"
#include "support/level_fixture.h"

namespace {

struct TutorialTest : LevelTest {
    void SetUp() override {
        LevelTest::SetUp();
        g_tutorial_drone = nullptr;
        menu_open_tutorial();
        // What the tutorial start does: the tutorial screen, the first page.
        ent_clear_all();
        game_set_screen(SCREEN_TUTORIAL);
        g_menu_state = MENU_TUTORIAL_PAGE;
        g_menu_request = MENU_NONE;
    }
    void TearDown() override {
        gui_free_all();
        LevelTest::TearDown();
    }
    static bool hands_on(int step) {
        return step == 3 || step == 5 || step == 9 || step == 11 || step == 14 || step == 18;
    }
    // The ship the player spawns once an exercise runs.
    static void spawn_ship() {
        g_screen_ticks = 300;  // the respawn count has run
        if (!g_player) player_respawn();
        ent_merge_pending();
    }
    // What the tutorial screen does once an exercise's goals are met and its delay has run out.
    static void screen_moves_on() {
        g_tutorial_step += 1;
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_TUTORIAL_PAGE;
        g_input_mode = INPUT_MODE_MENU;
    }
    // One step on: OK on a text page, or the tutorial screen after an exercise.
    void advance() {
        if (hands_on(g_tutorial_step))
            screen_moves_on();
        else
            menu_tutorial_next();
        settle();
    }
    // The requested page is shown, or play resumes and the player spawns.
    void settle() {
        if (g_menu_request == MENU_TUTORIAL_PAGE) {
            g_menu_state = MENU_TUTORIAL_PAGE;
            g_menu_request = MENU_NONE;
        }
        if (g_menu_request == MENU_RESUME) {
            g_menu_state = MENU_NONE;
            g_menu_request = MENU_NONE;
            spawn_ship();
        }
        ent_merge_pending();
    }
    static bool owns_only(std::initializer_list<int> weapons) {
        uint8_t want[6] = {};
        for (int w : weapons) want[w - 1] = 1;
        for (int i = 0; i < 6; ++i)
            if (g_weapon_owned[i] != want[i]) return false;
        return true;
    }
};

}  // namespace

TEST_F(TutorialTest, StartingClearsWeaponsDroneAndGivesThreeLives) {
    g_lives = -1;  // after a game over
    for (uint8_t& w : g_weapon_owned) w = 1;
    g_tutorial_step = 9;
    menu_open_tutorial();
    EXPECT_EQ(g_menu_request, MENU_START_TUTORIAL);
    EXPECT_EQ(g_tutorial_step, 0);
    EXPECT_TRUE(owns_only({}));
    EXPECT_EQ(g_lives, 3);
    EXPECT_EQ(g_tutorial_drone, nullptr);
}

TEST_F(TutorialTest, WalkThroughEveryStepToTheDifficultyMenu) {
    struct Expect {
        int step;
        int32_t request_after;  // MENU_RESUME for an exercise
        std::initializer_list<int> owned;
        uint8_t weapon;         // the ship's weapon after the set-up, 0: not checked
    };
    const Expect kSteps[] = {
        {1, MENU_TUTORIAL_PAGE, {}, 0},   {2, MENU_TUTORIAL_PAGE, {}, 0},
        {3, MENU_RESUME, {}, 0},          {4, MENU_TUTORIAL_PAGE, {}, 0},
        {5, MENU_RESUME, {1, 2, 3, 4}, 1}, {6, MENU_TUTORIAL_PAGE, {}, 0},
        {7, MENU_TUTORIAL_PAGE, {}, 0},   {8, MENU_TUTORIAL_PAGE, {}, 0},
        {9, MENU_RESUME, {5}, 5},         {10, MENU_TUTORIAL_PAGE, {}, 0},
        {11, MENU_RESUME, {1, 5}, 1},     {12, MENU_TUTORIAL_PAGE, {}, 0},
        {13, MENU_TUTORIAL_PAGE, {}, 0},  {14, MENU_RESUME, {6}, 6},
        {15, MENU_TUTORIAL_PAGE, {}, 0},  {16, MENU_TUTORIAL_PAGE, {}, 0},
        {17, MENU_TUTORIAL_PAGE, {}, 0},  {18, MENU_RESUME, {5, 6}, 6},
        {19, MENU_TUTORIAL_PAGE, {}, 0},  {20, MENU_TUTORIAL_PAGE, {}, 0},
    };
    spawn_ship();
    for (const Expect& e : kSteps) {
        SCOPED_TRACE(e.step);
        for (int i = 0; i < 6; ++i) g_tutorial_goals[i] = 1;
        if (hands_on(g_tutorial_step)) {
            screen_moves_on();  // the goals stay until the page's OK sets the next step up
            settle();
            EXPECT_EQ(g_tutorial_step, e.step);
            EXPECT_EQ(g_tutorial_goals[0], 1);
            continue;
        }
        menu_tutorial_next();
        EXPECT_EQ(g_tutorial_step, e.step);
        EXPECT_EQ(g_menu_state, MENU_NONE);
        EXPECT_EQ(g_menu_request, e.request_after);
        EXPECT_TRUE(owns_only(e.owned));
        for (int i = 0; i < 6; ++i) { EXPECT_EQ(g_tutorial_goals[i], 0); }
        if (e.request_after == MENU_RESUME) {
            EXPECT_EQ(g_input_mode, INPUT_MODE_GAME);
            EXPECT_EQ(g_tutorial_goal_delay, 240);
        } else {
            EXPECT_EQ(g_input_mode, INPUT_MODE_MENU);
            EXPECT_EQ(g_tutorial_goal_delay, -100);
        }
        if (e.step == 3) {
            EXPECT_EQ(g_player, nullptr);  // the player picks where to spawn
        }
        if (e.weapon) {
            ASSERT_NE(g_player, nullptr);
            EXPECT_EQ(g_player->weapon, e.weapon);
        }
        if (e.step == 11) {
            ASSERT_NE(g_tutorial_drone, nullptr);
            EXPECT_EQ(g_tutorial_drone->x, 320);
            EXPECT_EQ(g_tutorial_drone->y, 100);
            EXPECT_EQ(g_tutorial_drone->width, 32u);
            EXPECT_EQ(g_tutorial_drone->height, 20u);
            EXPECT_EQ(g_tutorial_drone->hull, 100);
            EXPECT_EQ(g_tutorial_drone->shield, 100);
            EXPECT_EQ(g_tutorial_drone->state, static_cast<uint32_t>(ES_NONE));
            EXPECT_EQ(g_tutorial_drone->flags & (EF_HOSTILE_SIDE | EF_DESTRUCTIBLE),
                      static_cast<uint32_t>(EF_HOSTILE_SIDE | EF_DESTRUCTIBLE));
            EXPECT_EQ(g_player->x, 320);
            EXPECT_EQ(g_player->y, 240);
            EXPECT_EQ(g_player->max_speed, 0);
        }
        if (e.step == 14 || e.step == 18) {
            ASSERT_NE(g_tutorial_drone, nullptr);
            EXPECT_EQ(g_tutorial_drone->x, e.step == 14 ? 120 : 50);
            EXPECT_EQ(g_tutorial_drone->state, static_cast<uint32_t>(ES_TARGET_DRONE));
            EXPECT_EQ(g_tutorial_drone->weapon, 7);
            EXPECT_EQ(g_player->angle, 0);
        }
        if (e.step == 18) { EXPECT_EQ(g_player->max_speed, 0); }
        settle();
    }
    // The last page reads EXIT; its OK leaves through the exit to the difficulty menu.
    EXPECT_EQ(g_tutorial_step, 20);
    menu_tutorial_next();
    EXPECT_EQ(g_tutorial_step, 21);
    EXPECT_EQ(g_menu_request, MENU_EXIT_TUTORIAL);
    EXPECT_TRUE(owns_only({}));
    // A step past the end leaves too.
    g_tutorial_step = 21;
    menu_tutorial_next();
    EXPECT_EQ(g_menu_request, MENU_EXIT_TUTORIAL);
}

TEST_F(TutorialTest, ExitAtTwelveThenARestartMakesTheDroneAnewAtFourteen) {
    spawn_ship();
    while (g_tutorial_step < 12) advance();
    ASSERT_NE(g_tutorial_drone, nullptr);
    // EXIT on the pause dialog, then the hand-off back to the main menu clears the entities.
    menu_tutorial_exit();
    EXPECT_EQ(g_menu_request, MENU_EXIT_TUTORIAL);
    ent_clear_all();
    game_set_screen(SCREEN_MAIN_MENU);
    EXPECT_EQ(g_tutorial_drone, nullptr);

    // A second tutorial: nothing from the first one is touched.
    menu_open_tutorial();
    ent_clear_all();
    game_set_screen(SCREEN_TUTORIAL);
    EXPECT_EQ(g_tutorial_step, 0);
    while (g_tutorial_step < 13) {
        advance();
        if (g_tutorial_step == 11) {
            // The drone is shot down during the exercise.
            ASSERT_NE(g_tutorial_drone, nullptr);
            ent_destroy(g_tutorial_drone);
            EXPECT_EQ(g_tutorial_drone, nullptr);
        }
    }
    advance();  // step 14: the drone is made anew
    EXPECT_EQ(g_tutorial_step, 14);
    ASSERT_NE(g_tutorial_drone, nullptr);
    EXPECT_TRUE(ent_alive(g_tutorial_drone));
    EXPECT_EQ(g_tutorial_drone->x, 120);
    EXPECT_EQ(g_tutorial_drone->y, 100);
    EXPECT_EQ(g_tutorial_drone->state, static_cast<uint32_t>(ES_TARGET_DRONE));
    EXPECT_EQ(g_tutorial_drone->weapon, 7);
    EXPECT_EQ(g_tutorial_drone->thrust, 0);
}

TEST_F(TutorialTest, ExercisesWithoutAShipSkipTheShipsSettings) {
    while (g_tutorial_step < 10) advance();
    for (int step : {11, 14, 18}) {
        SCOPED_TRACE(step);
        if (g_player) ent_destroy(g_player);  // lost in play
        g_tutorial_step = step - 1;
        menu_tutorial_next();
        EXPECT_EQ(g_tutorial_step, step);
        EXPECT_EQ(g_menu_request, MENU_RESUME);
        EXPECT_NE(g_tutorial_drone, nullptr);
        ent_merge_pending();
    }
}

TEST_F(TutorialTest, ResumeShowsTheSamePageAgainOrOnlyResumesAnExercise) {
    g_tutorial_step = 6;
    g_tutorial_goals[2] = 1;
    g_weapon_owned[3] = 1;
    menu_tutorial_resume();
    EXPECT_EQ(g_tutorial_step, 6);
    EXPECT_EQ(g_menu_request, MENU_TUTORIAL_PAGE);
    EXPECT_EQ(g_tutorial_goals[2], 0);
    EXPECT_TRUE(owns_only({}));

    g_tutorial_step = 0;
    menu_tutorial_resume();
    EXPECT_EQ(g_tutorial_step, 0);
    EXPECT_EQ(g_menu_request, MENU_TUTORIAL_PAGE);

    spawn_ship();
    for (int step : {3, 5, 9, 11, 14, 18}) {
        SCOPED_TRACE(step);
        g_tutorial_step = step;
        g_tutorial_goals[1] = 1;
        g_weapon_owned[0] = 1;
        g_menu_request = MENU_NONE;
        g_player->x = 77;
        menu_tutorial_resume();
        EXPECT_EQ(g_tutorial_step, step);
        EXPECT_EQ(g_menu_request, MENU_RESUME);
        EXPECT_EQ(g_tutorial_goals[1], 1);
        EXPECT_EQ(g_weapon_owned[0], 1);
        EXPECT_EQ(g_player->x, 77);
    }
}
