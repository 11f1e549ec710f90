/*
 * Holds the run, level and frame state, and drives the frame loop. game_init installs two Allegro
 * timer callbacks that only raise atomic flags, then sets up the state that game_cleanup later
 * saves and removes. frame_begin turns those flags into g_second and g_tick for one frame, and
 * frame_end clears them, so per-tick work happens once per timer event however fast frames run.
 * game_main_loop calls frame_begin, the current g_frame_fn and frame_end until g_quit is set. In
 * arcade mode frame_end also draws a credits overlay and runs a countdown that pushes the current
 * screen on when it reaches zero.
 */
#include "game/game.h"

#include <GL/gl.h>
#include <allegro.h>
#include <cmath>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/msg.h"
#include "engine/platform.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "entities/ent.h"
#include "game/hiscore.h"
#include "game/screen.h"
#include "menu/gui.h"
#include "menu/menu.h"

int32_t g_score, g_rank, g_lives;
uint8_t g_difficulty, g_world;  // 0 until the first run starts
int32_t g_node = -1, g_continues;
uint8_t g_levels_completed;
uint32_t g_total_clear_time, g_total_time_prev;
float g_accuracy_sum;
int32_t g_accuracy_samples;
float g_carried_hull = 100, g_carried_shield = 100;
uint8_t g_weapon_owned[6];
uint8_t g_cheated;
int32_t g_ending_reached;
uint8_t g_gave_up, g_unlock_level;

int32_t g_level_time, g_level_points, g_shots_fired, g_shots_hit, g_hostile_count;
uint8_t g_invulnerable;
int32_t g_emp_timer;
float g_boss_warning = -2;
uint8_t g_boss_charging, g_world_complete;
int32_t g_node_target = -1;
uint8_t g_ship_arrived;
float g_spawn_x = 320, g_spawn_y = 240;
int32_t g_quickturn_left, g_quickturn_right;

uint8_t g_screen = 255;
FrameFn g_frame_fn = nullptr;
std::atomic<uint8_t> g_quit{0};
float g_phase;
// These flags are set by the timer callbacks outside the main loop, and frame_begin swaps them
// back to 0.
std::atomic<uint8_t> g_timer_second{0};
uint8_t g_second;
std::atomic<uint8_t> g_timer_tick{0};
uint8_t g_tick;
uint8_t g_clear_screen = 1;
int32_t g_screen_ticks, g_arcade_countdown;
uint32_t g_frame_start_ms;
int32_t g_slow_frame_ms;
float g_screen_alpha, g_level_end_progress;

uint8_t g_weapon_reload[6];
uint8_t g_hiscores_loaded;

// Part of the story pages; reset here at start-up.
float g_story_fade;

void timer_1hz_tick() { g_timer_second = 1; }
// END_OF_FUNCTION pairs with LOCK_FUNCTION in game_init, as Allegro asks of timer handlers.
END_OF_FUNCTION(timer_1hz_tick)
void timer_60hz_tick() { g_timer_tick = 1; }
END_OF_FUNCTION(timer_60hz_tick)

int32_t game_init() {
    msg_output(MSG_INFO, "Initializing game..\n");
    game_clear_images();
    LOCK_FUNCTION(timer_1hz_tick);
    LOCK_FUNCTION(timer_60hz_tick);
    // Allegro counts these periods at 1193181 per second, so the first timer fires once a second
    // and 19886 gives about 60 calls a second.
    if (install_int_ex(timer_1hz_tick, 1193181) != 0) {
        msg_output(MSG_INFO, " failed: ");
        msg_output(MSG_FATAL, "Could not set up the 1hz timer.\n");
        return 0;
    }
    if (install_int_ex(timer_60hz_tick, 19886) != 0) {
        msg_output(MSG_INFO, " failed: ");
        msg_output(MSG_FATAL, "Could not set up the %dhz timer.\n", 60);
        return 0;
    }
    msg_output(MSG_INFO, "Game initialized.\n");
    // State set-up runs only after both timers are installed; a failed timer returns 0 before it.
    game_init_state();
    return 1;
}

void game_init_state() {
    if (hiscore_load())
        msg_output(MSG_INFO, "Hiscores loaded.\n");
    else
        msg_output(MSG_INFO, "Unable to load hiscores, reverting to defaults..\n");
    // Loaded or defaulted, the table in memory is now the one to save at clean-up.
    g_hiscores_loaded = 1;
    g_quit = 0;
    g_phase = 0;
    g_story_fade = 0;
    res_forget_slots(true);
    static const uint8_t reload[6] = {10, 20, 60, 90, 120, 120};
    for (int i = 0; i < 6; i++) g_weapon_reload[i] = reload[i];
    g_continues = 0;
    g_difficulty = 0;  // no run yet: a tutorial before the first run plays at 0
    g_screen = 255;
    for (int i = 0; i < 10000; i++) ent_cache_one();
}

void game_cleanup() {
    // Saves only if game_init_state set up a table in memory.
    if (g_hiscores_loaded) hiscore_save();
    msg_output(MSG_INFO, "Cleaning game..\n");
    game_free_images();
    remove_int(timer_60hz_tick);
    remove_int(timer_1hz_tick);
    msg_output(MSG_INFO, "Game cleaned.\n");
}

void game_clear_images() { res_forget_slots(false); }
void game_free_images() { res_free_slots(); }

void frame_begin() {
    g_frame_start_ms = plat_tick_ms();
    // Merging runs before the frame function, at the start of every frame.
    ent_merge_pending();
    if (g_clear_screen && g_gl_ready) glClear(GL_COLOR_BUFFER_BIT);
    // exchange reads and clears in one step, so a timer event arriving between a check and a reset
    // cannot be lost.
    if (g_timer_second.exchange(0)) g_second = 1;
    if (g_timer_tick.exchange(0)) {
        g_tick = 1;
        ctl_update();
    }
    // The phase rises by 0.01 per tick and wraps after about 628 ticks, roughly 10.5 s at 60 ticks
    // a second.
    if (g_tick) g_phase = static_cast<float>(static_cast<double>(g_phase) + 0.01);
    if (g_phase >= 6.283184) g_phase = static_cast<float>(static_cast<double>(g_phase) - 6.283184);
}

static void arcade_overlay() {
    // The key is cleared, so holding F12 adds only one credit.
    if (key[KEY_F12]) {
        arcade_add_credit();
        key[KEY_F12] = 0;
    }
    bool bar;
    // The bar is hidden on the level, hiscore-entry and world-map screens; on the main menu and
    // game-over screens it shows only while no menu request is pending.
    if (g_frame_fn == screen_level || g_frame_fn == screen_hiscore_entry || g_frame_fn == screen_world_map)
        bar = false;
    else if (g_frame_fn == screen_main_menu || g_frame_fn == screen_game_over)
        bar = g_menu_request == MENU_NONE;
    else
        bar = true;

    float c = fabsf(cosf(5 * g_phase));
    if (bar) {
        glColor4f(0, 0, 0, 0.8f);
        gui_draw_quad(nullptr, 0, 455, 640, 480);
        if (g_continues > 0) {
            if (g_menu_state == MENU_MAIN) {
                glColor4f(0, 0, 0, 0.8f);
                gui_draw_quad(nullptr, 0, 240, 640, 280);
                glColor4f(c, 1, c, c);
                font_print(res_slot_get(&g_slot_font1), 320, 260, 1, FONT_CENTER | FONT_VCENTER, "%s", "PRESS BUTTON TO START");
            }
            glColor4f(0.5f, 1, 0.5f, 1);
            font_print(res_slot_get(&g_slot_font1), 320, 460, 1, FONT_CENTER, "%s: %02d", "CREDITS", g_continues);
        } else {
            glColor4f(c, 1, c, c);
            // The sign of cos(g_phase) switches the two texts every half phase cycle, about 314
            // ticks or 5.2 s each.
            if (cosf(g_phase) < 0)
                font_print(res_slot_get(&g_slot_font1), 320, 460, 1, FONT_CENTER, "%s", "INSERT COIN");
            else
                font_print(res_slot_get(&g_slot_font1), 320, 460, 1, FONT_CENTER, "%s: 00", "CREDITS");
        }
    } else if (g_frame_fn == screen_world_map && g_menu_request == MENU_NONE) {
        glColor4f(0.5f, 1, 0.5f, 1);
        font_print(res_slot_get(&g_slot_font1), 320, 460, 1, FONT_CENTER, "%s: %02d", "CREDITS", g_continues);
    }
}

static void arcade_countdown() {
    int32_t n = g_arcade_countdown;
    if (n > 0) {
        // A blip sounds whenever the count crosses a multiple of 60. For example, n = 120 gives 2
        // against 119 / 60 = 1, so it blips.
        bool crossing = n / 60 != (n - 1) / 60;
        if (crossing) {
            if (g_menu_countdown_drawn) snd_play("blip", 1);
            if (g_frame_fn == screen_level && g_menu_state == MENU_RESPAWN) snd_play("blip", 1);
            if (g_frame_fn == screen_hiscore_entry) snd_play("blip", 1);
            if (g_frame_fn == screen_game_over) snd_play("blip", 1);
        }
        g_arcade_countdown = n - 1;
        return;
    }
    // At 0 or below, the action for the current screen runs on every tick until something sets the
    // countdown again.
    if (g_frame_fn == screen_main_menu) {
        if (g_menu_state == MENU_NEW_GAME)
            gui_activate(g_menu_selected);
        else if (g_menu_state == MENU_TOP_TEN)
            g_menu_request = MENU_TO_INTRO;
        else if (g_menu_state == MENU_MAIN && g_continues == 0)
            g_menu_request = MENU_TOP_TEN;
    }
    if (g_frame_fn == screen_world_map && g_menu_state == MENU_WORLD_MAP) {
        g_input_enabled = 0;
        if (g_menu_timeout_node) {
            g_menu_selected = g_menu_timeout_node;
            gui_activate(g_menu_selected);
            if (g_menu_request == MENU_START_LEVEL) g_input_enabled = 1;
        }
    }
    if (g_frame_fn == screen_level && g_menu_state == MENU_RESPAWN) {
        player_respawn();
        menu_resume();
    }
    if (g_frame_fn == screen_hiscore_entry) {
        hiscore_insert(g_name_entry, g_score, static_cast<uint8_t>(g_rank & 0xff));
        game_set_screen(SCREEN_MAIN_MENU);
        g_menu_state = MENU_NONE;
        // 960 ticks is 16 s at 60 ticks a second.
        g_arcade_countdown = 960;
        g_menu_request = MENU_TOP_TEN;
        fade_set(1, 1, 1, 1);
    }
    if (g_frame_fn == screen_game_over) {
        if (g_continues > 0) {
            gui_activate(g_menu_selected);
        } else if (g_menu_request == MENU_NONE || g_menu_request == MENU_INSERT_COIN) {
            menu_give_up();
            g_menu_fade = 0;
        }
    }
}

void frame_end() {
    if (g_cfg_arcade_mode) arcade_overlay();
    // A flip is skipped for the frame after a slow one.
    if (g_slow_frame_ms == 0) screen_flip();
    if (g_tick) {
        if (g_cfg_arcade_mode) arcade_countdown();
        snd_update();
    }
    g_second = 0;
    g_tick = 0;
    uint32_t took = plat_tick_ms() - g_frame_start_ms;
    // A 20 ms frame stores 20, so the next frame is not flipped; a 10 ms frame stores 0.
    g_slow_frame_ms = static_cast<double>(took) > 16.666666666666668 ? static_cast<int32_t>(took) : 0;
    if (g_cfg_battery_conserver)
        rest(1);
    else if (g_cfg_multi_friendly)
        rest(0);
}

static void (*s_loop_hook)() = nullptr;
void game_set_loop_hook(void (*hook)()) { s_loop_hook = hook; }

void game_main_loop() {
    if (!game_set_screen(g_cfg_skip_intro ? SCREEN_MAIN_MENU : SCREEN_INTRO)) return;
    while (!g_quit) {
        // The hook runs before frame_begin on every pass.
        if (s_loop_hook) s_loop_hook();
        frame_begin();
        FrameFn fn = g_frame_fn;
        if (fn) fn();
        frame_end();
    }
}

void arcade_add_credit() {
    g_continues += 1;
    fade_set(1, 1, 1, 1);
    // A credit added while the top-ten list is showing sends the menu back to the main page.
    if (g_menu_state == MENU_TOP_TEN) {
        g_menu_fade = 0;
        g_menu_request = MENU_MAIN;
    }
    snd_play("powerup", 1);
}
