// The library's own config writer, as the save ran it before settings_compose: the unit test and
// the fuzz target compare the two.
#pragma once
#include <allegro.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "engine/settings.h"

// The saved keys, in the order the save sets them (the file format: section and key names).
struct SavedKey {
    const char* section;
    const char* key;
};
constexpr SavedKey kSavedKeys[] = {
    {"Audio", "MusicVol"},          {"Audio", "SoundVol"},         {"Audio", "PlayerWeaponSfx"},
    {"Audio", "EnemyWeaponSfx"},    {"Audio", "Enable"},           {"Video", "Width"},
    {"Video", "Height"},            {"Video", "Depth"},            {"Video", "Windowed"},
    {"Video", "ParticleLimit"},     {"Video", "Flashes"},          {"Video", "EnviroEffects"},
    {"Video", "HealthIndicator"},   {"Controls", "Up"},            {"Controls", "Down"},
    {"Controls", "Left"},           {"Controls", "Right"},         {"Controls", "Action"},
    {"Controls", "Weapon1"},        {"Controls", "Weapon2"},       {"Controls", "Weapon3"},
    {"Controls", "Weapon4"},        {"Controls", "Weapon5"},       {"Controls", "Weapon6"},
    {"Controls", "WeaponPrev"},     {"Controls", "WeaponNext"},    {"Controls", "PauseCancel"},
    {"Controls", "UseMouse"},       {"Controls", "UseJoystick"},   {"Controls", "QuickturnDelay"},
    {"System", "FirstRun"},         {"System", "DynamicResources"}, {"System", "SkipIntro"},
    {"System", "MultiFriendly"},    {"System", "ArcadeMode"},      {"System", "Logging"},
    {"System", "HiscoreTyping"},    {"System", "BatteryConserver"}, {"System", "CenterWindow"},
    {"System", "EntityCache"},
};
constexpr size_t kSavedKeyCount = sizeof kSavedKeys / sizeof kSavedKeys[0];

// What the library's writer leaves in `path` once it has read `clean` from there and set each
// value; the library's config state is put back as it was. "\x01" when the file cannot be used.
inline std::string library_config_text(const std::string& path, const std::string& clean,
                                       const SettingValue* values, size_t count) {
    const std::string failed = "\x01";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return failed;
    bool ok = clean.empty() || std::fwrite(clean.data(), 1, clean.size(), f) == clean.size();
    if (std::fclose(f) != 0 || !ok) return failed;
    push_config_state();
    set_config_file(path.c_str());
    for (size_t i = 0; i < count; i++) set_config_int(values[i].section, values[i].key, values[i].value);
    flush_config_file();
    pop_config_state();
    f = std::fopen(path.c_str(), "rb");
    if (!f) return failed;
    std::string out;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    std::fclose(f);
    std::remove(path.c_str());
    return out;
}
