// The end-of-run verdict and the unlocked secrets, and their NEXT, OK and BACK actions.
#include "menu/verdict.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/list.h"
#include "engine/settings.h"
#include "game/game.h"
#include "game/story.h"
#include "menu/gui.h"
#include "menu/menu.h"

namespace {

// A double, so the completion rate is divided in floating point: 29 levels give ceil(50.0) = 50.
constexpr double kLevelsInGame = 58;  // 8 + 10 + 10 + 10 + 8 + 12 levels in the six worlds

// Points of a percentage: 5-point steps from 75.
int32_t percent_points(int32_t p) {
    if (p >= 95) return 5;
    if (p >= 90) return 4;
    if (p >= 85) return 3;
    if (p >= 80) return 2;
    if (p >= 75) return 1;
    return 0;
}

// t is in seconds: an hour or more scores 0, and otherwise whole minutes count, so 34:59 (m = 34)
// gives 5 and 50:00 gives 1.
int32_t time_points(uint32_t t) {
    if (t >= 3600) return 0;
    uint32_t m = t / 60;
    if (m <= 34) return 5;
    if (m <= 39) return 4;
    if (m <= 44) return 3;
    if (m <= 49) return 2;
    if (m <= 54) return 1;
    return 0;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf stops at the buffer's 255 characters, so a longer result is cut short.
std::string format(const char* fmt, ...) {
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return text;
}

struct Word {
    int32_t from;
    const char* line;
};
// Ordered from the highest threshold down; the first entry whose from the total reaches is used,
// so 18 points give AVERAGE.
const Word kVerdicts[] = {
    {23, "VERDICT                 EXCELLENT (%02d/25)"}, {20, "VERDICT                      GOOD (%02d/25)"},
    {17, "VERDICT                   AVERAGE (%02d/25)"}, {14, "VERDICT                       BAD (%02d/25)"},
    {11, "VERDICT                      POOR (%02d/25)"}, {0, "VERDICT                   ABYSMAL (%02d/25)"},
};

struct Unlock {
    int32_t from;
    uint8_t level;
};
// Ordered the same way: 22 points give level 4, and 15 points give level 1.
const Unlock kUnlocks[] = {{23, 5}, {21, 4}, {19, 3}, {17, 2}, {15, 1}};

struct Secret {
    uint8_t above;  // shown unlocked when the level is above this
    uint8_t cheat;  // or when this secret is unlocked already
    const char* name;
    const char* requirement;
    uint8_t sets[6];
    int32_t set_count;
};
// Each secret's sets lists g_unlocked entries; a higher secret also unlocks every lower one, e.g.
// level 5 opens GENOCIDE and sets all six.
const Secret kSecrets[5] = {
    {4, CHEAT_GENOCIDE, "GENOCIDE CHEAT", "AT LEAST 23 POINTS REQUIRED", {5, 4, 3, 2, 1, 0}, 6},
    {3, CHEAT_ALL_WEAPONS, "ALL WEAPONS CHEAT", "AT LEAST 21 POINTS REQUIRED", {5, 4, 2, 1, 0}, 5},
    {2, CHEAT_RESTORE, "RESTORE CHEAT", "AT LEAST 19 POINTS REQUIRED", {5, 4, 1, 0}, 4},
    {1, CHEAT_NINE_LIVES, "NINE LIVES", "AT LEAST 17 POINTS REQUIRED", {5, 4, 0}, 3},
    {0, CHEAT_NINE_CONTINUES, "NINE CONTINUES", "AT LEAST 15 POINTS REQUIRED", {5, 0}, 2},
};

}  // namespace

Verdict verdict_from_run() {
    Verdict v;
    const uint32_t score = static_cast<uint32_t>(g_score);
    // Each 70000 points is worth one, capped at 5: a score of 250000 gives floor(3.57) = 3.
    v.points[0] = static_cast<int32_t>(std::fmin(std::floor(score / 70000.0), 5));
    v.lines[0] = format("FINAL SCORE                %8d (%d/5)", g_score, v.points[0]);

    v.points[1] = g_rank;
    // The rank is printed as a letter counted back from F: rank 5 shows A, rank 0 shows F.
    v.lines[1] = format("FINAL RANK                        %c (%d/5)", 'F' - g_rank, v.points[1]);

    const uint32_t t = g_total_clear_time;
    v.points[2] = time_points(t);
    v.lines[2] = format("CLEAR TIME                 %2d:%02d:%02d (%d/5)", static_cast<int32_t>(t / 3600),
                        static_cast<int32_t>(t / 60 % 60), static_cast<int32_t>(t % 60), v.points[2]);

    // Without a sample the accuracy has no value: it shows 0 and scores nothing.
    int32_t a = 0;
    if (g_accuracy_samples > 0)
        a = static_cast<int32_t>(std::ceil(static_cast<double>(g_accuracy_sum) / g_accuracy_samples * 100));
    v.points[3] = percent_points(a);
    v.lines[3] = format("TOTAL ACCURACY                  %3d (%d/5)", a, v.points[3]);

    // Replayed levels count again, so the rate can pass 100; it shows at most 100.
    int32_t r = static_cast<int32_t>(std::ceil(g_levels_completed / kLevelsInGame * 100));
    // Points come from the unclamped rate: 60 levels give ceil(103.4) = 104, which scores 5 and is
    // shown as 100.
    v.points[4] = percent_points(r);
    if (r > 100) r = 100;
    if (r < 0) r = 0;
    v.lines[4] = format("LEVEL COMPLETION RATE           %3d (%d/5)", r, v.points[4]);

    for (int32_t p : v.points) v.total += p;
    // Cheating replaces only the verdict line; the total and the unlock level below still come
    // from the points.
    if (g_cheated) {
        v.verdict = "VERDICT                   CHEATER (--/25)";
    } else {
        for (const Word& w : kVerdicts)
            if (v.total >= w.from) {
                v.verdict = format(w.line, v.total);
                break;
            }
        // Used when no entry matched, so the verdict is never left empty.
        if (v.verdict.empty()) v.verdict = format(kVerdicts[5].line, v.total);
    }
    for (const Unlock& u : kUnlocks)
        if (v.total >= u.from) {
            v.unlock_level = u.level;
            break;
        }
    return v;
}

void verdict_secret_rows(uint8_t unlock_level, SecretRow rows[5]) {
    for (int32_t i = 0; i < 5; ++i) {
        const Secret& s = kSecrets[i];
        // Opening a secret also writes g_unlocked. Open rows show the name in colour 0 and locked
        // rows the requirement in colour 2, 50 units apart from y 140.
        bool open = unlock_level > s.above || g_unlocked[s.cheat];
        if (open)
            for (int32_t k = 0; k < s.set_count; ++k) g_unlocked[s.sets[k]] = 1;
        rows[i] = {open ? s.name : s.requirement, open ? 0 : 2, 140.0f + 50.0f * static_cast<float>(i)};
    }
}

namespace {

// A result line owning a copy of its text.
void result_line(const char* text, float y, int32_t colour) {
    // string_dup gives the element its own copy, so the caller's strings may go away after the
    // call.
    gui_add(GUI_RESULT_LINE, nullptr, 320, y, 0, 0, colour, string_dup(text));
}

void build_aftermath() {
    Verdict v = verdict_from_run();
    for (int32_t i = 0; i < 5; ++i) result_line(v.lines[i].c_str(), 125.0f + 50.0f * static_cast<float>(i), 0);
    result_line(v.verdict.c_str(), 375, 1);
    // Stored so the secrets screen, built later, shows the same unlock level.
    g_unlock_level = v.unlock_level;
    gui_add(GUI_TEXT_CENTER, "AFTERMATH", 320, 60, 640, 40, 0);
    // In arcade mode NEXT stands off the screen: only the action control reaches it.
    float x = g_cfg_arcade_mode ? 800.0f : 245.0f;
    g_menu_selected = gui_add_button(GUI_BUTTON_OK, "NEXT", x, 420, 150, 40, 0, menu_aftermath_next);
}

void build_secrets() {
    SecretRow rows[5];
    verdict_secret_rows(g_unlock_level, rows);
    for (const SecretRow& r : rows) result_line(r.text, r.y, r.colour);
    gui_add(GUI_TEXT_CENTER, "UNLOCKED SECRETS", 320, 60, 640, 40, 0);
    gui_add_button(GUI_BUTTON_BACK, "OK", 245, 370, 150, 40, 0, menu_aftermath_next);
    g_menu_selected = gui_add_button(GUI_BUTTON_OK, "BACK", 245, 420, 150, 40, 1, menu_open_aftermath);
}

}  // namespace

void menu_build_verdict(int32_t state) {
    if (state == MENU_AFTERMATH)
        build_aftermath();
    else if (state == MENU_SECRETS)
        build_secrets();
}

// From the secrets screen or in arcade mode the ending story starts at page 16; otherwise the
// request is the next state number after the current one.
void menu_aftermath_next() {
    if (g_menu_state == MENU_SECRETS || g_cfg_arcade_mode) {
        g_story_page = 16;
        g_story_phase = 0;
        g_menu_request = MENU_ENDING_DONE;
    } else {
        g_menu_request = g_menu_state + 1;
    }
}

void menu_open_aftermath() { g_menu_request = MENU_AFTERMATH; }
