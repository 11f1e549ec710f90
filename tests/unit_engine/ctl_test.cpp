/*
 * Tests for the control layer, which binds each control's code to a pointer into the library's key
 * or joystick state, then sets every control's active flag once per ctl_update according to the
 * input mode. The fixture writes that library state by hand and rebinds the default codes before
 * each test, so ctl_bind_all always runs before any ctl_update reads the bound pointers.
 * Validation resets bad codes to their defaults and records one message each in g_test_boxes.
 * Further tests cover joystick scanning, code names and the mouse's idle count, scaling and wheel.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/ctl.h"
#include "support/support.h"

namespace {

// Drives the controls with the library's input state written by hand: no driver needed.
struct CtlTest : testing::Test {
    // Every control gets its default code back before binding, so changes one test makes to
    // g_controls never reach the next one.
    void SetUp() override {
        g_test_boxes.clear();
        // The cast drops the qualifier the library puts on key so memset can write to it.
        memset(const_cast<char*>(key), 0, KEY_MAX);
        memset(joy, 0, sizeof(JOYSTICK_INFO) * MAX_JOYSTICKS);
        num_joysticks = 0;
        g_input_devices = INPUT_KEYBOARD;
        g_input_enabled = 1;
        g_input_mode = INPUT_MODE_GAME;
        for (int i = 0; i < CTL_COUNT; i++) {
            g_controls[i] = ControlSlot{};
            g_controls[i].code = g_ctl_settings_default[i];
        }
        ctl_bind_all();
    }
    // Zeroing keys, sticks and devices here keeps a key or stick left held by a test from being
    // read by the next one.
    void TearDown() override {
        memset(const_cast<char*>(key), 0, KEY_MAX);
        memset(joy, 0, sizeof(JOYSTICK_INFO) * MAX_JOYSTICKS);
        num_joysticks = 0;
        g_input_devices = 0;
    }
    // Active flags of one control over `n` ticks while its key is held.
    std::string held_pattern(int id, int scancode, int n) {
        std::string s;
        key[scancode] = 1;
        for (int i = 0; i < n; i++) {
            ctl_update();
            s += g_controls[id].active ? '1' : '0';
        }
        // One more update after the release, so the next call starts from a released key.
        key[scancode] = 0;
        ctl_update();
        return s;
    }
};

}  // namespace

TEST_F(CtlTest, DefaultsBindWithoutMessages) {
    EXPECT_TRUE(g_test_boxes.empty());
    EXPECT_EQ(g_controls[CTL_ACTION].key_state, &key[KEY_SPACE]);
    EXPECT_EQ(g_controls[CTL_ACTION].joy_state, &joy[0].button[0].b);
    EXPECT_EQ(g_controls[CTL_UP].joy_state, &joy[0].stick[0].axis[1].d1);
    EXPECT_EQ(g_controls[CTL_RIGHT].joy_state, &joy[0].stick[0].axis[0].d2);
}

TEST_F(CtlTest, ActivationByInputMode) {
    struct Case {
        uint8_t mode;
        int id, scancode;
        const char* want;
    } cases[] = {
        {INPUT_MODE_GAME, CTL_ACTION, KEY_SPACE, "1111"},     // fire: every tick while held
        {INPUT_MODE_MENU, CTL_ACTION, KEY_SPACE, "1000"},     // menus: the press only
        {INPUT_MODE_GAME, CTL_WEAPON_NEXT, KEY_E, "1000"},    // weapon switching: one per press in every mode
        {INPUT_MODE_GAME, CTL_WEAPON_PREV, KEY_Q, "1000"},
        {INPUT_MODE_TYPING, CTL_DOWN, KEY_DOWN, "0000"},      // typing: the keyboard moves nothing
    };
    for (const Case& c : cases) {
        // Each case runs in its own mode against the same default bindings.
        g_input_mode = c.mode;
        EXPECT_EQ(held_pattern(c.id, c.scancode, 4), c.want) << "mode " << int(c.mode) << " control " << c.id;
    }
}

TEST_F(CtlTest, TypingCapturesLowestKeyWhileJoystickStillWorks) {
    g_input_mode = INPUT_MODE_TYPING;
    key[KEY_Z] = 1;
    key[KEY_B] = 1;
    ctl_update();
    // With Z and B both held, B is captured, and it is stored with the keyboard flag set.
    EXPECT_EQ(g_typed_key, static_cast<int32_t>(CTL_KEYBOARD | KEY_B));
    key[KEY_Z] = key[KEY_B] = 0;
    ctl_update();
    EXPECT_EQ(g_typed_key, -1);
    joy[0].stick[0].axis[1].d2 = 1;  // stick down: bound to CTL_DOWN
    // Typing mode blocks the keyboard only: the default stick binding still activates CTL_DOWN.
    ctl_update();
    EXPECT_EQ(g_controls[CTL_DOWN].active, 1);
}

TEST_F(CtlTest, DisabledInputClearsEverything) {
    key[KEY_SPACE] = 1;
    ctl_update();
    EXPECT_EQ(g_controls[CTL_ACTION].active, 1);
    g_input_enabled = 0;
    ctl_update();
    EXPECT_EQ(g_controls[CTL_ACTION].active, 0);
}

TEST_F(CtlTest, ClearConsumesTheHeldInputInGameMode) {
    key[KEY_SPACE] = 1;
    ctl_update();
    ctl_clear(CTL_ACTION);
    EXPECT_EQ(g_controls[CTL_ACTION].active, 0);
    EXPECT_EQ(key[KEY_SPACE], 0);  // counts as released until the library reports it again
    g_input_mode = INPUT_MODE_MENU;
    key[KEY_UP] = 1;
    ctl_update();
    ctl_clear(CTL_UP);
    EXPECT_EQ(key[KEY_UP], 1);  // menus consume only the flag
}

TEST_F(CtlTest, InvalidCodesAreResetWithTheirMessage) {
    g_controls[CTL_UP].code = CTL_KEYBOARD | 127;     // KEY_MAX
    g_controls[CTL_DOWN].code = CTL_KEYBOARD | 0x85;  // bit 7
    g_controls[CTL_LEFT].code = 0;                    // binds nothing
    g_controls[CTL_RIGHT].code = CTL_JOYSTICK | CTL_JOY1 | CTL_STICK1 | CTL_AXIS1 | CTL_DIR_NEG | CTL_DIR_POS;
    g_test_boxes.clear();
    ctl_bind_all();
    // Three boxes, not four: the right control, with both directions set, still binds and raises
    // no message.
    ASSERT_EQ(g_test_boxes.size(), 3u);
    EXPECT_EQ(g_test_boxes[0], "Invalid control code for \"Up\", resetting it to default (Keyboard Arrow Up).\n");
    EXPECT_EQ(g_test_boxes[1], "Invalid control code for \"Down\", resetting it to default (Keyboard Arrow Down).\n");
    EXPECT_EQ(g_test_boxes[2], "Invalid control code for \"Left\", resetting it to default (Keyboard Left).\n");
    // A reset code is the control's default, shown here as a raw value.
    EXPECT_EQ(g_controls[CTL_UP].code, 0x10000054u);
    EXPECT_EQ(g_controls[CTL_UP].key_state, &key[KEY_UP]);
    EXPECT_EQ(g_controls[CTL_LEFT].code, 0x10000052u);
    EXPECT_EQ(g_controls[CTL_RIGHT].joy_state, &joy[0].stick[0].axis[0].d2);  // both directions: positive wins
}

TEST_F(CtlTest, JoystickOnlyStartNamesNoKeys) {
    g_input_devices = INPUT_JOYSTICK;
    g_test_boxes.clear();
    ctl_bind_all();
    // Cancel and the six weapons are keyboard-only: each is reset, with its box.
    EXPECT_EQ(g_test_boxes.size(), 7u);
    // Up is bound to the joystick only, so its key part has no name to show.
    EXPECT_STREQ(ctl_key_name(g_controls[CTL_UP].code), "---");
}

TEST_F(CtlTest, ScanAndNames) {
    num_joysticks = 3;
    joy[2].num_buttons = 6;
    joy[2].button[5].b = 1;
    ControlCode code = static_cast<ControlCode>(ctl_scan_any(CTL_JOYSTICK));
    // The button number sits above the flags, in bits 8 and up: button 5 is 5u << 8.
    EXPECT_EQ(code, CTL_JOYSTICK | CTL_JOY3 | CTL_BUTTON | (5u << 8));
    EXPECT_STREQ(ctl_joy_name(code), "J3 BUTTON 5");
    joy[2].button[5].b = 0;
    joy[1].num_sticks = 1;
    joy[1].stick[0].num_axis = 2;
    joy[1].stick[0].axis[1].d1 = 1;
    EXPECT_EQ(static_cast<ControlCode>(ctl_scan_any(CTL_JOYSTICK | CTL_KEYBOARD)),
              CTL_JOYSTICK | CTL_JOY2 | CTL_STICK1 | CTL_AXIS2 | CTL_DIR_NEG);
    joy[1].stick[0].axis[1].d1 = 0;
    // When nothing is held the scan reports -1.
    EXPECT_EQ(ctl_scan_any(CTL_JOYSTICK | CTL_KEYBOARD), -1);

    EXPECT_STREQ(ctl_joy_name(0x31610054), "J1 S1 A2  -");
    EXPECT_STREQ(ctl_joy_name(0x3104004b), "J1 BUTTON 0");
    // A code with only a keyboard part has no joystick name.
    EXPECT_STREQ(ctl_joy_name(0x10000054), "---");
    // A combined code splits into its two parts: 0x31610054 gives a key part of 0x10000054 and a
    // joystick part of 0x21610000.
    EXPECT_EQ(ctl_key_part(0x31610054), 0x10000054u);
    EXPECT_EQ(ctl_joy_part(0x31610054), 0x21610000u);
}

TEST_F(CtlTest, CodesNeverBindOutsideTheJoystickTable) {
    // Hand-edited codes: no joystick named, a button past 31, a direction without stick or axis.
    g_controls[CTL_WEAPON1].code = CTL_JOYSTICK | CTL_BUTTON | (3u << 8);
    g_controls[CTL_WEAPON2].code = CTL_JOYSTICK | CTL_JOY4 | CTL_BUTTON | (200u << 8);
    g_controls[CTL_WEAPON3].code = CTL_JOYSTICK | CTL_JOY2 | CTL_DIR_POS;
    ctl_bind_all();
    // Weapon 1 had only an unusable joystick part, so the whole code is reset to its default.
    EXPECT_EQ(g_controls[CTL_WEAPON1].code, 0x1000001cu);  // nothing bound: reset
    EXPECT_EQ(g_controls[CTL_WEAPON2].joy_state, nullptr);
    EXPECT_EQ(g_controls[CTL_WEAPON3].joy_state, nullptr);
    for (int i = 0; i < 10; i++) ctl_update();  // and nothing dereferences a stray pointer
}

TEST_F(CtlTest, MouseIdleCountsToThreeHundredAndScalesThePointer) {
    g_input_devices |= INPUT_MOUSE;
    // A scale of 0.5 maps 1279 to 639.5 and 3 to 1.5, which the checks below truncate.
    g_mouse_scale_x = 640.0f / 1280;
    g_mouse_scale_y = 480.0f / 960;
    mouse_x = 1279;
    mouse_y = 3;
    g_mouse_idle = 0;
    for (int i = 0; i < 400; i++) ctl_update();
    // The idle count stops at 300 even after 400 updates.
    EXPECT_EQ(g_mouse_idle, 300);
    EXPECT_EQ(g_mouse_x, 639);  // truncated towards zero
    EXPECT_EQ(g_mouse_y, 1);
    mouse_b = 1;  // a click wakes it
    ctl_update();
    EXPECT_EQ(g_mouse_idle, 0);
    mouse_b = 0;
    g_mouse_prev_z = 5;
    mouse_z = 3;
    ctl_update();
    // With a previous value of 5 and a current one of 3, the wheel reads 2.
    EXPECT_EQ(g_mouse_wheel, 2);
    mouse_z = 0;
    g_input_devices &= ~INPUT_MOUSE;
}
