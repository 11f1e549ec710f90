// Stand-in for the screens: every screen is an empty frame function.
#include "game/game.h"
#include "game/screen.h"

void screen_intro() {}
void screen_level() {}
void screen_main_menu() {}
void screen_world_map() {}
void screen_tutorial() {}
void screen_level_complete() {}
void screen_game_over() {}
void screen_hiscore_entry() {}
void screen_ending() {}

// Maps a screen id to its frame function, and ids above 9 fall back to 0, the intro. Id 5 is
// stored in g_screen as 6, and entries 5 and 6 both hold screen_level_complete, so ids 5 and 6 end
// up alike. It always returns 1.
int32_t game_set_screen(uint8_t id) {
    static const FrameFn fns[10] = {screen_intro, screen_level, screen_main_menu, screen_world_map,
                                    screen_tutorial, screen_level_complete, screen_level_complete,
                                    screen_game_over, screen_hiscore_entry, screen_ending};
    if (id > 9) id = 0;
    g_screen = id == 5 ? 6 : id;
    g_frame_fn = fns[id];
    return 1;
}
