// The settings of system.cfg, read once at start-up and written back once at shut-down.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

enum LoggingMode : uint8_t { LOGGING_OFF = 0, LOGGING_ON = 1, LOGGING_VERBOSE = 2 };
enum MultiFriendlyMode : uint8_t { MULTI_FRIENDLY_OFF = 0, MULTI_FRIENDLY_ON = 1, MULTI_FRIENDLY_AUTO = 2 };

// Audio
extern int32_t g_cfg_music_vol;
extern int32_t g_cfg_sound_vol;
extern int8_t g_cfg_player_weapon_sfx;
extern int8_t g_cfg_enemy_weapon_sfx;
extern int8_t g_cfg_audio_enable;
// Video
extern int32_t g_cfg_width;
extern int32_t g_cfg_height;
extern int32_t g_cfg_depth;
extern int32_t g_cfg_windowed;
extern int32_t g_cfg_particle_limit;
extern uint8_t g_cfg_flashes;
extern uint8_t g_cfg_enviro_effects;
extern uint8_t g_cfg_health_indicator;
// Controls (the control codes live in g_controls)
extern int8_t g_cfg_use_mouse;
extern int8_t g_cfg_use_joystick;
extern int32_t g_cfg_quickturn_delay;
// System
extern uint8_t g_cfg_first_run;
extern uint8_t g_cfg_dynamic_resources;
extern uint8_t g_cfg_skip_intro;
extern std::atomic<uint8_t> g_cfg_multi_friendly;  // also written by the focus callbacks
extern uint8_t g_cfg_arcade_mode;
extern uint8_t g_cfg_logging;
extern int32_t g_cfg_hiscore_typing;
extern int32_t g_cfg_battery_conserver;
extern uint8_t g_cfg_center_window;
extern uint8_t g_cfg_entity_cache;

// Set by settings_load; settings_save writes nothing before the settings were loaded,
// so a failure early in start-up can never overwrite system.cfg with blank values.
extern bool g_settings_loaded;

// Reads the file a save would write (see settings_save for where that is).
void settings_load();
// Saves in three steps. Where: system.cfg, or the plain file (or a name still to be made in a
// folder) that the links standing there lead to, found once by plat_find's rule; nothing is
// written where that says no, where the links lead to a device, FIFO, socket or folder, or where
// the file has no write bit (read-only, as root too). What: the current file's clean text, then
// every key, made in memory and read back there as settings_load reads it; exactly these bytes are
// written. Put in place: as a new file, system.cfg.tmp beside the file, with its owner, group and
// mode (a new one: the folder owner's), put on disk, moved onto the name in one step, and the
// folder put on disk; or, in a folder that takes no new file, over the file itself (one write,
// then cut to length). A failed save leaves the file as it was.
void settings_save();
// Tests replace the move onto the name (in the folder `dir`; null: renameat).
void settings_set_replace(int (*fn)(int dir, const char* from, const char* to));
// A settings file that cannot be read gives every default and is replaced at shut-down; of one
// over 4 MB the first 4 MB are read, without the line the limit cuts. It is given to the library's
// parser as this text:
// without a leading UTF-8 byte-order mark, without the lines that hold bytes other than
// printable ASCII and tabs, without lines that are no setting ("key = value", the key one word),
// header ("[name]", the name without blanks or '=') or comment, and without
// section headers that head no setting; a blank line before every other header and after a last
// setting with an empty value, where the library's writer needs one (line ends become "\n").
std::string settings_clean_text(const std::string& raw);

// One key and the value the save gives it.
struct SettingValue {
    const char* section;
    const char* key;
    int value;
};
// The text the library's config writer makes of `clean` (what settings_clean_text gives) once
// each of `values` is set in turn with set_config_int and the file is flushed: the same bytes,
// built in memory. Section and key names are letters and digits, as the save's are.
std::string settings_compose(const std::string& clean, const SettingValue* values, size_t count);
