// What each settings screen builds, element by element in building order, against tables
// written from the screens' layouts; the preselection by the state being left; the back element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "game/screen.h"
#include "settings_fixture.h"

namespace {

// One expected element; each field is compared against the same-named field of the built
// GuiElement. A null label means the element must have no label at all, and help holds only the
// first line of the element's help, or null when the element must have no help.
struct E {
    uint8_t type;
    const char* label;
    float x, y, w, h;
    int32_t index;
    const void* value;
    const char* help;  // the first help line, or null
};

// Expected values are made through the same gui_action_value and gui_tag calls the screens use,
// and expect_layout compares them as raw pointers. A table entry therefore matches only if the
// builder stored that very pointer.
const void* act(MenuAction fn) { return gui_action_value(fn); }
const void* ctl(ControlId id) { return gui_tag(id); }

// Compares pointers, not text: the element's label must be one of the entries of g_menu_labels
// itself. A separate string with equal characters passes the STREQ check in expect_layout but
// fails here.
bool in_label_table(const void* label) {
    for (const char* l : g_menu_labels)
        if (l == label) return true;
    return false;
}

struct LayoutTest : SettingsTest {
    // The element count is asserted first, so a screen with too few or too many elements stops
    // before the loop indexes past either vector. An ASSERT inside this static helper returns only
    // from the helper; the calling test continues with its own checks.
    static void expect_layout(const std::vector<E>& want, const char* screen) {
        std::vector<GuiElement*> got = elements();
        ASSERT_EQ(got.size(), want.size()) << screen;
        for (size_t i = 0; i < want.size(); ++i) {
            const E& w = want[i];
            const GuiElement* g = got[i];
            // Failure messages carry the screen name, the 1-based position and the expected label.
            // For example, the fourth entry of the video table reads "video element 4 RESOLUTION".
            std::string where = std::string(screen) + " element " + std::to_string(i + 1) + (w.label ? std::string(" ") + w.label : "");
            EXPECT_EQ(g->type, w.type) << where;
            if (w.label) {
                EXPECT_STREQ(static_cast<const char*>(g->label), w.label) << where;
                EXPECT_TRUE(in_label_table(g->label)) << where;
            }
            else
                EXPECT_EQ(g->label, nullptr) << where;
            // Coordinates are floats compared exactly with EXPECT_EQ; every table value is a whole
            // number, which a float holds exactly.
            EXPECT_EQ(g->x, w.x) << where;
            EXPECT_EQ(g->y, w.y) << where;
            EXPECT_EQ(g->w, w.w) << where;
            EXPECT_EQ(g->h, w.h) << where;
            EXPECT_EQ(g->index, w.index) << where;
            EXPECT_EQ(g->value, w.value) << where;
            // Only help[0] is checked here. A null help in the table demands that the element's
            // help array pointer itself be null, not merely that it be empty.
            if (w.help) {
                ASSERT_NE(g->help, nullptr) << where;
                EXPECT_STREQ(g->help[0], w.help) << where;
            } else {
                EXPECT_EQ(g->help, nullptr) << where;
            }
        }
    }
};

// The help line shared by the screens whose help line carries index 7. Video and system build
// theirs with indices 9 and 10, so those tables spell out their own help line.
const E kHelpLine7 = {GUI_HELP_LINE, nullptr, 10, 460, 620, 20, 7, nullptr, nullptr};
// The panel shared by the full settings screens. The joystick notice screens build a shorter one
// starting at y 100.
const E kPanel = {GUI_PANEL, nullptr, 10, 10, 450, 440, 0, nullptr, nullptr};

}  // namespace

TEST_F(LayoutTest, OptionsWithAndWithoutCheatsOnBothScreens) {
    // The back element's label, action and help depend only on which frame function is in
    // g_frame_fn. Each frame function is run with and without the cheat unlock.
    struct Case {
        bool cheats;
        FrameFn screen;
        const char* back;
        MenuAction back_fn;
        const char* back_help;
    } cases[] = {
        {false, screen_main_menu, "MAIN MENU", menu_open_main, "Return to the main menu."},
        {true, screen_main_menu, "MAIN MENU", menu_open_main, "Return to the main menu."},
        {false, screen_world_map, "WORLD MAP", menu_open_world_map, "Return to the world map."},
        {true, screen_world_map, "WORLD MAP", menu_open_world_map, "Return to the world map."},
    };
    for (const Case& c : cases) {
        g_frame_fn = c.screen;
        // The CHEAT_ANY unlock adds the CHEATS button, which pushes the back button one 50-pixel
        // step down and one index up.
        g_unlocked[CHEAT_ANY] = c.cheats;
        build(MENU_OPTIONS);
        std::vector<E> want = {
            {GUI_BUTTON, "VIDEO", 480, 50, 150, 40, 0, act(menu_open_video), "Change video settings."},
            {GUI_BUTTON, "AUDIO", 480, 100, 150, 40, 1, act(menu_open_audio), "Change audio settings."},
            {GUI_BUTTON, "CONTROLS", 480, 150, 150, 40, 2, act(menu_open_controls), "Change control settings."},
            {GUI_BUTTON, "SYSTEM", 480, 200, 150, 40, 3, act(menu_open_system), "Change system settings."},
        };
        if (c.cheats) want.push_back({GUI_BUTTON, "CHEATS", 480, 250, 150, 40, 4, act(menu_open_cheats), "Enable/disable different cheats."});
        // Buttons step 50 down from y 50. With cheats, BACK follows CHEATS at y 300 with index 5;
        // without them it takes CHEATS' place at y 250 with index 4.
        want.push_back({GUI_BUTTON_BACK, c.back, 480, c.cheats ? 300.0f : 250.0f, 150, 40, c.cheats ? 5 : 4, act(c.back_fn), c.back_help});
        // The title keeps index 6 whether or not the CHEATS button exists.
        want.push_back({GUI_TEXT_CENTER, "OPTIONS", 555, 10, 0, 0, 6, nullptr, nullptr});
        want.push_back(kHelpLine7);
        expect_layout(want, c.back);
        // elements() is zero-based in building order. VIDEO to SYSTEM take positions 0 to 3 and
        // CHEATS position 4 when unlocked, so the back button sits at 5 or 4.
        EXPECT_EQ(g_menu_back, elements()[c.cheats ? 5 : 4]);
        // The fixture starts from MENU_MAIN, and leaving the main menu preselects the back
        // element.
        EXPECT_EQ(g_menu_selected, g_menu_back);
    }
    g_frame_fn = nullptr;
}

TEST_F(LayoutTest, OptionsPreselectsTheScreenBeingLeft) {
    // The unlock is needed so the MENU_CHEATS case has a CHEATS button to preselect.
    g_unlocked[CHEAT_ANY] = 1;
    struct Case {
        int32_t left;
        const char* selected;
    } cases[] = {
        {MENU_VIDEO, "VIDEO"},     {MENU_AUDIO, "AUDIO"},       {MENU_CONTROLS, "CONTROLS"}, {MENU_CHEATS, "CHEATS"},
        {MENU_SYSTEM, "SYSTEM"},   {MENU_MAIN, "MAIN MENU"},    {MENU_KEYBOARD, "MAIN MENU"}, {MENU_NONE, "MAIN MENU"},
    };
    // With the main-menu frame the back element is labelled MAIN MENU. The last three cases (main,
    // keyboard, none) have no button of their own on this screen and fall back to it.
    g_frame_fn = screen_main_menu;
    for (const Case& c : cases) {
        // build runs the builder while g_menu_state still holds this value, so it acts as the
        // state being left.
        g_menu_state = c.left;
        build(MENU_OPTIONS);
        ASSERT_NE(g_menu_selected, nullptr) << c.left;
        EXPECT_STREQ(static_cast<const char*>(g_menu_selected->label), c.selected) << c.left;
        // Building moves g_menu_state to the built state. Each pass resets it before building, so
        // this check is independent of the previous pass.
        EXPECT_EQ(g_menu_state, MENU_OPTIONS);
    }
    g_frame_fn = nullptr;
}

TEST_F(LayoutTest, Video) {
    build(MENU_VIDEO);
    // Building order puts the title after the WINDOWED row. The title and FLASHES share index 5,
    // and the rows after FLASHES continue from 6.
    expect_layout({
        {GUI_BUTTON_OK, "SAVE", 480, 50, 150, 40, 0, act(menu_video_save), "Save changes and return to option menu."},
        {GUI_BUTTON, "DEFAULTS", 480, 100, 150, 40, 1, act(menu_video_defaults), "Reset settings to defaults."},
        {GUI_BUTTON_BACK, "BACK", 480, 150, 150, 40, 2, act(menu_open_options), "Ignore changes and return to option menu."},
        {GUI_RESOLUTION, "RESOLUTION", 40, 40, 390, 15, 3, &g_menu_res_choice, "Change screen resolution."},
        {GUI_TOGGLE_INT, "WINDOWED", 40, 70, 390, 15, 4, &g_cfg_windowed, "Play SOLVAR in a window."},
        {GUI_TEXT_CENTER, "VIDEO", 555, 10, 0, 0, 5, nullptr, nullptr},
        {GUI_TOGGLE_BYTE, "FLASHES", 40, 100, 390, 15, 5, &g_cfg_flashes, "Enable/disable fullscreen flashes."},
        {GUI_PARTICLES, "PARTICLE COUNT", 40, 130, 390, 15, 6, &g_menu_particle_choice, "Adjust particle count."},
        {GUI_TOGGLE_BYTE, "ENVIRONMENTAL EFFECTS", 40, 160, 390, 15, 7, &g_cfg_enviro_effects, "Enable/disable environmental effects."},
        {GUI_TOGGLE_BYTE, "HEALTH INDICATORS", 40, 190, 390, 15, 8, &g_cfg_health_indicator, "Enable/disable enemy health indicator."},
        {GUI_HELP_LINE, nullptr, 10, 460, 620, 20, 9, nullptr, nullptr},
        kPanel,
    }, "video");
    // Elements are looked up by label after the build because every build frees and remakes them.
    // Leaving MENU_MAIN preselects BACK.
    EXPECT_EQ(g_menu_back, find("BACK"));
    EXPECT_EQ(g_menu_selected, find("BACK"));
}

TEST_F(LayoutTest, Audio) {
    build(MENU_AUDIO);
    // On this screen the title is built first. The rows step 30 down from y 40 with indices 3 to
    // 7.
    expect_layout({
        {GUI_TEXT_CENTER, "AUDIO", 555, 10, 0, 0, 5, nullptr, nullptr},
        {GUI_BUTTON_OK, "SAVE", 480, 50, 150, 40, 0, act(menu_audio_save), "Save changes and return to option menu."},
        {GUI_BUTTON, "DEFAULTS", 480, 100, 150, 40, 1, act(menu_audio_defaults), "Reset settings to defaults."},
        {GUI_BUTTON_BACK, "BACK", 480, 150, 150, 40, 2, act(menu_open_options), "Ignore changes and return to option menu."},
        {GUI_SLIDER, "MUSIC", 40, 40, 390, 15, 3, &g_cfg_music_vol, "Change the music volume."},
        {GUI_SLIDER, "EFFECTS", 40, 70, 390, 15, 4, &g_cfg_sound_vol, "Change the sound effects volume."},
        {GUI_TOGGLE_BYTE, "PLAYER WEAPON SFX", 40, 100, 390, 15, 5, &g_cfg_player_weapon_sfx, "Enable/disable player weapon sounds."},
        {GUI_TOGGLE_BYTE, "ENEMY WEAPON SFX", 40, 130, 390, 15, 6, &g_cfg_enemy_weapon_sfx, "Enable/disable enemy weapon sounds."},
        {GUI_TOGGLE_BYTE, "SOUND SYSTEM ENABLED", 40, 160, 390, 15, 7, &g_cfg_audio_enable, "Enable/disable sound system."},
        kHelpLine7,
        kPanel,
    }, "audio");
    EXPECT_EQ(g_menu_back, find("BACK"));
    EXPECT_EQ(g_menu_selected, find("BACK"));
}

TEST_F(LayoutTest, ControlsAndItsPreselection) {
    build(MENU_CONTROLS);
    // The joystick REDEFINE button is built last, after QUICKTURN, yet carries index 7 below
    // QUICKTURN's 8. The two REDEFINE buttons sit at y 237 and 287, and every text element carries
    // index 5.
    expect_layout({
        {GUI_TEXT_CENTER, "CONTROLS", 555, 10, 0, 0, 5, nullptr, nullptr},
        {GUI_BUTTON_OK, "SAVE", 480, 50, 150, 40, 0, act(menu_controls_save), "Save changes and return to option menu."},
        {GUI_BUTTON, "DEFAULTS", 480, 100, 150, 40, 1, act(menu_controls_defaults), "Reset settings to defaults."},
        {GUI_BUTTON_BACK, "BACK", 480, 150, 150, 40, 2, act(menu_open_options), "Ignore changes and return to option menu."},
        {GUI_TOGGLE_BYTE, "USE JOYSTICK", 40, 40, 390, 15, 4, &g_cfg_use_joystick, "Enable/disable joystick controls."},
        {GUI_TOGGLE_BYTE, "USE MOUSE", 40, 70, 390, 15, 5, &g_cfg_use_mouse, "Enable/disable mouse controls."},
        {GUI_TEXT_LEFT, "MOUSE CONTROL (LOCKED)", 40, 110, 0, 0, 5, nullptr, nullptr},
        {GUI_TEXT_LEFT, "NEXT WEAPON", 40, 150, 0, 0, 5, nullptr, nullptr},
        {GUI_TEXT_LEFT, "PREVIOUS WEAPON", 40, 170, 0, 0, 5, nullptr, nullptr},
        {GUI_TEXT_LEFT, "SELECT/FIRE", 40, 190, 0, 0, 5, nullptr, nullptr},
        {GUI_TEXT_RIGHT, "WHEEL UP", 430, 150, 0, 0, 5, nullptr, nullptr},
        {GUI_TEXT_RIGHT, "WHEEL DOWN", 430, 170, 0, 0, 5, nullptr, nullptr},
        {GUI_TEXT_RIGHT, "LEFT BUTTON", 430, 190, 0, 0, 5, nullptr, nullptr},
        {GUI_TEXT_LEFT, "KEYBOARD CONTROL", 40, 250, 0, 0, 5, nullptr, nullptr},
        {GUI_BUTTON, "REDEFINE", 280, 237, 150, 40, 6, act(menu_open_keyboard), "Change keyboard control definitions."},
        {GUI_TEXT_LEFT, "JOYSTICK CONTROL", 40, 300, 0, 0, 5, nullptr, nullptr},
        {GUI_SLIDER, "QUICKTURN", 40, 350, 390, 15, 8, &g_cfg_quickturn_delay, "Change the delay for quickturn."},
        {GUI_BUTTON, "REDEFINE", 280, 287, 150, 40, 7, act(menu_open_joystick), "Change joystick control definitions."},
        kHelpLine7,
        kPanel,
    }, "controls");
    EXPECT_EQ(g_menu_back, find("BACK"));
    EXPECT_EQ(g_menu_selected, find("BACK"));

    struct Case {
        int32_t left;
        // A function rather than a stored pointer, because each build frees the elements and any
        // pointer taken before the build would be stale. Captureless lambdas convert to this plain
        // function pointer.
        GuiElement* (*selected)();
    } cases[] = {
        {MENU_KEYBOARD, [] { return find("REDEFINE", 0); }},
        {MENU_JOYSTICK, [] { return find("REDEFINE", 1); }},
        {MENU_OPTIONS, [] { return find("BACK"); }},
    };
    for (const Case& c : cases) {
        g_menu_state = c.left;
        build(MENU_CONTROLS);
        EXPECT_EQ(g_menu_selected, c.selected()) << c.left;
        EXPECT_EQ(g_menu_back, find("BACK"));
    }
}

TEST_F(LayoutTest, Keyboard) {
    build(MENU_KEYBOARD);
    // Every key row shares this first help line.
    const char* r = "Redefine this control.";
    // The help line is built before the key rows, and PAUSE/CANCEL comes after the reserved-keys
    // texts. Key rows step 25 down from y 40 with indices 7 to 20, so PAUSE/CANCEL's y 365 lies
    // between SELECT/FIRE and the texts at 400.
    expect_layout({
        {GUI_TEXT_CENTER, "KEYBOARD", 555, 10, 0, 0, 5, nullptr, nullptr},
        {GUI_BUTTON_OK, "SAVE", 480, 50, 150, 40, 0, act(menu_keyboard_save), "Save changes and return to control menu."},
        {GUI_BUTTON, "DEFAULTS", 480, 100, 150, 40, 1, act(menu_keyboard_defaults), "Reset mappings to defaults."},
        {GUI_BUTTON_BACK, "BACK", 480, 150, 150, 40, 2, act(menu_open_controls), "Ignore changes and return to control menu."},
        kHelpLine7,
        {GUI_KEY_ROW, "UP", 40, 40, 400, 15, 7, ctl(CTL_UP), r},
        {GUI_KEY_ROW, "DOWN", 40, 65, 400, 15, 8, ctl(CTL_DOWN), r},
        {GUI_KEY_ROW, "LEFT", 40, 90, 400, 15, 9, ctl(CTL_LEFT), r},
        {GUI_KEY_ROW, "RIGHT", 40, 115, 400, 15, 10, ctl(CTL_RIGHT), r},
        {GUI_KEY_ROW, "NEXT WEAPON", 40, 140, 400, 15, 11, ctl(CTL_WEAPON_NEXT), r},
        {GUI_KEY_ROW, "PREVIOUS WEAPON", 40, 165, 400, 15, 12, ctl(CTL_WEAPON_PREV), r},
        {GUI_KEY_ROW, "WEAPON 1", 40, 190, 400, 15, 13, ctl(CTL_WEAPON1), r},
        {GUI_KEY_ROW, "WEAPON 2", 40, 215, 400, 15, 14, ctl(CTL_WEAPON2), r},
        {GUI_KEY_ROW, "WEAPON 3", 40, 240, 400, 15, 15, ctl(CTL_WEAPON3), r},
        {GUI_KEY_ROW, "WEAPON 4", 40, 265, 400, 15, 16, ctl(CTL_WEAPON4), r},
        {GUI_KEY_ROW, "WEAPON 5", 40, 290, 400, 15, 17, ctl(CTL_WEAPON5), r},
        {GUI_KEY_ROW, "WEAPON 6", 40, 315, 400, 15, 18, ctl(CTL_WEAPON6), r},
        {GUI_KEY_ROW, "SELECT/FIRE", 40, 340, 400, 15, 19, ctl(CTL_ACTION), r},
        {GUI_TEXT_LEFT, "RESERVED KEYS:", 40, 400, 400, 15, 7, nullptr, nullptr},
        {GUI_TEXT_RIGHT, "ESC, ENTER", 440, 400, 400, 15, 7, nullptr, nullptr},
        {GUI_KEY_ROW, "PAUSE/CANCEL", 40, 365, 400, 15, 20, ctl(CTL_PAUSE_CANCEL), r},
        kPanel,
    }, "keyboard");
    EXPECT_EQ(g_menu_back, find("BACK"));
    EXPECT_EQ(g_menu_selected, find("BACK"));
}

TEST_F(LayoutTest, JoystickWithAJoystick) {
    // Both conditions are needed for the joystick rows. JoystickNotices shows the screen each
    // missing condition gives instead.
    g_cfg_use_joystick = 1;
    g_input_devices = INPUT_KEYBOARD | INPUT_JOYSTICK;
    // Reaches the joystick screen through the controls screen, the same sequence a player takes.
    menu_open_controls();
    build(MENU_CONTROLS);
    build(MENU_JOYSTICK);
    const char* r = "Redefine this control.";
    expect_layout({
        {GUI_TEXT_CENTER, "JOYSTICK", 555, 10, 0, 0, 5, nullptr, nullptr},
        {GUI_BUTTON_OK, "SAVE", 480, 50, 150, 40, 0, act(menu_joystick_save), "Save changes and return to control menu."},
        {GUI_BUTTON, "DEFAULTS", 480, 100, 150, 40, 1, act(menu_joystick_defaults), "Reset mappings to defaults."},
        {GUI_BUTTON_BACK, "BACK", 480, 150, 150, 40, 2, act(menu_open_controls), "Ignore changes and return to control menu."},
        {GUI_JOY_ROW, "UP", 40, 40, 400, 15, 7, ctl(CTL_UP), r},
        {GUI_JOY_ROW, "DOWN", 40, 65, 400, 15, 8, ctl(CTL_DOWN), r},
        {GUI_JOY_ROW, "LEFT", 40, 90, 400, 15, 9, ctl(CTL_LEFT), r},
        {GUI_JOY_ROW, "RIGHT", 40, 115, 400, 15, 10, ctl(CTL_RIGHT), r},
        {GUI_JOY_ROW, "NEXT WEAPON", 40, 140, 400, 15, 11, ctl(CTL_WEAPON_NEXT), r},
        {GUI_JOY_ROW, "PREVIOUS WEAPON", 40, 165, 400, 15, 12, ctl(CTL_WEAPON_PREV), r},
        {GUI_JOY_ROW, "SELECT/FIRE", 40, 190, 400, 15, 13, ctl(CTL_ACTION), r},
        {GUI_JOY_ROW, "PAUSE/CANCEL", 40, 215, 400, 15, 14, ctl(CTL_PAUSE_CANCEL), r},
        kPanel,
        kHelpLine7,
    }, "joystick");
    // The help array is null-terminated: the UP row has five help lines, the fifth being the axial
    // note, and a null at position 5.
    EXPECT_STREQ(find("UP")->help[4], "+/- determines the axial movement.");
    EXPECT_EQ(find("UP")->help[5], nullptr);
    EXPECT_EQ(g_menu_back, find("BACK"));
    EXPECT_EQ(g_menu_selected, find("BACK"));
}

TEST_F(LayoutTest, JoystickNotices) {
    // One case has joystick support switched off with a device present; the other has it on with
    // no device. Each gives its own notice lines.
    struct Case {
        int8_t use_joystick;
        uint32_t devices;
        std::vector<E> texts;
    } cases[] = {
        {0, INPUT_KEYBOARD | INPUT_JOYSTICK,
         {{GUI_TEXT_CENTER, "JOYSTICK SUPPORT NOT ENABLED", 230, 180, 0, 0, 5, nullptr, nullptr},
          {GUI_TEXT_CENTER, "ENABLE IT FROM THE CONTROLS", 230, 220, 0, 0, 5, nullptr, nullptr},
          {GUI_TEXT_CENTER, "MENU AND RESTART THE GAME.", 230, 240, 0, 0, 5, nullptr, nullptr}}},
        {1, INPUT_KEYBOARD,
         {{GUI_TEXT_CENTER, "NO JOYSTICKS DETECTED", 230, 160, 0, 0, 5, nullptr, nullptr},
          {GUI_TEXT_CENTER, "SOLVAR WAS UNABLE TO", 230, 200, 0, 0, 5, nullptr, nullptr},
          {GUI_TEXT_CENTER, "DETECT YOUR JOYSTICK.", 230, 220, 0, 0, 5, nullptr, nullptr},
          {GUI_TEXT_CENTER, "TRY REPLUGGING IT AND", 230, 240, 0, 0, 5, nullptr, nullptr},
          {GUI_TEXT_CENTER, "RESTART THE GAME.", 230, 260, 0, 0, 5, nullptr, nullptr}}},
    };
    for (const Case& c : cases) {
        g_cfg_use_joystick = c.use_joystick;
        g_input_devices = c.devices;
        menu_open_controls();  // the joystick screen restores the controls backup
        build(MENU_CONTROLS);
        build(MENU_JOYSTICK);
        std::vector<E> want = {
            {GUI_TEXT_CENTER, "JOYSTICK", 555, 10, 0, 0, 5, nullptr, nullptr},
            {GUI_BUTTON_BACK, "BACK", 480, 50, 150, 40, 2, act(menu_open_controls), "Return to option menu."},
        };
        want.insert(want.end(), c.texts.begin(), c.texts.end());
        want.push_back({GUI_PANEL, nullptr, 10, 100, 450, 240, 0, nullptr, nullptr});
        want.push_back(kHelpLine7);
        // The first notice line names the case in failure messages.
        expect_layout(want, c.texts[0].label);
        // BACK is preselected here but not registered as the back element.
        EXPECT_EQ(g_menu_back, nullptr);
        EXPECT_EQ(g_menu_selected, find("BACK"));
    }
}

TEST_F(LayoutTest, System) {
    build(MENU_SYSTEM);
    expect_layout({
        {GUI_TEXT_CENTER, "SYSTEM", 555, 10, 0, 0, 5, nullptr, nullptr},
        {GUI_BUTTON_OK, "SAVE", 480, 50, 150, 40, 0, act(menu_system_save), "Save changes and return to option menu."},
        {GUI_BUTTON, "DEFAULTS", 480, 100, 150, 40, 1, act(menu_system_defaults), "Reset settings to defaults."},
        {GUI_BUTTON_BACK, "BACK", 480, 150, 150, 40, 2, act(menu_open_options), "Ignore changes and return to option menu."},
        {GUI_TOGGLE_BYTE, "SKIP INTRO", 40, 40, 390, 15, 3, &g_cfg_skip_intro, "Skip intro when you start the game."},
        // whole 32-bit values
        {GUI_TOGGLE_INT, "ENABLE HISCORE TYPING", 40, 70, 390, 15, 4, &g_cfg_hiscore_typing, "Enable high score name typing."},
        {GUI_TOGGLE_INT, "CONSERVE BATTERY", 40, 100, 390, 15, 5, &g_cfg_battery_conserver, "Enable battery conserving."},
        {GUI_TOGGLE_BYTE, "MULTITASKING FRIENDLY", 40, 130, 390, 15, 6, &g_cfg_multi_friendly, "Enable multitasking-friendly mode."},
        {GUI_TOGGLE_BYTE, "DYNAMIC RESOURCES", 40, 160, 390, 15, 7, &g_cfg_dynamic_resources, "Enable dynamic resources."},
        {GUI_TOGGLE_BYTE, "ENTITY CACHING", 40, 190, 390, 15, 8, &g_cfg_entity_cache, "Enable/disable entity caching."},
        {GUI_TOGGLE_BYTE, "CENTER WHEN WINDOWED", 40, 220, 390, 15, 9, &g_cfg_center_window, "If enabled, this will center.."},
        {GUI_HELP_LINE, nullptr, 10, 460, 620, 20, 10, nullptr, nullptr},
        kPanel,
    }, "system");
    EXPECT_EQ(g_menu_back, find("BACK"));
    EXPECT_EQ(g_menu_selected, find("BACK"));
}

// Every subset of the five unlockable cheats: the rows of the unlocked ones, in table order,
// closing up from y 40 and index 3.
TEST_F(LayoutTest, CheatRowsCloseUpForEverySubsetOfUnlocks) {
    struct Cheat {
        const char* label;
        CheatId id;
        const char* help;
    } cheats[] = {
        {"F1 - RESTORE", CHEAT_RESTORE, "Press F1 during the game to.."},
        {"F2 - ALL WEAPONS", CHEAT_ALL_WEAPONS, "Press F2 during the game to.."},
        {"F3 - GENOCIDE", CHEAT_GENOCIDE, "Press F3 during the game to.."},
        {"NINE LIVES", CHEAT_NINE_LIVES, "You get nine lives when you.."},
        {"NINE CONTINUES", CHEAT_NINE_CONTINUES, "You get nine continues when you.."},
    };
    // The mask runs over all 32 subsets of the five cheats, bit i unlocking cheats[i]. For mask 5
    // (bits 0 and 2), RESTORE gets y 40 and index 3, and GENOCIDE y 70 and index 4.
    for (int mask = 0; mask < 32; ++mask) {
        g_unlocked[CHEAT_ANY] = 1;
        std::vector<E> want = {
            {GUI_TEXT_CENTER, "CHEATS", 555, 10, 0, 0, 5, nullptr, nullptr},
            {GUI_BUTTON_OK, "SAVE", 480, 50, 150, 40, 0, act(menu_cheats_save), "Save changes and return to option menu."},
            {GUI_BUTTON, "DEFAULTS", 480, 100, 150, 40, 1, act(menu_cheats_defaults), "Reset settings to defaults."},
            {GUI_BUTTON_BACK, "BACK", 480, 150, 150, 40, 2, act(menu_open_options), "Ignore changes and return to option menu."},
        };
        int n = 0;
        for (int i = 0; i < 5; ++i) {
            // Every cheat's unlock is written on every pass, so bits from the previous mask cannot
            // remain set.
            g_unlocked[cheats[i].id] = (mask >> i) & 1;
            if (!g_unlocked[cheats[i].id]) continue;
            // The row's value is the cheat's own slot in g_cheats_enabled, indexed by its CheatId.
            want.push_back({GUI_TOGGLE_BYTE, cheats[i].label, 40, 40.0f + 30 * n, 390, 15, 3 + n, &g_cheats_enabled[cheats[i].id],
                            cheats[i].help});
            ++n;
        }
        want.push_back(kHelpLine7);
        want.push_back(kPanel);
        // The unlocks are set before the build, because the builder reads them while making the
        // rows.
        build(MENU_CHEATS);
        // The temporary string lives until the end of this full expression, so its c_str stays
        // valid throughout expect_layout.
        expect_layout(want, ("cheats, unlock mask " + std::to_string(mask)).c_str());
        // Even with mask 0 and no rows, BACK is both preselected and the back element.
        EXPECT_EQ(g_menu_selected, find("BACK"));
        EXPECT_EQ(g_menu_back, find("BACK"));
    }
}
