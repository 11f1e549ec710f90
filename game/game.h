// The run's state, the level in progress, the frame state; game start-up, the main loop, clean-up.
#pragma once
#include <atomic>
#include <cstdint>

typedef void (*FrameFn)();

// The run
extern int32_t g_score;
extern int32_t g_rank;
extern int32_t g_lives;
extern uint8_t g_difficulty;
extern uint8_t g_world;
extern int32_t g_node;
extern int32_t g_continues;
extern uint8_t g_levels_completed;
extern uint32_t g_total_clear_time;
extern uint32_t g_total_time_prev;
extern float g_accuracy_sum;
extern int32_t g_accuracy_samples;
extern float g_carried_hull, g_carried_shield;
extern uint8_t g_weapon_owned[6];
extern uint8_t g_cheated;
extern int32_t g_ending_reached;
extern uint8_t g_gave_up;
extern uint8_t g_unlock_level;

// The level in progress
extern int32_t g_level_time;
extern int32_t g_level_points;
extern int32_t g_shots_fired, g_shots_hit;
extern int32_t g_hostile_count;
extern uint8_t g_invulnerable;
extern int32_t g_emp_timer;
extern float g_boss_warning;
extern uint8_t g_boss_charging;
extern uint8_t g_world_complete;
extern int32_t g_node_target;
extern uint8_t g_ship_arrived;
extern float g_spawn_x, g_spawn_y;
extern int32_t g_quickturn_left, g_quickturn_right;

// The frame and the screen
extern uint8_t g_screen;
extern FrameFn g_frame_fn;
extern std::atomic<uint8_t> g_quit;           // also set by the close button
extern float g_phase;
extern std::atomic<uint8_t> g_timer_second;   // set by the 1 Hz timer
extern uint8_t g_second;
extern std::atomic<uint8_t> g_timer_tick;     // set by the 60 Hz timer
extern uint8_t g_tick;
extern uint8_t g_clear_screen;
extern int32_t g_screen_ticks;
extern int32_t g_arcade_countdown;
extern uint32_t g_frame_start_ms;
extern int32_t g_slow_frame_ms;
extern float g_screen_alpha;
extern float g_level_end_progress;

// Set once
extern uint8_t g_weapon_reload[6];

// 1 once game_init has loaded the high-score table: only then does game_cleanup save it.
extern uint8_t g_hiscores_loaded;

int32_t game_init();
// game_init past its timers: the high-score table, the clocks and slots, no run, the record pool.
// Headless tests, which have no timers, call it alone.
void game_init_state();
void game_cleanup();
void game_clear_images();
void game_free_images();
void timer_1hz_tick();
void timer_60hz_tick();
void frame_begin();
void frame_end();
void game_main_loop();
// Test and benchmark seam: called at the start of every main-loop iteration, before frame_begin
// (none in the game). Long runs give the loop its logic ticks there instead of the 60 Hz timer.
void game_set_loop_hook(void (*hook)());
void arcade_add_credit();
