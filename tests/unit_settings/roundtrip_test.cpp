// Settings screens driven as a player does (activation, the capture panel, the menu-screen
// controls step), through to the control bindings and system.cfg; and the mends: BACK and
// DEFAULTS re-apply the volumes, the 32-bit switches toggle as whole values.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/qar.h"
#include "game/game.h"
#include "game/screen.h"
#include "settings_fixture.h"
#include "support/ogg_fixture.h"
#include "unit_snd/fake_audio.h"

namespace {

struct RoundTripTest : SettingsTest {
    TempDir dir;
    void TearDown() override {
        g_gui_capture_pass = nullptr;
        set_config_file("/nonexistent/none.cfg");
        SettingsTest::TearDown();
    }
    static void activate(GuiElement* el) {
        ASSERT_NE(el, nullptr);
        g_menu_fade = 100;
        gui_activate(el);
    }
    // Activates the element and builds the state it requested.
    static void press(GuiElement* el) {
        activate(el);
        int32_t next = g_menu_request;
        ASSERT_NE(next, MENU_NONE);
        build(next);
    }
};

// The capture panel's wait: every pass is a timer tick; the key goes down once the scan is open.
int g_passes = 0;
int g_press_key = 0;
void capture_pass() {
    g_timer_tick = 1;
    if (++g_passes == 25) key[g_press_key] = 1;
}

}  // namespace

TEST_F(RoundTripTest, RedefinedKeyIsBoundSavedAndLoadedAgain) {
    settings_load();
    ctl_bind_all();
    ASSERT_EQ(g_controls[CTL_ACTION].code, 0x3104004bu);
    g_frame_fn = screen_main_menu;
    build(MENU_OPTIONS);
    press(find("CONTROLS"));
    press(find("REDEFINE", 0));
    ASSERT_EQ(g_menu_state, MENU_KEYBOARD);

    g_passes = 0;
    g_press_key = KEY_X;
    g_gui_capture_pass = capture_pass;
    activate(find("SELECT/FIRE"));
    EXPECT_EQ(key[KEY_X], 0);  // the captured key is consumed
    EXPECT_EQ(g_menu_edit_codes[CTL_ACTION], 0x31040000u | KEY_X);  // the joystick part stays
    EXPECT_EQ(g_controls[CTL_ACTION].code, 0x3104004bu);            // nothing bound before SAVE

    press(find("SAVE"));
    EXPECT_EQ(g_menu_state, MENU_CONTROLS);
    EXPECT_EQ(g_controls[CTL_ACTION].code, 0x31040000u | KEY_X);
    EXPECT_EQ(g_controls[CTL_ACTION].key_state, &key[KEY_X]);
    EXPECT_EQ(g_menu_selected, find("REDEFINE", 0));
    press(find("BACK"));
    EXPECT_EQ(g_menu_state, MENU_OPTIONS);
    EXPECT_EQ(g_controls[CTL_ACTION].code, 0x31040000u | KEY_X);  // BACK on controls leaves the bindings

    settings_save();
    auto cfg = cfg_values(read_file("system.cfg"));
    EXPECT_EQ(cfg["Controls.Action"], std::to_string(0x31040000u | KEY_X));
    g_controls[CTL_ACTION].code = 0;
    g_controls[CTL_ACTION].key_state = nullptr;
    settings_load();
    ctl_bind_all();
    EXPECT_EQ(g_controls[CTL_ACTION].code, 0x31040000u | KEY_X);
    EXPECT_EQ(g_controls[CTL_ACTION].key_state, &key[KEY_X]);
    g_frame_fn = nullptr;
}

TEST_F(RoundTripTest, DefaultsOnTheKeyboardScreenReachTheBindingsOnlyThroughSave) {
    g_controls[CTL_UP].code = 0x31610000u | KEY_W;
    ctl_bind_all();
    menu_open_controls();
    build(MENU_CONTROLS);
    press(find("REDEFINE", 0));
    activate(find("DEFAULTS"));
    EXPECT_EQ(g_menu_edit_codes[CTL_UP], 0x31610000u | KEY_UP);
    EXPECT_EQ(g_controls[CTL_UP].key_state, &key[KEY_W]);
    press(find("SAVE"));
    EXPECT_EQ(g_controls[CTL_UP].code, 0x31610000u | KEY_UP);
    EXPECT_EQ(g_controls[CTL_UP].key_state, &key[KEY_UP]);
}

// Toggling the two 32-bit switches sets whole values: a hand-edited 256 (on, as its readers test
// for non-zero) switches off, where toggling its low byte alone would give 257.
TEST_F(RoundTripTest, ThirtyTwoBitSwitchesToggleAsWholeValues) {
    struct Case {
        const char* label;
        int32_t* setting;
    } cases[] = {{"ENABLE HISCORE TYPING", &g_cfg_hiscore_typing}, {"CONSERVE BATTERY", &g_cfg_battery_conserver}};
    for (const Case& c : cases) {
        *c.setting = 256;
        build(MENU_SYSTEM);
        activate(find(c.label));
        EXPECT_EQ(*c.setting, 0) << c.label;
        activate(find(c.label));
        EXPECT_EQ(*c.setting, 1) << c.label;
    }
}

// The QUICKTURN slider moves over 0..255 like the volumes; SAVE keeps 255 and the file holds it
// (the next start clamps it to 0..60).
TEST_F(RoundTripTest, QuickturnSliderMovesOverTheWholeRange) {
    settings_load();
    g_cfg_quickturn_delay = 42;
    menu_open_controls();
    build(MENU_CONTROLS);
    g_menu_selected = find("QUICKTURN");
    for (int i = 0; i < 300; ++i) {
        g_controls[CTL_RIGHT].active = 1;
        menu_screen_controls();
    }
    g_controls[CTL_RIGHT].active = 0;
    EXPECT_EQ(g_cfg_quickturn_delay, 255);
    press(find("SAVE"));
    EXPECT_EQ(g_cfg_quickturn_delay, 255);
    settings_save();
    EXPECT_EQ(cfg_values(read_file("system.cfg"))["Controls.QuickturnDelay"], "255");

    menu_open_controls();
    build(MENU_CONTROLS);
    g_menu_selected = find("QUICKTURN");
    for (int i = 0; i < 300; ++i) {
        g_controls[CTL_LEFT].active = 1;
        menu_screen_controls();
    }
    g_controls[CTL_LEFT].active = 0;
    EXPECT_EQ(g_cfg_quickturn_delay, 0);
    g_controls[CTL_PAUSE_CANCEL].active = 1;  // Pause/Cancel takes the back element
    menu_screen_controls();
    build(g_menu_request);
    EXPECT_EQ(g_menu_state, MENU_OPTIONS);
    EXPECT_EQ(g_cfg_quickturn_delay, 255);
}

// What is live when the program ends is what shut-down writes: a settings screen still open
// (the window closed from it) keeps its unsaved values, as the settings are edited in place.
TEST_F(RoundTripTest, ShutDownWithAScreenOpenWritesTheLiveValues) {
    settings_load();
    menu_open_audio();
    build(MENU_AUDIO);
    g_cfg_music_vol = 64;
    settings_save();
    EXPECT_EQ(cfg_values(read_file("system.cfg"))["Audio.MusicVol"], "64");
}

// BACK and DEFAULTS on the audio screen: the playing music follows the restored volume at once,
// and music silenced by a slider at 0 plays again.
namespace {

struct AudioTest : RoundTripTest {
    std::string music_ogg = ogg_tone(20000, 2, 44100);
    std::string archive = qar_pack_items({music_ogg});
    ResFileSize table[1] = {{"resource/music/mainmenu.qar", 0}};
    FakeAudio& fa = FakeAudio::get();
    SoundContainer* music = nullptr;

    void SetUp() override {
        RoundTripTest::SetUp();
        mkdir("resource", 0755);
        mkdir("resource/music", 0755);
        write_file("resource/music/mainmenu.qar", archive);
        table[0].size = static_cast<long>(archive.size());
        res_set_size_table(table, 1);
        fa.install();
        g_snd_installed = 1;
        g_cfg_music_vol = 255;
        g_cfg_sound_vol = 255;
        music = snd_play("mainmenu", 0);
        ASSERT_NE(music, nullptr);
        for (int i = 0; i < 30; ++i) tick();  // faded in
    }
    void TearDown() override {
        snd_clear_all();
        g_snd_installed = 0;
        res_set_size_table(nullptr, 0);
        ogg_set_backend(nullptr);
        RoundTripTest::TearDown();
    }
    void tick() {
        for (auto& s : fa.streams)
            if (!s->stopped) s->free_buffers = 1;
        snd_update();
    }
    // The slider handling of the menu screens: set and apply.
    static void slide_music(int32_t v) {
        g_cfg_music_vol = v;
        snd_apply_volumes();
    }
    FakeStream* stream() { return fa.of_clip(music->clip); }
    int last_volume() {
        FakeStream* s = stream();
        return s && !s->adjusts.empty() ? s->adjusts.back().vol : -1;
    }
};

}  // namespace

TEST_F(AudioTest, BackPutsTheOpeningVolumeOnThePlayingMusic) {
    EXPECT_EQ(last_volume(), 255);
    menu_open_audio();
    build(MENU_AUDIO);
    slide_music(40);
    EXPECT_EQ(last_volume(), 40);
    press(find("BACK"));
    EXPECT_EQ(g_cfg_music_vol, 255);
    EXPECT_EQ(last_volume(), 255);
}

TEST_F(AudioTest, BackAfterASliderAtZeroPlaysTheMusicAgain) {
    struct Case {
        const char* button;
        int32_t opening;
    } cases[] = {{"BACK", 200}, {"DEFAULTS", 200}};
    for (const Case& c : cases) {
        slide_music(c.opening);
        menu_open_audio();
        build(MENU_AUDIO);
        slide_music(0);
        ASSERT_EQ(g_snd_music_off, 1);
        ASSERT_FALSE(music->flags & SND_PLAYING);
        activate(find(c.button));
        if (g_menu_request != MENU_NONE) build(g_menu_request);
        EXPECT_NE(g_cfg_music_vol, 0) << c.button;
        EXPECT_EQ(g_snd_music_off, 0) << c.button;
        EXPECT_TRUE(music->flags & SND_PLAYING) << c.button;
        EXPECT_FALSE(stream()->stopped) << c.button;
        menu_open_options();
        build(MENU_OPTIONS);
    }
}

TEST_F(AudioTest, DefaultsPutTheFullVolumeOnThePlayingMusic) {
    slide_music(90);
    menu_open_audio();
    build(MENU_AUDIO);
    EXPECT_EQ(last_volume(), 90);
    activate(find("DEFAULTS"));
    EXPECT_EQ(g_cfg_music_vol, 255);
    EXPECT_EQ(last_volume(), 255);
    activate(find("SAVE"));
    build(g_menu_request);
    EXPECT_EQ(g_cfg_music_vol, 255);
    EXPECT_EQ(last_volume(), 255);
}
