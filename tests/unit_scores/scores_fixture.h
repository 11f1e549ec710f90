// Shared set-up of the score tests: a fresh working folder with an empty resource/ folder, the
// log captured, the run's variables at a known state, and a file-operations table whose steps
// can be made to fail or to end the process.
#pragma once
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/msg.h"
#include "engine/settings.h"
#include "game/game.h"
#include "game/hiscore.h"
#include "game/snapshot.h"
#include "game/store.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"
#include "support/support.h"

namespace scores {

// Which file operation a fault hits. OP_NO_LINKS: links fail as on a file system that has none
// (a FAT stick); OP_LINK: a link fails as a broken disk's would.
enum Op {
    OP_OPEN_WRITE,
    OP_PUT,
    OP_CLOSE,
    OP_SYNC,
    OP_EXISTS,
    OP_NO_LINKS,
    OP_LINK,
    OP_COPY,
    OP_RENAME,
    OP_REMOVE,
    OP_COUNT
};

struct Fault {
    Op op = OP_COUNT;
    std::string path;   // the operation's first path contains this (for put and close: the open file's)
    int from_byte = 0;  // OP_PUT: the first failing byte
};

// The faults in force, the steps counted (every operation but the single bytes) and the step
// before which the process kills itself (0: never).
inline std::vector<Fault>& faults() {
    static std::vector<Fault> f;
    return f;
}
inline int& steps() {
    static int n = 0;
    return n;
}
inline int& kill_at() {
    static int n = 0;
    return n;
}
// Set: a write that reports success but whose bytes never reach the disk (the file is left empty).
inline bool& lose_writes() {
    static bool b = false;
    return b;
}

struct OpenFile {
    PACKFILE* f = nullptr;
    std::string path;
    int written = 0;
};
inline OpenFile& open_file() {
    static OpenFile o;
    return o;
}

inline bool hit(Op op, const char* path) {
    for (const Fault& f : faults())
        if (f.op == op && (f.path.empty() || (path && std::strstr(path, f.path.c_str())))) return true;
    return false;
}

inline void step() {
    ++steps();
    if (kill_at() && steps() == kill_at()) raise(SIGKILL);
}

inline PACKFILE* f_open(const char* path, const char* mode) { return g_store_default_ops.open(path, mode); }
inline int f_create(const char* path, std::string* made) {
    step();
    if (hit(OP_OPEN_WRITE, path)) {
        errno = EACCES;
        return -1;
    }
    return g_store_default_ops.create(path, made);
}
inline PACKFILE* f_open_new(int fd, const char* path) {
    PACKFILE* f = g_store_default_ops.open_new(fd, path);
    open_file() = {f, path, 0};
    return f;
}
inline int f_put(int c, PACKFILE* f) {
    OpenFile& o = open_file();
    int n = o.written++;
    for (const Fault& fl : faults())
        if (fl.op == OP_PUT && o.path.find(fl.path) != std::string::npos && n >= fl.from_byte) return EOF;
    return g_store_default_ops.put(c, f);
}
inline int f_close(PACKFILE* f) {
    step();
    OpenFile o = open_file();
    open_file() = {};
    int r = g_store_default_ops.close(f);
    if (lose_writes() && f == o.f) std::fclose(std::fopen(o.path.c_str(), "wb"));
    if (f == o.f && hit(OP_CLOSE, o.path.c_str())) return -1;
    return r;
}
inline int f_sync(int fd, const char* p) {
    step();
    return hit(OP_SYNC, p) ? -1 : g_store_default_ops.sync(fd, p);
}
inline int f_exists(const char* p) {
    step();
    return hit(OP_EXISTS, p) ? 0 : g_store_default_ops.exists(p);
}
inline int f_link(const char* a, const char* b) {
    step();
    if (hit(OP_NO_LINKS, a) || hit(OP_LINK, a)) {
        errno = hit(OP_NO_LINKS, a) ? EPERM : EIO;
        return -1;
    }
    return g_store_default_ops.link(a, b);
}
inline int f_copy(const char* a, const char* b) {
    step();
    return hit(OP_COPY, a) ? -1 : g_store_default_ops.copy(a, b);
}
inline int f_rename(const char* a, const char* b) {
    step();
    return hit(OP_RENAME, a) ? -1 : g_store_default_ops.rename(a, b);
}
inline int f_remove(const char* p) {
    step();
    return hit(OP_REMOVE, p) ? -1 : g_store_default_ops.remove(p);
}

inline const StoreOps kFaultyOps = {f_open,   f_create, f_open_new, f_put,    f_close, f_sync,
                                    f_exists, f_link,   f_copy,     f_rename, f_remove};

inline void install_faults(std::vector<Fault> f) {
    faults() = std::move(f);
    steps() = 0;
    kill_at() = 0;
    lose_writes() = false;
    store_set_ops(&kFaultyOps);
}
inline void clear_faults() {
    faults().clear();
    kill_at() = 0;
    lose_writes() = false;
    store_set_ops(nullptr);
}

// A folder, with a file inside so that nothing can be moved onto it.
inline void block_with_folder(const std::string& path) {
    mkdir(path.c_str(), 0755);
    write_file(path + "/keep", "x");
}
inline void unblock(const std::string& path) {
    std::remove((path + "/keep").c_str());
    rmdir(path.c_str());
}

// The bytes of a packed file as the library unpacks them ("" when it does not open).
inline std::string unpacked(const char* path) {
    std::vector<uint8_t> b;
    if (!store_read(path, 1 << 16, &b)) return "";
    return std::string(b.begin(), b.end());
}

// A packed file that holds the bytes unpacked: the library's signature for stored data.
inline void write_raw_packed(const char* path, const std::string& bytes) { write_file(path, "slh." + bytes); }

struct ScoresTest : testing::Test {
    TempDir dir;

    void SetUp() override {
        mkdir("resource", 0755);
        clear_faults();
        g_test_boxes.clear();
        g_cfg_logging = LOGGING_ON;
        if (g_log_file) std::fclose(g_log_file);  // SetUp run again for the next row of a table
        g_log_file = std::tmpfile();
        g_cfg_arcade_mode = 0;
        g_cfg_dynamic_resources = 0;
        g_cheated = 0;
        std::memset(g_unlocked, 0, sizeof g_unlocked);
        std::memset(g_cheats_enabled, 0, sizeof g_cheats_enabled);
        for (int i = 0; i < 16; ++i) g_snapshot_token[i] = static_cast<uint8_t>(0xA0 + i);
        hiscore_clear_all();
        hiscore_defaults();
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_NONE;
        srand(4321);
    }
    void TearDown() override {
        clear_faults();
        if (g_log_file) std::fclose(g_log_file);
        g_log_file = nullptr;
        g_cfg_logging = LOGGING_OFF;
    }

    static void clear_log() {
        std::fflush(g_log_file);
        if (ftruncate(fileno(g_log_file), 0) != 0) std::perror("ftruncate");
        std::rewind(g_log_file);
    }
    // The log's lines since the test began (or the last clear_log), without the level prefix.
    static std::vector<std::string> log_lines() {
        std::vector<std::string> out;
        std::fflush(g_log_file);
        std::rewind(g_log_file);
        char buf[1100];
        while (std::fgets(buf, sizeof buf, g_log_file)) {
            std::string s = buf;
            size_t colon = s.find(": ");
            out.push_back(colon == std::string::npos ? s : s.substr(colon + 2));
        }
        std::fseek(g_log_file, 0, SEEK_END);
        return out;
    }
    static int log_count(const std::string& line) {
        int n = 0;
        for (const std::string& s : log_lines()) n += s == line;
        return n;
    }
};

}  // namespace scores
