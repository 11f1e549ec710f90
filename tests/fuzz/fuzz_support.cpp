// Stand-ins for the engine pieces the readers report through.
#include "fuzz_support.h"

#include <allegro.h>
#include <ftw.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/msg.h"
#include "engine/qar.h"
#include "engine/settings.h"

jmp_buf g_fuzz_fatal;
bool g_fuzz_armed = false;
uint8_t g_gl_ready = 0;
FILE* g_log_file = nullptr;
const ResFileSize g_res_file_sizes[] = {{nullptr, 0}};
const size_t g_res_file_size_count = 0;

// Only fatal messages matter here: inside FUZZ_GUARDED they jump back to its setjmp, anywhere else
// they abort so that libFuzzer records a crash.
void msg_output(uint8_t level, const char*, ...) {
    if (level == MSG_FATAL) {
        if (g_fuzz_armed) longjmp(g_fuzz_fatal, 1);
        abort();
    }
}
void msg_verbose(const char*, ...) {}

static std::string s_work_dir;

// FTW_DEPTH visits a folder's contents before the folder itself, so each directory is already
// empty when remove reaches it; FTW_PHYS does not follow symbolic links.
static int remove_one(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
static void remove_work_dir() {
    if (!s_work_dir.empty()) nftw(s_work_dir.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
}

const std::string& fuzz_work_dir() {
    if (s_work_dir.empty()) {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/solvar-fuzz-XXXXXX";
        // mkdtemp fills in the XXXXXX of the template in place, and the folder is removed at exit.
        if (!mkdtemp(&tmpl[0])) abort();
        s_work_dir = tmpl;
        atexit(remove_work_dir);
    }
    return s_work_dir;
}

// Runs once per process: the library without a system driver, with 32-bit colour for bitmaps.
void fuzz_init_library() {
    static bool done = false;
    if (done) return;
    done = true;
    install_allegro(SYSTEM_NONE, &errno, nullptr);
    set_color_depth(32);
}
