// The test pilot: plays whole runs of the real game through its frame functions (frame_begin,
// the screen's g_frame_fn, frame_end: one main-loop iteration with a 60 Hz tick each) and the
// controls module only. It presses the keys a player would (the library's key[] bytes the bound
// controls read, and F2/F3/F12/Enter), and reads the menus, the map and the fights from the game's
// own state. The one write it makes to game state is keeping its ship whole where the options say
// so (as a test pilot that cannot be hit).
//
// What it does in a run: the main menu (the intro skipped with Fire), the cheats screen to switch
// on the genocide and all-weapons cheats (they must be unlocked in resource/game.qar before the
// run: pilot_unlock_cheats), NEW GAME and the difficulty, then on each world's map the next open
// node by its links and rank locks (the sub-boss first when a path to it is open, then the boss),
// each level played (common enemies cleared with F3; sub-bosses and bosses fought with the
// weapons the run owns, F2 at their start, never F3; drops flown over), the results confirmed
// once the screen accepts it, each world-story page read (NEXT), then the ending, AFTERMATH,
// UNLOCKED SECRETS and the main menu.
//
// Environment it expects (as tests/support/level_fixture.h's LevelTest sets up): the library
// installed without a window, sound silent, a fixed millisecond clock, and a working folder with
// the game's resource archives (pilot_prepare_folder) whose resource/game.qar the run reads at its
// start-up and writes at its clean-up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PilotOptions {
    int difficulty = 2;          // 1 EASY, 2 NORMAL, 3 HARD
    unsigned seed = 1;           // srand at the start of the run
    bool keep_ship_whole = true; // the harness keeps the ship's hull and shield full
    // Arcade mode (coin credits): switched on after the cheats screen, as the cabinet's setting.
    bool arcade = false;
    int coins = 1;               // arcade: coins inserted (F12) on the main menu before NEW GAME
    // Arcade: in the first level of this world (0-based, -1 never) the ship is not kept whole and
    // the pilot rams the enemies without firing until the last ship is lost; with no credit left
    // it inserts a coin on INSERT COIN and takes CONTINUE.
    int lose_ships_in_world = -1;
    // On the first visit of each world's map: GIVE UP, SAVE/EXIT, the game closed and started
    // again (high scores saved and read back, all state dropped), cheats switched on again,
    // LOAD GAME.
    bool save_on_each_map = false;
    int64_t tick_budget = 2000000;  // the run fails when it has not reached the main menu by then
    // Called after every tick with the number of ticks so far (a soak's sampling); may be null.
    void (*on_tick)(int64_t tick, void* data) = nullptr;
    void* on_tick_data = nullptr;
};

// One confirmed results screen.
struct PilotLevel {
    int world = 0, node = 0;
    bool boss = false, subboss = false;
    int32_t gain = 0;            // TOTAL GAIN as shown
    int32_t new_score = 0;       // YOUR NEW SCORE as shown
    int32_t rank_increase = 0;
    int64_t ticks = 0;           // ticks spent in the level
};

struct PilotSummary {
    bool ok = false;
    std::string error;           // what went wrong (empty when ok)
    int64_t ticks = 0;           // ticks of the whole run
    std::vector<int> worlds_entered;     // g_world each time a new world's map was first shown
    std::vector<int> bosses_defeated;    // the world of each boss level confirmed
    std::vector<int> subbosses_defeated; // the world of each sub-boss level confirmed
    std::vector<PilotLevel> levels;      // every confirmed results screen, in order
    std::vector<int> story_pages;        // the world of each world-story page read
    // Since the run's start or its last CONTINUE: the sum of the gains shown, the levels confirmed.
    int64_t gain_sum = 0;
    int levels_counted = 0;
    // Read when the ending began.
    int32_t score_at_ending = -1;
    int levels_completed_at_ending = -1;
    int endings = 0;             // times the ending screen was entered
    int32_t max_rank = 0;        // the highest g_rank seen on any tick past the main menu
    int rank_cap_violations = 0; // such ticks with g_rank above difficulty + 2
    int ships_lost = 0;
    int game_overs = 0;
    int continues_taken = 0;
    int coins_inserted = 0;
    int saves = 0, loads = 0;
    std::vector<std::string> aftermath; // the AFTERMATH lines as shown
    std::vector<std::string> secrets;   // the UNLOCKED SECRETS rows as shown
    bool back_at_main_menu = false;
};

// Plays one run from the game's start-up to the main menu after the ending.
PilotSummary pilot_play_run(const PilotOptions& options);

// Runs back to back inside the game's own main loop (game_main_loop with a loop hook that gives
// the ticks, as tests/support/soak.h does), the game started up by game_init with the cheats
// unlocked in its resource/game.qar. The pilot plays on a thread of its own, taking turns with
// the loop: pilot_loop_tick, called from the hook before each frame, returns once the pilot holds
// that tick's keys. Each run begins on the screen the last one ended on (the main menu), the
// difficulties in turn from options.difficulty, the seed one up each run; save_on_each_map is not
// taken (the game cannot be closed inside its own loop). After a failed run the pilot holds no key.
void pilot_loop_begin(const PilotOptions& options);
void pilot_loop_tick();
// After the loop: the pilot leaves the run it is in (not counted) and its thread ends.
void pilot_loop_end();
const std::vector<PilotSummary>& pilot_loop_runs();  // the runs finished, in order
int pilot_loop_levels();                             // results confirmed so far, over every run

// Makes folder (existing, empty) a working folder for the game: resource/ with links to the
// build's archives (not its game.qar or snapshot.qar). False when the build's archives are missing.
bool pilot_prepare_folder(const std::string& folder);
// Writes resource/game.qar of the current folder with the genocide and all-weapons cheats
// unlocked (and the cheats menu with them), the default table otherwise. True when written.
bool pilot_unlock_cheats();
