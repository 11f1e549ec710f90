#include "engine/settings.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// A settings file is a few kilobytes: no more than this is read of one.
constexpr long kMaxFileBytes = 4L << 20;
// The links the system follows on the way to a file; one more and it gives up (ELOOP).
constexpr int kMaxLinks = 40;

enum FileRead { FILE_MISSING, FILE_READ, FILE_CUT, FILE_UNUSABLE };

// Reads the file, at most its first kMaxFileBytes: what stands past them, with the line they cut,
// is left out like any damaged tail (FILE_CUT). One that cannot be read is unusable.
FileRead read_file(const char* name, std::string* out) {
    out->clear();
    // Only a plain file is a settings file: a FIFO at the name would hold up the start for ever.
    int fd = plat_open_plain_read(name);
    FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!f) {
        if (fd >= 0) close(fd);
        return FILE_MISSING;
    }
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out->resize(static_cast<size_t>(size < kMaxFileBytes ? size : kMaxFileBytes));
        ok = out->empty() || std::fread(&(*out)[0], 1, out->size(), f) == out->size();
        size_t line_end = out->rfind('\n');
        if (ok && size > kMaxFileBytes) out->resize(line_end == std::string::npos ? 0 : line_end + 1);
    }
    std::fclose(f);
    if (!ok) out->clear();
    return !ok ? FILE_UNUSABLE : size > kMaxFileBytes ? FILE_CUT : FILE_READ;
}

// A line the library's parser takes as it is: printable ASCII and tabs only.
bool plain_line(const std::string& line) {
    for (unsigned char c : line)
        if ((c < 0x20 && c != '\t') || c > 0x7e) return false;
    return true;
}

// The file with exactly these bytes; false when it cannot be written whole.
bool write_text(const char* name, const std::string& text) {
    FILE* f = std::fopen(name, "wb");
    if (!f) return false;
    bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// The whole of an open file.
bool read_fd(int fd, std::string* out) {
    out->clear();
    char buf[65536];
    for (off_t at = 0;;) {
        ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out->append(buf, static_cast<size_t>(n));
        at += n;
    }
}

// Puts `text` in place of what the open file holds, in one write over the old bytes (the rest of
// them blanked), then cut to its length: a kill between the steps leaves the old text or the new
// one, each readable. A write cut short (a full disk, a file-size limit) gets the old bytes back.
bool overwrite(int fd, const std::string& text, const std::string& old) {
    std::string padded = text;
    if (padded.size() < old.size()) padded.append(old.size() - text.size(), '\n');
    std::string back;
    bool ok = pwrite(fd, padded.data(), padded.size(), 0) == static_cast<ssize_t>(padded.size()) &&
              ftruncate(fd, static_cast<off_t>(text.size())) == 0 && plat_sync_fd(fd) == 0 && read_fd(fd, &back) &&
              back == text;
    if (!ok) {
        struct stat st;
        std::string again = old;
        if (fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) > old.size())
            again.append(static_cast<size_t>(st.st_size) - old.size(), '\n');
        if (pwrite(fd, again.data(), again.size(), 0) != static_cast<ssize_t>(again.size())) {}
        if (ftruncate(fd, static_cast<off_t>(old.size())) != 0 || plat_sync_fd(fd) != 0) {}
    }
    return ok;
}

// A file of its own outside the game's folder (under TMPDIR, else /tmp), for the library to write
// the new settings into when they go in place: the settings file is touched only once they are
// whole.
int scratch_file(std::string* made) {
    const char* env = getenv("TMPDIR");
    for (const char* dir : {env, "/tmp"}) {
        if (!dir || !*dir) continue;
        std::string name = std::string(dir) + "/solvar-settings.XXXXXX";
        int fd = mkostemp(&name[0], O_CLOEXEC);
        if (fd >= 0) {
            *made = name;
            return fd;
        }
    }
    return -1;
}

int (*s_replace)(const char* from, const char* to) = std::rename;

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

// The library reports no failed write: the file written is read back as settings_load reads it,
// and every key must hold what was saved.
static bool reads_back(const char* name) {
    std::string raw;
    if (read_file(name, &raw) != FILE_READ) return false;
    std::string text = settings_clean_text(raw);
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
    // never sees the raw bytes.
    std::string raw;
    FileRead got = read_file(kFileName, &raw);
    std::string text = got == FILE_READ || got == FILE_CUT ? settings_clean_text(raw) : std::string();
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

void settings_set_replace(int (*fn)(const char* from, const char* to)) { s_replace = fn ? fn : std::rename; }

// Where the settings go: system.cfg, or the file the links standing at that name lead to (a
// player who keeps the settings elsewhere keeps the link, and the file gets them). Links are
// followed only to a plain file, or to a name still to be made in a folder: where they lead to a
// device, FIFO, socket or folder, round a loop or through more links than the system follows,
// false, and nothing may be written, made or removed there. What stands at system.cfg itself is
// the game's own (a FIFO there is replaced), but a folder there is not replaced.
static bool settings_target(std::string* out) {
    std::string path = kFileName;
    for (int links = 0;; ++links) {
        struct stat st, sys;
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            size_t slash = path.rfind('/');
            std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
            // The system reaches that name the same way (no loop on the way there).
            bool same = links == 0 || (stat(kFileName, &sys) != 0 && errno == ENOENT);
            *out = path;
            return same && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (!S_ISLNK(st.st_mode)) {
            *out = path;
            if (links == 0) return !S_ISDIR(st.st_mode);
            // The very file the system opens at system.cfg.
            return S_ISREG(st.st_mode) && stat(kFileName, &sys) == 0 && sys.st_dev == st.st_dev &&
                   sys.st_ino == st.st_ino;
        }
        if (links == kMaxLinks) return false;
        char to[4096];
        ssize_t n = readlink(path.c_str(), to, sizeof to);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof to)) return false;
        std::string next(to, static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (next[0] != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
        path = next;
    }
}

void settings_save() {
    if (!g_settings_loaded) return;
    packfile_password(nullptr);
    // The new file is written whole beside the settings file, put on disk, read back, given the
    // old file's owner, group and mode, and only then moved onto its name in one step: at every
    // moment the settings file holds the old settings or the new ones. The library's writer starts
    // from the file it writes into, so that one first gets the current file's text, cleaned (a
    // damaged file is written back clean; an unreadable one as nothing, and so is one too large:
    // its settings alone are written, or the file would stay too large to be read whole).
    std::string target;
    bool ok = settings_target(&target);
    std::string raw;
    std::string text = ok && read_file(target.c_str(), &raw) == FILE_READ ? settings_clean_text(raw) : std::string();
    // A file the player made read-only is not written over.
    struct stat old_st;
    bool exists = ok && lstat(target.c_str(), &old_st) == 0;
    ok = ok && (!exists || access(target.c_str(), W_OK) == 0);
    std::string tmp;
    int fd = ok ? plat_create_new((target + kTempSuffix).c_str(), &tmp) : -1;
    // A folder that takes no new file: the settings file itself is written, in place, once the
    // library has written the new text whole elsewhere.
    bool in_place = ok && fd < 0 && (errno == EACCES || errno == EPERM) && exists && S_ISREG(old_st.st_mode);
    if (in_place) fd = scratch_file(&tmp);
    ok = fd >= 0;
    // The library reaches the new file through its descriptor where /proc gives one, not through a
    // name that could have been swapped for something else.
    const std::string name = ok ? plat_fd_name(fd, tmp) : std::string();
    if (ok && in_place && name != tmp) {
        unlink(tmp.c_str());  // nothing is left behind in TMPDIR, however the save ends
        tmp.clear();
    }
    if (ok) ok = write_text(name.c_str(), text);
    if (ok) {
        set_config_file(name.c_str());
        for (const Setting& s : kSettings) set_config_int(s.section, s.key, value_of(s));
        flush_config_file();
        ok = reads_back(name.c_str());
    }
    // The library keeps what it holds in memory from now on: no file is written again.
    set_config_data(text.data(), static_cast<int>(text.size()));
    if (ok && in_place) {
        std::string bytes, old;
        int file = open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        ok = file >= 0 && fstat(file, &st) == 0 && S_ISREG(st.st_mode) && read_fd(fd, &bytes) && read_fd(file, &old) &&
             overwrite(file, bytes, old);
        if (file >= 0) close(file);
    } else if (ok) {
        if (exists) plat_keep_owner_and_mode(fd, old_st);
        ok = plat_sync_fd(fd) == 0 && s_replace(tmp.c_str(), target.c_str()) == 0;
    }
    if (fd >= 0) {
        close(fd);
        if (!tmp.empty() && (in_place || !ok)) unlink(tmp.c_str());
    }
    if (!ok) {
        msg_output(MSG_INFO, "Settings could not be saved.\n");
        return;
    }
    msg_output(MSG_INFO, "Settings saved.\n");
}
