// The 15 game controls over keyboard, joysticks and mouse.
#pragma once
#include <cstdint>

// CTL_COUNT ends the list at 15 and sizes both g_controls and g_ctl_settings_default, so a control
// added before it grows both tables.
enum ControlId : uint8_t {
    CTL_UP = 0, CTL_DOWN, CTL_LEFT, CTL_RIGHT, CTL_CANCEL, CTL_ACTION,
    CTL_WEAPON1, CTL_WEAPON2, CTL_WEAPON3, CTL_WEAPON4, CTL_WEAPON5, CTL_WEAPON6,
    CTL_WEAPON_PREV, CTL_WEAPON_NEXT, CTL_PAUSE_CANCEL, CTL_COUNT
};

// ControlCode bits
constexpr uint32_t CTL_KEYBOARD = 0x10000000u;
// The top nibble of a code names its device: 0x1 for the keyboard, 0x2 for a joystick.
constexpr uint32_t CTL_JOYSTICK = 0x20000000u;
// Below the device flag come the joystick number, one bit each for four, then stick and axis bits,
// then the direction or button bits.
constexpr uint32_t CTL_JOY1 = 0x01000000u, CTL_JOY2 = 0x02000000u, CTL_JOY3 = 0x04000000u, CTL_JOY4 = 0x08000000u;
constexpr uint32_t CTL_STICK1 = 0x00400000u, CTL_STICK2 = 0x00800000u;
constexpr uint32_t CTL_AXIS1 = 0x00100000u, CTL_AXIS2 = 0x00200000u;
constexpr uint32_t CTL_DIR_NEG = 0x00010000u, CTL_DIR_POS = 0x00020000u;
constexpr uint32_t CTL_BUTTON = 0x00040000u;
// The key mask keeps the keyboard flag and the scancode byte; the joystick mask keeps its flag,
// its fields and bits 8 to 15. The two masks share no bit, so one code can carry a key part and a
// joystick part side by side.
constexpr uint32_t CTL_KEY_MASK = 0x100000ffu;
constexpr uint32_t CTL_JOY_MASK = 0x2ff7ff00u;

typedef uint32_t ControlCode;

struct ControlSlot {
    volatile char* key_state = nullptr;  // the library's key[] byte of the bound scancode
    volatile int* joy_state = nullptr;   // the library's d1/d2 or button flag
    ControlCode code = 0;
    uint8_t active = 0;
    uint8_t latch = 0;
};
extern ControlSlot g_controls[CTL_COUNT];

// INPUT_KEYBOARD and INPUT_JOYSTICK have the values of CTL_KEYBOARD and CTL_JOYSTICK, and
// INPUT_MOUSE takes the next bit up.
enum InputDevices : uint32_t { INPUT_KEYBOARD = 0x10000000u, INPUT_JOYSTICK = 0x20000000u, INPUT_MOUSE = 0x40000000u };
enum InputMode : uint8_t { INPUT_MODE_GAME = 0, INPUT_MODE_MENU = 1, INPUT_MODE_TYPING = 2 };

extern uint32_t g_input_devices;
extern uint8_t g_input_mode;
extern uint8_t g_input_enabled;
extern int32_t g_typed_key;
extern int32_t g_mouse_x, g_mouse_y;
extern float g_mouse_scale_x, g_mouse_scale_y;
extern int32_t g_mouse_prev_z;
extern int32_t g_mouse_wheel;
extern int32_t g_mouse_mickey_x, g_mouse_mickey_y;
extern int32_t g_mouse_idle;
extern char g_ctl_name_buf[512];

int32_t ctl_init();
void ctl_exit();
void ctl_clear(int id);
void ctl_reset_default(int id);
void ctl_bind_all();
void ctl_update();
int32_t ctl_scan_any(uint32_t mask);
const char* ctl_key_name(ControlCode code);
const char* ctl_joy_name(ControlCode code);
ControlCode ctl_key_part(ControlCode code);
ControlCode ctl_joy_part(ControlCode code);

// The settings defaults of the codes (index by ControlId).
extern const ControlCode g_ctl_settings_default[CTL_COUNT];
