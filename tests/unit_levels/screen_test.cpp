// The screen switch, the menu-screen controls step and the game-over screen.
#include <cstring>

#include "game/hiscore.h"
#include "game/results.h"
#include "game/story.h"
#include "support/level_fixture.h"

namespace {

// Plain LevelTest under its own name; the tests use its helpers for drones, entity counts and the
// current music.
struct ScreenTest : LevelTest {};

// One expected outcome of game_set_screen: the frame function, music, input mode, wrap and clear
// flags, and the value left in g_screen.
struct Row {
    uint8_t id;
    FrameFn fn;
    const char* music;
    uint8_t input_mode;
    uint8_t wrap, clear;
    // stored can differ from id: both completion screens store 6, and ids 10 and 255 store the
    // intro's 0.
    uint8_t stored;
};

// Ids 10 and 255 lie past the named screens and are expected to fall back to the intro in every
// column.
const Row kRows[] = {
    {SCREEN_INTRO, screen_intro, "intro", INPUT_MODE_MENU, 0, 1, 0},
    {SCREEN_LEVEL, screen_level, "world1", INPUT_MODE_GAME, 1, 0, 1},
    {SCREEN_MAIN_MENU, screen_main_menu, "mainmenu", INPUT_MODE_MENU, 1, 0, 2},
    {SCREEN_WORLD_MAP, screen_world_map, "worldmap", INPUT_MODE_MENU, 1, 0, 3},
    {SCREEN_TUTORIAL, screen_tutorial, "tutorial", INPUT_MODE_GAME, 1, 0, 4},
    {SCREEN_WORLD_COMPLETE, screen_level_complete, "lcomp", INPUT_MODE_MENU, 1, 0, 6},
    {SCREEN_LEVEL_COMPLETE, screen_level_complete, "lcomp", INPUT_MODE_MENU, 1, 0, 6},
    {SCREEN_GAME_OVER, screen_game_over, "gameover", INPUT_MODE_MENU, 1, 0, 7},
    {SCREEN_HISCORE_ENTRY, screen_hiscore_entry, "hiscore", INPUT_MODE_MENU, 0, 0, 8},
    {SCREEN_ENDING, screen_ending, "ending", INPUT_MODE_MENU, 0, 1, 9},
    {10, screen_intro, "intro", INPUT_MODE_MENU, 0, 1, 0},
    {255, screen_intro, "intro", INPUT_MODE_MENU, 0, 1, 0},
};

}  // namespace

TEST_F(ScreenTest, EveryScreenSetsItsModeWrapClearFrameAndMusic) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(static_cast<int>(r.id));
        g_screen = 254;  // a screen none of them is
        spawn_drone();
        // Writing 77 first means each expected value was set by the switch and not left over from
        // an earlier row.
        g_input_mode = 77;
        g_wrap_enabled = 77;
        g_clear_screen = 77;
        EXPECT_EQ(game_set_screen(r.id), 1);
        EXPECT_EQ(g_frame_fn, r.fn);
        EXPECT_EQ(current_music(), r.music);
        EXPECT_EQ(g_input_mode, r.input_mode);
        EXPECT_EQ(g_wrap_enabled, r.wrap);
        EXPECT_EQ(g_clear_screen, r.clear);
        EXPECT_EQ(g_screen, r.stored);
        // Every switch that runs clears the entity lists, the drone included.
        EXPECT_EQ(count_all(), 0);
    }
}

TEST_F(ScreenTest, SwitchToTheShownScreenDoesNothing) {
    game_set_screen(SCREEN_WORLD_COMPLETE);
    // Reaching the world-complete screen sets g_world_complete.
    EXPECT_EQ(g_world_complete, 1);
    spawn_drone();
    g_results_ticks = 50;
    EXPECT_EQ(game_set_screen(SCREEN_LEVEL_COMPLETE), 1);  // both are stored as 6
    EXPECT_EQ(g_world_complete, 1);
    EXPECT_EQ(g_results_ticks, 50);
    EXPECT_EQ(count_all(), 1);
    // A second world-complete switch runs again (5 is never stored).
    EXPECT_EQ(game_set_screen(SCREEN_WORLD_COMPLETE), 1);
    // The rerun shows in the results count going back to 0 and in the drone being cleared.
    EXPECT_EQ(g_results_ticks, 0);
    EXPECT_EQ(count_all(), 0);
}

TEST_F(ScreenTest, HiscoreEntryTypesWhenTheSettingAsks) {
    g_cfg_hiscore_typing = 1;
    std::strcpy(g_name_entry, "ABCDEFGHIJ");
    g_name_cursor = 5;
    g_name_wheel_sel = 12;
    game_set_screen(SCREEN_HISCORE_ENTRY);
    EXPECT_EQ(g_input_mode, INPUT_MODE_TYPING);
    // The range loop reads the whole array, so all of g_name_entry is expected cleared, not just
    // its start.
    for (char c : g_name_entry) EXPECT_EQ(c, 0);
    EXPECT_EQ(g_name_cursor, 0);
    EXPECT_EQ(g_name_wheel_sel, 0);
    EXPECT_EQ(g_arcade_countdown, 2460);
}

TEST_F(ScreenTest, FreshValuesOfTheLevelTutorialAndEnding) {
    g_hud_weapon_bar_offset = 0;
    g_hud_weapon_bar_state = 1;
    g_hud_hull_fade = g_hud_shield_fade = g_hud_weapon_fade = g_screen_alpha = 1;
    g_level_end_progress = 700;
    g_screen_ticks = g_clear_clock_ticks = g_level_time = 77;
    g_quickturn_left = g_quickturn_right = 300;
    g_spawn_x = g_spawn_y = 5;
    g_emp_timer = 100;
    game_set_screen(SCREEN_LEVEL);
    // The level screen resets the HUD bar to its -40 offset, every fade, the counters and the EMP
    // timer, and puts the spawn point at 320, 240.
    EXPECT_EQ(g_hud_weapon_bar_offset, -40);
    EXPECT_EQ(g_hud_weapon_bar_state, 0);
    EXPECT_EQ(g_hud_hull_fade + g_hud_shield_fade + g_hud_weapon_fade + g_screen_alpha, 0);
    EXPECT_EQ(g_level_end_progress, 0);
    EXPECT_EQ(g_screen_ticks + g_clear_clock_ticks + g_level_time + g_quickturn_left + g_quickturn_right, 0);
    EXPECT_EQ(g_spawn_x, 320);
    EXPECT_EQ(g_spawn_y, 240);
    EXPECT_EQ(g_emp_timer, 0);

    g_screen_ticks = g_level_time = 77;
    g_carried_hull = g_carried_shield = 20;
    g_level_end_progress = 5;
    game_set_screen(SCREEN_TUTORIAL);
    EXPECT_EQ(g_screen_ticks, 77);  // left as it was
    EXPECT_EQ(g_level_time, 77);
    // The tutorial refills the carried hull and shield to 100 and clears the end progress.
    EXPECT_EQ(g_carried_hull, 100);
    EXPECT_EQ(g_carried_shield, 100);
    EXPECT_EQ(g_level_end_progress, 0);

    g_world = 3;
    g_ending_reached = 0;
    g_level_nodes[2].flags = NODE_COMPLETED;
    game_set_screen(SCREEN_ENDING);
    // The ending starts on story page 1 with a fade of 640, moves the world back to 0 and marks
    // the ending reached.
    EXPECT_EQ(g_story_page, 1);
    EXPECT_EQ(g_story_fade, 640);
    EXPECT_EQ(g_world, 0);
    EXPECT_EQ(g_ending_reached, 1);
    EXPECT_EQ(g_level_nodes[2].flags & NODE_COMPLETED, NODE_COMPLETED);  // a plain set-up keeps it

    g_world = 4;
    g_story_page = 9;
    game_set_screen(SCREEN_INTRO);
    EXPECT_EQ(g_world, 0);
    EXPECT_EQ(g_story_page, 0);
}

TEST_F(ScreenTest, DynamicResourcesFreeTheSlotsButTheMenuPictures) {
    // Each res_slot_get loads its slot on first use, so all three pointers are set before the
    // switches.
    res_slot_get(&g_slot_drone);
    res_slot_get(&g_slot_imgs);
    res_slot_get(&g_slot_font1);
    g_cfg_dynamic_resources = 0;
    game_set_screen(SCREEN_MAIN_MENU);
    EXPECT_NE(g_slot_drone, nullptr);
    EXPECT_NE(g_slot_font1, nullptr);
    // With dynamic resources on, a switch frees the drone and font slots but keeps g_slot_imgs.
    g_cfg_dynamic_resources = 1;
    game_set_screen(SCREEN_WORLD_MAP);
    EXPECT_EQ(g_slot_drone, nullptr);
    EXPECT_EQ(g_slot_font1, nullptr);
    EXPECT_NE(g_slot_imgs, nullptr);
    EXPECT_NE(res_slot_get(&g_slot_drone), nullptr);  // the next use loads it again
}

TEST_F(ScreenTest, HeldRightMovesASliderEveryTickAndAChoiceOncePerPress) {
    g_frame_fn = screen_main_menu;
    g_input_mode = INPUT_MODE_MENU;
    GuiElement slider;
    slider.type = GUI_SLIDER;
    slider.value = &g_cfg_music_vol;
    g_cfg_music_vol = 253;
    g_menu_selected = &slider;
    // Each call with active and latch set moves the slider one step. 253 plus four would be 257,
    // so it stops at 255.
    for (int i = 0; i < 4; ++i) {
        g_controls[CTL_RIGHT].active = 1;
        g_controls[CTL_RIGHT].latch = 1;
        menu_screen_controls();
        EXPECT_EQ(g_controls[CTL_RIGHT].active, 1);  // only the latch is cleared
        EXPECT_EQ(g_controls[CTL_RIGHT].latch, 0);
    }
    EXPECT_EQ(g_cfg_music_vol, 255);
    release_controls();
    g_cfg_music_vol = 1;
    // With only active set it still moves on each call: 1 minus three stops at 0.
    for (int i = 0; i < 3; ++i) {
        g_controls[CTL_LEFT].active = 1;
        menu_screen_controls();
    }
    EXPECT_EQ(g_cfg_music_vol, 0);

    release_controls();
    GuiElement res;
    res.type = GUI_RESOLUTION;
    g_menu_selected = &res;
    g_menu_res_choice = 8;
    g_controls[CTL_RIGHT].active = 1;
    menu_screen_controls();
    // Right from 8 wraps to 1, and left from 1 wraps back to 8.
    EXPECT_EQ(g_menu_res_choice, 1);
    EXPECT_EQ(g_controls[CTL_RIGHT].active, 0);  // consumed: a held key moves it once
    g_controls[CTL_LEFT].active = 1;
    menu_screen_controls();
    EXPECT_EQ(g_menu_res_choice, 8);

    GuiElement parts;
    parts.type = GUI_PARTICLES;
    g_menu_selected = &parts;
    g_menu_particle_choice = 1;
    g_controls[CTL_LEFT].active = 1;
    menu_screen_controls();
    // Left from 1 wraps to 3.
    EXPECT_EQ(g_menu_particle_choice, 3);

    GuiElement button;
    button.type = GUI_BUTTON;
    g_menu_selected = &button;
    g_controls[CTL_LEFT].active = 1;
    menu_screen_controls();
    EXPECT_EQ(g_controls[CTL_LEFT].active, 1);  // not consumed by other types
}

TEST_F(ScreenTest, MouseDragsASliderOnlyWhenThePressBeganOnIt) {
    GuiElement slider;
    slider.type = GUI_SLIDER;
    slider.value = &g_cfg_sound_vol;
    slider.x = 100;
    slider.y = 200;
    slider.w = 300;
    slider.h = 20;
    g_menu_selected = &slider;
    g_cfg_sound_vol = 10;
    mouse_b = 1;
    g_mouse_x = 245;  // bar from 145 to 400
    g_mouse_y = 210;
    g_menu_pressed = nullptr;
    // While g_menu_pressed is not the slider, a held button over it changes nothing.
    menu_screen_controls();
    EXPECT_EQ(g_cfg_sound_vol, 10);
    g_menu_pressed = &slider;
    menu_screen_controls();
    // (245 - 145) / (400 - 145) × 255 = 100 / 255 × 255 = 100.
    EXPECT_EQ(g_cfg_sound_vol, 100);
    g_mouse_x = 900;
    menu_screen_controls();
    // Positions past either end of the bar clamp to 255 or 0.
    EXPECT_EQ(g_cfg_sound_vol, 255);
    g_mouse_x = 0;
    menu_screen_controls();
    EXPECT_EQ(g_cfg_sound_vol, 0);
    g_mouse_x = 245;
    g_mouse_y = 221;  // below the element
    // The element spans y 200 with height 20, so y 221 lies outside it and the drag stops.
    menu_screen_controls();
    EXPECT_EQ(g_cfg_sound_vol, 0);
    mouse_b = 0;
}

TEST_F(ScreenTest, GameOverAfterTheEndingReturnsToTheMainMenuAtOnce) {
    game_set_screen(SCREEN_GAME_OVER);
    g_ending_reached = 1;
    g_fade_alpha = 0;
    // One frame with the ending reached switches straight to the main menu and clears the flag.
    frame();
    EXPECT_EQ(g_frame_fn, screen_main_menu);
    EXPECT_EQ(g_menu_request, MENU_MAIN);
    EXPECT_EQ(g_ending_reached, 0);
    EXPECT_GT(g_fade_alpha, 0.8f);  // the white flash, one frame old
}

TEST_F(ScreenTest, GameOverOffersTheContinueMenuWhileContinuesAreLeft) {
    game_set_screen(SCREEN_GAME_OVER);
    g_continues = 2;
    g_screen_alpha = 0;
    // With continues left, the first frame asks for the continue menu and fades the screen in from
    // 0 to 0.03.
    frame();
    EXPECT_EQ(g_menu_request, MENU_CONTINUE);
    EXPECT_NEAR(g_screen_alpha, 0.03f, 1e-6);
    g_menu_state = MENU_CONTINUE;  // as the menu engine builds it
    g_menu_request = MENU_TO_MAIN;
    // With the continue menu up, a MENU_TO_MAIN request is acted on by the game-over frame, which
    // switches to the main menu.
    frame();
    EXPECT_EQ(g_frame_fn, screen_main_menu);
    // Continues go back to 0 so that no later test starts with any.
    g_continues = 0;
}

TEST_F(ScreenTest, MainMenuCompletesTheTutorialHandOff) {
    game_set_screen(SCREEN_MAIN_MENU);
    spawn_drone();
    g_carried_hull = 5;
    // The tutorial start sets the frame function itself during the menu pass; the main menu's
    // frame then completes the switch.
    g_frame_fn = screen_tutorial;
    // A hand-built frame that calls screen_main_menu rather than g_frame_fn, because the frame
    // function already points at the tutorial while the main menu is still the shown screen.
    g_timer_tick = 1;
    frame_begin();
    screen_main_menu();
    frame_end();
    // The main menu's frame finishes the tutorial switch: screen, music, input mode, carried hull
    // and cleared entities.
    EXPECT_EQ(g_screen, SCREEN_TUTORIAL);
    EXPECT_EQ(current_music(), "tutorial");
    EXPECT_EQ(g_input_mode, INPUT_MODE_GAME);
    EXPECT_EQ(g_carried_hull, 100);
    EXPECT_EQ(count_all(), 0);
}
