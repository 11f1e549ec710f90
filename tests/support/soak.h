// Long runs of the whole game: the engine with its window, game start-up and the real main loop,
// with the clock injected, so that game time passes as fast as the frames are drawn. Every
// iteration of the loop carries one logic tick (the loop hook raises the flag the 60 Hz timer
// raises; the real timers are taken away) and the millisecond clock advances 1/60 s with it.
// Every game minute the live entities, the spare records, the menu elements, the flash texts,
// the sound clips and the process's resident memory are sampled.
// Modes: the arcade attract cycle with no input (intro, main menu, top ten, by their timeouts),
// and the test pilot (tests/support/pilot.h) playing runs back to back, in the loop.
// Header only and free of the test framework: bench/soak and tests/gl_soak share it (with
// tests/support/pilot.cpp).
#pragma once
#include <allegro.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/list.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "entities/ent.h"
#include "entities/flash.h"
#include "game/game.h"
#include "game/hiscore.h"
#include "game/level.h"
#include "game/screen.h"
#include "game/story.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"
#include "support/pilot.h"

namespace soak {

constexpr int kMinute = 60 * 60;  // ticks

inline int list_length(const ListNode* n) {
    int k = 0;
    for (; n; n = n->next) ++k;
    return k;
}

inline long resident_kb() {
    long size = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return -1;
    if (fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
    fclose(f);
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

inline const char* screen_name() {
    struct Named {
        FrameFn fn;
        const char* name;
    };
    static const Named kNames[] = {
        {screen_intro, "intro"},           {screen_main_menu, "main_menu"},
        {screen_world_map, "world_map"},   {screen_level, "level"},
        {screen_level_complete, "results"},
        {screen_game_over, "game_over"},   {screen_hiscore_entry, "name_entry"},
        {screen_ending, "ending"},         {screen_tutorial, "tutorial"},
    };
    for (const Named& n : kNames)
        if (g_frame_fn == n.fn) return n.name;
    return "other";
}

struct Sample {
    int minute = 0;
    int entities = 0;  // live and pending
    int pool = 0;      // spare records
    int gui = 0;       // menu elements
    int flashes = 0;   // flash texts
    int clips = 0;     // music and effect clips
    long rss_kb = 0;
    int runs = 0;      // attract cycles or pilot runs finished so far
    int levels = 0;    // levels completed (pilot)
    const char* screen = "";
};

inline void print_sample(FILE* out, const Sample& s) {
    fprintf(out,
            "minute=%d screen=%s runs=%d levels=%d entities=%d pool=%d gui=%d flashes=%d clips=%d rss_kb=%ld\n",
            s.minute, s.screen, s.runs, s.levels, s.entities, s.pool, s.gui, s.flashes, s.clips, s.rss_kb);
    fflush(out);
}

enum Mode { ATTRACT, PILOT };

struct Options {
    Mode mode = ATTRACT;
    int minutes = 60;
    unsigned seed = 1;
    std::string data_dir;     // the build folder that holds resource/
    bool sound = true;        // the library's ALSA driver on the null device
    PilotOptions pilot;       // PILOT: the first run's difficulty and seed (see pilot_loop_begin)
    FILE* print = nullptr;    // each sample as it is taken
    void (*after_start)() = nullptr;  // called once the engine is up, in the working folder
    // false: the window is up but nothing is drawn (`g_gl_ready` 0 from start-up on, so no
    // texture is ever made): the game's logic, lists, slots and sound at many times the pace.
    bool draw = true;
};

struct Result {
    bool started = false;
    std::string error;
    std::vector<Sample> samples;
    int runs = 0;
    bool sound_on = false;
    std::vector<PilotSummary> pilot_runs;  // PILOT: every run finished
};

// ---- The run ----

struct RunState {
    Options opt;
    Result* result = nullptr;
    uint64_t ticks = 0;
    uint32_t clock_ms = 0;
    FrameFn last_fn = nullptr;
    int cycles = 0;
};
inline RunState& rs() {
    static RunState s;
    return s;
}

inline uint32_t clock_ms() { return rs().clock_ms; }

inline Sample take_sample(int minute) {
    RunState& s = rs();
    Sample m;
    m.minute = minute;
    m.entities = list_length(g_entities) + list_length(g_entities_pending);
    m.pool = g_entity_pool_count;
    m.gui = list_length(g_gui_elements);
    m.flashes = list_length(g_flash_texts);
    m.clips = list_length(g_snd_music) + list_length(g_snd_sfx);
    m.rss_kb = resident_kb();
    m.runs = s.opt.mode == ATTRACT ? s.cycles : static_cast<int>(pilot_loop_runs().size());
    m.levels = s.opt.mode == PILOT ? pilot_loop_levels() : 0;
    m.screen = screen_name();
    return m;
}

inline void loop_hook() {
    RunState& s = rs();
    if (s.ticks % kMinute == 0) {
        Sample m = take_sample(static_cast<int>(s.ticks / kMinute));
        s.result->samples.push_back(m);
        if (s.opt.print) print_sample(s.opt.print, m);
    }
    if (s.ticks >= static_cast<uint64_t>(s.opt.minutes) * kMinute) {
        g_quit = 1;  // this iteration still runs, without a tick
        return;
    }
    ++s.ticks;
    s.clock_ms = static_cast<uint32_t>(s.ticks * 1000 / 60);
    g_timer_tick = 1;
    if (s.ticks % 60 == 0) g_timer_second = 1;
    // An attract cycle ends where the next intro begins.
    if (g_frame_fn != s.last_fn) {
        if (g_frame_fn == screen_intro && s.last_fn) s.cycles += 1;
        s.last_fn = g_frame_fn;
    }
    if (s.opt.mode == PILOT) pilot_loop_tick();
}

inline std::string exe_dir() {
    std::string dir = sys_exe_dir();
    return dir.empty() ? "." : dir;
}

// The settings the engine reads beside the executable: a 640x480 window, sound on the ALSA null
// device. What differs between the modes is set after start-up, so runs side by side may share
// the file (it is written whole under another name and moved into place).
inline bool write_settings(const std::string& dir, bool sound) {
    std::string tmp = dir + "/system.cfg.soak" + std::to_string(getpid());
    FILE* f = fopen(tmp.c_str(), "w");
    if (!f) return false;
    fprintf(f,
            "[Audio]\nEnable = %d\n\n[Video]\nWidth = 640\nHeight = 480\nDepth = -1\nWindowed = 1\nParticleLimit = 80\n\n"
            "[System]\nFirstRun = 0\nSkipIntro = 0\nMultiFriendly = 0\nLogging = 0\nBatteryConserver = 0\n"
            "CenterWindow = 0\n\n[sound]\nalsa_device = null\n",
            sound ? 1 : 0);
    fclose(f);
    return rename(tmp.c_str(), (dir + "/system.cfg").c_str()) == 0;
}

// A working folder of its own: resource/ holds links to the generated archives and to their
// music/ and sfx/ folders, but the high-score file and the saved game start absent and are
// written here.
inline std::string make_work_dir(const std::string& data_dir) {
    char tmpl[] = "/tmp/solvar-soak-XXXXXX";
    if (!mkdtemp(tmpl)) return "";
    std::string dir = tmpl;
    mkdir((dir + "/resource").c_str(), 0755);
    std::string src = data_dir + "/resource";
    if (DIR* d = opendir(src.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            struct stat st;
            bool folder = name[0] != '.' && stat((src + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            bool archive = name.size() > 4 && name.compare(name.size() - 4, 4, ".qar") == 0;
            if (!folder && !archive) continue;
            if (name == "game.qar" || name == "snapshot.qar") continue;
            if (symlink((src + "/" + name).c_str(), (dir + "/resource/" + name).c_str()) != 0) return "";
        }
        closedir(d);
    }
    return dir;
}

inline void remove_tree(const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string p = dir + "/" + name;
            struct stat st;
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) remove_tree(p);
            else unlink(p.c_str());
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

// The whole program as solvar_main runs it, for opt.minutes of game time. Runs once per process
// (the library's window is opened and closed).
inline Result run(const Options& opt) {
    Result result;
    RunState& s = rs();
    s = RunState{};
    s.opt = opt;
    s.result = &result;
    std::string exe = exe_dir();
    char old_cwd[4096];
    if (!getcwd(old_cwd, sizeof old_cwd)) old_cwd[0] = 0;
    // The game runs one copy per folder, and runs side by side start in the same one: they start
    // one at a time and give the folder's lock back at once, since each plays in a folder of its own.
    int gate = open((exe + "/soak.start.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (gate >= 0) flock(gate, LOCK_EX);
    // Past the gate the lock is held only by another program of the game, and the engine's
    // refusal is a box that waits for a click: said here, before the settings are written or the
    // working folder made.
    if (!plat_lock_folder(exe.c_str())) {
        if (gate >= 0) close(gate);
        result.error = "another program of the game runs from " + exe;
        return result;
    }
    std::string work = make_work_dir(opt.data_dir);
    if (work.empty() || !write_settings(exe, opt.sound)) {
        result.error = work.empty() ? "no working folder" : "settings not written";
        plat_unlock_folder();
        if (gate >= 0) close(gate);
        if (!work.empty()) remove_tree(work);
        return result;
    }
    srand(opt.seed);
    bool engine_up = engine_init() != 0;
    plat_unlock_folder();
    if (gate >= 0) close(gate);
    if (!engine_up) {
        result.error = "engine_init failed";
        engine_exit();
        if (old_cwd[0] && chdir(old_cwd) != 0) {}
        remove_tree(work);
        return result;
    }
    result.sound_on = g_snd_installed != 0;
    if (!opt.draw) g_gl_ready = 0;
    // What the settings loader does for arcade mode, and no mouse for either mode: the pointer
    // of the virtual screen would select whatever menu element it sits on.
    g_cfg_use_mouse = 0;
    g_cfg_center_window = 0;
    if (opt.mode == ATTRACT) {
        g_cfg_arcade_mode = 1;
        g_cfg_dynamic_resources = 0;
        g_cfg_first_run = 0;
        g_cfg_multi_friendly = 0;
        g_cfg_skip_intro = 0;
        g_cfg_hiscore_typing = 0;
    } else {
        g_cfg_arcade_mode = 0;
        g_cfg_dynamic_resources = 1;
        g_cfg_hiscore_typing = 0;
        g_cfg_skip_intro = 1;
    }
    srand(opt.seed);
    if (chdir(work.c_str()) != 0) {
        result.error = "cannot enter the working folder";
        engine_exit();
        return result;
    }
    if (opt.after_start) opt.after_start();
    // The pilot switches the cheats on through the cheats screen: unlocked in the table first.
    if (opt.mode == PILOT && !pilot_unlock_cheats()) {
        result.error = "resource/game.qar not written";
        engine_exit();
        if (old_cwd[0] && chdir(old_cwd) != 0) {}
        remove_tree(work);
        return result;
    }
    if (game_init()) {
        result.started = true;
        // The injected clock alone gives the ticks and seconds.
        remove_int(timer_60hz_tick);
        remove_int(timer_1hz_tick);
        g_timer_tick = 0;
        g_timer_second = 0;
        plat_set_tick_source(clock_ms);
        game_set_loop_hook(loop_hook);
        if (opt.mode == PILOT) pilot_loop_begin(opt.pilot);
        game_main_loop();
        if (opt.mode == PILOT) pilot_loop_end();
        game_set_loop_hook(nullptr);
        plat_set_tick_source(nullptr);
    } else {
        result.error = "game_init failed";
    }
    if (opt.mode == PILOT) result.pilot_runs = pilot_loop_runs();
    result.runs = opt.mode == ATTRACT ? s.cycles : static_cast<int>(result.pilot_runs.size());
    game_cleanup();
    engine_exit();  // writes system.cfg into the working folder
    if (old_cwd[0] && chdir(old_cwd) != 0) {}
    remove_tree(work);
    s.result = nullptr;
    return result;
}

// Growth of resident memory after the first run: the largest sample from the first one taken
// once `runs` >= 1, minus that one (KB). -1 when no run finished.
inline long growth_after_first_run_kb(const std::vector<Sample>& v, long* baseline = nullptr) {
    long base = -1, top = -1;
    for (const Sample& m : v) {
        if (m.runs < 1) continue;
        if (base < 0) base = top = m.rss_kb;
        if (m.rss_kb > top) top = m.rss_kb;
    }
    if (baseline) *baseline = base;
    return base < 0 ? -1 : top - base;
}

}  // namespace soak
