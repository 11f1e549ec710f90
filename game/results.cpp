// The results screens after a level: the bonuses, the rank, the totals of the run, the hand-off.
#include "game/results.h"

#include <GL/gl.h>
#include <allegro.h>

#include <cmath>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/screen.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"

// Counted by screen_level_complete and held at 300; the fire prompt and input start after 180.
int32_t g_results_ticks = 0;

namespace {

// t(k) = 500 (k^2 + 9k + 2) for k = 1..32, then the terminator.
struct Thresholds {
    // For k = 1 the threshold is 500 * 12 = 6000, for k = 2 it is 12000, and for k = 32 it is
    // 657000. The 0 in the last slot ends the scan in score_rank_increase.
    uint32_t t[33];
    constexpr Thresholds() : t() {
        for (uint32_t k = 1; k <= 32; ++k) t[k - 1] = 500 * (k * k + 9 * k + 2);
        t[32] = 0;
    }
};
constexpr Thresholds kThresholds;

int32_t saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The node being played, or none when g_node is outside the table.
LevelNode* current_node() { return g_node >= 0 && g_node < 12 ? &g_level_nodes[g_node] : nullptr; }

float hit_ratio() { return static_cast<float>(g_shots_hit) / static_cast<float>(g_shots_fired); }

// Rounds toward minus infinity: -61 gives q = -1 with a nonzero remainder, so -2; 125 gives 2.
int32_t floor_div60(int32_t s) {
    int32_t q = s / 60;
    return (s % 60 != 0 && s < 0) ? q - 1 : q;
}

enum Tint : uint8_t { WHITE, GREEN, BLUE };

void tint(Tint t, float a) {
    float e = a / 2;
    switch (t) {
        case WHITE: glColor4f(1, 1, 1, a); break;
        case GREEN: glColor4f(e, 1, e, a); break;
        case BLUE: glColor4f(e, e, 1, a); break;
    }
}

// The letter is 'F' - rank, so rank 0 shows F and rank 5 shows A, drawn over frame 7 of the GUI
// animation, centred at y 380.
void badge(Font* font, Animation* wbo, int32_t rank, float cx, float a) {
    rank_colour(rank, a);
    if (const AnimationFrame* f = hud_frame(wbo, 7))
        hud_frame_quad(f, cx - f->width / 2.0f, 380 - f->height / 2.0f, cx + f->width / 2.0f, 380 + f->height / 2.0f);
    font_print(font, cx, 380, 1, FONT_CENTER | FONT_VCENTER, "%c", 'F' - rank);
}

// The inputs are cleared so the press that confirmed does not act again on the map.
void confirm() {
    ctl_clear(CTL_CANCEL);
    ctl_clear(CTL_ACTION);
    ctl_clear(CTL_PAUSE_CANCEL);
    key[KEY_ENTER] = 0;
    fade_set(1, 1, 1, 1);
    g_menu_state = MENU_NONE;
    g_menu_request = MENU_WORLD_MAP;
    g_total_time_prev = g_total_clear_time;
    g_total_clear_time += static_cast<uint32_t>(g_level_time);
    // An unsigned sum smaller than before has wrapped, so the total is held at the largest
    // uint32_t.
    if (g_total_clear_time < g_total_time_prev) g_total_clear_time = 4294967295u;
    if (g_levels_completed < 255) ++g_levels_completed;
    g_menu_fade = 0;
    // Must run before the node is marked completed: results_compute gives no gain for a completed
    // node, so marking it first would drop this level's gain.
    LevelResults r = results_compute();
    if (LevelNode* n = current_node()) n->flags |= NODE_COMPLETED;
    g_rank += r.rank_increase;
    g_accuracy_sum += hit_ratio();
    g_accuracy_samples += 1;
    g_score = r.new_score;
    bool final_level = g_world_complete != 0;
    // Worlds 0 to 4 move on to the next world's map; the final level of world 5 goes to the
    // ending.
    bool next_world = final_level && g_world <= 4;
    game_set_screen(!final_level || next_world ? SCREEN_WORLD_MAP : SCREEN_ENDING);
    if (next_world) {
        g_world += 1;
        worldmap_setup(1);
        menu_return_to_map();
        if (!g_cfg_arcade_mode) g_menu_request = MENU_WORLD_STORY;
    }
}

}  // namespace

// Counts the thresholds crossed: from 5000 to 13000 it crosses 6000 and 12000, giving 2. The rank
// is capped at g_difficulty + 2, so with g_rank 1 and difficulty 0 only 1 is kept.
int32_t score_rank_increase(uint32_t old_score, uint32_t new_score) {
    int32_t count = 0;
    for (int i = 0; kThresholds.t[i] != 0; ++i)
        if (old_score < kThresholds.t[i] && kThresholds.t[i] <= new_score) ++count;
    int32_t cap = g_difficulty + 2;
    if (g_rank + count > cap) count = cap - g_rank;
    // A rank above the cap (no run reaches one) must not step down.
    return count < 0 ? 0 : count;
}

// For 125 s these give 2 minutes and 5 seconds; for 3725 s, time_hours gives 62 minutes, which is
// 1 hour.
int32_t time_minutes_total(int32_t s) { return floor_div60(s); }
int32_t time_hours(int32_t s) { return floor_div60(floor_div60(s)); }
int32_t time_seconds_part(int32_t s) { return s - floor_div60(s) * 60; }

// Each channel flagged 1 is full and the rest are a/2; ranks outside 0 to 5 leave the current
// colour in place.
void rank_colour(int32_t r, float a) {
    float e = a / 2;
    static const int8_t kColours[6][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    if (r < 0 || r > 5) return;
    const int8_t* c = kColours[r];
    glColor4f(c[0] ? 1 : e, c[1] ? 1 : e, c[2] ? 1 : e, a);
}

void results_normalise() {
    // Equal counts, including 0 and 0, become 1 of 1, so accuracy reads 100%.
    if (g_shots_hit == g_shots_fired) g_shots_hit = g_shots_fired = 1;
    if (g_shots_fired <= 0 || g_shots_hit > g_shots_fired) g_shots_fired = g_shots_hit;
}

LevelResults results_compute() {
    LevelResults r;
    const LevelNode* node = current_node();
    r.par = node ? node->par : 0;
    // For example, 40 hits of 50 shots gives 80.
    r.accuracy = g_shots_fired > 0 ? saturate(int64_t{g_shots_hit} * 100 / g_shots_fired) : 100;
    // Seconds under par earn 30 each: par 120 and a time of 100 give 600; a time over par gives 0.
    int64_t time_bonus = (int64_t{r.par} - g_level_time) * 30;
    r.time_bonus = time_bonus < 0 ? 0 : saturate(time_bonus);
    // Both factors stay below 2^31, so the product fits the 64-bit cast.
    float bonus = g_shots_fired > 0 ? hit_ratio() * static_cast<float>(g_level_points) : 0.0f;
    r.accuracy_bonus = saturate(static_cast<int64_t>(bonus));
    // Replaying a completed node still shows the bonuses but adds nothing to the score.
    bool replayed = node && (node->flags & NODE_COMPLETED);
    r.gain = replayed ? 0 : saturate(int64_t{g_level_points} + r.time_bonus + r.accuracy_bonus);
    r.new_score = saturate(int64_t{g_score} + r.gain);
    r.rank_increase = score_rank_increase(static_cast<uint32_t>(g_score), static_cast<uint32_t>(r.new_score));
    return r;
}

void results_draw() {
    results_normalise();
    if (!g_gl_ready) return;
    // d falls from 100 to 0 as the screen fades in, sliding the title up and the two badges in
    // from the sides.
    float a = g_screen_alpha, d = (1 - a) * 100;
    Font* font = res_slot_get(&g_slot_font1);
    if (const AnimationFrame* bg = hud_frame(res_slot_get(g_world_complete ? &g_slot_wcomp : &g_slot_lcomp), 0)) {
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
        hud_frame_quad(bg, 0, 0, 640, 480);
        glEnable(GL_BLEND);
    }
    LevelResults r = results_compute();
    const uint8_t c = FONT_CENTER | FONT_VCENTER;
    tint(WHITE, a);
    font_print(font, 320, 140 - d, 1, c, "CONGRATULATIONS!");
    tint(GREEN, a);
    font_print(font, 320, 180, 1, c, "POINTS GAINED        %8d", g_level_points);
    tint(BLUE, a);
    font_print(font, 320, 200, 1, c, "ACCURACY                  %3d", r.accuracy);
    font_print(font, 320, 220, 1, c, "CLEAR TIME              %02d:%02d", time_minutes_total(g_level_time),
               time_seconds_part(g_level_time));
    font_print(font, 320, 240, 1, c, "PAR TIME                %02d:%02d", time_minutes_total(r.par),
               time_seconds_part(r.par));
    tint(GREEN, a);
    font_print(font, 320, 260, 1, c, "ACCURACY BONUS       %8d", r.accuracy_bonus);
    font_print(font, 320, 280, 1, c, "TIME BONUS           %8d", r.time_bonus);
    tint(WHITE, a);
    font_print(font, 320, 320, 1, c, "TOTAL GAIN           %8d", r.gain);
    font_print(font, 320, 340, 1, c, "YOUR NEW SCORE       %8d", r.new_score);
    if (r.rank_increase != 0) {
        Animation* wbo = res_slot_get(&g_slot_gui_wbo);
        badge(font, wbo, g_rank, 150 - d, a);
        tint(WHITE, a);
        font_print(font, 320, 380, 1, c, "%% RANK INCREASED %%");
        badge(font, wbo, g_rank + r.rank_increase, 490 + d, a);
    }
    if (g_results_ticks >= 180 && !g_cfg_arcade_mode) {
        glColor4f(0.5f, 1, 0.5f, std::fabs(std::cos(6 * g_phase)));
        font_print(font, 320, 450, 1, c, "PRESS \"FIRE\" TO CONTINUE");
    }
}

// The alpha rises 0.03 a tick, so it is full after 34 ticks. Input counts only after 180 ticks.
// The cap at 300 holds the counter there, so arcade mode confirms on its own at 300 without a
// press.
void screen_level_complete() {
    results_draw();
    if (!g_tick) return;
    ent_cache_one();
    g_screen_alpha += 0.03f;
    if (g_screen_alpha > 1) g_screen_alpha = 1;
    g_results_ticks += 1;
    if (g_results_ticks <= 180) return;
    if (g_results_ticks > 300) g_results_ticks = 300;
    bool pressed = g_controls[CTL_CANCEL].active || g_controls[CTL_ACTION].active ||
                   g_controls[CTL_PAUSE_CANCEL].active || key[KEY_ENTER];
    if (pressed || (g_cfg_arcade_mode && g_results_ticks == 300)) confirm();
}
