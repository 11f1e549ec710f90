// Loads every resource slot once under a real GL window (textures uploaded) and prints the total
// and per-kind time, the process's peak memory and the size of the resource folder. Then, as a
// screen switch with DynamicResources on does it, it frees the slots and loads one screen's own
// slots, screen by screen, and prints each screen's time (a level: its start, which loads its
// enemies, plus what its screen and its ship draw; the slowest node of each world).
// Run from anywhere: it works in the build folder that holds resource/. Needs an X display.
#include <GL/gl.h>
#include <allegro.h>
// The X headers under AllegroGL name a type Font too.
#define Font X11Font
#include <alleggl.h>
#undef Font
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/list.h"
#include "engine/qar.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/level.h"
#include "game/screen.h"
#include "game/worldmap.h"

namespace {

// Returns which of three print groups a slot name falls in, by plain string comparison against two
// fixed lists, checked pictures first; any name in neither list counts as sprites. Example:
// "level3bg" gives "pictures", "weapon" gives "hud+gui", "player" gives "sprites".
const char* kind_of(const char* name) {
    static const char* pictures[] = {"level1bg", "level2bg", "level3bg", "level4bg", "level5bg", "level6bg",
                                     "world1bg", "world2bg", "world3bg", "world4bg", "world5bg", "world6bg",
                                     "tutobg",   "gameover", "lcomp",    "wcomp",    "intro",    "pc_logo"};
    static const char* frames[] = {"gui_wbo", "guiex", "hud_bhealth", "hud_health", "hud_shield",
                                   "imgs",    "slot",  "warning",     "weapon"};
    for (const char* p : pictures)
        if (strcmp(p, name) == 0) return "pictures";
    for (const char* f : frames)
        if (strcmp(f, name) == 0) return "hud+gui";
    return "sprites";
}

// Allegro comes up before AllegroGL, and the GL settings are cleared before they are set.
// AGL_REQUIRE makes the mode fail rather than take a context without double buffering or a window.
// Any failure returns false, which main reports and ends with 2.
bool open_window() {
    if (allegro_init() != 0 || install_allegro_gl() != 0) return false;
    set_color_depth(32);
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_WINDOWED, TRUE);
    allegro_gl_set(AGL_REQUIRE, AGL_DOUBLEBUFFER | AGL_WINDOWED);
    if (set_gfx_mode(GFX_OPENGL_WINDOWED, 640, 480, 0, 0) != 0) return false;
    // The alpha channel and RGBA8 format are set here, before any slot is loaded, so that every
    // texture uploaded later takes them.
    allegro_gl_use_alpha_channel(TRUE);
    allegro_gl_set_texture_format(GL_RGBA8);
    glEnable(GL_TEXTURE_2D);
    g_gl_ready = 1;
    ent_init();
    return true;
}

// User plus system processor time in milliseconds, for example 1 s and 250000 µs in all gives 1250
// ms.
double cpu_ms() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// What each screen draws besides its own picture (the pictures each screen's frame function uses).
const char* const kIntroSlots[] = {"intro", "pc_logo"};
const char* const kMenuSlots[] = {"gui_wbo", "player"};
const char* const kMapSlots[] = {"gui_wbo", "guiex", "player"};
const char* const kResultsSlots[] = {"lcomp", "gui_wbo", "guiex"};
const char* const kGameOverSlots[] = {"gameover", "gui_wbo"};
// The level screen and its ship: HUD, banner, the ship, its shots, charge effects and the
// effects of hits and deaths.
const char* const kPlaySlots[] = {"hud_health", "hud_shield", "hud_bhealth", "slot", "weapon", "gui_wbo",
                                  "warning", "player", "playere", "shot_a", "shot_b", "shot_c", "elecbolt_a",
                                  "elecbolt_b", "shockwave", "debris_a", "debris_b", "glimmer_a", "glimmer_b",
                                  "shield", "sorb", "pws"};

// N is taken from the array itself, so each slot list needs no separate count; each name is looked
// up, then loaded.
template <size_t N>
void load_named(const char* const (&names)[N]) {
    for (const char* n : names) res_slot_get(res_slot_find(n));
}

// The second font is loaded only for the main menu and the world maps.
void load_fonts(bool both) {
    res_slot_get(&g_slot_font1);
    if (both) res_slot_get(&g_slot_font2);
}

// Frees every slot the game layer frees on a screen switch, runs load, and returns its time in ms.
template <typename F>
double screen_switch_ms(F load) {
    // Freeing runs outside the timed span. The first glFinish keeps earlier GL work from being
    // billed to this load; the second makes sure the uploads it queued have finished before the
    // clock stops.
    game_free_images();
    glFinish();
    auto t = std::chrono::steady_clock::now();
    load();
    glFinish();
    return ms_since(t);
}

// worst is passed by reference, so across all calls it ends as the largest time printed.
void print_screen(const char* name, double ms, double& worst) {
    printf("screen %-22s %6.1f ms\n", name, ms);
    if (ms > worst) worst = ms;
}

// Dynamic resources are switched on and difficulty 3 is set before any level is started, so every
// level start loads its enemies at that difficulty.
void per_screen_times() {
    g_cfg_dynamic_resources = 1;
    g_difficulty = 3;
    double worst = 0;
    print_screen("intro", screen_switch_ms([] {
                     load_named(kIntroSlots);
                     load_fonts(false);
                 }),
                 worst);
    print_screen("main menu", screen_switch_ms([] {
                     load_named(kMenuSlots);
                     load_fonts(true);
                 }),
                 worst);
    for (int w = 0; w < 6; w++) {
        char name[32];
        snprintf(name, sizeof name, "world map %d", w + 1);
        print_screen(name, screen_switch_ms([w] {
                         res_slot_get(&g_slot_world_bg[w]);
                         load_named(kMapSlots);
                         load_fonts(true);
                     }),
                     worst);
    }
    // Of each world's twelve nodes, only those whose start left entities, live or pending, count
    // as levels; if none does, node 0 is printed with 0 ms.
    for (int w = 0; w < 6; w++) {
        double slowest = 0;
        int slowest_node = 0;
        g_world = static_cast<uint8_t>(w);
        worldmap_setup(1);
        for (int node = 0; node < 12; node++) {
            g_node = node;
            bool has_level = false;
            double ms = screen_switch_ms([&] {
                g_screen = 255;
                level_start();
                has_level = g_entities || g_entities_pending;
                res_slot_get(&g_slot_level_bg[w]);
                load_named(kPlaySlots);
                load_fonts(false);
            });
            // Clearing happens after the timing, so the next node starts from no entities and
            // their teardown is not billed to any screen.
            ent_clear_all();
            if (has_level && ms > slowest) {
                slowest = ms;
                slowest_node = node;
            }
        }
        char name[40];
        snprintf(name, sizeof name, "level world %d (node %d)", w + 1, slowest_node);
        print_screen(name, slowest, worst);
    }
    print_screen("results", screen_switch_ms([] {
                     load_named(kResultsSlots);
                     res_slot_get(&g_slot_wcomp);
                     load_fonts(false);
                 }),
                 worst);
    print_screen("game over", screen_switch_ms([] {
                     load_named(kGameOverSlots);
                     load_fonts(false);
                 }),
                 worst);
    print_screen("tutorial", screen_switch_ms([] {
                     res_slot_get(&g_slot_tutobg);
                     res_slot_get(&g_slot_drone);
                     load_named(kPlaySlots);
                     load_fonts(false);
                 }),
                 worst);
    // The target is printed for the reader only; nothing here acts on it or sets the exit status.
    printf("slowest screen switch %.1f ms (target < 100 ms)\n", worst);
}

}  // namespace

// The program moves to the parent folder only when resource/ is readable beside the executable's
// folder; otherwise it stays in the current folder. A failed move ends with 1.
int main() {
    std::string dir = sys_exe_dir();
    if (!dir.empty()) {
        if (access((dir + "/../resource").c_str(), R_OK) == 0 && chdir((dir + "/..").c_str()) != 0) return 1;
    }
    if (!open_window()) {
        fprintf(stderr, "resource_load: no OpenGL window (is DISPLAY set?)\n");
        return 2;
    }
    struct Kind {
        const char* name;
        double ms;
        int slots, frames;
    } kinds[] = {{"sprites", 0, 0, 0}, {"pictures", 0, 0, 0}, {"hud+gui", 0, 0, 0}, {"fonts", 0, 0, 0}};
    // Unknown kind names fall back to the sprites row; kind_of never returns "fonts", so that row
    // is filled only by the font loop below.
    auto kind = [&](const char* k) -> Kind& {
        for (Kind& x : kinds)
            if (strcmp(x.name, k) == 0) return x;
        return kinds[0];
    };
    double cpu_start = cpu_ms();
    auto start = std::chrono::steady_clock::now();
    // Every animation slot is loaded once, and each load's time, slot count and frame count are
    // added to its kind's row.
    for (int i = 0; i < g_res_anim_slot_count; i++) {
        Animation** slot = res_anim_slot(i);
        auto t = std::chrono::steady_clock::now();
        Animation* a = res_slot_get(slot);
        Kind& k = kind(kind_of(res_slot_name(slot)));
        k.ms += ms_since(t);
        k.slots++;
        k.frames += static_cast<int>(a->frame_count);
    }
    // Each font counts as 256 frames, whatever it holds.
    for (Font** f : {&g_slot_font1, &g_slot_font2}) {
        auto t = std::chrono::steady_clock::now();
        res_slot_get(f);
        kinds[3].ms += ms_since(t);
        kinds[3].slots++;
        kinds[3].frames += 256;
    }
    // The per-kind times do not wait for the GPU; the total does, through this glFinish.
    glFinish();
    double total = ms_since(start);
    double cpu = cpu_ms() - cpu_start;
    int slots = 0;
    for (const Kind& k : kinds) {
        printf("%-9s %3d slots %4d frames %8.1f ms\n", k.name, k.slots, k.frames, k.ms);
        slots += k.slots;
    }
    printf("total     %3d slots             %8.1f ms (all at once), processor time %.1f ms\n", slots, total, cpu);
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    // On Linux ru_maxrss is in kilobytes, so 204800 prints as 200.0 MB.
    printf("peak memory %.1f MB\n", ru.ru_maxrss / 1024.0);
    long long bytes = 0;
    int files = 0;
    // Paths that cannot be stat'ed are skipped and counted neither as files nor as bytes.
    for (size_t i = 0; i < g_res_known_path_count; i++) {
        struct stat st;
        if (stat(g_res_known_paths[i], &st) == 0) {
            bytes += st.st_size;
            files++;
        }
    }
    printf("resource/ %d known files, %.2f MB (target < 20 MB)\n", files, bytes / 1048576.0);
    // This runs after the totals, because it frees slots and reloads them screen by screen.
    per_screen_times();
    res_free_slots();
    // g_slot_imgs is destroyed on its own after the slots are freed, and its pointer is set to
    // null so that nothing is left pointing at the destroyed animation.
    anim_destroy(g_slot_imgs);
    g_slot_imgs = nullptr;
    return 0;
}
