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

// Builds the settings screens as tables of rows and keeps each screen's editable settings in step
// with one shared backup. Opening a screen copies its settings into g_menu_backup, and the widgets
// then write the live variables. SAVE copies them again and requests the options menu. Building
// the options menu restores whichever screen g_menu_state names, so leaving by BACK undoes the
// edits, while a saved screen gets back the values it just copied. Screens reuse the same slots,
// so only one screen's backup is meaningful at a time.
int32_t g_menu_backup[12];

namespace {

// A setting as the backup holds it: 8-bit values are widened, and put back as their low byte.
struct Setting {
    // Kind picks the cast that both get and set apply to p, so settings of four widths can share
    // int32_t backup slots.
    enum Kind : uint8_t { I32, I8, U8, ATOMIC_U8 } kind;
    void* p;
    // I8 sign-extends and U8 zero-extends: a byte holding 0xff reads as -1 through I8 and as 255
    // through U8, and the atomic is read with a load.
    int32_t get() const {
        switch (kind) {
            case I32: return *static_cast<int32_t*>(p);
            case I8: return *static_cast<int8_t*>(p);
            case U8: return *static_cast<uint8_t*>(p);
            case ATOMIC_U8: return static_cast<std::atomic<uint8_t>*>(p)->load();
        }
        return 0;
    }
    // Only the low byte reaches the 8-bit kinds, so set(300) on a U8 stores 44 and set(-1) stores
    // 0xff. A value that came from get on the same setting is stored back unchanged.
    void set(int32_t v) const {
        switch (kind) {
            case I32: *static_cast<int32_t*>(p) = v; break;
            case I8: *static_cast<int8_t*>(p) = static_cast<int8_t>(v & 0xff); break;
            case U8: *static_cast<uint8_t*>(p) = static_cast<uint8_t>(v & 0xff); break;
            case ATOMIC_U8: static_cast<std::atomic<uint8_t>*>(p)->store(static_cast<uint8_t>(v & 0xff)); break;
        }
    }
};
// The overload is chosen by the variable's type, so the tables below cannot pair an address with
// the wrong kind.
Setting S(int32_t& v) { return {Setting::I32, &v}; }
Setting S(int8_t& v) { return {Setting::I8, &v}; }
Setting S(uint8_t& v) { return {Setting::U8, &v}; }
Setting S(std::atomic<uint8_t>& v) { return {Setting::ATOMIC_U8, &v}; }

// One backed-up setting of a screen: its backup slot and its default.
struct Backed {
    // Index into g_menu_backup. Within one list two entries with the same slot would overwrite
    // each other; across lists slots are reused.
    int slot;
    Setting setting;
    // Written through set by DEFAULTS, so an 8-bit setting stores its low byte.
    int32_t def;
};
using BackedList = std::vector<Backed>;

// Uses slots 0, 2, 10 and 11. The resolution and particle choices are not here because they reach
// the configuration only on SAVE.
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
// Built once, on the first call: slots 0 to 9 back g_cheats_enabled[0] to [9], each with default
// 0, so only cheat ids 0 to 9 are put back on BACK.
const BackedList& cheat_settings() {
    static const BackedList l = [] {
        BackedList b;
        for (int i = 0; i < 10; ++i) b.push_back({i, S(g_cheats_enabled[i]), 0});
        return b;
    }();
    return l;
}

// Called on open and again on SAVE. After SAVE, the options menu's restore therefore writes back
// the values just copied and changes nothing.
void take_backup(const BackedList& l) {
    for (const Backed& b : l) g_menu_backup[b.slot] = b.setting.get();
}
// Must follow a take_backup of the same list, because the slots may still hold another screen's
// values.
void restore_backup(const BackedList& l) {
    for (const Backed& b : l) b.setting.set(g_menu_backup[b.slot]);
}
// Writes only the live variables and leaves the backup alone, so BACK after DEFAULTS still returns
// the values from when the screen opened.
void set_defaults(const BackedList& l) {
    for (const Backed& b : l) b.setting.set(b.def);
}

// Only records the wanted state; callers such as menu_video_save go on changing the configuration
// after calling it.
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
    // The backup is taken before the two choices are derived; the choices are not part of it.
    take_backup(video_settings());
    g_menu_particle_choice = 0;
    // Maps the current limit to a choice: 80 gives 2, and a limit not in the table, such as 50,
    // leaves 0 (CUSTOM).
    for (int i = 0; i < 3; ++i)
        if (g_cfg_particle_limit == kParticleLimits[i]) g_menu_particle_choice = i + 1;
    g_menu_res_choice = 0;
    // Width, height and depth must all match, so 800x600 at 24 bits stays CUSTOM.
    for (int i = 0; i < 8; ++i) {
        const Resolution& r = kResolutions[i];
        if (g_cfg_width == r.w && g_cfg_height == r.h && g_cfg_depth == r.depth) g_menu_res_choice = i + 1;
    }
    request(MENU_VIDEO);
}
void menu_video_save() {
    // The backup is retaken first so the options menu's restore keeps these edits. The mode and
    // particle limit are written only below, so BACK leaves them as they were.
    take_backup(video_settings());
    request(MENU_OPTIONS);
    // CUSTOM (0) keeps the current width, height and depth unchanged.
    if (g_menu_res_choice >= 1 && g_menu_res_choice <= 8) {
        const Resolution& r = kResolutions[g_menu_res_choice - 1];
        g_cfg_width = r.w;
        g_cfg_height = r.h;
        g_cfg_depth = r.depth;
    }
    if (g_menu_particle_choice >= 1 && g_menu_particle_choice <= 3)
        g_cfg_particle_limit = kParticleLimits[g_menu_particle_choice - 1];
}
// Choice 1 is 640x480 at 16 bits and choice 2 is a limit of 80; they reach the configuration only
// if SAVE follows.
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
// Resets only the mouse and joystick switches and the quickturn delay (42); key and joystick codes
// keep their values.
void menu_controls_defaults() { set_defaults(controls_settings()); }

// Key and joystick redefinition: both edit g_menu_edit_codes, SAVE writes them all back.
namespace {

// One control's default code for one device, merged into the control's combined code by the
// defaults functions.
struct DeviceDefault {
    ControlId id;
    ControlCode code;
};
// Lists 14 controls; the keyboard defaults leave any control not listed here as it is.
constexpr DeviceDefault kKeyDefaults[] = {
    {CTL_UP, 0x10000054},          {CTL_DOWN, 0x10000055},        {CTL_LEFT, 0x10000052},
    {CTL_RIGHT, 0x10000053},       {CTL_ACTION, 0x1000004b},      {CTL_WEAPON1, 0x1000001c},
    {CTL_WEAPON2, 0x1000001d},     {CTL_WEAPON3, 0x1000001e},     {CTL_WEAPON4, 0x1000001f},
    {CTL_WEAPON5, 0x10000020},     {CTL_WEAPON6, 0x10000021},     {CTL_WEAPON_PREV, 0x10000011},
    {CTL_WEAPON_NEXT, 0x10000005}, {CTL_PAUSE_CANCEL, 0x10000010},
};
constexpr ControlCode kJoy1 = CTL_JOYSTICK | CTL_JOY1;
// n is shifted into bits 8 and up, so button(2) is kJoy1 | CTL_BUTTON | (2 << 8).
constexpr ControlCode button(uint32_t n) { return kJoy1 | CTL_BUTTON | (n << 8); }
// Lists eight controls; the weapon 1 to 6 controls keep whatever joystick part they had.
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

// Copies every edited code into g_controls and rebinds. It then reopens the controls screen, which
// retakes the controls backup from the values begin_redefinition restored.
void redefinition_save() {
    for (int i = 0; i < CTL_COUNT; ++i) g_controls[i].code = g_menu_edit_codes[i];
    ctl_bind_all();
    menu_open_controls();
}

}  // namespace

void menu_keyboard_save() { redefinition_save(); }
void menu_joystick_save() { redefinition_save(); }
void menu_keyboard_defaults() {
    // ctl_joy_part keeps the joystick half of the existing code and ORs in the keyboard default,
    // so keyboard DEFAULTS leaves joystick bindings alone.
    for (const DeviceDefault& d : kKeyDefaults) g_menu_edit_codes[d.id] = ctl_joy_part(g_menu_edit_codes[d.id]) | d.code;
}
void menu_joystick_defaults() {
    // The mirror of the keyboard defaults: the key half is kept and the joystick default ORed in.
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

// Maps a screen state to its backed list. The keyboard and joystick states have no entry, since
// their BACK leads to the controls screen and their edits live in g_menu_edit_codes.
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

// A state with no entry, such as the main menu, restores nothing. At most one entry matches, since
// each state appears once.
void restore_left_screen() {
    for (const LeftScreen& l : kLeftScreens) {
        if (l.state != g_menu_state) continue;
        restore_backup(l.settings());
        if (l.volumes) snd_apply_volumes();
    }
}

// The redefinition screens start from the saved state of the controls screen, then copy the table.
void begin_redefinition() {
    // Restoring the controls backup drops unsaved toggle changes made on the controls screen
    // before REDEFINE. Copying g_controls means BACK from a redefinition screen leaves the
    // bindings untouched, since only SAVE writes them.
    restore_backup(controls_settings());
    for (int i = 0; i < CTL_COUNT; ++i) g_menu_edit_codes[i] = g_controls[i].code;
}

// One element of a screen's table.
enum RowFlags : uint8_t { ROW_BACK = 1, ROW_PRESELECT = 2 };
// index is the order passed to gui_add; Builder passes the wrapped action when one is set and
// bound otherwise.
struct Row {
    uint8_t type;
    const char* label;
    float x, y, w, h;
    int32_t index;
    void (*action)();           // buttons
    void* bound;                // toggles, sliders, cycles; the ControlId of a key or joystick row
    const char* const* help;
    uint8_t flags;
    int32_t left;               // preselected when this state is being left
};
// Buttons share x 480 and a 150x40 size. left names the state whose return to this screen selects
// the button.
Row button(uint8_t type, const char* label, float y, int32_t index, void (*action)(), const char* const* help,
           uint8_t flags = 0, int32_t left = MENU_NONE) {
    return {type, label, 480, y, 150, 40, index, action, nullptr, help, flags, left};
}
Row back_button(float y, void (*action)(), const char* const* help) {
    // Index 2 on every settings screen. ROW_BACK makes it g_menu_back and ROW_PRESELECT the
    // default selection.
    return button(GUI_BUTTON_BACK, "BACK", y, 2, action, help, ROW_BACK | ROW_PRESELECT);
}
Row text(uint8_t type, const char* label, float x, float y, int32_t index, float w = 0, float h = 0) {
    return {type, label, x, y, w, h, index, nullptr, nullptr, nullptr, 0, MENU_NONE};
}
Row title(const char* label) { return text(GUI_TEXT_CENTER, label, 555, 10, 5); }
Row setting(uint8_t type, const char* label, float y, int32_t index, void* bound, const char* const* help) {
    return {type, label, 40, y, 390, 15, index, nullptr, bound, help, 0, MENU_NONE};
}
Row control_row(uint8_t type, const char* label, ControlId id, float y, int32_t index, const char* const* help) {
    return {type, label, 40, y, 400, 15, index, nullptr, gui_tag(id), help, 0, MENU_NONE};
}
Row help_line(int32_t index) { return {GUI_HELP_LINE, nullptr, 10, 460, 620, 20, index, nullptr, nullptr, nullptr, 0, MENU_NONE}; }
Row panel(float y = 10, float h = 440) { return {GUI_PANEL, nullptr, 10, y, 450, h, 0, nullptr, nullptr, nullptr, 0, MENU_NONE}; }

// Creates the rows in order, then names the back element and the preselection.
struct Builder {
    // Each of the three pointers keeps the last element added with its flag or match; all are null
    // until add sees one.
    GuiElement* back = nullptr;
    GuiElement* preselect = nullptr;
    GuiElement* left = nullptr;
    void add(const Row& r) {
        void* value = r.action ? gui_action_value(r.action) : r.bound;
        GuiElement* el = gui_add(r.type, menu_label(r.label), r.x, r.y, r.w, r.h, r.index, value, r.help);
        if (r.flags & ROW_BACK) back = el;
        if (r.flags & ROW_PRESELECT) preselect = el;
        // Marks the button of the screen just left: returning from AUDIO selects AUDIO in the
        // options menu.
        if (r.left != MENU_NONE && r.left == g_menu_state) left = el;
    }
    void add(const std::vector<Row>& rows) {
        for (const Row& r : rows) add(r);
    }
    void finish() {
        g_menu_back = back;
        // A matching left row wins over the preselected one; with neither, the selection is null.
        g_menu_selected = left ? left : preselect;
    }
};

template <typename T>
void* bound(T& v) { return &v; }
static_assert(sizeof(std::atomic<uint8_t>) == 1, "a byte toggle writes the multitasking switch in place");

// Help texts.
using Help = const char* const[];
// Each help list ends in nullptr, which closes the list of lines.
constexpr Help kHelpSaveOptions = {"Save changes and return to option menu.", nullptr};
constexpr Help kHelpSaveControls = {"Save changes and return to control menu.", nullptr};
constexpr Help kHelpDefaults = {"Reset settings to defaults.", nullptr};
constexpr Help kHelpControlsDefaults = {"Reset settings to defaults.", "This will not reset control definitions!", nullptr};
constexpr Help kHelpMappingDefaults = {"Reset mappings to defaults.", nullptr};
constexpr Help kHelpBackOptions = {"Ignore changes and return to option menu.", nullptr};
constexpr Help kHelpBackControls = {"Ignore changes and return to control menu.", nullptr};
constexpr Help kHelpReturnOptions = {"Return to option menu.", nullptr};

// OPTIONS
constexpr Help kHelpVideo = {"Change video settings.", nullptr};
constexpr Help kHelpAudio = {"Change audio settings.", nullptr};
constexpr Help kHelpControls = {"Change control settings.", nullptr};
constexpr Help kHelpSystem = {"Change system settings.", nullptr};
constexpr Help kHelpCheats = {"Enable/disable different cheats.", "Note: Your score will not be..",
                              "..saved into the highscore table!", nullptr};
constexpr Help kHelpToMain = {"Return to the main menu.", nullptr};
constexpr Help kHelpToMap = {"Return to the world map.", nullptr};

void build_options() {
    // Runs before any element is added, so the leaving screen's values are back in place before
    // the options menu shows.
    restore_left_screen();
    // CHEATS appears only once some cheat is unlocked, and the back row then moves down one place
    // (y 300 and index 5 instead of 250 and 4).
    bool cheats = g_unlocked[CHEAT_ANY] != 0;
    // Options reached from the world map return there; otherwise they return to the main menu.
    bool map = g_frame_fn == screen_world_map;
    Builder b;
    b.add({
        button(GUI_BUTTON, "VIDEO", 50, 0, menu_open_video, kHelpVideo, 0, MENU_VIDEO),
        button(GUI_BUTTON, "AUDIO", 100, 1, menu_open_audio, kHelpAudio, 0, MENU_AUDIO),
        button(GUI_BUTTON, "CONTROLS", 150, 2, menu_open_controls, kHelpControls, 0, MENU_CONTROLS),
        button(GUI_BUTTON, "SYSTEM", 200, 3, menu_open_system, kHelpSystem, 0, MENU_SYSTEM),
    });
    if (cheats) b.add(button(GUI_BUTTON, "CHEATS", 250, 4, menu_open_cheats, kHelpCheats, 0, MENU_CHEATS));
    b.add(button(GUI_BUTTON_BACK, map ? "WORLD MAP" : "MAIN MENU", cheats ? 300 : 250, cheats ? 5 : 4,
                 map ? menu_open_world_map : menu_open_main, map ? kHelpToMap : kHelpToMain, ROW_BACK | ROW_PRESELECT));
    b.add({text(GUI_TEXT_CENTER, "OPTIONS", 555, 10, 6), help_line(7)});
    b.finish();
}

// VIDEO
constexpr Help kHelpResolution = {"Change screen resolution.", "Small resolution may increase performance.",
                                  "Requires a restart to take full effect.", nullptr};
constexpr Help kHelpWindowed = {"Play SOLVAR in a window.", "Requires a restart to take full effect.", nullptr};
constexpr Help kHelpFlashes = {"Enable/disable fullscreen flashes.", "Disabling flashes may increase performance.", nullptr};
constexpr Help kHelpParticles = {"Adjust particle count.", "Less particles may increase performance.", nullptr};
constexpr Help kHelpEnviro = {"Enable/disable environmental effects.", nullptr};
constexpr Help kHelpHealth = {"Enable/disable enemy health indicator.", "If this is enabled, you will see..",
                              "..the enemies health/shield when..", "..you deal damage to them.", nullptr};

// RESOLUTION and PARTICLE COUNT edit the menu choices, not the configuration; menu_video_save
// turns them into width, height, depth and particle limit.
std::vector<Row> video_rows() {
    return {
        button(GUI_BUTTON_OK, "SAVE", 50, 0, menu_video_save, kHelpSaveOptions),
        button(GUI_BUTTON, "DEFAULTS", 100, 1, menu_video_defaults, kHelpDefaults),
        // BACK preselected as on the other screens: with nothing selected the keys select nothing.
        back_button(150, menu_open_options, kHelpBackOptions),
        setting(GUI_RESOLUTION, "RESOLUTION", 40, 3, bound(g_menu_res_choice), kHelpResolution),
        setting(GUI_TOGGLE_INT, "WINDOWED", 70, 4, bound(g_cfg_windowed), kHelpWindowed),
        title("VIDEO"),
        setting(GUI_TOGGLE_BYTE, "FLASHES", 100, 5, bound(g_cfg_flashes), kHelpFlashes),
        setting(GUI_PARTICLES, "PARTICLE COUNT", 130, 6, bound(g_menu_particle_choice), kHelpParticles),
        setting(GUI_TOGGLE_BYTE, "ENVIRONMENTAL EFFECTS", 160, 7, bound(g_cfg_enviro_effects), kHelpEnviro),
        setting(GUI_TOGGLE_BYTE, "HEALTH INDICATORS", 190, 8, bound(g_cfg_health_indicator), kHelpHealth),
        help_line(9),
        panel(),
    };
}

// AUDIO
constexpr Help kHelpMusic = {"Change the music volume.", "To disable music, set volume to 0.", nullptr};
constexpr Help kHelpEffects = {"Change the sound effects volume.", "To disable sound effects, set volume to 0.", nullptr};
constexpr Help kHelpPlayerSfx = {"Enable/disable player weapon sounds.", nullptr};
constexpr Help kHelpEnemySfx = {"Enable/disable enemy weapon sounds.", nullptr};
constexpr Help kHelpSoundSystem = {"Enable/disable sound system.", "Prevent the game from taking over..", "..your sounds", "",
                                   "Requires a restart to take full effect.", nullptr};

std::vector<Row> audio_rows() {
    return {
        title("AUDIO"),
        button(GUI_BUTTON_OK, "SAVE", 50, 0, menu_audio_save, kHelpSaveOptions),
        button(GUI_BUTTON, "DEFAULTS", 100, 1, menu_audio_defaults, kHelpDefaults),
        // BACK preselected as on the other screens: with nothing selected the keys select nothing.
        back_button(150, menu_open_options, kHelpBackOptions),
        setting(GUI_SLIDER, "MUSIC", 40, 3, bound(g_cfg_music_vol), kHelpMusic),
        setting(GUI_SLIDER, "EFFECTS", 70, 4, bound(g_cfg_sound_vol), kHelpEffects),
        setting(GUI_TOGGLE_BYTE, "PLAYER WEAPON SFX", 100, 5, bound(g_cfg_player_weapon_sfx), kHelpPlayerSfx),
        setting(GUI_TOGGLE_BYTE, "ENEMY WEAPON SFX", 130, 6, bound(g_cfg_enemy_weapon_sfx), kHelpEnemySfx),
        setting(GUI_TOGGLE_BYTE, "SOUND SYSTEM ENABLED", 160, 7, bound(g_cfg_audio_enable), kHelpSoundSystem),
        help_line(7),
        panel(),
    };
}

// CONTROLS
constexpr Help kHelpUseJoystick = {"Enable/disable joystick controls.", "Requires a restart to take full effect.", nullptr};
constexpr Help kHelpUseMouse = {"Enable/disable mouse controls.", "Requires a restart to take full effect.", nullptr};
constexpr Help kHelpRedefineKeys = {"Change keyboard control definitions.", nullptr};
constexpr Help kHelpQuickturn = {"Change the delay for quickturn.", "You can perform a quickturn by..",
                                 "..tapping left/right fast twice.", nullptr};
constexpr Help kHelpRedefineJoystick = {"Change joystick control definitions.", nullptr};

// Both REDEFINE buttons move to x 280, beside their labels. Their left states select them again
// when coming back from the key or joystick screen.
std::vector<Row> controls_rows() {
    Row keys = button(GUI_BUTTON, "REDEFINE", 237, 6, menu_open_keyboard, kHelpRedefineKeys, 0, MENU_KEYBOARD);
    keys.x = 280;
    Row joystick = button(GUI_BUTTON, "REDEFINE", 287, 7, menu_open_joystick, kHelpRedefineJoystick, 0, MENU_JOYSTICK);
    joystick.x = 280;
    return {
        title("CONTROLS"),
        button(GUI_BUTTON_OK, "SAVE", 50, 0, menu_controls_save, kHelpSaveOptions),
        button(GUI_BUTTON, "DEFAULTS", 100, 1, menu_controls_defaults, kHelpControlsDefaults),
        back_button(150, menu_open_options, kHelpBackOptions),
        setting(GUI_TOGGLE_BYTE, "USE JOYSTICK", 40, 4, bound(g_cfg_use_joystick), kHelpUseJoystick),
        setting(GUI_TOGGLE_BYTE, "USE MOUSE", 70, 5, bound(g_cfg_use_mouse), kHelpUseMouse),
        text(GUI_TEXT_LEFT, "MOUSE CONTROL (LOCKED)", 40, 110, 5),
        text(GUI_TEXT_LEFT, "NEXT WEAPON", 40, 150, 5),
        text(GUI_TEXT_LEFT, "PREVIOUS WEAPON", 40, 170, 5),
        text(GUI_TEXT_LEFT, "SELECT/FIRE", 40, 190, 5),
        text(GUI_TEXT_RIGHT, "WHEEL UP", 430, 150, 5),
        text(GUI_TEXT_RIGHT, "WHEEL DOWN", 430, 170, 5),
        text(GUI_TEXT_RIGHT, "LEFT BUTTON", 430, 190, 5),
        text(GUI_TEXT_LEFT, "KEYBOARD CONTROL", 40, 250, 5),
        keys,
        text(GUI_TEXT_LEFT, "JOYSTICK CONTROL", 40, 300, 5),
        setting(GUI_SLIDER, "QUICKTURN", 350, 8, bound(g_cfg_quickturn_delay), kHelpQuickturn),
        joystick,
        help_line(7),
        panel(),
    };
}

// KEYBOARD and JOYSTICK
constexpr Help kHelpRedefine = {"Redefine this control.", nullptr};
constexpr Help kHelpRedefineJoy = {"Redefine this control.", "JX stands for joystick X.", "SX stands for stick X.",
                                   "AX stands for axis X.", "+/- determines the axial movement.", nullptr};

struct ControlRow {
    const char* label;
    ControlId id;
};
constexpr ControlRow kKeyRows[] = {
    {"UP", CTL_UP},           {"DOWN", CTL_DOWN},         {"LEFT", CTL_LEFT},         {"RIGHT", CTL_RIGHT},
    {"NEXT WEAPON", CTL_WEAPON_NEXT}, {"PREVIOUS WEAPON", CTL_WEAPON_PREV},
    {"WEAPON 1", CTL_WEAPON1}, {"WEAPON 2", CTL_WEAPON2}, {"WEAPON 3", CTL_WEAPON3}, {"WEAPON 4", CTL_WEAPON4},
    {"WEAPON 5", CTL_WEAPON5}, {"WEAPON 6", CTL_WEAPON6}, {"SELECT/FIRE", CTL_ACTION},
};
constexpr ControlRow kJoyRows[] = {
    {"UP", CTL_UP}, {"DOWN", CTL_DOWN}, {"LEFT", CTL_LEFT}, {"RIGHT", CTL_RIGHT},
    {"NEXT WEAPON", CTL_WEAPON_NEXT}, {"PREVIOUS WEAPON", CTL_WEAPON_PREV}, {"SELECT/FIRE", CTL_ACTION},
    {"PAUSE/CANCEL", CTL_PAUSE_CANCEL},
};

std::vector<Row> keyboard_rows() {
    std::vector<Row> rows = {
        title("KEYBOARD"),
        button(GUI_BUTTON_OK, "SAVE", 50, 0, menu_keyboard_save, kHelpSaveControls),
        button(GUI_BUTTON, "DEFAULTS", 100, 1, menu_keyboard_defaults, kHelpMappingDefaults),
        back_button(150, menu_open_controls, kHelpBackControls),
        help_line(7),
    };
    int32_t i = 0;
    for (const ControlRow& c : kKeyRows) {
        // The 13 key rows run from y 40 to 340 with indices 7 to 19; PAUSE/CANCEL follows below
        // them at y 365 with index 20.
        rows.push_back(control_row(GUI_KEY_ROW, c.label, c.id, 40 + 25.0f * i, 7 + i, kHelpRedefine));
        ++i;
    }
    // Cancel has no row: Escape and Enter stay the menus' own keys.
    rows.push_back(text(GUI_TEXT_LEFT, "RESERVED KEYS:", 40, 400, 7, 400, 15));
    rows.push_back(text(GUI_TEXT_RIGHT, "ESC, ENTER", 440, 400, 7, 400, 15));
    rows.push_back(control_row(GUI_KEY_ROW, "PAUSE/CANCEL", CTL_PAUSE_CANCEL, 365, 20, kHelpRedefine));
    rows.push_back(panel());
    return rows;
}

struct NoticeLine {
    const char* text;
    float y;
};
std::vector<Row> joystick_notice(std::initializer_list<NoticeLine> lines) {
    std::vector<Row> rows = {title("JOYSTICK"), back_button(50, menu_open_controls, kHelpReturnOptions)};
    rows.back().flags = ROW_PRESELECT;  // BACK leads away, but Pause/Cancel and Escape do nothing here
    for (const NoticeLine& l : lines) rows.push_back(text(GUI_TEXT_CENTER, l.text, 230, l.y, 5));
    rows.push_back(panel(100, 240));
    rows.push_back(help_line(7));
    return rows;
}

std::vector<Row> joystick_rows() {
    // With joystick use off, or no joystick in g_input_devices, the screen is only a notice with
    // BACK, so joystick SAVE and DEFAULTS cannot run from it.
    if (!g_cfg_use_joystick)
        return joystick_notice(
            {{"JOYSTICK SUPPORT NOT ENABLED", 180}, {"ENABLE IT FROM THE CONTROLS", 220}, {"MENU AND RESTART THE GAME.", 240}});
    if (!(g_input_devices & INPUT_JOYSTICK))
        return joystick_notice({{"NO JOYSTICKS DETECTED", 160}, {"SOLVAR WAS UNABLE TO", 200}, {"DETECT YOUR JOYSTICK.", 220},
                                {"TRY REPLUGGING IT AND", 240}, {"RESTART THE GAME.", 260}});
    std::vector<Row> rows = {
        title("JOYSTICK"),
        button(GUI_BUTTON_OK, "SAVE", 50, 0, menu_joystick_save, kHelpSaveControls),
        button(GUI_BUTTON, "DEFAULTS", 100, 1, menu_joystick_defaults, kHelpMappingDefaults),
        back_button(150, menu_open_controls, kHelpBackControls),
    };
    int32_t i = 0;
    for (const ControlRow& c : kJoyRows) {
        // Eight rows, at y 40 to 215 with indices 7 to 14.
        rows.push_back(control_row(GUI_JOY_ROW, c.label, c.id, 40 + 25.0f * i, 7 + i, kHelpRedefineJoy));
        ++i;
    }
    rows.push_back(panel());
    rows.push_back(help_line(7));
    return rows;
}

// SYSTEM
constexpr Help kHelpSkipIntro = {"Skip intro when you start the game.", nullptr};
constexpr Help kHelpHiscoreTyping = {"Enable high score name typing.", "You can enter your name as you..",
                                     "..normally would, using the keyboard.", nullptr};
constexpr Help kHelpBattery = {"Enable battery conserving.", "This may help you save batteries..",
                               "..by reducing load on your system.", "This may also cause some slowdown.",
                               "If you have a fast machine, you..", "..should not have trouble.",
                               "Recommended for laptops.", nullptr};
constexpr Help kHelpMultiFriendly = {"Enable multitasking-friendly mode.", "This will make the game reduce..",
                                     "..load on your system, allowing..", "..other applications to run nicely.",
                                     "This may also cause some slowdown.", "Similar to the battery conserver.", nullptr};
constexpr Help kHelpDynamicResources = {"Enable dynamic resources.", "This means that the loaded data will..",
                                        "..periodically be cleared.", "Disabling means that everything is..",
                                        "..stored in memory all the time.", "This will take more memory..",
                                        "..but it will also reduce load times.", nullptr};
constexpr Help kHelpEntityCache = {"Enable/disable entity caching.", "This will cache some entities..",
                                   "..in order to try to speed up the game.", nullptr};
constexpr Help kHelpCenterWindow = {"If enabled, this will center..", "..the game window when running windowed.", nullptr};

std::vector<Row> system_rows() {
    return {
        title("SYSTEM"),
        button(GUI_BUTTON_OK, "SAVE", 50, 0, menu_system_save, kHelpSaveOptions),
        button(GUI_BUTTON, "DEFAULTS", 100, 1, menu_system_defaults, kHelpDefaults),
        back_button(150, menu_open_options, kHelpBackOptions),
        setting(GUI_TOGGLE_BYTE, "SKIP INTRO", 40, 3, bound(g_cfg_skip_intro), kHelpSkipIntro),
        // The two 32-bit switches toggle as whole values: any non-zero value is on.
        setting(GUI_TOGGLE_INT, "ENABLE HISCORE TYPING", 70, 4, bound(g_cfg_hiscore_typing), kHelpHiscoreTyping),
        setting(GUI_TOGGLE_INT, "CONSERVE BATTERY", 100, 5, bound(g_cfg_battery_conserver), kHelpBattery),
        // The focus callbacks write this byte too; the toggle's plain byte write is whole as well.
        setting(GUI_TOGGLE_BYTE, "MULTITASKING FRIENDLY", 130, 6, bound(g_cfg_multi_friendly), kHelpMultiFriendly),
        setting(GUI_TOGGLE_BYTE, "DYNAMIC RESOURCES", 160, 7, bound(g_cfg_dynamic_resources), kHelpDynamicResources),
        setting(GUI_TOGGLE_BYTE, "ENTITY CACHING", 190, 8, bound(g_cfg_entity_cache), kHelpEntityCache),
        setting(GUI_TOGGLE_BYTE, "CENTER WHEN WINDOWED", 220, 9, bound(g_cfg_center_window), kHelpCenterWindow),
        help_line(10),
        panel(),
    };
}

// CHEATS
constexpr Help kHelpRestore = {"Press F1 during the game to..", "..restore health and shield.", nullptr};
constexpr Help kHelpAllWeapons = {"Press F2 during the game to..", "..get access to all weapons.", nullptr};
constexpr Help kHelpGenocide = {"Press F3 during the game to..", "..destroy all enemies on-screen.", nullptr};
constexpr Help kHelpNineLives = {"You get nine lives when you..", "..start or continue a game.", nullptr};
constexpr Help kHelpNineContinues = {"You get nine continues when you..", "..start a game.", nullptr};

struct CheatRow {
    const char* label;
    CheatId id;
    const char* const* help;
};
constexpr CheatRow kCheatRows[] = {
    {"F1 - RESTORE", CHEAT_RESTORE, kHelpRestore},
    {"F2 - ALL WEAPONS", CHEAT_ALL_WEAPONS, kHelpAllWeapons},
    {"F3 - GENOCIDE", CHEAT_GENOCIDE, kHelpGenocide},
    {"NINE LIVES", CHEAT_NINE_LIVES, kHelpNineLives},
    {"NINE CONTINUES", CHEAT_NINE_CONTINUES, kHelpNineContinues},
};

std::vector<Row> cheats_rows() {
    std::vector<Row> rows = {
        title("CHEATS"),
        button(GUI_BUTTON_OK, "SAVE", 50, 0, menu_cheats_save, kHelpSaveOptions),
        button(GUI_BUTTON, "DEFAULTS", 100, 1, menu_cheats_defaults, kHelpDefaults),
        back_button(150, menu_open_options, kHelpBackOptions),
    };
    int32_t n = 0;  // locked cheats leave no gap
    for (const CheatRow& c : kCheatRows) {
        if (!g_unlocked[c.id]) continue;
        // Rows are packed: with only ALL WEAPONS and NINE LIVES unlocked, they sit at y 40 and 70
        // with indices 3 and 4. Each toggle writes g_cheats_enabled at the cheat's own id.
        rows.push_back(setting(GUI_TOGGLE_BYTE, c.label, 40 + 30.0f * n, 3 + n, bound(g_cheats_enabled[c.id]), c.help));
        ++n;
    }
    rows.push_back(help_line(7));
    rows.push_back(panel());
    return rows;
}

// A fresh Builder per screen, so g_menu_back and g_menu_selected come only from this screen's
// rows.
void build_rows(const std::vector<Row>& rows) {
    Builder b;
    b.add(rows);
    b.finish();
}

}  // namespace

// Dispatches on the state being built; any other state adds nothing. The key and joystick screens
// reset their edit codes from g_controls each time they are built.
void menu_build_settings(int32_t state) {
    switch (state) {
        case MENU_OPTIONS: build_options(); break;
        case MENU_VIDEO: build_rows(video_rows()); break;
        case MENU_AUDIO: build_rows(audio_rows()); break;
        case MENU_CONTROLS: build_rows(controls_rows()); break;
        case MENU_KEYBOARD:
            begin_redefinition();
            build_rows(keyboard_rows());
            break;
        case MENU_JOYSTICK:
            begin_redefinition();
            build_rows(joystick_rows());
            break;
        case MENU_SYSTEM: build_rows(system_rows()); break;
        case MENU_CHEATS: build_rows(cheats_rows()); break;
        default: break;
    }
}
