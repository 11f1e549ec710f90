// The tutorial played through its real controls and menus: every step, the completion delay,
// the drone exercise with both weapons, re-entry, a lost drone and a lost ship.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "game/tutorial.h"
#include "story_fixture.h"
#include "support/support.h"

namespace {

struct TutorialTest : StoryTest {
    int ticks = 0;  // ticks run by play()

    void SetUp() override {
        StoryTest::SetUp();
        g_difficulty = 0;  // as at program start: no run before the tutorial
        g_lives = 0;
        g_tutorial_drone = nullptr;
        g_cfg_enviro_effects = 0;
        g_input_devices = INPUT_KEYBOARD;
    }

    // Main menu, then TUTORIAL as the difficulty menu's button does it.
    void enter_tutorial() {
        g_screen = 255;
        game_set_screen(SCREEN_MAIN_MENU);
        menu_open_tutorial();
        for (int i = 0; i < 200 && !(g_frame_fn == screen_tutorial && page_shown()); ++i) step(true);
        ASSERT_EQ(g_frame_fn, screen_tutorial);
        ASSERT_TRUE(page_shown());
    }

    static bool page_shown() { return g_menu_state == MENU_TUTORIAL_PAGE && g_menu_fade == 100 && g_menu_request == MENU_NONE; }

    // OK on the page shown: the step machine moves on.
    void press_ok() {
        ASSERT_TRUE(page_shown()) << "step " << g_tutorial_step;
        step(true, {CTL_ACTION});
    }

    // Runs ticks with the controls held until done() holds, respawning the ship when it is lost.
    bool play(const std::function<bool()>& done, std::initializer_list<int> held = {}, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (g_menu_state == MENU_RESPAWN && g_menu_request == MENU_NONE && g_screen_ticks > 299)
                step(true, {CTL_ACTION});
            else if (g_menu_state == MENU_NONE && g_menu_request == MENU_NONE)
                step(true, held);
            else
                step(true);
            ++ticks;
        }
        return done();
    }

    // From the page before an exercise: OK, then the ship in play.
    void begin_exercise(int exercise) {
        press_ok();
        ASSERT_EQ(g_tutorial_step, exercise);
        ASSERT_TRUE(play([] { return g_menu_state == MENU_NONE && g_menu_request == MENU_NONE && g_player; }));
    }

    // Counts the ticks from now until the step moves on; the goals must stay met meanwhile.
    int ticks_to_next_step() {
        int from = g_tutorial_step, n = 0;
        while (g_tutorial_step == from && n < 1000) {
            step(true);
            ++n;
        }
        return n;
    }

    // Holds the control until the goal flag is set; then the step ends 241 ticks later.
    void fire_until(int flag, std::initializer_list<int> held) {
        ASSERT_TRUE(play([flag] { return g_tutorial_goals[flag] != 0; }, held)) << "step " << g_tutorial_step;
    }

    void expect_completion_after_241() {
        int step_before = g_tutorial_step;
        EXPECT_TRUE(tutorial_goals_met(step_before));
        EXPECT_EQ(ticks_to_next_step(), 241) << "step " << step_before;
        EXPECT_EQ(g_tutorial_step, step_before + 1);
        EXPECT_EQ(g_menu_request, MENU_TUTORIAL_PAGE);
        EXPECT_EQ(g_input_mode, INPUT_MODE_MENU);
        ASSERT_TRUE(play(page_shown));
    }

    static int count(uint32_t state) { return count_state(state); }
};

}  // namespace

TEST_F(TutorialTest, EveryStepFromTheFirstPageToTheDifficultyMenu) {
    enter_tutorial();
    EXPECT_EQ(g_tutorial_step, 0);
    EXPECT_EQ(g_lives, 3);
    press_ok();
    ASSERT_TRUE(play(page_shown));
    EXPECT_EQ(g_tutorial_step, 1);
    press_ok();
    ASSERT_TRUE(play(page_shown));
    EXPECT_EQ(g_tutorial_step, 2);

    // 3: no ship yet - the respawn menu first; then each of the four controls once.
    press_ok();
    EXPECT_EQ(g_tutorial_step, 3);
    ASSERT_TRUE(play([] { return g_menu_state == MENU_RESPAWN; }));
    ASSERT_TRUE(play([] { return g_player && g_menu_state == MENU_NONE; }));
    EXPECT_EQ(g_flash_texts, nullptr);
    const int kFly[4] = {CTL_LEFT, CTL_RIGHT, CTL_UP, CTL_DOWN};
    const int kFlag[4] = {2, 0, 1, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(tutorial_goals_met(3));
        step(true, {kFly[i]});
        EXPECT_EQ(g_tutorial_goals[kFlag[i]], 1) << i;
    }
    expect_completion_after_241();
    EXPECT_EQ(g_tutorial_step, 4);

    // 5: weapons 1 to 4, each ticking off its own line only.
    begin_exercise(5);
    for (int w = 0; w < 4; ++w) {
        step(true, {CTL_WEAPON1 + w});
        EXPECT_EQ(g_player->weapon, w + 1);
        fire_until(w, {CTL_ACTION});
        for (int k = w + 1; k < 4; ++k) EXPECT_EQ(g_tutorial_goals[k], 0) << w << " " << k;
    }
    expect_completion_after_241();
    for (int s = 6; s <= 8; ++s) {
        EXPECT_EQ(g_tutorial_step, s);
        press_ok();
        if (s < 8) {
            ASSERT_TRUE(play(page_shown));
        }
    }

    // 9: the Tesla Cannon with nothing to hit.
    ASSERT_EQ(g_tutorial_step, 9);
    ASSERT_TRUE(play([] { return g_menu_state == MENU_NONE && g_menu_request == MENU_NONE && g_player; }));
    fire_until(0, {CTL_ACTION});
    EXPECT_EQ(count(ES_TESLA_ARC), 0);
    expect_completion_after_241();
    EXPECT_EQ(g_tutorial_step, 10);

    // 11: the drone, hit with the Single Shot, then struck by the Tesla arc.
    begin_exercise(11);
    step(true);
    ASSERT_NE(g_tutorial_drone, nullptr);
    EXPECT_EQ(g_boss, g_tutorial_drone);  // the boss bar shows the drone
    EXPECT_EQ(g_player->weapon, 1);
    fire_until(1, {CTL_ACTION});
    EXPECT_EQ(g_tutorial_goals[0], 0);  // the Tesla's line is still open
    step(true, {CTL_WEAPON5});
    EXPECT_EQ(g_player->weapon, 5);
    float hull = g_tutorial_drone->hull;
    fire_until(0, {CTL_ACTION});
    EXPECT_LT(g_tutorial_drone->hull, hull);  // the arc goes through the shield
    expect_completion_after_241();
    EXPECT_EQ(g_tutorial_step, 12);
    press_ok();
    ASSERT_TRUE(play(page_shown));

    // 14: the Void Blaster; the ship keeps pointing up.
    begin_exercise(14);
    step(true, {CTL_LEFT});
    step(true);
    EXPECT_EQ(g_boss, nullptr);
    EXPECT_EQ(g_player->target_angle, 0);
    EXPECT_EQ(g_player->angle, 0);
    fire_until(0, {CTL_ACTION});
    EXPECT_EQ(count(ES_BLACK_HOLE), 1);
    expect_completion_after_241();
    for (int s = 15; s <= 17; ++s) {
        EXPECT_EQ(g_tutorial_step, s);
        press_ok();
        if (s < 17) {
            ASSERT_TRUE(play(page_shown));
        }
    }

    // 18: a void, then the Tesla into it: the EMP.
    ASSERT_EQ(g_tutorial_step, 18);
    ASSERT_TRUE(play([] { return g_menu_state == MENU_NONE && g_menu_request == MENU_NONE && g_player; }));
    ASSERT_TRUE(play([] { return count_state(ES_BLACK_HOLE) > 0; }, {CTL_ACTION}));
    step(true, {CTL_WEAPON5});
    fire_until(0, {CTL_ACTION});
    EXPECT_GT(g_emp_timer, 0);
    expect_completion_after_241();
    EXPECT_EQ(g_tutorial_step, 19);
    press_ok();
    ASSERT_TRUE(play(page_shown));
    EXPECT_EQ(g_tutorial_step, 20);

    // Page 15's EXIT leaves for the difficulty menu.
    press_ok();
    ASSERT_TRUE(play([] { return g_frame_fn == screen_main_menu && g_menu_state == MENU_NEW_GAME; }));
    for (uint8_t w : g_weapon_owned) EXPECT_EQ(w, 0);
}

TEST_F(TutorialTest, TheDroneOfAnEarlierVisitIsForgottenAndADestroyedDroneIsMadeAnew) {
    enter_tutorial();
    // Straight to the page before the drone exercise.
    g_tutorial_step = 9;
    menu_tutorial_next();
    ASSERT_TRUE(play(page_shown));
    ASSERT_EQ(g_tutorial_step, 10);
    press_ok();
    ASSERT_TRUE(play([] { return g_menu_state == MENU_RESPAWN; }));
    ASSERT_TRUE(play([] { return g_player && g_menu_state == MENU_NONE; }));
    ASSERT_NE(g_tutorial_drone, nullptr);
    EXPECT_EQ(g_boss, g_tutorial_drone);

    g_tutorial_drone->shield = 5;
    step(true);
    EXPECT_EQ(g_tutorial_drone->shield, 100);  // refilled every frame
    // Destroyed in play: no pointer is left at the record.
    g_tutorial_drone->hull = -100;
    step(true);
    step(true);
    EXPECT_EQ(g_tutorial_drone, nullptr);
    EXPECT_EQ(g_boss, nullptr);
    for (int i = 0; i < 10; ++i) step(true);

    // Through step 12 and out, in again, and on to step 14, which moves and arms its drone.
    g_tutorial_goals[0] = g_tutorial_goals[1] = 1;
    ASSERT_TRUE(play([] { return g_tutorial_step == 12; }));
    ASSERT_TRUE(play(page_shown));
    menu_tutorial_exit();
    ASSERT_TRUE(play([] { return g_frame_fn == screen_main_menu && g_menu_state == MENU_NEW_GAME; }));
    EXPECT_EQ(g_tutorial_drone, nullptr);
    enter_tutorial();
    g_tutorial_step = 12;
    menu_tutorial_next();
    ASSERT_TRUE(play(page_shown));
    press_ok();
    EXPECT_EQ(g_tutorial_step, 14);
    ASSERT_TRUE(play([] { return g_menu_state != MENU_TUTORIAL_PAGE && g_menu_request == MENU_NONE; }));
    ASSERT_NE(g_tutorial_drone, nullptr);
    EXPECT_EQ(g_tutorial_drone->state, ES_TARGET_DRONE);
    for (int i = 0; i < 120; ++i) step(true);
}

TEST_F(TutorialTest, AShipLostInAFreshTutorialShowsNoGameOver) {
    g_lives = -1;  // as a finished run leaves them
    enter_tutorial();
    for (int s = 0; s < 3; ++s) {
        press_ok();
        if (s < 2) {
            ASSERT_TRUE(play(page_shown));
        }
    }
    ASSERT_TRUE(play([] { return g_player && g_menu_state == MENU_NONE; }));
    for (int loss = 0; loss < 5; ++loss) {
        SCOPED_TRACE(loss);
        g_player->hull = -100;
        ASSERT_TRUE(play([] { return g_menu_state == MENU_RESPAWN; }));
        step(true);
        EXPECT_GE(g_lives, 0);
        // However many ships are lost, no game over: no slide, and no "Game over" under the
        // "Player destroyed" of the loss.
        bool destroyed = false;
        for (ListNode* n = g_flash_texts; n; n = n->next) {
            const char* text = static_cast<FlashText*>(n->data)->text;
            EXPECT_STRNE(text, "Game over");
            destroyed = destroyed || std::strcmp(text, "Player destroyed") == 0;
        }
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(g_invulnerable, 0);  // the slide would hold the ship invulnerable
        ASSERT_TRUE(play([] { return g_player && g_menu_state == MENU_NONE; }));
        EXPECT_EQ(g_frame_fn, screen_tutorial);
    }
}

TEST_F(TutorialTest, WeaponKeysWheelAndFireDoNothingWhileLearningToFly) {
    enter_tutorial();
    for (int s = 0; s < 3; ++s) {
        press_ok();
        if (s < 2) {
            ASSERT_TRUE(play(page_shown));
        }
    }
    ASSERT_TRUE(play([] { return g_player && g_menu_state == MENU_NONE; }));
    g_weapon_owned[1] = 1;
    uint8_t weapon = g_player->weapon;
    g_mouse_wheel = -1;
    for (int i = 0; i < 30; ++i) step(true, {CTL_WEAPON2, CTL_WEAPON_NEXT, CTL_ACTION});
    EXPECT_EQ(g_player->weapon, weapon);
    EXPECT_EQ(g_mouse_wheel, -1);
    EXPECT_EQ(g_shots_fired, 0);
    for (int g : g_tutorial_goals) EXPECT_EQ(g, 0);
}

TEST_F(TutorialTest, CancelOnAPageOpensThePauseDialogOnlyOnceThePageIsIn) {
    enter_tutorial();
    press_ok();
    // The next page is still fading in.
    step(true);
    ASSERT_LT(g_menu_fade, 100);
    step(true, {CTL_CANCEL});
    EXPECT_NE(g_menu_request, MENU_PAUSE);
    ASSERT_TRUE(play(page_shown));
    step(true, {CTL_CANCEL});
    EXPECT_EQ(g_menu_request, MENU_PAUSE);
}

// Start-up with a difficulty already set, in a child process: start-up fills the record pool,
// loads the high-score table and forgets the slots, none of which this process should keep.
void start_up_over_a_difficulty() {
    g_difficulty = 2;
    TempDir dir;  // start-up reads the high-score file of the current folder
    game_init_state();
    std::printf("\ndifficulty %d\n", g_difficulty);
}

TEST(TutorialStart, NoDifficultyBeforeTheFirstRun) {
    // Start-up leaves the run's difficulty at 0 until a run picks one, whatever the variable held.
    std::string out;
    ASSERT_EQ(run_in_child(start_up_over_a_difficulty, &out), 0) << out;
    size_t at = out.rfind("\ndifficulty ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(std::atoi(out.c_str() + at + 12), 0) << "the difficulty start-up left, set at 2 before it";
}
