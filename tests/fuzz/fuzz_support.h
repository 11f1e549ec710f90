// What the fuzz targets share: a headless library, and fatal messages that return to the
// target instead of ending the process (the readers free everything before they report).
#pragma once
#include <csetjmp>
#include <string>

extern jmp_buf g_fuzz_fatal;
extern bool g_fuzz_armed;
void fuzz_init_library();
// The process's own folder for the files a target writes, made on the first call under $TMPDIR
// (default /tmp) and removed with what it holds when the process exits.
const std::string& fuzz_work_dir();

// Runs body; a fatal message inside it jumps back here.
#define FUZZ_GUARDED(body)             \
    do {                               \
        g_fuzz_armed = true;           \
        if (setjmp(g_fuzz_fatal) == 0) { \
            body;                      \
        }                              \
        g_fuzz_armed = false;          \
    } while (0)
