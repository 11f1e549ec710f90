// The pace of busy scenes on the real engine, game and 60 Hz timer, at difficulty 3, 10 s each
// after a warm-up, one line per scene and video mode: logic ticks and frames per second, the
// median and 99th-percentile frame time (frame begin to frame end), the live entities, mean and
// most, and the page faults the process took per frame (the allocator handing the driver fresh
// pages shows here whatever else runs on the machine). The scenes:
// - the level screen of the busiest level of each world, its ship kept alive, turning and firing,
//   after the respawn wait;
// - every boss and sub-boss fight, the ship kept alive, facing the boss (or the nearest of its
//   parts) and firing the weapons a run owns there in turn, the boss and its parts kept whole so
//   that the fight runs at full strength for the whole measure;
// - the ending's fireworks (its pages from the sixth on, one rocket every other second).
// Usage: frame_cost [seed [seconds [levels|fights|ending]]]   (both modes, 640x480 and 1024x768,
//        windowed; every scene, or only the busy levels, the fights or the ending's fireworks)
//        frame_cost --mode W H seed seconds [kind]   (one mode; what the first form runs per mode)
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
#include "engine/platform.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/level.h"
#include "game/screen.h"
#include "game/story.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"

namespace {

// The level of each world with the most live entities at difficulty 3 (their mean over twelve
// seconds of play after the ship is in, ship firing; every level was run so).
enum SceneKind { LEVEL, FIGHT, ENDING };
struct Scene {
    SceneKind kind;
    int world, node;
    const char* name;     // fights: the boss; printed after the level
    uint8_t weapons;      // fights: bit i, weapon i + 1 owned by a run that has come this far
    uint32_t parts[2];    // fights: the states of the boss's parts, kept whole with it
};
const Scene kScenes[] = {
    {LEVEL, 0, 7, nullptr, 0, {0, 0}},
    {LEVEL, 1, 0, nullptr, 0, {0, 0}},
    {LEVEL, 2, 5, nullptr, 0, {0, 0}},
    {LEVEL, 3, 6, nullptr, 0, {0, 0}},
    {LEVEL, 4, 5, nullptr, 0, {0, 0}},
    {LEVEL, 5, 7, nullptr, 0, {0, 0}},
    // The six bosses, then the six sub-bosses.
    {FIGHT, 0, 0, "triton", 0x03, {ES_TRITON_FAN, 0}},
    {FIGHT, 1, 0, "jormungand", 0x07, {ES_JOR_SEGMENT, 0}},
    {FIGHT, 2, 1, "pearl", 0x0f, {ES_PEARL_SHELL, 0}},
    {FIGHT, 3, 0, "zero", 0x1f, {ES_ZERO_PART, 0}},
    {FIGHT, 4, 0, "satellite", 0x3f, {ES_SATELLITE_PART, 0}},
    {FIGHT, 5, 4, "freya", 0x3f, {ES_FREYA_RING, 0}},
    {FIGHT, 0, 5, "dronel", 0x03, {0, 0}},
    {FIGHT, 1, 3, "beehive", 0x07, {0, 0}},
    {FIGHT, 2, 3, "waterel", 0x0f, {0, 0}},
    {FIGHT, 3, 4, "snowhead", 0x1f, {0, 0}},
    {FIGHT, 4, 3, "harrier", 0x3f, {0, 0}},
    {FIGHT, 5, 2, "deva", 0x3f, {0, 0}},
    {ENDING, 0, 0, "fireworks", 0, {0, 0}},
};

std::string exe_dir() {
    std::string dir = sys_exe_dir();
    return dir.empty() ? "." : dir;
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

// The fight in progress: its row and the boss (the deva fights without the boss role).
const Scene* s_fight;
Entity* s_fought;
int s_fight_ticks, s_weapon;  // the fight pilot's clock and its weapon (0-based)

bool kept_whole(const Entity* e) {
    if (e == s_fought || e == g_boss) return true;
    for (uint32_t p : s_fight->parts)
        if (p && e->state == p) return true;
    return false;
}

// The fight's pilot: the boss and its parts made whole, the ship facing the nearest of them
// (led by its velocity), holding a distance, firing, and taking the next owned weapon every
// three seconds of game time.
void fight_controls(bool in_play) {
    if (s_fought && !ent_alive(s_fought)) s_fought = g_boss;
    Entity* aim = nullptr;
    float best = 0;
    for (ListNode* n = g_entities; n; n = n->next) {
        Entity* e = static_cast<Entity*>(n->data);
        if ((e->flags & EF_DEAD) || !kept_whole(e)) continue;
        e->hull = e->shown_hull = e->max_hull;
        if (!g_player) continue;
        float d = ent_distance(g_player, e);
        if (!aim || d < best) aim = e, best = d;
    }
    if (!g_player || !g_tick || !in_play) return;
    // Counted in ticks: on a loaded machine two seconds of frames may be too few ticks for the
    // slow weapons to charge.
    if (s_fight_ticks++ % 180 == 0) {
        for (int k = 0; k < 6; ++k) {
            s_weapon = (s_weapon + 1) % 6;
            if (s_fight->weapons & (1u << s_weapon)) break;
        }
        g_controls[CTL_WEAPON1 + s_weapon].active = 1;
    }
    g_controls[CTL_ACTION].active = 1;
    if (!aim) return;
    float lead = best / 4.5f;
    g_player->angle = g_player->target_angle =
        ent_angle_to_point(g_player, aim->x + aim->vx * lead, aim->y + aim->vy * lead) + 1.570796f;
    if (best > 220) g_controls[CTL_UP].active = 1;
    else if (best < 140) g_controls[CTL_DOWN].active = 1;
}

// One main-loop iteration; the pilot holds fire, turns and thrusts, and takes the ship from the
// respawn menu as soon as it is offered (the menu engine's hand-off, with its wait skipped).
bool s_had_tick;
bool s_failed;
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
    // Fire takes the ship from the respawn menu; held on while the menu goes (its resume request
    // pending) it would only respawn again and again and the level would never get back to play.
    bool in_play = g_menu_state == MENU_NONE && g_menu_request == MENU_NONE;
    if (g_tick && g_menu_state == MENU_RESPAWN) g_controls[CTL_ACTION].active = 1;
    if (s_fight) {
        fight_controls(in_play);
    } else if (in_play && g_tick && g_frame_fn == screen_level) {
        g_controls[CTL_ACTION].active = 1;
        g_controls[i % 120 < 60 ? CTL_RIGHT : CTL_UP].active = 1;
    }
    FrameFn fn = g_frame_fn;
    if (fn) fn();
    frame_end();
}

// The ending from its sixth page, where the fireworks begin, as its screen switch leaves it.
void ending_start() {
    g_score = 0;
    g_rank = 0;
    game_set_screen(SCREEN_ENDING);
    g_story_page = 6;
}

void start_fight(const Scene& s) {
    for (int k = 0; k < 6; ++k) g_weapon_owned[k] = (s.weapons >> k) & 1;
    level_start();
    s_fight = &s;
    s_fought = g_boss;
    s_fight_ticks = 0;
    s_weapon = 0;
    // The deva alone takes no boss role.
    for (ListNode* n = g_entities; n && !s_fought; n = n->next) {
        Entity* e = static_cast<Entity*>(n->data);
        if (e->state == ES_DEVA) s_fought = e;
    }
    for (ListNode* n = g_entities_pending; n && !s_fought; n = n->next) {
        Entity* e = static_cast<Entity*>(n->data);
        if (e->state == ES_DEVA) s_fought = e;
    }
}

void run_scene(const Scene& s, int w, int h, unsigned seed, double seconds) {
    g_difficulty = 3;
    g_lives = 3;
    g_world = static_cast<uint8_t>(s.world);
    worldmap_setup(1);
    g_node = s.node;
    g_screen = 255;
    g_frame_fn = screen_level;
    s_fight = nullptr;
    s_fought = nullptr;
    // No menu is up or asked for (the game's start asks for the main menu).
    g_menu_state = MENU_NONE;
    g_menu_request = MENU_NONE;
    srand(seed);
    // Every run owns the first weapon; a fight, what the run owns by then.
    for (int k = 0; k < 6; ++k) g_weapon_owned[k] = k == 0;
    if (s.kind == LEVEL) level_start();
    if (s.kind == FIGHT) start_fight(s);
    if (s.kind == ENDING) ending_start();
    const FrameFn scene_fn = g_frame_fn;
    int i = 0;
    // The respawn wait, then two seconds of play.
    for (double t0 = now_ms(); s.kind != ENDING && !g_player && now_ms() - t0 < 10000 && !g_quit; i++) frame(i);
    for (double t0 = now_ms(); now_ms() - t0 < 2000 && !g_quit; i++) frame(i);
    int32_t shots = g_shots_fired;
    std::vector<double> frame_ms;
    long ticks = 0, entity_sum = 0;
    int entity_max = 0;
    double start = now_ms(), end = start;
    long faults = minor_faults();
    while (end - start < seconds * 1000 && !g_quit && g_frame_fn == scene_fn) {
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
    std::string name = s.kind == ENDING ? std::string("ending_") + s.name
                                        : "w" + std::to_string(s.world + 1) + "_n" + std::to_string(s.node) +
                                              (s.name ? std::string("_") + s.name : std::string());
    printf("scene=%s mode=%dx%d seed=%u seconds=%.1f ticks_per_s=%.2f frames_per_s=%.1f frame_med_ms=%.2f "
           "frame_p99_ms=%.2f entities_mean=%.0f entities_max=%d faults_per_frame=%.1f\n",
           name.c_str(), w, h, seed, wall, ticks / wall, frame_ms.size() / wall, pct(0.5), pct(0.99),
           ticks ? static_cast<double>(entity_sum) / ticks : 0.0, entity_max,
           frame_ms.empty() ? 0.0 : static_cast<double>(faults) / frame_ms.size());
    fflush(stdout);
    s_fight = nullptr;
    s_fought = nullptr;
    ent_clear_all();
    // A level or fight whose ship never fired in five seconds of game time (time for a switch
    // and the slowest weapon's charge) measured something else.
    if (s.kind != ENDING && ticks >= 300 && g_shots_fired == shots) {
        fprintf(stderr, "frame_cost: the ship fired no shot in %s\n", name.c_str());
        s_failed = true;
    }
}

// "" runs every scene.
bool scene_wanted(const Scene& s, const std::string& only) {
    static const char* const kNames[] = {"levels", "fights", "ending"};
    return only.empty() || only == kNames[s.kind];
}

int run_mode(int w, int h, unsigned seed, double seconds, const std::string& only) {
    std::string dir = exe_dir();
    // The game runs one copy per folder, and its refusal is a box that waits for a click: a
    // second benchmark in this folder says so here and ends, before it writes the settings.
    if (!plat_lock_folder(dir.c_str())) {
        fprintf(stderr, "frame_cost: another program of the game runs from %s\n", dir.c_str());
        return 1;
    }
    if (!write_settings(dir, w, h)) return 1;
    if (!engine_init()) return 1;
    if (!game_init()) return 1;
    // The data set is beside the bench folder, in the build folder.
    if (chdir((dir + "/..").c_str()) != 0) return 1;
    for (const Scene& s : kScenes)
        if (scene_wanted(s, only)) run_scene(s, w, h, seed, seconds);
    game_cleanup();
    // Shut-down writes the settings where they were read, not into the build folder.
    if (chdir(dir.c_str()) != 0) return 1;
    engine_exit();
    return s_failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 6 && strcmp(argv[1], "--mode") == 0)
        return run_mode(atoi(argv[2]), atoi(argv[3]), static_cast<unsigned>(atoi(argv[4])), atof(argv[5]),
                        argc > 6 ? argv[6] : "");
    unsigned seed = argc > 1 ? static_cast<unsigned>(atoi(argv[1])) : 1;
    double seconds = argc > 2 ? atof(argv[2]) : 10.0;
    std::string only = argc > 3 ? argv[3] : "";
    if (!only.empty() && only != "levels" && only != "fights" && only != "ending") {
        fprintf(stderr, "frame_cost: unknown scene kind %s (levels, fights or ending)\n", only.c_str());
        return 2;
    }
    std::string self = exe_dir() + "/frame_cost";
    int status = 0;
    const int modes[2][2] = {{640, 480}, {1024, 768}};
    for (const auto& m : modes) {
        std::string cmd = "'" + self + "' --mode " + std::to_string(m[0]) + " " + std::to_string(m[1]) + " " +
                          std::to_string(seed) + " " + std::to_string(seconds) + (only.empty() ? "" : " " + only);
        if (std::system(cmd.c_str()) != 0) status = 1;
    }
    return status;
}
