#include "engine/engine.h"

#include <GL/gl.h>
#include <allegro.h>
#include <alleggl.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "engine/anim.h"
#include "engine/ctl.h"
#include "engine/list.h"
#include "engine/msg.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/screen.h"
#include "menu/gui.h"
#include "menu/menu.h"

float g_fade_color[3] = {0, 0, 0};
float g_fade_alpha = 0;
uint8_t g_fade_is_flash = 0;
uint8_t g_gl_ready = 0;
uint32_t g_flip_count = 0;

static void log_video_debug() {
    msg_verbose("   Debug I: %d, %d, %d, %d\n", g_cfg_width, g_cfg_height, g_cfg_depth, g_cfg_windowed);
    msg_verbose("   Debug O: %d, %d, %d, %d, %d\n", allegro_gl_get(AGL_DOUBLEBUFFER), allegro_gl_get(AGL_RENDERMETHOD),
                allegro_gl_get(AGL_COLOR_DEPTH), allegro_gl_get(AGL_WINDOWED), allegro_gl_get(AGL_Z_DEPTH));
}

// A size beyond what the display or the driver gives is cut to it, and written back so.
static void reduce_screen_size(int max_w, int max_h) {
    g_cfg_width = std::min(g_cfg_width, max_w);
    g_cfg_height = std::min(g_cfg_height, max_h);
    msg_output(MSG_INFO, "Screen size too large for the video driver, reducing to %dx%d.\n", g_cfg_width, g_cfg_height);
}

static const char* const kAlreadyRunning = "Solvar is already running from this folder.\n";

static const char* const kDepthFatal =
    "Failed. Your desktop colour depth must be either 16 or 32 bits in order to run this game windowed.\n";

int32_t engine_init() {
    // 1. Reset
    g_log_file = nullptr;
    for (int i = 0; i < 10; i++) g_unlocked[i] = g_cheats_enabled[i] = 0;
    g_clear_screen = 1;
    three_finger_flag = 0;
    g_ending_reached = 0;
    g_snd_installed = 0;

    plat_tune_allocator();

    // 2.
    ent_init();
    anim_init();

    // 3. Without a display the library cannot start. Its system-less mode still reads and writes
    // the settings file and the log, so the OpenGL check below ends the program in order,
    // instead of a shut-down that would overwrite system.cfg with defaults.
    // Quit signals do what the close button does. The library installs handlers of its own that
    // end the process without the shut-down; ours go in before it (so its exit restores them)
    // and again after it.
    plat_install_quit_signals(on_close_button);
    bool core_up = install_allegro(SYSTEM_AUTODETECT, &errno, nullptr) == 0;
    if (!core_up) install_allegro(SYSTEM_NONE, &errno, nullptr);
    plat_install_quit_signals(on_close_button);
    three_finger_flag = 0;

    // 4.-6. One copy per folder: a second one would write its old copies of the player's files
    // over what the first saves. It takes no file, not even the log (the running copy's, which
    // opening it would cut short): its message box, which the library also prints on the
    // console, is all it leaves.
    sys_chdir_to_exe();
    if (!plat_lock_folder(".")) {
        msg_output(MSG_FATAL, "%s", kAlreadyRunning);
        return 0;
    }
    srand(static_cast<unsigned>(time(nullptr)));
    settings_load();

    // 7.-8.
    if (g_cfg_logging != LOGGING_OFF) {
        g_log_file = plat_open_write("system.log");
        if (!g_log_file) msg_output(MSG_ERROR, "Log file could not be opened for writing.\n");
    }
    msg_output(MSG_INFO, "Launching Solvar..\n");
    if (!core_up) msg_verbose("   Debug I: (%s)\n", allegro_error);

    // 9.-10.
    if (!core_up || install_allegro_gl() != 0) {
        msg_output(MSG_FATAL, "Fatal failure. OpenGL initialization failed.\n");
        return 0;
    }
    msg_output(MSG_INFO, "Core initialized.\n");
    msg_output(MSG_INFO, "OpenGL initialized.\n");

    // 11.-12.
    g_cfg_quickturn_delay = static_cast<int32_t>(math_clamp(0, static_cast<float>(g_cfg_quickturn_delay), 60));
    if (g_cfg_width < 640) {
        msg_output(MSG_INFO, "Invalid screen width encountered, resetting to default.\n");
        g_cfg_width = 640;
    }
    if (g_cfg_height < 480) {
        msg_output(MSG_INFO, "Invalid screen height encountered, resetting to default.\n");
        g_cfg_height = 480;
    }
    if (g_cfg_depth != -1 && g_cfg_depth != 16 && g_cfg_depth != 32) {
        msg_output(MSG_INFO, "Invalid screen colour depth encountered, resetting to default.\n");
        g_cfg_depth = -1;
    }
    if (g_cfg_windowed != 0 && g_cfg_windowed != 1) {
        msg_output(MSG_INFO, "Invalid screen mode encountered, resetting to default.\n");
        g_cfg_windowed = 1;
    }

    // 13. Colour depth. A windowed start takes the desktop's depth, which must be 16 or 32 bits.
    int depth = g_cfg_depth;
    if (g_cfg_windowed) {
        int desk = desktop_color_depth();
        if (g_cfg_depth == 16 || g_cfg_depth == 32) {
            if (desk != g_cfg_depth) {
                msg_output(MSG_INFO, "Expecting other desktop colour depth. Trying to adjust..\n");
                if (desk != 16 && desk != 32) {
                    g_cfg_depth = -1;  // never write back a depth the game refuses
                    msg_verbose("Fatal failure!\n");
                    msg_verbose("   Debug I: %d\n", desk);
                    msg_output(MSG_FATAL, "%s", kDepthFatal);
                    return 0;
                }
                g_cfg_depth = desk;
            }
        } else {
            if (desk != 16 && desk != 32) {
                msg_verbose("Fatal failure!\n");
                msg_verbose("   Debug I: %d\n", desk);
                msg_output(MSG_FATAL, "%s", kDepthFatal);
                return 0;
            }
            g_cfg_depth = desk;
        }
        depth = g_cfg_depth;
    } else if (depth == -1) {
        // Fullscreen with "the desktop's depth": take it when it is one the game supports.
        int desk = desktop_color_depth();
        depth = (desk == 16 || desk == 32) ? desk : 32;
    }

    // 14.-15.
    set_color_depth(depth);
    msg_verbose("Setting up AGL settings..\n");
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_RENDERMETHOD, 1);
    allegro_gl_set(AGL_COLOR_DEPTH, depth);
    allegro_gl_set(AGL_Z_DEPTH, 16);
    allegro_gl_set(AGL_SAMPLE_BUFFERS, 0);
    allegro_gl_set(AGL_SAMPLES, 0);
    allegro_gl_set(AGL_SUGGEST, AGL_DOUBLEBUFFER | AGL_RENDERMETHOD | AGL_COLOR_DEPTH | AGL_Z_DEPTH |
                                    AGL_SAMPLE_BUFFERS | AGL_SAMPLES);
    int driver = GFX_OPENGL;
    if (g_cfg_windowed) {
        allegro_gl_set(AGL_WINDOWED, TRUE);
        allegro_gl_set(AGL_REQUIRE, AGL_WINDOWED);
        driver = GFX_OPENGL_WINDOWED;
    } else {
        allegro_gl_set(AGL_WINDOWED, 0);
    }

    // 16. On X the visible window takes its title at creation, so the title is set before too.
    set_window_title("Solvar");
    msg_verbose("Setting video mode..\n");
    // Within the desktop every driver draws the window; beyond it the display and the driver
    // are asked for their limits first, since a window beyond them is never safe to open.
    int desk_w = 0, desk_h = 0;
    if (get_desktop_resolution(&desk_w, &desk_h) != 0 || g_cfg_width > desk_w || g_cfg_height > desk_h) {
        int max_w, max_h;
        plat_max_screen_size(&max_w, &max_h);
        if (g_cfg_width > max_w || g_cfg_height > max_h) reduce_screen_size(max_w, max_h);
    }
    if (set_gfx_mode(driver, g_cfg_width, g_cfg_height, 0, 0) != 0) {
        msg_verbose("Fatal failure!\n");
        log_video_debug();
        // A mode that failed is not written back: the next start uses the defaults and works.
        g_cfg_width = 640;
        g_cfg_height = 480;
        g_cfg_depth = -1;
        g_cfg_windowed = 1;
        msg_output(MSG_FATAL,
                   "Unable to set the requested video mode. Please check if there are newer drivers available for your video card.\n");
        return 0;
    }

    // 17.-19.
    if (driver == GFX_OPENGL_WINDOWED && g_cfg_center_window) window_center();
    if (depth == 16) set_color_conversion(COLORCONV_32_TO_16);
    msg_output(MSG_INFO, "Screen initialized.\n");
    log_video_debug();

    // 20. A fixed 640 x 480 logical screen whatever the mode, y growing downwards.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, 1, 600);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    allegro_gl_use_alpha_channel(TRUE);
    allegro_gl_set_texture_format(GL_RGBA8);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    g_gl_ready = 1;

    // 21.-22.
    set_window_title("Solvar");
    if (depth == 16) set_color_conversion(COLORCONV_32_TO_16 | COLORCONV_KEEP_TRANS);

    // 23.-25.
    if (install_timer() != 0) {
        msg_output(MSG_FATAL, "Unable to initialize game timers. If this error repeats itself, contact technical support.\n");
        return 0;
    }
    msg_output(MSG_INFO, "Timers initialized.\n");
    if (!ctl_init()) {
        msg_output(MSG_FATAL, "Unable to initialize game controls. Please check for a latest version of your controller drivers.\n");
        return 0;
    }
    snd_init();

    // 26.
    g_timer_second = 0;
    g_second = 0;
    g_timer_tick = 0;
    g_tick = 0;

    // 27.-28.
    if (set_display_switch_mode(SWITCH_BACKAMNESIA) == -1) {
        msg_verbose("Switch B1 callback failure.\n");
        if (set_display_switch_mode(SWITCH_BACKGROUND) == -1) {
            msg_verbose("Switch B2 callback failure.\n");
            if (set_display_switch_mode(SWITCH_AMNESIA) == -1) msg_verbose("Switch B1 callback failure.\n");
        }
    }
    if (set_display_switch_callback(SWITCH_IN, on_switch_in) == -1) {
        msg_verbose("Switch IN callback failure.\n");
    } else if (set_display_switch_callback(SWITCH_OUT, on_switch_out) == -1) {
        msg_verbose("Switch OUT callback failure.\n");
        remove_display_switch_callback(on_switch_in);
    }

    // 29.-32.
    srand(static_cast<unsigned>(time(nullptr)));
    msg_output(MSG_INFO, "Engine launched.\n");
    if (set_close_button_callback(on_close_button) != 0) msg_verbose("Switch X callback failure.\n");
    gui_reset();
    return 1;
}

void engine_exit() {
    gui_free_all();
    msg_output(MSG_INFO, "Exiting engine..\n");
    snd_exit();
    settings_save();
    anim_cleanup();
    ent_cleanup();
    ctl_exit();
    remove_timer();
    msg_output(MSG_INFO, "Timers uninitialized.\n");
    g_timer_second = 0;
    g_second = 0;
    g_timer_tick = 0;
    g_tick = 0;
    g_gl_ready = 0;
    remove_allegro_gl();
    msg_output(MSG_INFO, "OpenGL uninitialized.\n");
    allegro_exit();
    msg_output(MSG_INFO, "Core uninitialized.\n");
    msg_output(MSG_INFO, "Solvar exited.\n");
    if (g_log_file) {
        fclose(g_log_file);
        g_log_file = nullptr;
    }
}

void screen_flip() {
    if (g_fade_alpha > 0) fade_draw();
    g_flip_count++;
    if (!g_gl_ready) return;
    allegro_gl_flip();
    glFlush();
}

void fade_set(float r, float g, float b, float a) {
    g_fade_color[0] = r;
    g_fade_color[1] = g;
    g_fade_color[2] = b;
    g_fade_alpha = a;
    g_fade_is_flash = static_cast<double>(a) >= 0.1 ? 1 : 0;
}

void fade_draw() {
    if (g_gl_ready) {
        glDisable(GL_TEXTURE_2D);
        glColor4f(g_fade_color[0], g_fade_color[1], g_fade_color[2], g_fade_alpha);
        glBegin(GL_QUADS);
        glVertex3f(0, 0, -1.01f);
        glVertex3f(640, 0, -1.01f);
        glVertex3f(640, 480, -1.01f);
        glVertex3f(0, 480, -1.01f);
        glEnd();
        glEnable(GL_TEXTURE_2D);
    }
    if (!g_tick) return;
    if (g_fade_is_flash) {
        g_fade_alpha = g_fade_alpha * 0.9f;
        g_fade_alpha = g_fade_alpha - 0.01f;
        if (g_fade_alpha < 0) g_fade_alpha = 0;
    } else {
        g_fade_alpha = g_fade_alpha + 0.02f;
        if (g_fade_alpha > 1) g_fade_alpha = 1;
    }
}

void on_close_button() { g_quit = 1; }

void on_switch_in() {
    uint8_t expected = MULTI_FRIENDLY_AUTO;
    g_cfg_multi_friendly.compare_exchange_strong(expected, MULTI_FRIENDLY_OFF);
}

void on_switch_out() {
    uint8_t expected = MULTI_FRIENDLY_OFF;
    g_cfg_multi_friendly.compare_exchange_strong(expected, MULTI_FRIENDLY_AUTO);
    if (g_frame_fn == screen_level && !g_cfg_arcade_mode && g_menu_state == MENU_NONE) {
        int32_t none = MENU_NONE;
        g_menu_request.compare_exchange_strong(none, MENU_PAUSE);
    }
}

void window_center() { plat_window_center(); }

int solvar_main() {
    if (!engine_init()) {
        engine_exit();
        return 1;
    }
    int rc = 0;
    bool game_up = game_init();
    // A quit signal during start-up is not lost to the game's reset of g_quit.
    if (plat_quit_signalled()) g_quit = 1;
    if (!game_up) {
        game_cleanup();
        rc = 1;
    } else {
        game_main_loop();
        game_cleanup();
    }
    engine_exit();
    return rc;
}
