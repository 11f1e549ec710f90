// The name-entry screen for a new high score: typing, or the wheel of 29 symbols.
#include <GL/gl.h>
#include <allegro.h>

#include <cmath>
#include <cstring>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/list.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/hiscore.h"
#include "game/hud.h"
#include "game/screen.h"
#include "menu/gui.h"
#include "menu/menu.h"

// Ten name places plus one more byte; put and erase write only indices 0 to 9, so the eleventh
// byte, zero from static initialisation, keeps the name terminated for hiscore_insert.
char g_name_entry[11];
// The place the next letter goes, kept in 0..9 by put and erase; after the tenth letter it stays
// on 9, so each further letter overwrites the last place.
int8_t g_name_cursor = 0;
// The wheel's selected symbol: 0..25 the letters, then kDelete, kSpace and kOk; left and right
// wrap between 0 and kOk.
int8_t g_name_wheel_sel = 0;
// In radians; turn_wheel keeps it in [0, kTurn) and moves it toward the target one tick at a time.
float g_name_wheel_angle = 0;
// Set by name_entry_draw to g_name_wheel_sel / 29 of a turn, for example 28 / 29 * kTurn, about
// 6.066 for OK.
float g_name_wheel_target = 0;

namespace {

constexpr float kTurn = 6.283184f;
// 26 letters plus delete, space and OK; the wheel spaces them 1/29 of a turn apart.
constexpr int kSymbols = 29;
constexpr int kDelete = 26, kSpace = 27, kOk = 28;

// The ten name places are 40 px apart: place 0 at x 138, place 9 at 498.
float place_x(int k) { return 138.0f + 40.0f * k; }
// math_rand(628) scaled by 1/100, an angle in the same radians as kTurn.
float random_angle() { return math_rand(628) / 100.0f; }

// When no particle can be created, the shared dummy entity is returned, so setup never writes
// through a null pointer.
Entity* particle(uint8_t pending) {
    Entity* e = ent_create_particle(nullptr, pending);
    return e ? e : &g_dummy_entity;
}

// Every particle starts on the name row at y 240, with its target angle equal to its angle, thrust
// equal to max speed and life equal to life_total.
void setup(Entity* e, float x, uint32_t w, uint32_t h, float angle, float speed, int32_t life, Animation** sprite,
           uint32_t flags) {
    e->x = x;
    e->y = 240;
    e->width = w;
    e->height = h;
    e->angle = e->target_angle = angle;
    e->thrust = e->max_speed = speed;
    e->life = e->life_total = life;
    ent_set_anim(e, res_slot_get(sprite));
    e->flags = flags;
}

// The letter at place k bursts into streaks, glimmers and a flash.
void burst(int k) {
    const float x = place_x(k);
    const uint32_t spark = EF_NO_COLLISION | EF_PARTICLE | EF_ADDITIVE;
    // Each of the ten rounds adds one streak from g_slot_shot_a and one trailing glimmer from
    // g_slot_glimmer_a, each with its own random size multiplier m, direction, speed and life.
    for (int i = 0; i < 10; ++i) {
        uint32_t m = 1 + math_rand(2);
        float angle = random_angle();
        float speed = math_rand(100) / 100.0f;
        int32_t life = 10 + math_rand(50);
        setup(particle(0), x, 3 * m, 10 * m, angle, speed, life, &g_slot_shot_a, spark);
        m = 1 + math_rand(4);
        angle = random_angle();
        speed = math_rand(300) / 100.0f;
        life = 10 + math_rand(50);
        setup(particle(1), x, 32 * m, 32 * m, angle, speed, life, &g_slot_glimmer_a, spark | EF_TRAIL);
    }
    // One still flash, speed 0 and 10 ticks of life, over the letter.
    setup(particle(0), x, 64, 64, random_angle(), 0, 10, &g_slot_playere, spark);
}

void put(char c) {
    // Outside 0..9 nothing is written. At 9 the cursor stays put, so "ABCDEFGHIJ" followed by K
    // becomes "ABCDEFGHIK".
    if (g_name_cursor < 0 || g_name_cursor > 9) return;
    g_name_entry[g_name_cursor] = c;
    if (g_name_cursor < 9) ++g_name_cursor;
}

// One delete takes one letter, also after ten (the cursor then stands on the last): taking two
// would surprise the player.
void erase() {
    // With the cursor on 0 there is nothing to take.
    if (g_name_cursor < 1 || g_name_cursor > 9) return;
    // A letter in the last place is cleared where it stands and the cursor stays on 9.
    if (g_name_cursor == 9 && g_name_entry[9]) {
        burst(9);
        g_name_entry[9] = 0;
        return;
    }
    // Otherwise the letter before the cursor goes: "AB" with the cursor on 2 becomes "A" with the
    // cursor on 1. Nine letters with the cursor on an empty place 9 lose place 8.
    burst(g_name_cursor - 1);
    g_name_entry[g_name_cursor] = 0;
    --g_name_cursor;
    g_name_entry[g_name_cursor] = 0;
}

void confirm() {
    // hiscore_insert does nothing when the score takes no place, and saves the table when it does.
    hiscore_insert(g_name_entry, g_score, static_cast<uint8_t>(g_rank));
    game_set_screen(SCREEN_GAME_OVER);
    g_menu_state = MENU_NONE;
    g_menu_request = MENU_NONE;
    g_menu_fade = 0;
    // The countdown is read by dividing by 60 for the seconds shown, so 960 reads as 16.
    g_arcade_countdown = 960;
    fade_set(1, 1, 1, 1);
    snd_play("bigexp", 1);
}

float wrap_turn(float v) {
    // A non-finite angle is reset to 0 so the wheel cannot stay stuck on NaN.
    if (!std::isfinite(v)) return 0;
    // One add or subtract covers values less than a turn out of range: 6.5 becomes about 0.217.
    if (v >= kTurn) v -= kTurn;
    if (v < 0) v += kTurn;
    // The fmod path takes values further out, -7 becomes about 5.566, and the float rounding case
    // where a tiny negative plus kTurn lands on kTurn exactly, which ends as 0.
    if (v < 0 || v >= kTurn) v = std::fmod(std::fmod(v, kTurn) + kTurn, kTurn);
    return v;
}

// A tenth of the remaining turn, the shorter way round.
void turn_wheel() {
    float& angle = g_name_wheel_angle;
    float& target = g_name_wheel_target;
    angle = wrap_turn(angle);
    target = wrap_turn(target);
    // d is the distance going directly, e the distance going the other way across 0; the shorter
    // one is taken.
    float d = std::fabs(angle - target), e = std::fabs(kTurn - d);
    if (d > e) {
        // Going across 0: with angle 6.0 and target 0.2, d is 5.8 and e about 0.483, so the angle
        // rises by 0.0483 past kTurn and is wrapped on the next tick.
        if (angle > target) angle += e / 10;
        if (target > angle) angle -= e / 10;
    } else if (d < e) {
        // Each tick covers a tenth of what remains, so after n ticks 0.9 to the n of the gap is
        // left.
        if (angle > target) angle -= d / 10;
        if (target > angle) angle += d / 10;
    }
}

// Returns true when the name was confirmed (the screen is then left).
bool typed_key() {
    // Typing counts only once the screen has faded in past 0.9, in typing mode, and with a key
    // waiting.
    if (!(g_screen_alpha > 0.9f) || g_input_mode != INPUT_MODE_TYPING || g_typed_key == -1) return false;
    // The low byte of the control code is taken as the Allegro scan code.
    int sc = static_cast<int>(ctl_key_part(static_cast<ControlCode>(g_typed_key)) & 0xff);
    // The press is cleared from Allegro's key array, so nothing reading key[] afterwards sees it.
    if (sc < KEY_MAX) key[sc] = 0;
    if (sc >= KEY_A && sc <= KEY_Z) {
        put(static_cast<char>('A' + sc - KEY_A));
        snd_play("guiact", 1);
    } else if (sc == KEY_SPACE) {
        put(' ');
    } else if (sc == KEY_BACKSPACE) {
        // Backspace with an empty name is ignored, without a sound.
        if (g_name_cursor > 0) {
            erase();
            snd_play("guiact", 1);
        }
    } else if (sc == KEY_ENTER) {
        // Returning true tells screen_hiscore_entry the screen was left, so it skips the rest of
        // the tick.
        confirm();
        return true;
    }
    return false;
}

bool active(int c) { return g_controls[c].active != 0; }

// Returns true when OK was chosen and the name confirmed; the caller stops there.
bool wheel_controls() {
    if (active(CTL_LEFT)) {
        g_name_wheel_sel = g_name_wheel_sel <= 0 ? kOk : static_cast<int8_t>(g_name_wheel_sel - 1);
        snd_play("guisel", 1);
    }
    if (active(CTL_RIGHT)) {
        g_name_wheel_sel = g_name_wheel_sel >= kOk ? 0 : static_cast<int8_t>(g_name_wheel_sel + 1);
        snd_play("guisel", 1);
    }
    // Action on OK confirms and returns before the delete check below, so it never also erases.
    if (active(CTL_ACTION)) {
        if (g_name_wheel_sel >= 0 && g_name_wheel_sel <= 25) {
            put(static_cast<char>('A' + g_name_wheel_sel));
            snd_play("guiact", 1);
        } else if (g_name_wheel_sel == kSpace) {
            put(' ');
            snd_play("guiact", 1);
        } else if (g_name_wheel_sel == kOk) {
            confirm();
            return true;
        }
    }
    // Cancel deletes from anywhere on the wheel; Action deletes only on kDelete. Both need at
    // least one letter.
    if ((active(CTL_PAUSE_CANCEL) || (active(CTL_ACTION) && g_name_wheel_sel == kDelete)) && g_name_cursor > 0) {
        snd_play("guiact", 1);
        erase();
    }
    return false;
}

void centred(Font* f, float x, float y, float scale, const char* text) {
    font_print(f, x, y, scale, FONT_CENTER | FONT_VCENTER, "%s", text);
}

}  // namespace

void name_entry_draw() {
    // a is the screen's fade, 0 to 1; h, half of it, sets both the wheel's radius and the dim
    // parts' alpha.
    const float a = g_screen_alpha, h = a / 2;
    // While the screen is still black the wheel stands nowhere (its radius grows from 1 / h).
    const bool wheel = h > 0;
    // The target is set before the GL check, so turn_wheel has one to turn to even when nothing is
    // drawn.
    if (wheel) g_name_wheel_target = g_name_wheel_sel / static_cast<float>(kSymbols) * kTurn;
    if (!g_gl_ready) return;
    Font* font = res_slot_get(&g_slot_font1);
    // Blending is off for the background so it replaces the last frame instead of mixing with it.
    if (const AnimationFrame* bg = hud_frame(res_slot_get(&g_slot_gameover), 0)) {
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
        hud_frame_quad(bg, 0, 0, 640, 480);
        glEnable(GL_BLEND);
    }
    glColor4f(1, 1, 1, a);
    centred(font, 320, 40, 2, "ENTER YOUR NAME");
    if (g_cfg_arcade_mode) {
        glColor4f(h, 1, h, a);
        // Whole seconds by integer division: 119 shows "1 SECOND", 59 shows "TIME UP".
        int32_t s = g_arcade_countdown / 60;
        if (s > 1)
            font_print(font, 320, 70, 1, FONT_CENTER, "%d SECONDS", s);
        else if (s == 1)
            font_print(font, 320, 70, 1, FONT_CENTER, "1 SECOND");
        else
            font_print(font, 320, 70, 1, FONT_CENTER, "TIME UP");
    }
    glColor4f(1, 1, 1, h);
    if (const AnimationFrame* glow = hud_frame(res_slot_get(&g_slot_gui_wbo), 13))
        hud_frame_quad(glow, 270, 390, 370, 490);
    glColor4f(0.5f, 1, 0.5f, a);
    // The apostrophe bobs between y 390 and 400.
    centred(font, 320, 400 - 10 * std::fabs(std::cos(4 * g_phase)), 2, "'");
    glColor4f(0, 0, 0, h);
    // A dark band at y 200 to 280 behind the name row, fading in with h.
    hud_plain_quad(0, 200, 640, 280);
    if (wheel) {
        for (int i = 0; i < kSymbols; ++i) {
            // Symbol i sits i/29 of a turn back from the wheel's angle, plus a quarter turn scaled
            // by a. Once the angle reaches the target, the selected symbol's angle is a quarter
            // turn, at the bottom of the wheel when a is 1.
            float angle = -i / static_cast<float>(kSymbols) * kTurn + g_name_wheel_angle + a * 1.570796f;
            // The radius is 100 / h: 200 when fully faded in, larger while a is small, so the
            // wheel closes in as the screen fades in.
            float x = 320 + 100 * std::cos(angle) / h;
            float y = 240 + 100 * std::sin(angle) / h;
            // depth is 440 - y: the bottom of a full wheel, y 440, gets depth 0, scale 2 and full
            // colour; the top, y 40, gets depth 400, scale 0 and alpha 0.
            float depth = (400 - (y - 40));
            float scale = 2 - depth / 200;
            if (i == g_name_wheel_sel) {
                glColor4f(0.5f, 1, 0.5f, a);
            } else {
                float t = 1 - depth / 400;
                glColor4f(t, t, 1, a * t);
            }
            // Delete is drawn as the font's character 164, and space as "%" through the "%%"
            // escape.
            if (i < kDelete)
                font_print(font, x, y, scale, FONT_CENTER | FONT_VCENTER, "%c", 'A' + i);
            else if (i == kDelete)
                font_print(font, x, y, scale, FONT_CENTER | FONT_VCENTER, "%c", 164);
            else if (i == kSpace)
                font_print(font, x, y, scale, FONT_CENTER | FONT_VCENTER, "%%");
            else
                centred(font, x, y, scale, "OK");
        }
    }
    float c = std::fabs(std::cos(5 * g_phase));
    glColor4f(1, c / 2, c / 2, c);
    // A pulsing reddish box, 40 px wide, over the cursor's place.
    hud_plain_quad(place_x(g_name_cursor) - 20, 220, place_x(g_name_cursor) + 20, 260);
    for (int i = 0; i < 10; ++i) {
        // Empty places show a red dot, set 10 px higher than the letters so it sits level with
        // them.
        if (g_name_entry[i] == 0) {
            glColor4f(1, 0, 0, a);
            centred(font, place_x(i), 230, 2, ".");
        } else {
            glColor4f(1, 1, 1, a);
            font_print(font, place_x(i), 240, 2, FONT_CENTER | FONT_VCENTER, "%c", g_name_entry[i]);
        }
    }
}

void screen_hiscore_entry() {
    name_entry_draw();
    // Entities are processed every frame with the tick flag, but input, the wheel and the fade
    // move only on logic ticks.
    ent_process_all(g_tick);
    if (!g_tick) return;
    ent_cache_one();
    // Typed keys are handled first; if Enter confirmed the name, nothing more of this screen runs.
    if (typed_key()) return;
    turn_wheel();
    // 0.03 per tick takes the screen from 0 to past 0.9, where controls start, in about 30 ticks.
    g_screen_alpha += 0.03f;
    if (g_screen_alpha > 1) g_screen_alpha = 1;
    if (g_screen_alpha > 0.9f) wheel_controls();
}
