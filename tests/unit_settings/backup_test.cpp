// The settings screens' backups: a change then BACK puts the opening values back, SAVE keeps
// them, DEFAULTS gives the defaults; the video choices; the redefinition copy and its defaults.
#include <allegro.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ctl.h"
#include "engine/settings.h"
#include "settings_fixture.h"

namespace {

// One setting seen through a getter and a setter, so settings of different types fit in one list.
// It also holds the value the screen opens with, the value it is changed to, and what DEFAULTS
// must give.
struct Field {
    const char* name;
    std::function<int32_t()> get;
    std::function<void(int32_t)> set;
    int32_t opening, changed, def;
};

template <typename T>
Field field(const char* name, T& v, int32_t opening, int32_t changed, int32_t def) {
    // Captures the global by reference. The casts let 8-bit and 32-bit settings share the int32_t
    // accessors.
    return {name, [&v] { return static_cast<int32_t>(v); }, [&v](int32_t x) { v = static_cast<T>(x); }, opening, changed, def};
}
// The template would assign one std::atomic to another, which is deleted. Atomic settings are
// therefore read with load() and set with a plain store.
Field field(const char* name, std::atomic<uint8_t>& v, int32_t opening, int32_t changed, int32_t def) {
    return {name, [&v] { return static_cast<int32_t>(v.load()); }, [&v](int32_t x) { v = static_cast<uint8_t>(x); }, opening,
            changed, def};
}

// A settings screen: its menu state, its open, SAVE and DEFAULTS actions, and the fields its
// backup must cover.
struct Screen {
    const char* name;
    int32_t state;
    void (*open)();
    void (*save)();
    void (*defaults)();
    std::vector<Field> fields;
};

std::vector<Screen> screens() {
    std::vector<Screen> s = {
        {"video", MENU_VIDEO, menu_open_video, menu_video_save, menu_video_defaults,
         {field("Flashes", g_cfg_flashes, 0, 1, 1), field("Windowed", g_cfg_windowed, 0, 1, 1),
          field("EnviroEffects", g_cfg_enviro_effects, 0, 1, 1), field("HealthIndicator", g_cfg_health_indicator, 0, 1, 1)}},
        {"audio", MENU_AUDIO, menu_open_audio, menu_audio_save, menu_audio_defaults,
         {field("MusicVol", g_cfg_music_vol, 100, 7, 255), field("SoundVol", g_cfg_sound_vol, 50, 0, 255),
          field("PlayerWeaponSfx", g_cfg_player_weapon_sfx, 0, 1, 1), field("EnemyWeaponSfx", g_cfg_enemy_weapon_sfx, 0, 1, 1),
          field("Enable", g_cfg_audio_enable, 0, 1, 1)}},
        {"controls", MENU_CONTROLS, menu_open_controls, menu_controls_save, menu_controls_defaults,
         {field("UseMouse", g_cfg_use_mouse, 0, 1, 1), field("UseJoystick", g_cfg_use_joystick, 0, 1, 1),
          field("QuickturnDelay", g_cfg_quickturn_delay, 10, 200, 42)}},
        // HiscoreTyping and BatteryConserver are 32-bit: the whole value comes back, not its low byte.
        {"system", MENU_SYSTEM, menu_open_system, menu_system_save, menu_system_defaults,
         {field("SkipIntro", g_cfg_skip_intro, 1, 0, 0), field("HiscoreTyping", g_cfg_hiscore_typing, 256, 0, 1),
          field("BatteryConserver", g_cfg_battery_conserver, 257, 0, 0), field("MultiFriendly", g_cfg_multi_friendly, 0, 1, 1),
          field("DynamicResources", g_cfg_dynamic_resources, 0, 1, 1), field("EntityCache", g_cfg_entity_cache, 0, 1, 1),
          field("CenterWindow", g_cfg_center_window, 0, 1, 1)}},
        {"cheats", MENU_CHEATS, menu_open_cheats, menu_cheats_save, menu_cheats_defaults, {}},
    };
    // Ten cheat flags, each opening at 1, changed to 0 and defaulting to 0.
    for (int i = 0; i < 10; ++i) s.back().fields.push_back(field(("cheat " + std::to_string(i)).c_str(), g_cheats_enabled[i], 1, 0, 0));
    return s;
}

struct BackupTest : SettingsTest {
    // Opens the screen from the options menu, as its button does.
    void open(const Screen& s) {
        // The opening values are set before the options menu is built and the screen opened, so
        // they are what the screen's backup must hold.
        for (const Field& f : s.fields) f.set(f.opening);
        build(MENU_OPTIONS);
        s.open();
        // Opening only requests the screen through g_menu_request; build(s.state) then builds it.
        EXPECT_EQ(g_menu_request, s.state);
        build(s.state);
    }
    // which points at opening, changed or def, so one loop checks any of the three expected
    // states.
    static void check(const Screen& s, int32_t Field::*which, const char* what) {
        for (const Field& f : s.fields) EXPECT_EQ(f.get(), f.*which) << s.name << " " << f.name << " after " << what;
    }
};

}  // namespace

TEST_F(BackupTest, ChangedThenBackRestoresTheOpeningValues) {
    for (const Screen& s : screens()) {
        open(s);
        for (const Field& f : s.fields) f.set(f.changed);
        menu_open_options();  // BACK
        // Building the options menu from the screen's state is the step the test expects to put
        // the backup back.
        build(MENU_OPTIONS);
        check(s, &Field::opening, "BACK");
    }
}

TEST_F(BackupTest, SaveKeepsTheChangedValues) {
    for (const Screen& s : screens()) {
        open(s);
        for (const Field& f : s.fields) f.set(f.changed);
        s.save();
        EXPECT_EQ(g_menu_request, MENU_OPTIONS) << s.name;
        build(MENU_OPTIONS);
        check(s, &Field::changed, "SAVE");
        // The saved values are the new opening: a second visit undoes back to them.
        s.open();
        build(s.state);
        // The second visit sets the old opening values, and BACK must then return the saved ones.
        for (const Field& f : s.fields) f.set(f.opening);
        menu_open_options();
        build(MENU_OPTIONS);
        check(s, &Field::changed, "SAVE, change, BACK");
    }
}

TEST_F(BackupTest, DefaultsStayOnTheScreenAndBackUndoesThem) {
    for (const Screen& s : screens()) {
        open(s);
        s.defaults();
        // MENU_NONE: DEFAULTS requests no other screen.
        EXPECT_EQ(g_menu_request, MENU_NONE) << s.name;
        check(s, &Field::def, "DEFAULTS");
        menu_open_options();
        build(MENU_OPTIONS);
        check(s, &Field::opening, "DEFAULTS, BACK");
    }
}

TEST_F(BackupTest, OptionsBuiltFromAnotherStateRestoresNothing) {
    for (const Screen& s : screens()) {
        open(s);
        for (const Field& f : s.fields) f.set(f.changed);
        g_menu_state = MENU_MAIN;  // e.g. the options menu reached again from the main menu
        // The restore depends on the state the options menu is built from. From MENU_MAIN the
        // changed values stay.
        build(MENU_OPTIONS);
        check(s, &Field::changed, "a build from the main menu");
    }
}

// The video screen's resolution and particle choices: derived on opening, applied by SAVE only.
TEST_F(BackupTest, VideoChoicesAreDerivedFromTheMode) {
    // Choices 1 to 4 are 640x480 up to 1280x1024 at depth 16, and 5 to 8 the same sizes at depth
    // 32. Limits 10, 80 and 800 give particle choices 1, 2 and 3. Any other mode or limit gives 0,
    // for example depth 24 or limit 81.
    struct Case {
        int32_t w, h, depth, limit, res, particles;
    } cases[] = {
        {640, 480, 16, 80, 1, 2},   {800, 600, 16, 10, 2, 1},   {1024, 768, 16, 800, 3, 3}, {1280, 1024, 16, 80, 4, 2},
        {640, 480, 32, 80, 5, 2},   {800, 600, 32, 80, 6, 2},   {1024, 768, 32, 80, 7, 2},  {1280, 1024, 32, 80, 8, 2},
        {640, 480, -1, 81, 0, 0},   {800, 600, 24, 0, 0, 0},    {640, 400, 16, 79, 0, 0},   {1600, 1200, 32, 8000, 0, 0},
    };
    for (const Case& c : cases) {
        g_cfg_width = c.w;
        g_cfg_height = c.h;
        g_cfg_depth = c.depth;
        g_cfg_particle_limit = c.limit;
        // Each call derives both choices again from the current globals.
        menu_open_video();
        EXPECT_EQ(g_menu_res_choice, c.res) << c.w << "x" << c.h << "x" << c.depth;
        EXPECT_EQ(g_menu_particle_choice, c.particles) << c.limit;
    }
}

TEST_F(BackupTest, VideoCustomSaveLeavesTheModeAlone) {
    g_cfg_width = 800;
    g_cfg_height = 600;
    g_cfg_depth = -1;
    g_cfg_particle_limit = 123;
    build(MENU_OPTIONS);
    menu_open_video();
    build(MENU_VIDEO);
    // A mode outside the table opens as choice 0, and SAVE with choice 0 writes neither the mode
    // nor the limit.
    EXPECT_EQ(g_menu_res_choice, 0);
    EXPECT_EQ(g_menu_particle_choice, 0);
    menu_video_save();
    EXPECT_EQ(g_cfg_width, 800);
    EXPECT_EQ(g_cfg_height, 600);
    EXPECT_EQ(g_cfg_depth, -1);
    EXPECT_EQ(g_cfg_particle_limit, 123);
}

TEST_F(BackupTest, VideoDefaultsThenSaveSetTheDefaultMode) {
    g_cfg_width = 1024;
    g_cfg_height = 768;
    g_cfg_depth = 32;
    g_cfg_particle_limit = 800;
    g_cfg_windowed = 0;
    build(MENU_OPTIONS);
    menu_open_video();
    build(MENU_VIDEO);
    menu_video_defaults();
    // The defaults are choice 1, 640x480 at 16 bits, and particle choice 2, limit 80.
    EXPECT_EQ(g_menu_res_choice, 1);
    EXPECT_EQ(g_menu_particle_choice, 2);
    EXPECT_EQ(g_cfg_width, 1024);  // only SAVE applies the choices
    menu_video_save();
    build(MENU_OPTIONS);
    EXPECT_EQ(g_cfg_width, 640);
    EXPECT_EQ(g_cfg_height, 480);
    EXPECT_EQ(g_cfg_depth, 16);
    EXPECT_EQ(g_cfg_particle_limit, 80);
    EXPECT_EQ(g_cfg_windowed, 1);
}

TEST_F(BackupTest, VideoChoicesChangedThenBackAreNotApplied) {
    g_cfg_width = 640;
    g_cfg_height = 480;
    g_cfg_depth = 16;
    g_cfg_particle_limit = 80;
    build(MENU_OPTIONS);
    menu_open_video();
    build(MENU_VIDEO);
    // 8 would be 1280x1024 at 32 bits and 3 a limit of 800; BACK must apply neither.
    g_menu_res_choice = 8;
    g_menu_particle_choice = 3;
    menu_open_options();
    build(MENU_OPTIONS);
    EXPECT_EQ(g_cfg_width, 640);
    EXPECT_EQ(g_cfg_depth, 16);
    EXPECT_EQ(g_cfg_particle_limit, 80);
    // and opening again derives the choices anew
    menu_open_video();
    EXPECT_EQ(g_menu_res_choice, 1);
    EXPECT_EQ(g_menu_particle_choice, 2);
    // Choice 7 is 1024x768 at 32 bits and particle choice 1 a limit of 10, both applied by SAVE.
    g_menu_res_choice = 7;
    g_menu_particle_choice = 1;
    menu_video_save();
    EXPECT_EQ(g_cfg_width, 1024);
    EXPECT_EQ(g_cfg_height, 768);
    EXPECT_EQ(g_cfg_depth, 32);
    EXPECT_EQ(g_cfg_particle_limit, 10);
}

// The redefinition screens: a copy of the control table, which only SAVE writes back.
namespace {

// Key parts the test expects after keyboard DEFAULTS, indexed by control.
constexpr ControlCode kKey[] = {0x10000054, 0x10000055, 0x10000052, 0x10000053, 0, 0x1000004b, 0x1000001c, 0x1000001d,
                                0x1000001e, 0x1000001f, 0x10000020, 0x10000021, 0x10000011, 0x10000005, 0x10000010};
// Joystick parts the test expects after joystick DEFAULTS. Where an entry is 0, the control's
// joystick part must stay as it was.
constexpr ControlCode kJoy[] = {0x21610000, 0x21620000, 0x21510000, 0x21520000, 0, 0x21040000, 0, 0, 0, 0, 0, 0,
                                0x21040200, 0x21040300, 0x21040100};
// Codes that are no default of either device: key Z (0x1a) with joystick 2, button 7.
constexpr ControlCode kOddKey = 0x1000001a, kOddJoy = 0x22040700;

}  // namespace

TEST_F(BackupTest, KeyboardDefaultsKeepTheJoystickPartsAndLeaveCancelAlone) {
    // Every control starts with both odd parts, so any part that DEFAULTS leaves alone stays
    // visible.
    for (int i = 0; i < CTL_COUNT; ++i) g_controls[i].code = kOddKey | kOddJoy;
    // Cancel gets a code of its own, which keyboard DEFAULTS must leave whole in the copy.
    g_controls[CTL_CANCEL].code = 0x1000003b;
    menu_open_controls();
    build(MENU_CONTROLS);
    menu_open_keyboard();
    build(MENU_KEYBOARD);
    menu_keyboard_defaults();
    for (int i = 0; i < CTL_COUNT; ++i) {
        SCOPED_TRACE("control " + std::to_string(i));
        if (i == CTL_CANCEL) {
            EXPECT_EQ(g_menu_edit_codes[i], 0x1000003bu);
            continue;
        }
        EXPECT_EQ(ctl_key_part(g_menu_edit_codes[i]), kKey[i]);
        EXPECT_EQ(ctl_joy_part(g_menu_edit_codes[i]), kOddJoy);
        EXPECT_EQ(g_controls[i].code, kOddKey | kOddJoy);  // only the copy changed
    }
}

TEST_F(BackupTest, JoystickDefaultsKeepTheKeysAndLeaveCancelAndTheWeaponKeysAlone) {
    for (int i = 0; i < CTL_COUNT; ++i) g_controls[i].code = kOddKey | kOddJoy;
    menu_open_controls();
    build(MENU_CONTROLS);
    menu_open_joystick();
    build(MENU_JOYSTICK);
    menu_joystick_defaults();
    for (int i = 0; i < CTL_COUNT; ++i) {
        SCOPED_TRACE("control " + std::to_string(i));
        EXPECT_EQ(ctl_key_part(g_menu_edit_codes[i]), kOddKey);
        // The key part is never touched by joystick DEFAULTS. The joystick part becomes kJoy[i],
        // or stays kOddJoy where kJoy[i] is 0.
        EXPECT_EQ(ctl_joy_part(g_menu_edit_codes[i]), kJoy[i] ? kJoy[i] : kOddJoy);
    }
}

TEST_F(BackupTest, RedefinitionScreensDropUnsavedControlsChanges) {
    // For each screen, building it from the controls screen must put back the controls values that
    // screen opened with.
    for (int32_t screen : {MENU_KEYBOARD, MENU_JOYSTICK}) {
        g_cfg_use_joystick = 0;
        g_cfg_use_mouse = 1;
        g_cfg_quickturn_delay = 30;
        build(MENU_OPTIONS);
        menu_open_controls();
        build(MENU_CONTROLS);
        g_cfg_use_joystick = 1;  // toggled, not saved
        g_cfg_use_mouse = 0;
        g_cfg_quickturn_delay = 99;
        build(screen);
        EXPECT_EQ(g_cfg_use_joystick, 0) << screen;
        EXPECT_EQ(g_cfg_use_mouse, 1) << screen;
        EXPECT_EQ(g_cfg_quickturn_delay, 30) << screen;
    }
}

TEST_F(BackupTest, RedefinitionBackDropsTheEditsAndSaveWritesThemBack) {
    // A code with both a joystick and a keyboard part, which the copy must carry whole.
    g_controls[CTL_ACTION].code = 0x3104004b;
    menu_open_controls();
    build(MENU_CONTROLS);
    menu_open_keyboard();
    build(MENU_KEYBOARD);
    EXPECT_EQ(g_menu_edit_codes[CTL_ACTION], 0x3104004bu);
    // Only the copy is edited; g_controls keeps the old code.
    g_menu_edit_codes[CTL_ACTION] = CTL_KEYBOARD | KEY_Z;
    menu_open_controls();  // BACK
    build(MENU_CONTROLS);
    EXPECT_EQ(g_controls[CTL_ACTION].code, 0x3104004bu);
    menu_open_keyboard();
    build(MENU_KEYBOARD);
    EXPECT_EQ(g_menu_edit_codes[CTL_ACTION], 0x3104004bu);  // the copy is refilled

    // Keeps the joystick part and swaps the key part for X. SAVE must write the whole code back
    // and point key_state at X's entry in Allegro's key array.
    g_menu_edit_codes[CTL_ACTION] = ctl_joy_part(g_menu_edit_codes[CTL_ACTION]) | CTL_KEYBOARD | KEY_X;
    menu_keyboard_save();
    EXPECT_EQ(g_menu_request, MENU_CONTROLS);
    EXPECT_EQ(g_controls[CTL_ACTION].code, 0x31040000u | KEY_X);
    EXPECT_EQ(g_controls[CTL_ACTION].key_state, &key[KEY_X]);
}
