// The pace of busy levels on the real engine, game and 60 Hz timer: the level screen of the
// busiest level of each world at difficulty 3, its ship kept alive, turning and firing, 10 s
// after the respawn wait and a warm-up. One line per scene and video mode: logic ticks and
// frames per second, the median and 99th-percentile frame time (frame begin to frame end), the
// live entities, mean and most, and the page faults the process took per frame (the allocator
// handing the driver fresh pages shows here whatever else runs on the machine).
// Usage: frame_cost [seed [seconds]]   (both modes, 640x480 and 1024x768, windowed)
//        frame_cost --mode W H seed seconds   (one mode; what the first form runs per mode)
// Needs an X display at least 1024x768 (xvfb-run -a -s "-screen 0 1280x1024x24").
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/list.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/level.h"
#include "game/screen.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"

namespace {

// The level of each world with the most live entities at difficulty 3 (their mean over twelve
// seconds of play after the ship is in, ship firing; every level was run so).
struct Scene {
    int world, node;
};
const Scene kScenes[6] = {{0, 7}, {1, 0}, {2, 5}, {3, 6}, {4, 5}, {5, 7}};

std::string exe_dir() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = 0;
    std::string dir(path);
    return dir.substr(0, dir.rfind('/'));
}

bool write_settings(const std::string& dir, int w, int h) {
    FILE* f = fopen((dir + "/system.cfg").c_str(), "w");
    if (!f) return false;
    fprintf(f,
            "[Audio]\nEnable = 0\n[Video]\nWidth = %d\nHeight = %d\nDepth = -1\nWindowed = 1\nParticleLimit = 80\n"
            "[System]\nFirstRun = 0\nSkipIntro = 1\nMultiFriendly = 0\nLogging = 0\nBatteryConserver = 0\n",
            w, h);
    fclose(f);
    return true;
}

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long minor_faults() {
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_minflt;
}

int live_entities() {
    int n = 0;
    for (ListNode* it = g_entities; it; it = it->next) n++;
    return n;
}

// One main-loop iteration; the pilot holds fire, turns and thrusts, and takes the ship from the
// respawn menu as soon as it is offered (the menu engine's hand-off, with its wait skipped).
bool s_had_tick;
void frame(int i) {
    frame_begin();
    s_had_tick = g_tick != 0;
    if (g_menu_request == MENU_RESPAWN) {
        g_menu_state = MENU_RESPAWN;
        g_menu_request = MENU_NONE;
        g_screen_ticks = 299;
    }
    if (g_menu_state == MENU_RESPAWN && g_player) g_menu_state = MENU_NONE;
    if (g_player) {
        g_player->hull = g_player->shown_hull = 100;
        g_player->shield = g_player->shown_shield = 100;
    }
    if (g_tick) {
        g_controls[CTL_ACTION].active = 1;
        g_controls[i % 120 < 60 ? CTL_RIGHT : CTL_UP].active = 1;
    }
    FrameFn fn = g_frame_fn;
    if (fn) fn();
    frame_end();
}

void run_scene(const Scene& s, int w, int h, unsigned seed, double seconds) {
    g_difficulty = 3;
    g_lives = 3;
    g_world = static_cast<uint8_t>(s.world);
    worldmap_setup(1);
    g_node = s.node;
    g_screen = 255;
    g_frame_fn = screen_level;
    // No menu is up or asked for (the game's start asks for the main menu).
    g_menu_state = MENU_NONE;
    g_menu_request = MENU_NONE;
    srand(seed);
    level_start();
    int i = 0;
    // The respawn wait, then two seconds of play.
    for (double t0 = now_ms(); !g_player && now_ms() - t0 < 10000 && !g_quit; i++) frame(i);
    for (double t0 = now_ms(); now_ms() - t0 < 2000 && !g_quit; i++) frame(i);
    std::vector<double> frame_ms;
    long ticks = 0, entity_sum = 0;
    int entity_max = 0;
    double start = now_ms(), end = start;
    long faults = minor_faults();
    while (end - start < seconds * 1000 && !g_quit && g_frame_fn == screen_level) {
        double t = now_ms();
        frame(i++);
        end = now_ms();
        frame_ms.push_back(end - t);
        if (s_had_tick) {
            ticks++;
            int n = live_entities();
            entity_sum += n;
            entity_max = std::max(entity_max, n);
        }
    }
    faults = minor_faults() - faults;
    double wall = (end - start) / 1000;
    std::sort(frame_ms.begin(), frame_ms.end());
    auto pct = [&](double p) {
        return frame_ms.empty() ? 0.0 : frame_ms[std::min(frame_ms.size() - 1, static_cast<size_t>(p * frame_ms.size()))];
    };
    printf("scene=w%d_n%d mode=%dx%d seed=%u seconds=%.1f ticks_per_s=%.2f frames_per_s=%.1f frame_med_ms=%.2f "
           "frame_p99_ms=%.2f entities_mean=%.0f entities_max=%d faults_per_frame=%.1f\n",
           s.world + 1, s.node, w, h, seed, wall, ticks / wall, frame_ms.size() / wall, pct(0.5), pct(0.99),
           ticks ? static_cast<double>(entity_sum) / ticks : 0.0, entity_max,
           frame_ms.empty() ? 0.0 : static_cast<double>(faults) / frame_ms.size());
    fflush(stdout);
    ent_clear_all();
}

int run_mode(int w, int h, unsigned seed, double seconds) {
    std::string dir = exe_dir();
    if (!write_settings(dir, w, h)) return 1;
    if (!engine_init()) return 1;
    if (!game_init()) return 1;
    // The data set is beside the bench folder, in the build folder.
    if (chdir((dir + "/..").c_str()) != 0) return 1;
    for (const Scene& s : kScenes) run_scene(s, w, h, seed, seconds);
    game_cleanup();
    // Shut-down writes the settings where they were read, not into the build folder.
    if (chdir(dir.c_str()) != 0) return 1;
    engine_exit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 6 && strcmp(argv[1], "--mode") == 0)
        return run_mode(atoi(argv[2]), atoi(argv[3]), static_cast<unsigned>(atoi(argv[4])), atof(argv[5]));
    unsigned seed = argc > 1 ? static_cast<unsigned>(atoi(argv[1])) : 1;
    double seconds = argc > 2 ? atof(argv[2]) : 10.0;
    std::string self = exe_dir() + "/frame_cost";
    int status = 0;
    const int modes[2][2] = {{640, 480}, {1024, 768}};
    for (const auto& m : modes) {
        std::string cmd = "'" + self + "' --mode " + std::to_string(m[0]) + " " + std::to_string(m[1]) + " " +
                          std::to_string(seed) + " " + std::to_string(seconds);
        if (std::system(cmd.c_str()) != 0) status = 1;
    }
    return status;
}
