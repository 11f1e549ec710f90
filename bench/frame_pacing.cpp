// Runs the real main loop (frame begin, a trivial frame function, frame end) on a real window
// and prints logic ticks per second, frames per second and the process's CPU share, for each way
// the frame end may rest. Usage: frame_pacing [seconds per mode, default 10]. Needs an X display.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/list.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "game/game.h"

static long g_ticks_seen = 0;
static void count_ticks() {
    if (g_tick) g_ticks_seen++;
}

// A box waits for a click, which nobody gives in a run under xvfb-run: what the engine would show
// goes to the console.
static void box_to_console(const char* text) {
    size_t n = strlen(text);
    fprintf(stderr, "frame_pacing: %s%s", text, n && text[n - 1] == '\n' ? "" : "\n");
}

static double cpu_seconds() {
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

int main(int argc, char** argv) {
    double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    plat_set_message_box(box_to_console);
    // The game runs one copy per folder, and its refusal is a box that waits for a click: a
    // second benchmark in this folder says so here and ends.
    std::string dir = sys_exe_dir();
    if (!plat_lock_folder(dir.c_str())) {
        fprintf(stderr, "frame_pacing: another program of the game runs from %s\n", dir.c_str());
        return 1;
    }
    if (!engine_init()) return 1;
    if (!game_init()) return 1;
    struct Mode {
        const char* name;
        int battery;
        uint8_t multi;
    } modes[] = {{"BatteryConserver=1", 1, 0}, {"BatteryConserver=0 MultiFriendly=1", 0, 1},
                 {"BatteryConserver=0 MultiFriendly=0", 0, 0}};
    for (const Mode& m : modes) {
        g_cfg_battery_conserver = m.battery;
        g_cfg_multi_friendly = m.multi;
        g_frame_fn = count_ticks;
        g_ticks_seen = 0;
        long frames = 0;
        double cpu0 = cpu_seconds();
        auto t0 = std::chrono::steady_clock::now();
        double wall = 0;
        while (wall < seconds && !g_quit) {
            frame_begin();
            g_frame_fn();
            frame_end();
            frames++;
            wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        double cpu = cpu_seconds() - cpu0;
        printf("mode=\"%s\" seconds=%.1f ticks_per_s=%.2f frames_per_s=%.1f cpu_share=%.1f%%\n", m.name, wall,
               g_ticks_seen / wall, frames / wall, 100.0 * cpu / wall);
        fflush(stdout);
    }
    g_cfg_battery_conserver = 0;
    g_cfg_multi_friendly = 1;
    // Nothing was played: no high-score table to save (and beside the benchmark no resource/ to
    // save it in, nor a player's table to write over).
    g_hiscores_loaded = 0;
    game_cleanup();
    engine_exit();
    return 0;
}
