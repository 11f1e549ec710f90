// The settings screens: options, video, audio, controls, the key and joystick redefinition,
// system and cheats. Settings are edited live; each screen keeps a backup that the options
// menu puts back when a screen is left by BACK, and that SAVE takes again first.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ctl.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "game/game.h"
#include "game/screen.h"
#include "menu/gui.h"
#include "menu/menu.h"

int32_t g_menu_backup[12];

namespace {

// A setting as the backup holds it: 8-bit values are widened, and put back as their low byte.
struct Setting {
    enum Kind : uint8_t { I32, I8, U8, ATOMIC_U8 } kind;
    void* p;
    int32_t get() const {
        switch (kind) {
            case I32: return *static_cast<int32_t*>(p);
            case I8: return *static_cast<int8_t*>(p);
            case U8: return *static_cast<uint8_t*>(p);
            case ATOMIC_U8: return static_cast<std::atomic<uint8_t>*>(p)->load();
        }
        return 0;
    }
    void set(int32_t v) const {
        switch (kind) {
            case I32: *static_cast<int32_t*>(p) = v; break;
            case I8: *static_cast<int8_t*>(p) = static_cast<int8_t>(v & 0xff); break;
            case U8: *static_cast<uint8_t*>(p) = static_cast<uint8_t>(v & 0xff); break;
            case ATOMIC_U8: static_cast<std::atomic<uint8_t>*>(p)->store(static_cast<uint8_t>(v & 0xff)); break;
        }
    }
};
Setting S(int32_t& v) { return {Setting::I32, &v}; }
Setting S(int8_t& v) { return {Setting::I8, &v}; }
Setting S(uint8_t& v) { return {Setting::U8, &v}; }
Setting S(std::atomic<uint8_t>& v) { return {Setting::ATOMIC_U8, &v}; }

// One backed-up setting of a screen: its backup slot and its default.
struct Backed {
    int slot;
    Setting setting;
    int32_t def;
};
using BackedList = std::vector<Backed>;

const BackedList& video_settings() {
    static const BackedList l = {{0, S(g_cfg_flashes), 1}, {2, S(g_cfg_windowed), 1},
                                 {10, S(g_cfg_enviro_effects), 1}, {11, S(g_cfg_health_indicator), 1}};
    return l;
}
const BackedList& audio_settings() {
    static const BackedList l = {{0, S(g_cfg_music_vol), 255}, {1, S(g_cfg_sound_vol), 255},
                                 {2, S(g_cfg_player_weapon_sfx), 1}, {3, S(g_cfg_enemy_weapon_sfx), 1},
                                 {4, S(g_cfg_audio_enable), 1}};
    return l;
}
const BackedList& controls_settings() {
    static const BackedList l = {{0, S(g_cfg_use_mouse), 1}, {1, S(g_cfg_use_joystick), 1},
                                 {2, S(g_cfg_quickturn_delay), 42}};
    return l;
}
const BackedList& system_settings() {
    static const BackedList l = {{0, S(g_cfg_skip_intro), 0},       {1, S(g_cfg_hiscore_typing), 1},
                                 {2, S(g_cfg_battery_conserver), 0}, {3, S(g_cfg_multi_friendly), 1},
                                 {4, S(g_cfg_dynamic_resources), 1}, {5, S(g_cfg_entity_cache), 1},
                                 {6, S(g_cfg_center_window), 1}};
    return l;
}
const BackedList& cheat_settings() {
    static const BackedList l = [] {
        BackedList b;
        for (int i = 0; i < 10; ++i) b.push_back({i, S(g_cheats_enabled[i]), 0});
        return b;
    }();
    return l;
}

void take_backup(const BackedList& l) {
    for (const Backed& b : l) g_menu_backup[b.slot] = b.setting.get();
}
void restore_backup(const BackedList& l) {
    for (const Backed& b : l) b.setting.set(g_menu_backup[b.slot]);
}
void set_defaults(const BackedList& l) {
    for (const Backed& b : l) b.setting.set(b.def);
}

void request(int32_t state) { g_menu_request = state; }

struct Resolution {
    int32_t w, h, depth;
};
// Choices 1..8; choice 0 is CUSTOM, which leaves the mode alone.
constexpr Resolution kResolutions[8] = {{640, 480, 16},  {800, 600, 16},  {1024, 768, 16}, {1280, 1024, 16},
                                        {640, 480, 32},  {800, 600, 32},  {1024, 768, 32}, {1280, 1024, 32}};
// Choices 1..3; choice 0 is CUSTOM.
constexpr int32_t kParticleLimits[3] = {10, 80, 800};

}  // namespace

// Video
void menu_open_video() {
    take_backup(video_settings());
    g_menu_particle_choice = 0;
    for (int i = 0; i < 3; ++i)
        if (g_cfg_particle_limit == kParticleLimits[i]) g_menu_particle_choice = i + 1;
    g_menu_res_choice = 0;
    for (int i = 0; i < 8; ++i) {
        const Resolution& r = kResolutions[i];
        if (g_cfg_width == r.w && g_cfg_height == r.h && g_cfg_depth == r.depth) g_menu_res_choice = i + 1;
    }
    request(MENU_VIDEO);
}
void menu_video_save() {
    take_backup(video_settings());
    request(MENU_OPTIONS);
    if (g_menu_res_choice >= 1 && g_menu_res_choice <= 8) {
        const Resolution& r = kResolutions[g_menu_res_choice - 1];
        g_cfg_width = r.w;
        g_cfg_height = r.h;
        g_cfg_depth = r.depth;
    }
    if (g_menu_particle_choice >= 1 && g_menu_particle_choice <= 3)
        g_cfg_particle_limit = kParticleLimits[g_menu_particle_choice - 1];
}
void menu_video_defaults() {
    set_defaults(video_settings());
    g_menu_res_choice = 1;
    g_menu_particle_choice = 2;
}

// Audio: the music follows a restored or reset volume at once (only the slider applied it).
void menu_open_audio() {
    take_backup(audio_settings());
    request(MENU_AUDIO);
}
void menu_audio_save() {
    take_backup(audio_settings());
    request(MENU_OPTIONS);
}
void menu_audio_defaults() {
    set_defaults(audio_settings());
    snd_apply_volumes();
}

// Controls
void menu_open_controls() {
    take_backup(controls_settings());
    request(MENU_CONTROLS);
}
void menu_controls_save() {
    take_backup(controls_settings());
    request(MENU_OPTIONS);
}
void menu_controls_defaults() { set_defaults(controls_settings()); }

// Key and joystick redefinition: both edit g_menu_edit_codes, SAVE writes them all back.
namespace {

struct DeviceDefault {
    ControlId id;
    ControlCode code;
};
constexpr DeviceDefault kKeyDefaults[] = {
    {CTL_UP, 0x10000054},          {CTL_DOWN, 0x10000055},        {CTL_LEFT, 0x10000052},
    {CTL_RIGHT, 0x10000053},       {CTL_ACTION, 0x1000004b},      {CTL_WEAPON1, 0x1000001c},
    {CTL_WEAPON2, 0x1000001d},     {CTL_WEAPON3, 0x1000001e},     {CTL_WEAPON4, 0x1000001f},
    {CTL_WEAPON5, 0x10000020},     {CTL_WEAPON6, 0x10000021},     {CTL_WEAPON_PREV, 0x10000011},
    {CTL_WEAPON_NEXT, 0x10000005}, {CTL_PAUSE_CANCEL, 0x10000010},
};
constexpr ControlCode kJoy1 = CTL_JOYSTICK | CTL_JOY1;
constexpr ControlCode button(uint32_t n) { return kJoy1 | CTL_BUTTON | (n << 8); }
constexpr DeviceDefault kJoyDefaults[] = {
    {CTL_UP, kJoy1 | CTL_STICK1 | CTL_AXIS2 | CTL_DIR_NEG},
    {CTL_DOWN, kJoy1 | CTL_STICK1 | CTL_AXIS2 | CTL_DIR_POS},
    {CTL_LEFT, kJoy1 | CTL_STICK1 | CTL_AXIS1 | CTL_DIR_NEG},
    {CTL_RIGHT, kJoy1 | CTL_STICK1 | CTL_AXIS1 | CTL_DIR_POS},
    {CTL_ACTION, button(0)},
    {CTL_WEAPON_PREV, button(2)},
    {CTL_WEAPON_NEXT, button(3)},
    {CTL_PAUSE_CANCEL, button(1)},
};

void redefinition_save() {
    for (int i = 0; i < CTL_COUNT; ++i) g_controls[i].code = g_menu_edit_codes[i];
    ctl_bind_all();
    menu_open_controls();
}

}  // namespace

void menu_keyboard_save() { redefinition_save(); }
void menu_joystick_save() { redefinition_save(); }
void menu_keyboard_defaults() {
    for (const DeviceDefault& d : kKeyDefaults) g_menu_edit_codes[d.id] = ctl_joy_part(g_menu_edit_codes[d.id]) | d.code;
}
void menu_joystick_defaults() {
    for (const DeviceDefault& d : kJoyDefaults) g_menu_edit_codes[d.id] = ctl_key_part(g_menu_edit_codes[d.id]) | d.code;
}

// System
void menu_open_system() {
    take_backup(system_settings());
    request(MENU_SYSTEM);
}
void menu_system_save() {
    take_backup(system_settings());
    request(MENU_OPTIONS);
}
void menu_system_defaults() { set_defaults(system_settings()); }

// Cheats
void menu_open_cheats() {
    take_backup(cheat_settings());
    request(MENU_CHEATS);
}
void menu_cheats_save() {
    take_backup(cheat_settings());
    request(MENU_OPTIONS);
}
void menu_cheats_defaults() { set_defaults(cheat_settings()); }

// The options menu puts back the backup of the screen being left (g_menu_state during a build).
namespace {

struct LeftScreen {
    int32_t state;
    const BackedList& (*settings)();
    bool volumes;  // the restored volumes reach the music and effects at once
};
const LeftScreen kLeftScreens[] = {
    {MENU_VIDEO, video_settings, false},     {MENU_AUDIO, audio_settings, true},
    {MENU_CONTROLS, controls_settings, false}, {MENU_CHEATS, cheat_settings, false},
    {MENU_SYSTEM, system_settings, false},
};

void restore_left_screen() {
    for (const LeftScreen& l : kLeftScreens) {
        if (l.state != g_menu_state) continue;
        restore_backup(l.settings());
        if (l.volumes) snd_apply_volumes();
    }
}

// The redefinition screens start from the saved state of the controls screen, then copy the table.
void begin_redefinition() {
    restore_backup(controls_settings());
    for (int i = 0; i < CTL_COUNT; ++i) g_menu_edit_codes[i] = g_controls[i].code;
}

}  // namespace

void menu_build_settings(int32_t state) {
    switch (state) {
        case MENU_OPTIONS: restore_left_screen(); break;
        case MENU_KEYBOARD:
        case MENU_JOYSTICK: begin_redefinition(); break;
        default: break;
    }
}
