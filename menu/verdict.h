// The end-of-run verdict (AFTERMATH) and the secrets it unlocks (UNLOCKED SECRETS).
#pragma once
#include <cstdint>
#include <string>

// AFTERMATH worked out from the run: five scored lines, their points, the verdict line, the
// total out of 25 and the secrets level it earns.
struct Verdict {
    std::string lines[5];
    int32_t points[5] = {};
    std::string verdict;
    int32_t total = 0;
    uint8_t unlock_level = 0;
};
Verdict verdict_from_run();

// One row of UNLOCKED SECRETS: the secret's name (colour 0) or its requirement (colour 2).
struct SecretRow {
    const char* text;
    int32_t colour;
    float y;
};
// The five rows for the unlock level; the rows that show a name set their entries of g_unlocked.
void verdict_secret_rows(uint8_t unlock_level, SecretRow rows[5]);
