// Levels: the start of a level from its spawn list, and the level screen.
#pragma once
#include <cstdint>

// Ticks toward the next whole second of g_level_time.
extern int32_t g_clear_clock_ticks;
// Ticks of the level-end banner since its sweep reached 20.
extern int32_t g_level_end_ticks;

// Starts the level of (g_world, g_node): the level screen, its music and its spawn list.
void level_start();

// The level screen's frame function is screen_level (game/screen.h); its companions:
void draw_level_background();
void level_end_banner();
void level_overlay_draw();
void draw_warning_banner();
// The owned weapon before or after the ship's current one (the ship keeps its weapon when it
// owns none).
void level_weapon_prev();
void level_weapon_next();
// A rotate control of the ship with its quick-turn counter (sign -1 left, +1 right); while the
// control is up the counter refills by `refill` a tick, up to the quick-turn delay.
void level_rotate(int32_t ctl, int32_t& counter, float sign, int32_t refill);
// One tick of the respawn menu's controls: the cursor moves 5 a side, wrapping at the edges, and
// once the slide is over fire or Enter places the ship and resumes play.
void level_respawn_cursor_step();
// The node table entry of g_node, or null when no node is current.
struct LevelNode* level_current_node();
