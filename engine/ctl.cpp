/*
 * Maps the game's fixed set of controls to keyboard keys and joystick inputs and turns the
 * library's input state into per-tick active flags. Each ControlSlot holds a packed control code
 * plus pointers straight into the library's key array and joystick flags. ctl_init installs the
 * devices, clears the slots and calls ctl_bind_all, which derives those pointers from the codes
 * already stored in g_controls and resets any code that cannot be bound. ctl_update runs once per
 * tick: it reads the pointers, applies the press-edge rules and samples the mouse. ctl_scan_any
 * turns whatever input is down back into a code, and the name functions turn codes into text.
 */
#include "engine/ctl.h"

#include <allegro.h>
#include <cstdio>
#include <cstring>

#include "engine/msg.h"
#include "engine/settings.h"

// One slot per control id; its state pointers point into the library's key and joy arrays and stay
// null until ctl_bind_all binds them.
ControlSlot g_controls[CTL_COUNT];
// Bit set of INPUT_KEYBOARD, INPUT_JOYSTICK and INPUT_MOUSE for the devices that installed;
// ctl_exit removes only the devices recorded here.
uint32_t g_input_devices = 0;
uint8_t g_input_mode = INPUT_MODE_MENU;
uint8_t g_input_enabled = 0;
// Set each tick in typing mode by ctl_scan_any: the keyboard code of the first key down, or -1
// while none is.
int32_t g_typed_key = -1;
int32_t g_mouse_x = 0, g_mouse_y = 0;
// Factors from window pixels to a 640x480 space, set by ctl_init from the configured size.
// Example: a 1280x960 window gives 0.5, so mouse_x 800 reads as 400.
float g_mouse_scale_x = 1, g_mouse_scale_y = 1;
int32_t g_mouse_prev_z = 0;
// Wheel change over the last tick, previous z minus current z, so it is positive when z went down.
int32_t g_mouse_wheel = 0;
int32_t g_mouse_mickey_x = 0, g_mouse_mickey_y = 0;
// Ticks with no mouse movement and neither the left nor the right button held, capped at 300.
int32_t g_mouse_idle = 0;
// Shared result buffer for ctl_key_name and ctl_joy_name, so each call overwrites the text the
// previous one returned.
char g_ctl_name_buf[512];

const ControlCode g_ctl_settings_default[CTL_COUNT] = {
    0x31610054, 0x31620055, 0x31510052, 0x31520053, 0x1000003b, 0x3104004b,
    0x1000001c, 0x1000001d, 0x1000001e, 0x1000001f, 0x10000020, 0x10000021,
    0x31040211, 0x31040305, 0x31040110};

namespace {

struct ResetDefault {
    ControlCode code;
    const char* message;
};

// Code and error message a slot falls back to when it cannot be bound, indexed by control id.
const ResetDefault kReset[CTL_COUNT] = {
    {0x10000054, "Invalid control code for \"Up\", resetting it to default (Keyboard Arrow Up).\n"},
    {0x10000055, "Invalid control code for \"Down\", resetting it to default (Keyboard Arrow Down).\n"},
    {0x10000052, "Invalid control code for \"Left\", resetting it to default (Keyboard Left).\n"},
    {0x10000053, "Invalid control code for \"Right\", resetting it to default (Keyboard Right).\n"},
    {0x3104013b, "Invalid control code for \"Cancel\", resetting it to default (Keyboard Escape).\n"},
    {0x3104004b, "Invalid control code for \"Action\", resetting it to default (Keyboard Space).\n"},
    {0x1000001c, "Invalid control code for \"Weapon 1\", resetting it to default (Keyboard 1).\n"},
    {0x1000001d, "Invalid control code for \"Weapon 2\", resetting it to default (Keyboard 2).\n"},
    {0x1000001e, "Invalid control code for \"Weapon 3\", resetting it to default (Keyboard 3).\n"},
    {0x1000001f, "Invalid control code for \"Weapon 4\", resetting it to default (Keyboard 4).\n"},
    {0x10000020, "Invalid control code for \"Weapon 5\", resetting it to default (Keyboard 5).\n"},
    {0x10000021, "Invalid control code for \"Weapon 6\", resetting it to default (Keyboard 6).\n"},
    {0x31040211, "Invalid control code for \"Previous weapon\", resetting it to default (Keyboard Q).\n"},
    {0x31040305, "Invalid control code for \"Next weapon\", resetting it to default (Keyboard E).\n"},
    {0x31040110, "Invalid control code for \"Pause/Cancel\", resetting it to default (Keyboard P).\n"},
};

// The joystick (0..3) a code names: the highest joystick bit set; -1 for none.
int joy_index(ControlCode code) {
    if (code & CTL_JOY4) return 3;
    if (code & CTL_JOY3) return 2;
    if (code & CTL_JOY2) return 1;
    if (code & CTL_JOY1) return 0;
    return -1;
}

// The library flag the joystick part of a code stands for, or null. Only indices inside the
// library's joystick table are ever formed.
int* joy_flag(ControlCode code) {
    int j = joy_index(code);
    if (j < 0) return nullptr;
    if (code & (CTL_DIR_NEG | CTL_DIR_POS)) {
        // A direction needs both a stick bit and an axis bit; when both bits of a pair are set,
        // the second stick or axis wins.
        int stick = (code & CTL_STICK2) ? 1 : (code & CTL_STICK1) ? 0 : -1;
        int axis = (code & CTL_AXIS2) ? 1 : (code & CTL_AXIS1) ? 0 : -1;
        if (stick < 0 || axis < 0) return nullptr;
        JOYSTICK_AXIS_INFO& a = joy[j].stick[stick].axis[axis];
        return (code & CTL_DIR_POS) ? &a.d2 : &a.d1;
    }
    if (code & CTL_BUTTON) {
        // The button number is carried in bits 8..15 of the code.
        int b = static_cast<int>((code >> 8) & 0xff);
        if (b > 31) return nullptr;
        return &joy[j].button[b].b;
    }
    return nullptr;
}

}  // namespace

ControlCode ctl_key_part(ControlCode code) { return code & CTL_KEY_MASK; }
ControlCode ctl_joy_part(ControlCode code) { return code & CTL_JOY_MASK; }

void ctl_reset_default(int id) {
    if (id < 0 || id >= CTL_COUNT) return;
    msg_output(MSG_ERROR, "%s", kReset[id].message);
    ControlSlot& s = g_controls[id];
    s.code = kReset[id].code;
    // The scan code is the low byte of the code.
    s.key_state = &key[s.code & 0xff];
    // The reset code of Cancel also has a joystick part: bind it now rather than at the next binding.
    if (s.code & CTL_JOYSTICK) s.joy_state = joy_flag(s.code);
}

void ctl_bind_all() {
    for (int i = 0; i < CTL_COUNT; i++) {
        ControlSlot& s = g_controls[i];
        bool bound = false;
        // A keyboard part counts only when the keyboard installed; a scan code with the top bit
        // set, or equal to KEY_MAX, resets the slot at once, and the continue skips its joystick
        // part.
        if ((s.code & CTL_KEYBOARD) && (g_input_devices & INPUT_KEYBOARD)) {
            unsigned sc = s.code & 0xff;
            if ((sc & 0x80) || sc == KEY_MAX) {
                ctl_reset_default(i);
                continue;
            }
            s.key_state = &key[sc];
            bound = true;
        }
        if ((s.code & CTL_JOYSTICK) && joy_index(s.code) >= 0) {
            s.joy_state = joy_flag(s.code);
            bound = true;
        }
        // A slot with no usable part gets its default back, which also logs an error.
        if (!bound) ctl_reset_default(i);
    }
}

int32_t ctl_init() {
    g_input_devices = 0;
    msg_output(MSG_INFO, "Initializing controls..\n");
    // The keyboard is tried first, and a joystick only when configured; an install that finds no
    // joystick is removed right here, because ctl_exit removes only what the device bits record.
    if (install_keyboard() == 0) {
        g_input_devices |= INPUT_KEYBOARD;
        msg_output(MSG_INFO, "Keyboard initialized.\n");
        if (g_cfg_use_joystick) {
            if (install_joystick(JOY_TYPE_AUTODETECT) != 0) {
                msg_output(MSG_INFO, "Unable to initialize joystick.\n");
            } else if (num_joysticks > 0) {
                g_input_devices |= INPUT_JOYSTICK;
                msg_output(MSG_INFO, "Joystick initialized.\n");
            } else {
                remove_joystick();
                msg_output(MSG_INFO, "No joysticks detected.\n");
            }
        }
    } else if (g_cfg_use_joystick) {
        if (install_joystick(JOY_TYPE_AUTODETECT) != 0) {
            msg_output(MSG_FATAL, "Unable to initialize keyboard or joystick.\n");
            return 0;
        }
        if (num_joysticks <= 0) {
            remove_joystick();
            msg_output(MSG_FATAL, "Keyboard initialization failed and no joysticks were detected.\n");
            return 0;
        }
        g_input_devices |= INPUT_JOYSTICK;
        msg_output(MSG_ERROR, "Keyboard initialization failed, but joystick initialization was a success - proceeding..\n");
    } else {
        msg_output(MSG_FATAL, "Unable to initialize keyboard.\n");
        return 0;
    }

    // Pointers and edge state are cleared before binding, so no pointer from an earlier init
    // survives into ctl_bind_all.
    for (ControlSlot& s : g_controls) {
        s.key_state = nullptr;
        s.joy_state = nullptr;
        s.active = 0;
        s.latch = 0;
    }
    if (g_cfg_use_mouse) {
        // install_mouse returns the button count, or a negative value on failure; more than one
        // button is required here.
        if (install_mouse() > 1) {
            msg_output(MSG_INFO, "Mouse initialized.\n");
            g_input_devices |= INPUT_MOUSE;
            // Starting from the current wheel position keeps the first ctl_update from reporting
            // the whole earlier wheel travel as one turn.
            g_mouse_prev_z = mouse_z;
            g_mouse_scale_x = 640.0f / g_cfg_width;
            g_mouse_scale_y = 480.0f / g_cfg_height;
        } else {
            msg_output(MSG_INFO, "Unable to initialize mouse.\n");
        }
    }
    ctl_bind_all();
    msg_output(MSG_INFO, "Controls initialized.\n");
    // Input is enabled only after binding; until then ctl_update does nothing but clear the active
    // flags.
    g_input_enabled = 1;
    return 1;
}

void ctl_exit() {
    msg_output(MSG_INFO, "Uninitializing controls..\n");
    if (g_input_devices & INPUT_MOUSE) {
        remove_mouse();
        msg_output(MSG_INFO, "Mouse uninitialized.\n");
    }
    if (g_input_devices & INPUT_JOYSTICK) {
        remove_joystick();
        msg_output(MSG_INFO, "Joystick uninitialized.\n");
    }
    if (g_input_devices & INPUT_KEYBOARD) {
        remove_keyboard();
        msg_output(MSG_INFO, "Keyboard uninitialized.\n");
    }
    g_input_devices = 0;
    msg_output(MSG_INFO, "Controls uninitialized.\n");
}

void ctl_update() {
    if (!g_input_enabled) {
        for (ControlSlot& s : g_controls) s.active = 0;
        return;
    }
    // In typing mode the first key down is stored as a code each tick, and keys stop driving the
    // controls below, while joystick inputs still do.
    if (g_input_mode == INPUT_MODE_TYPING && (g_input_devices & INPUT_KEYBOARD))
        g_typed_key = ctl_scan_any(CTL_KEYBOARD);
    // Joysticks are polled before their flags are read, so the slot pointers see this tick's
    // state.
    if (g_input_devices & INPUT_JOYSTICK) poll_joystick();

    for (int i = 0; i < CTL_COUNT; i++) {
        ControlSlot& s = g_controls[i];
        // Unbound slots are skipped completely and keep their active value.
        if (!s.key_state && !s.joy_state) continue;
        s.active = 0;
        bool held = (s.key_state && *s.key_state && g_input_mode != INPUT_MODE_TYPING) ||
                    (s.joy_state && *s.joy_state);
        if (held) {
            // Weapon cycling, and every control outside game mode, fires once per press: active is
            // set only on the tick the latch goes from 0 to 1, so a held key moves a menu just one
            // step. Other controls in game mode stay active for as long as they are held.
            bool edge_only = i == CTL_WEAPON_PREV || i == CTL_WEAPON_NEXT || g_input_mode != INPUT_MODE_GAME;
            if (!edge_only || !s.latch) s.active = 1;
            s.latch = 1;
        } else {
            s.latch = 0;
        }
    }

    if (g_input_devices & INPUT_MOUSE) {
        int z = mouse_z;
        g_mouse_wheel = g_mouse_prev_z - z;
        g_mouse_prev_z = z;
        int mx = 0, my = 0;
        // Mickeys are the movement since the previous call, so reading them every tick gives
        // per-tick motion.
        get_mouse_mickeys(&mx, &my);
        g_mouse_mickey_x = mx;
        g_mouse_mickey_y = my;
        // mouse_b & 3 tests the left and right buttons.
        if (mx == 0 && my == 0 && !(mouse_b & 3)) {
            if (g_mouse_idle < 300) g_mouse_idle++;
        } else {
            g_mouse_idle = 0;
        }
        g_mouse_x = static_cast<int32_t>(mouse_x * g_mouse_scale_x);
        g_mouse_y = static_cast<int32_t>(mouse_y * g_mouse_scale_y);
    }
}

void ctl_clear(int id) {
    if (id < 0 || id >= CTL_COUNT) return;
    ControlSlot& s = g_controls[id];
    // In game mode the library's own flags are zeroed, so the next ctl_update sees the input as
    // released; in other modes only the slot's active flag is dropped.
    if (g_input_mode == INPUT_MODE_GAME) {
        if (s.key_state) *s.key_state = 0;
        if (s.joy_state) *s.joy_state = 0;
    }
    s.active = 0;
}

// Returns the first input found down as a control code, or -1. Keys 0..126 come before joysticks;
// at most 4 joysticks, the library's button table, 2 sticks and 2 axes are scanned, buttons before
// axes and the negative direction before the positive.
int32_t ctl_scan_any(uint32_t mask) {
    if (mask & CTL_KEYBOARD) {
        for (int sc = 0; sc < 127; sc++)
            if (key[sc]) return static_cast<int32_t>(CTL_KEYBOARD | static_cast<uint32_t>(sc));
    }
    if (mask & CTL_JOYSTICK) {
        static const uint32_t joy_bits[4] = {CTL_JOY1, CTL_JOY2, CTL_JOY3, CTL_JOY4};
        static const uint32_t stick_bits[2] = {CTL_STICK1, CTL_STICK2};
        static const uint32_t axis_bits[2] = {CTL_AXIS1, CTL_AXIS2};
        int nj = num_joysticks < 4 ? num_joysticks : 4;
        for (int j = 0; j < nj; j++) {
            const JOYSTICK_INFO& js = joy[j];
            int nb = js.num_buttons < MAX_JOYSTICK_BUTTONS ? js.num_buttons : MAX_JOYSTICK_BUTTONS;
            for (int b = 0; b < nb; b++)
                if (js.button[b].b)
                    return static_cast<int32_t>(CTL_JOYSTICK | joy_bits[j] | CTL_BUTTON | (static_cast<uint32_t>(b) << 8));
            int ns = js.num_sticks < 2 ? js.num_sticks : 2;
            for (int st = 0; st < ns; st++) {
                int na = js.stick[st].num_axis < 2 ? js.stick[st].num_axis : 2;
                for (int a = 0; a < na; a++) {
                    uint32_t base = CTL_JOYSTICK | joy_bits[j] | stick_bits[st] | axis_bits[a];
                    if (js.stick[st].axis[a].d1) return static_cast<int32_t>(base | CTL_DIR_NEG);
                    if (js.stick[st].axis[a].d2) return static_cast<int32_t>(base | CTL_DIR_POS);
                }
            }
        }
    }
    return -1;
}

const char* ctl_key_name(ControlCode code) {
    // The library's key names need an installed keyboard; a joystick-only start has none.
    if (!(g_input_devices & INPUT_KEYBOARD)) {
        snprintf(g_ctl_name_buf, sizeof g_ctl_name_buf, "%s", "---");
        return g_ctl_name_buf;
    }
    // Only the low byte, the scan code, names the key.
    const char* name = scancode_to_name(static_cast<int>(code & 0xff));
    snprintf(g_ctl_name_buf, sizeof g_ctl_name_buf, "%s", name ? name : "");
    return g_ctl_name_buf;
}

const char* ctl_joy_name(ControlCode code) {
    char* buf = g_ctl_name_buf;
    const size_t cap = sizeof g_ctl_name_buf;
    if (!(code & CTL_JOYSTICK)) {
        snprintf(buf, cap, "%s", "---");
        return buf;
    }
    int j = joy_index(code);
    // A code with the joystick bit but no joystick number is shown as J1.
    size_t len = static_cast<size_t>(snprintf(buf, cap, "J%d", j < 0 ? 1 : j + 1));
    auto append = [&](const char* part) {
        // snprintf returns the length it wanted, so len can exceed cap after a truncation; this
        // check then stops any further appends.
        if (len < cap) len += static_cast<size_t>(snprintf(buf + len, cap - len, "%s", part));
    };
    if (code & CTL_BUTTON) {
        char part[32];
        // The button byte is printed signed, so a number above 127 shows as negative.
        snprintf(part, sizeof part, " BUTTON %d", static_cast<int>(static_cast<int8_t>((code >> 8) & 0xff)));
        append(part);
        return buf;
    }
    // Parts are appended as stick, axis, direction. Example: joystick 2, stick 1, axis 2, positive
    // reads "J2 S1 A2  +".
    if (code & CTL_STICK1) append(" S1");
    if (code & CTL_STICK2) append(" S2");
    if (code & CTL_AXIS1) append(" A1 ");
    if (code & CTL_AXIS2) append(" A2 ");
    if (code & CTL_DIR_NEG) append(" -");
    if (code & CTL_DIR_POS) append(" +");
    return buf;
}
