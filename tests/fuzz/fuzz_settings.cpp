// The settings reader as the game calls it: system.cfg holds the input, settings_load reads it
// (the library's parser sees only the cleaned text), settings_save writes it back and a second
// load reads what was written. A hang shows as libFuzzer's timeout.
#include <allegro.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init_library();
    static bool in_dir = false;
    if (!in_dir) {
        char tmpl[] = "/tmp/fuzz_settings.XXXXXX";
        if (!mkdtemp(tmpl) || chdir(tmpl) != 0) abort();
        in_dir = true;
    }
    FILE* f = fopen("system.cfg", "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
    settings_load();
    settings_save();
    settings_load();
    if (g_cfg_first_run != 0) abort();  // a written file always holds FirstRun = 0
    return 0;
}
