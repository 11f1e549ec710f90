// The settings screens as drawn over the main-menu backdrop, fully faded in, kept as PNG
// pictures: every screen, the audio sliders at 0, 128 and 255, a duplicate key in red.
#include <GL/gl.h>
#include <allegro.h>
#include <gtest/gtest.h>

#include <alleggl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/ctl.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "game/game.h"
#include "game/screen.h"
#include "menu/gui.h"
#include "menu/menu.h"
#include "support/support.h"

namespace {

struct Pixel {
    int r, g, b;
};

struct SettingsShots : testing::Test {
    ControlSlot saved[CTL_COUNT];
    // The key names come from the library's keyboard driver.
    static void SetUpTestSuite() { ASSERT_EQ(install_keyboard(), 0); }
    void SetUp() override {
        g_input_devices = INPUT_KEYBOARD;
        std::memcpy(saved, g_controls, sizeof g_controls);
        for (int i = 0; i < CTL_COUNT; ++i) g_controls[i].code = g_ctl_settings_default[i];
        g_cfg_use_mouse = 0;
        g_cfg_arcade_mode = 0;
        g_phase = 0;
        g_frame_fn = screen_main_menu;
        std::memset(g_unlocked, 0, sizeof g_unlocked);
        std::memset(g_cheats_enabled, 0, sizeof g_cheats_enabled);
        g_menu_state = MENU_MAIN;
        g_menu_request = MENU_NONE;
        g_mouse_idle = 1000;  // the pointer selects nothing
    }
    void TearDown() override {
        gui_free_all();
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_NONE;
        g_frame_fn = nullptr;
        std::memcpy(g_controls, saved, sizeof g_controls);
    }
    // Builds the state as the engine does, lets the selection's highlight and the help line settle,
    // then draws one frame and reads it back before the flip.
    static Image shot(int32_t state, const char* name) {
        gui_free_all();
        gui_build_screen(state);
        g_menu_request = MENU_NONE;
        g_menu_fade = 100;
        for (int i = 0; i < 40; ++i) {
            g_tick = 1;
            draw();
            gui_update(1);
            allegro_gl_flip();
        }
        g_tick = 0;
        draw();
        gui_update(0);
        Image img = read_back_buffer();
        write_png(artifact_path(std::string("settings_") + name + ".png"), img);
        allegro_gl_flip();
        return img;
    }
    static void draw() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_main_menu_backdrop();
    }
    static Pixel at(const Image& img, int x, int y) {
        const uint8_t* p = img.at(x, y);
        return {p[0], p[1], p[2]};
    }
    // Pixels in a box whose colour passes the test.
    template <typename F>
    static int count(const Image& img, int x0, int y0, int x1, int y1, F test) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (test(at(img, x, y))) ++n;
        return n;
    }
    static bool reddish(Pixel p) { return p.r > 180 && p.g < p.r - 60 && p.b < p.r - 60; }
    static bool greenish(Pixel p) { return p.g > 180 && p.r < p.g - 60 && p.b < p.g - 60; }
};

}  // namespace

TEST_F(SettingsShots, EveryScreen) {
    g_unlocked[CHEAT_ANY] = 1;
    g_unlocked[CHEAT_RESTORE] = g_unlocked[CHEAT_NINE_LIVES] = g_unlocked[CHEAT_NINE_CONTINUES] = 1;
    g_cheats_enabled[CHEAT_NINE_LIVES] = 1;
    menu_video_defaults();
    menu_audio_defaults();
    menu_controls_defaults();
    menu_system_defaults();
    g_cfg_width = 640;
    g_cfg_height = 480;
    g_cfg_depth = 16;
    g_cfg_particle_limit = 80;
    g_cfg_music_vol = 200;
    g_cfg_sound_vol = 160;
    g_cfg_use_mouse = 0;
    g_input_devices = INPUT_KEYBOARD | INPUT_JOYSTICK;
    struct Case {
        int32_t state;
        const char* name;
        void (*open)();
        int back_y;  // the preselected back button, lit red
    } cases[] = {
        {MENU_OPTIONS, "options", nullptr, 300},       {MENU_VIDEO, "video", menu_open_video, 150},
        {MENU_AUDIO, "audio", menu_open_audio, 150},    {MENU_CONTROLS, "controls", menu_open_controls, 150},
        {MENU_KEYBOARD, "keyboard", nullptr, 150},      {MENU_JOYSTICK, "joystick", nullptr, 150},
        {MENU_SYSTEM, "system", menu_open_system, 150}, {MENU_CHEATS, "cheats", menu_open_cheats, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.open) c.open();
        g_menu_state = MENU_MAIN;  // nothing to preselect by
        Image img = shot(c.state, c.name);
        EXPECT_GT(count(img, 490, c.back_y + 5, 620, c.back_y + 35, reddish), 1000) << "lit back button";
        // The other buttons are not lit: SAVE (or VIDEO) stays dark.
        EXPECT_LT(count(img, 490, 55, 620, 85, reddish), 50) << "first button";
        if (c.state != MENU_OPTIONS) {
            Pixel inside = at(img, 30, 430);  // the panel's dark inside, over the bright backdrop
            EXPECT_LT(inside.r + inside.g + inside.b, 120) << "panel";
        }
    }
}

TEST_F(SettingsShots, AudioSlidersAt0And128And255) {
    // The bar runs from x 175 to 430 and from y 40 (music) or 70 (effects), 16 high.
    struct Case {
        int32_t v;
        bool filled_left, filled_right;
    } cases[] = {{0, false, false}, {128, true, false}, {255, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        g_cfg_music_vol = g_cfg_sound_vol = c.v;
        menu_open_audio();
        Image img = shot(MENU_AUDIO, ("audio_sliders_" + std::to_string(c.v)).c_str());
        for (int y : {40, 70}) {
            // Filled: the blue gradient; empty: grey.
            auto blue = [](Pixel p) { return p.b > p.r + 60; };
            EXPECT_EQ(blue(at(img, 250, y + 8)), c.filled_left) << "left of the middle, y " << y;
            EXPECT_EQ(blue(at(img, 330, y + 8)), c.filled_right) << "right of the middle, y " << y;
        }
    }
}

TEST_F(SettingsShots, KeyboardDuplicateKeyIsRed) {
    g_controls[CTL_WEAPON1].code = CTL_KEYBOARD | KEY_UP;  // also on UP
    menu_open_controls();
    gui_build_screen(MENU_CONTROLS);
    Image img = shot(MENU_KEYBOARD, "keyboard_duplicate");
    // The key names stand right-aligned at x 440 on rows y 40 (UP), 65 (DOWN), 190 (WEAPON 1).
    EXPECT_GT(count(img, 340, 40, 440, 55, reddish), 10) << "UP";
    EXPECT_GT(count(img, 340, 190, 440, 205, reddish), 10) << "WEAPON 1";
    EXPECT_EQ(count(img, 340, 65, 440, 80, reddish), 0) << "DOWN";
    EXPECT_GT(count(img, 340, 65, 440, 80, greenish), 10) << "DOWN";
}

TEST_F(SettingsShots, JoystickNotices) {
    struct Case {
        int8_t use_joystick;
        uint32_t devices;
        const char* name;
    } cases[] = {{0, INPUT_KEYBOARD | INPUT_JOYSTICK, "joystick_not_enabled"}, {1, INPUT_KEYBOARD, "joystick_not_detected"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_cfg_use_joystick = c.use_joystick;
        g_input_devices = c.devices;
        menu_open_controls();
        Image img = shot(MENU_JOYSTICK, c.name);
        // The lone BACK, lit, at y 50; the small panel's dark inside below its notice lines.
        EXPECT_GT(count(img, 490, 55, 620, 85, reddish), 1000);
        Pixel inside = at(img, 30, 320);
        EXPECT_LT(inside.r + inside.g + inside.b, 120);
        auto bright = [](Pixel p) { return p.r > 150 && p.g > 150 && p.b > 150; };
        EXPECT_GT(count(img, 60, 150, 400, 270, bright), 200) << "notice lines";
    }
}
