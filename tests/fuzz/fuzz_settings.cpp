// The settings reader as the game calls it: system.cfg holds the input, settings_load reads it
// (the library's parser sees only the cleaned text), settings_save writes it back and a second
// load reads what was written. A hang shows as libFuzzer's timeout. settings_compose must give the
// library's writer's bytes for the cleaned input, with every key set and with the first few.
#include <allegro.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/ctl.h"
#include "engine/settings.h"
#include "fuzz_support.h"
#include "tests/support/library_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init_library();
    static bool in_dir = false;
    if (!in_dir) {
        char tmpl[] = "/tmp/fuzz_settings.XXXXXX";
        if (!mkdtemp(tmpl) || chdir(tmpl) != 0) abort();
        in_dir = true;
    }
    static SettingValue values[kSavedKeyCount];
    for (size_t i = 0; i < kSavedKeyCount; i++)
        values[i] = {kSavedKeys[i].section, kSavedKeys[i].key, i % 3 ? static_cast<int>(i * 7919) : -static_cast<int>(i)};
    const std::string clean = settings_clean_text(std::string(reinterpret_cast<const char*>(data), size));
    for (size_t count : {kSavedKeyCount, size % (kSavedKeyCount + 1)}) {
        if (settings_compose(clean, values, count) != library_config_text("compose.cfg", clean, values, count))
            __builtin_trap();
    }
    FILE* f = fopen("system.cfg", "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
    settings_load();
    // A value changed in every section must come back from the written file as it was set.
    g_cfg_music_vol = 17;
    g_cfg_width = 1234;
    g_cfg_quickturn_delay = 9;
    g_controls[CTL_UP].code = 0x31610055u;
    g_cfg_battery_conserver = 5;
    settings_save();
    settings_load();
    if (g_cfg_first_run != 0) abort();  // a written file always holds FirstRun = 0
    if (g_cfg_music_vol != 17 || g_cfg_width != 1234 || g_cfg_quickturn_delay != 9 ||
        g_controls[CTL_UP].code != 0x31610055u || g_cfg_battery_conserver != 5)
        abort();
    return 0;
}
