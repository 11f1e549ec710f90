// Loads every resource slot once under a real GL window (textures uploaded) and prints the total
// and per-kind time, the process's peak memory and the size of the resource folder.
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
#include "engine/qar.h"
#include "engine/res.h"

namespace {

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

bool open_window() {
    if (allegro_init() != 0 || install_allegro_gl() != 0) return false;
    set_color_depth(32);
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_WINDOWED, TRUE);
    allegro_gl_set(AGL_REQUIRE, AGL_DOUBLEBUFFER | AGL_WINDOWED);
    if (set_gfx_mode(GFX_OPENGL_WINDOWED, 640, 480, 0, 0) != 0) return false;
    allegro_gl_use_alpha_channel(TRUE);
    allegro_gl_set_texture_format(GL_RGBA8);
    glEnable(GL_TEXTURE_2D);
    g_gl_ready = 1;
    return true;
}

double cpu_ms() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main() {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        std::string dir(exe);
        dir = dir.substr(0, dir.rfind('/'));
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
    auto kind = [&](const char* k) -> Kind& {
        for (Kind& x : kinds)
            if (strcmp(x.name, k) == 0) return x;
        return kinds[0];
    };
    double cpu_start = cpu_ms();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < g_res_anim_slot_count; i++) {
        Animation** slot = res_anim_slot(i);
        auto t = std::chrono::steady_clock::now();
        Animation* a = res_slot_get(slot);
        Kind& k = kind(kind_of(res_slot_name(slot)));
        k.ms += ms_since(t);
        k.slots++;
        k.frames += static_cast<int>(a->frame_count);
    }
    for (Font** f : {&g_slot_font1, &g_slot_font2}) {
        auto t = std::chrono::steady_clock::now();
        res_slot_get(f);
        kinds[3].ms += ms_since(t);
        kinds[3].slots++;
        kinds[3].frames += 256;
    }
    glFinish();
    double total = ms_since(start);
    double cpu = cpu_ms() - cpu_start;
    int slots = 0;
    for (const Kind& k : kinds) {
        printf("%-9s %3d slots %4d frames %8.1f ms\n", k.name, k.slots, k.frames, k.ms);
        slots += k.slots;
    }
    printf("total     %3d slots             %8.1f ms (target < 300 ms), processor time %.1f ms\n", slots, total, cpu);
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    printf("peak memory %.1f MB\n", ru.ru_maxrss / 1024.0);
    long long bytes = 0;
    int files = 0;
    for (size_t i = 0; i < g_res_known_path_count; i++) {
        struct stat st;
        if (stat(g_res_known_paths[i], &st) == 0) {
            bytes += st.st_size;
            files++;
        }
    }
    printf("resource/ %d known files, %.2f MB (target < 20 MB)\n", files, bytes / 1048576.0);
    res_free_slots();
    anim_destroy(g_slot_imgs);
    g_slot_imgs = nullptr;
    return 0;
}
