#include "engine/settings.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ctl.h"
#include "engine/msg.h"
#include "engine/platform.h"

int32_t g_cfg_music_vol, g_cfg_sound_vol;
int8_t g_cfg_player_weapon_sfx, g_cfg_enemy_weapon_sfx, g_cfg_audio_enable;
int32_t g_cfg_width, g_cfg_height, g_cfg_depth, g_cfg_windowed, g_cfg_particle_limit;
uint8_t g_cfg_flashes, g_cfg_enviro_effects, g_cfg_health_indicator;
int8_t g_cfg_use_mouse, g_cfg_use_joystick;
int32_t g_cfg_quickturn_delay;
uint8_t g_cfg_first_run, g_cfg_dynamic_resources, g_cfg_skip_intro;
std::atomic<uint8_t> g_cfg_multi_friendly{0};
uint8_t g_cfg_arcade_mode, g_cfg_logging;
int32_t g_cfg_hiscore_typing, g_cfg_battery_conserver;
uint8_t g_cfg_center_window, g_cfg_entity_cache;
bool g_settings_loaded = false;

namespace {

enum Kind { S32, S8, U8, CODE, MULTI, FIRST_RUN };

struct Setting {
    const char* section;
    const char* key;
    Kind kind;
    void* var;  // for CODE: the ControlId, as an integer
    int def;
};

#define CODE_OF(id) reinterpret_cast<void*>(static_cast<intptr_t>(id))

// Every key, in file order. The cancel control is not in the file: it is always Escape.
const Setting kSettings[] = {
    {"Audio", "MusicVol", S32, &g_cfg_music_vol, 255},
    {"Audio", "SoundVol", S32, &g_cfg_sound_vol, 255},
    {"Audio", "PlayerWeaponSfx", S8, &g_cfg_player_weapon_sfx, 1},
    {"Audio", "EnemyWeaponSfx", S8, &g_cfg_enemy_weapon_sfx, 1},
    {"Audio", "Enable", S8, &g_cfg_audio_enable, 1},
    {"Video", "Width", S32, &g_cfg_width, 640},
    {"Video", "Height", S32, &g_cfg_height, 480},
    {"Video", "Depth", S32, &g_cfg_depth, -1},
    {"Video", "Windowed", S32, &g_cfg_windowed, 1},
    {"Video", "ParticleLimit", S32, &g_cfg_particle_limit, 80},
    {"Video", "Flashes", U8, &g_cfg_flashes, 1},
    {"Video", "EnviroEffects", U8, &g_cfg_enviro_effects, 1},
    {"Video", "HealthIndicator", U8, &g_cfg_health_indicator, 1},
    {"Controls", "Up", CODE, CODE_OF(CTL_UP), 0},
    {"Controls", "Down", CODE, CODE_OF(CTL_DOWN), 0},
    {"Controls", "Left", CODE, CODE_OF(CTL_LEFT), 0},
    {"Controls", "Right", CODE, CODE_OF(CTL_RIGHT), 0},
    {"Controls", "Action", CODE, CODE_OF(CTL_ACTION), 0},
    {"Controls", "Weapon1", CODE, CODE_OF(CTL_WEAPON1), 0},
    {"Controls", "Weapon2", CODE, CODE_OF(CTL_WEAPON2), 0},
    {"Controls", "Weapon3", CODE, CODE_OF(CTL_WEAPON3), 0},
    {"Controls", "Weapon4", CODE, CODE_OF(CTL_WEAPON4), 0},
    {"Controls", "Weapon5", CODE, CODE_OF(CTL_WEAPON5), 0},
    {"Controls", "Weapon6", CODE, CODE_OF(CTL_WEAPON6), 0},
    {"Controls", "WeaponPrev", CODE, CODE_OF(CTL_WEAPON_PREV), 0},
    {"Controls", "WeaponNext", CODE, CODE_OF(CTL_WEAPON_NEXT), 0},
    {"Controls", "PauseCancel", CODE, CODE_OF(CTL_PAUSE_CANCEL), 0},
    {"Controls", "UseMouse", S8, &g_cfg_use_mouse, 1},
    {"Controls", "UseJoystick", S8, &g_cfg_use_joystick, 1},
    {"Controls", "QuickturnDelay", S32, &g_cfg_quickturn_delay, 42},
    {"System", "FirstRun", FIRST_RUN, &g_cfg_first_run, 1},
    {"System", "DynamicResources", U8, &g_cfg_dynamic_resources, 1},
    {"System", "SkipIntro", U8, &g_cfg_skip_intro, 0},
    {"System", "MultiFriendly", MULTI, nullptr, 1},
    {"System", "ArcadeMode", U8, &g_cfg_arcade_mode, 0},
    {"System", "Logging", U8, &g_cfg_logging, 0},
    {"System", "HiscoreTyping", S32, &g_cfg_hiscore_typing, 1},
    {"System", "BatteryConserver", S32, &g_cfg_battery_conserver, 0},
    {"System", "CenterWindow", U8, &g_cfg_center_window, 1},
    {"System", "EntityCache", U8, &g_cfg_entity_cache, 1},
};

int code_slot(const Setting& s) { return static_cast<int>(reinterpret_cast<intptr_t>(s.var)); }

void load_one(const Setting& s) {
    int def = s.kind == CODE ? static_cast<int>(g_ctl_settings_default[code_slot(s)]) : s.def;
    int v = get_config_int(s.section, s.key, def);
    switch (s.kind) {
        case S32: *static_cast<int32_t*>(s.var) = v; break;
        case S8: *static_cast<int8_t*>(s.var) = static_cast<int8_t>(v); break;
        case U8:
        case FIRST_RUN: *static_cast<uint8_t*>(s.var) = static_cast<uint8_t>(v); break;
        case MULTI: g_cfg_multi_friendly = static_cast<uint8_t>(v); break;
        case CODE: g_controls[code_slot(s)].code = static_cast<ControlCode>(v); break;
    }
}

int value_of(const Setting& s) {
    switch (s.kind) {
        case S32: return *static_cast<int32_t*>(s.var);
        case S8: return *static_cast<int8_t*>(s.var);
        case U8: return *static_cast<uint8_t*>(s.var);
        case FIRST_RUN: return 0;
        case MULTI: {
            uint8_t m = g_cfg_multi_friendly;
            return m == MULTI_FRIENDLY_AUTO ? 0 : m;
        }
        case CODE: return static_cast<int32_t>(g_controls[code_slot(s)].code);
    }
    return 0;
}

const char* const kFileName = "system.cfg";
const char* const kTempSuffix = ".tmp";
// A settings file is a few kilobytes: no more than this is read of one, and no larger text is
// written (it could not be read whole).
constexpr off_t kMaxFileBytes = 4L << 20;

// What stands where system.cfg leads.
enum FileState {
    FILE_NONE,     // nothing yet: the save makes the file there
    FILE_PLAIN,    // a plain file: the settings file
    FILE_OTHER,    // a FIFO, device or socket at the game's own name (no link): never read, replaced
    FILE_REFUSED,  // nothing may be read, written, made or removed there: a link the rule does not
                   // follow, links round a loop or into a missing folder, or their end no plain file
};

// Where the settings are: system.cfg, or the file the links standing at that name lead to (a
// player who keeps the settings elsewhere keeps the link, and the file gets them), followed by
// plat_find's rule, so a run as root never reaches through a player's links into what is not
// the player's.
FileState find_settings(PlatPlace* at) {
    if (!plat_find(kFileName, at)) return FILE_REFUSED;
    if (!at->exists) return FILE_NONE;
    if (S_ISREG(at->st.st_mode)) return FILE_PLAIN;
    return at->links == 0 && !S_ISDIR(at->st.st_mode) ? FILE_OTHER : FILE_REFUSED;
}

// A file the player made read-only is not written over, by root either (whom the system lets
// write anything): no write bit is read-only.
bool read_only(const PlatPlace& at) {
    return (at.st.st_mode & 0222) == 0 || faccessat(at.dir, at.name.c_str(), W_OK, 0) != 0;
}

// The first bytes of an open file, at most kMaxFileBytes of them, and its size.
bool read_head(int fd, std::string* out, off_t* size) {
    out->clear();
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    *size = st.st_size;
    out->resize(static_cast<size_t>(st.st_size < kMaxFileBytes ? st.st_size : kMaxFileBytes));
    size_t got = 0;
    while (got < out->size()) {
        ssize_t n = pread(fd, &(*out)[got], out->size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;  // it grew shorter since
        got += static_cast<size_t>(n);
    }
    out->resize(got);
    return true;
}

enum FileRead { READ_NOTHING, READ_WHOLE, READ_CUT, READ_FAILED };

// The settings file's text: at most its first kMaxFileBytes, without the line the limit cuts
// (READ_CUT): what stands past them is left out like any damaged tail. Nothing to read where no
// plain file stands; a file that fails to read gives nothing either (READ_FAILED).
FileRead read_settings(const PlatPlace& at, FileState state, std::string* out) {
    out->clear();
    if (state != FILE_PLAIN) return READ_NOTHING;
    int fd = plat_open_found(at, O_RDONLY);
    off_t size = 0;
    bool ok = fd >= 0 && read_head(fd, out, &size);
    if (fd >= 0) close(fd);
    if (!ok) {
        out->clear();
        return READ_FAILED;
    }
    if (size <= kMaxFileBytes) return READ_WHOLE;
    size_t line_end = out->rfind('\n');
    out->resize(line_end == std::string::npos ? 0 : line_end + 1);
    return READ_CUT;
}

// A line the library's parser takes as it is: printable ASCII and tabs only.
bool plain_line(const std::string& line) {
    for (unsigned char c : line)
        if ((c < 0x20 && c != '\t') || c > 0x7e) return false;
    return true;
}

// Writes the whole of `text` at `at` in the open file.
bool write_at(int fd, const std::string& text, off_t at) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = pwrite(fd, text.data() + done, text.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Puts `text` in place of what the open file holds, in one write over the old bytes that are read
// (`old`, the first of the file's `old_size`), the rest of them blanked, then cut to its length: a
// kill between the steps leaves the old text or the new one, each readable. A write cut short (a
// full disk, a file-size limit) gets the old bytes back.
bool overwrite(int fd, const std::string& text, const std::string& old, off_t old_size) {
    std::string padded = text;
    if (padded.size() < old.size()) padded.append(old.size() - text.size(), '\n');
    std::string back;
    off_t size = 0;
    bool ok = write_at(fd, padded, 0) && ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
              plat_sync_fd(fd) == 0 && read_head(fd, &back, &size) && back == text;
    if (!ok) {
        std::string again = old;
        struct stat st;
        if (fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(old.size()))
            again.append(static_cast<size_t>(std::min<off_t>(st.st_size, static_cast<off_t>(padded.size()))) -
                             old.size(),
                         '\n');
        if (!write_at(fd, again, 0) || ftruncate(fd, old_size) != 0 || plat_sync_fd(fd) != 0) {}
    }
    return ok;
}

int rename_in(int dir, const char* from, const char* to) { return renameat(dir, from, dir, to); }
int (*s_replace)(int dir, const char* from, const char* to) = rename_in;

}  // namespace

std::string settings_clean_text(const std::string& raw) {
    // Some editors start the file with a UTF-8 byte-order mark, which would hide the first
    // section header.
    size_t pos = raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::vector<std::string> lines;
    while (pos < raw.size()) {
        size_t end = raw.find('\n', pos);
        if (end == std::string::npos) end = raw.size();
        std::string line = raw.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Bytes that are not text (NULs, what a power loss can leave in a file) can make the
        // library's parser spin for ever; such a line holds nothing readable, so it is left out.
        if (plain_line(line)) lines.push_back(line);
        pos = end + 1;
    }
    // A section header with no setting under it is left out too: the library's writer puts the
    // keys it adds to such a section under the next section's header instead.
    // A header is "[name]" alone on its line, the name without blanks or '=': the library writes
    // any other line that starts with '[' back as something that no longer names that section.
    auto header = [](const std::string& l) {
        size_t first = l.find_first_not_of(" \t");
        size_t end = l.find_last_not_of(" \t");
        return first != std::string::npos && l[first] == '[' && l[end] == ']' &&
               l.find_first_of("[]= \t", first + 1) == end;
    };
    auto bracket_line = [](const std::string& l) {
        size_t first = l.find_first_not_of(" \t");
        return first != std::string::npos && l[first] == '[';
    };
    // A setting is "key = value" with a key of one word: the library splits a key at a blank or
    // '#' and writes the line back as another key.
    auto setting = [](const std::string& l) {
        size_t first = l.find_first_not_of(" \t");
        size_t eq = l.find('=');
        if (first == std::string::npos || eq == std::string::npos || eq == first) return false;
        size_t key_end = l.find_last_not_of(" \t", eq - 1) + 1;
        return l.find_first_of("#[] \t", first) >= key_end;
    };
    auto blank_or_comment = [](const std::string& l) {
        size_t first = l.find_first_not_of(" \t");
        return first == std::string::npos || l[first] == '#';
    };
    std::string out;
    bool after_setting = false;  // then out holds at least a setting's line
    for (size_t i = 0; i < lines.size(); i++) {
        // A line that is no setting, header or comment holds nothing to read; the library would
        // write it back as a key with an empty value (see below).
        if (bracket_line(lines[i]) && !header(lines[i])) continue;
        if (!header(lines[i]) && !setting(lines[i]) && !blank_or_comment(lines[i])) continue;
        if (header(lines[i])) {
            size_t j = i + 1;
            while (j < lines.size() && !header(lines[j]) && !setting(lines[j])) j++;
            if (j == lines.size() || header(lines[j])) continue;
            // The library's writer takes a section to end at a blank line, not at the next
            // header: without one, the keys it adds go under a later header.
            if (after_setting && out.compare(out.size() - 2, 2, "\n\n") != 0) out += '\n';
        }
        if (setting(lines[i])) after_setting = true;
        out += lines[i];
        out += '\n';
    }
    // After a last setting with an empty value the sections the writer adds get no blank line
    // before them, and the section above takes their keys.
    size_t last = out.rfind('\n', out.size() - 2);
    std::string last_line = out.substr(last == std::string::npos ? 0 : last + 1);
    size_t eq = last_line.find('=');
    // (The library's parser skips every '=' and blank after the first '=' before the value.)
    if (setting(last_line) && last_line.find_first_not_of(" \t=\n", eq + 1) == std::string::npos) out += '\n';
    return out;
}

// The new text read as settings_load reads it: every key must hold what is saved.
static bool reads_back(const std::string& written) {
    if (static_cast<off_t>(written.size()) > kMaxFileBytes) return false;
    std::string text = settings_clean_text(written);
    push_config_state();
    set_config_data(text.data(), static_cast<int>(text.size()));
    bool ok = true;
    for (const Setting& s : kSettings) {
        int want = value_of(s);
        if (get_config_int(s.section, s.key, want ^ 1) != want) ok = false;
    }
    pop_config_state();
    return ok;
}

void settings_load() {
    packfile_password(nullptr);
    // The file is read and cleaned here and handed to the library from memory: its parser
    // never sees the raw bytes. It is the file a save would write.
    PlatPlace at;
    std::string raw;
    FileRead got = read_settings(at, find_settings(&at), &raw);
    std::string text = got == READ_WHOLE || got == READ_CUT ? settings_clean_text(raw) : std::string();
    set_config_data(text.data(), static_cast<int>(text.size()));
    for (const Setting& s : kSettings) {
        load_one(s);
        if (s.kind == CODE && code_slot(s) == CTL_ACTION) g_controls[CTL_CANCEL].code = 0x1000003b;
    }
    if (g_cfg_arcade_mode) {
        g_cfg_use_mouse = 0;
        g_cfg_dynamic_resources = 0;
        g_cfg_first_run = 0;
        g_cfg_multi_friendly = 0;
        g_cfg_skip_intro = 0;
        g_cfg_hiscore_typing = 0;
    }
    g_settings_loaded = true;
    msg_output(MSG_INFO, "Settings loaded.\n");
}

void settings_set_replace(int (*fn)(int dir, const char* from, const char* to)) { s_replace = fn ? fn : rename_in; }

// The new file: the current file's text, cleaned, then every key as the library's writer sets
// it. A damaged file is written back clean; one that fails to read as nothing, and so is one too
// large, or whose text with the keys would be: its settings alone are written, or the file would
// stay too large to be read whole.
static std::string compose(const PlatPlace& at, FileState state) {
    std::string raw;
    std::string clean = read_settings(at, state, &raw) == READ_WHOLE ? settings_clean_text(raw) : std::string();
    std::vector<SettingValue> values;
    for (const Setting& s : kSettings) values.push_back({s.section, s.key, value_of(s)});
    std::string text = settings_compose(clean, values.data(), values.size());
    if (static_cast<off_t>(text.size()) > kMaxFileBytes) text = settings_compose("", values.data(), values.size());
    return text;
}

enum Put { PUT_DONE, PUT_FAILED, PUT_NO_NEW_FILE };

// A new file beside the settings file, with its owner, group and mode where it replaces one (a new
// one is the folder owner's), on disk, moved onto the settings file's name in one step, and the
// move on disk: at every moment the name holds the old settings or the new ones, and once "Settings
// saved." is said they survive a power cut.
static Put put_beside(const PlatPlace& at, FileState state, const std::string& text) {
    std::string tmp;
    int fd = plat_create_in(at, at.name + kTempSuffix, &tmp);
    if (fd < 0) return errno == EACCES || errno == EPERM ? PUT_NO_NEW_FILE : PUT_FAILED;
    if (state == FILE_PLAIN) plat_keep_owner_and_mode(fd, at.st);
    bool ok = write_at(fd, text, 0) && plat_sync_fd(fd) == 0 && s_replace(at.dir, tmp.c_str(), at.name.c_str()) == 0;
    close(fd);
    if (!ok) {
        unlinkat(at.dir, tmp.c_str(), 0);
        return PUT_FAILED;
    }
    // A folder that cannot be opened to sync (no read permission) leaves it to the system.
    if (plat_sync_folder(at.dir) != 0 && errno == EIO) return PUT_FAILED;
    return PUT_DONE;
}

// The settings file itself written over, where its folder takes no new file.
static bool put_in_place(const PlatPlace& at, const std::string& text) {
    int fd = plat_open_found(at, O_RDWR);
    std::string old;
    off_t old_size = 0;
    bool ok = fd >= 0 && read_head(fd, &old, &old_size) && overwrite(fd, text, old, old_size);
    if (fd >= 0) close(fd);
    return ok;
}

static bool save() {
    // 1. Where: found once; nothing is touched where the rule for links says no.
    PlatPlace at;
    FileState state = find_settings(&at);
    if (state == FILE_REFUSED || (state == FILE_PLAIN && read_only(at))) return false;
    // 2. What: the new bytes, made and checked in memory; exactly these are written.
    const std::string text = compose(at, state);
    if (!reads_back(text)) return false;
    // 3. Put in place: beside and moved in or, in a folder that takes no new file, over the file.
    switch (put_beside(at, state, text)) {
        case PUT_DONE: return true;
        case PUT_FAILED: return false;
        case PUT_NO_NEW_FILE: return state == FILE_PLAIN && put_in_place(at, text);
    }
    return false;
}

void settings_save() {
    if (!g_settings_loaded) return;
    msg_output(MSG_INFO, save() ? "Settings saved.\n" : "Settings could not be saved.\n");
}
