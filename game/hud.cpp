// The heads-up display of a level and the tutorial, and the mouse pointer.
#include <allegro.h>
#include <GL/gl.h>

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

// Fades run 0 to 1, moved 0.01 per tick by up and down, so a full fade takes 100 ticks.
float g_hud_hull_fade = 0, g_hud_shield_fade = 0, g_hud_weapon_fade = 0;
// The weapon bar's slide: -40 is hidden above the screen, 0 fully shown.
float g_hud_weapon_bar_offset = -40;
// Ticks the bar stays shown after it has slid in; advance sets 90.
uint8_t g_hud_weapon_bar_hold = 0;
float g_pointer_alpha = 0;

// Null for a missing animation, a missing frame list or an index out of range, so each caller
// tests one pointer.
const AnimationFrame* hud_frame(Animation* anim, int32_t i) {
    if (!anim || !anim->frames || i < 0 || i >= static_cast<int32_t>(anim->frame_count)) return nullptr;
    return anim->frames[i];
}

// Draws at z -1.01 with the corners in order top-left, top-right, bottom-right, bottom-left;
// nothing happens without GL or a frame.
void hud_tex_quad(const AnimationFrame* f, float x1, float y1, float x2, float y2, float u1, float v1, float u2,
                  float v2) {
    if (!g_gl_ready || !f) return;
    glBindTexture(GL_TEXTURE_2D, f->texture);
    glBegin(GL_QUADS);
    glTexCoord2f(u1, v1);
    glVertex3f(x1, y1, -1.01f);
    glTexCoord2f(u2, v1);
    glVertex3f(x2, y1, -1.01f);
    glTexCoord2f(u2, v2);
    glVertex3f(x2, y2, -1.01f);
    glTexCoord2f(u1, v2);
    glVertex3f(x1, y2, -1.01f);
    glEnd();
}

void hud_frame_quad(const AnimationFrame* f, float x1, float y1, float x2, float y2) {
    // The frame's u and v are the far texture coordinates of its image.
    if (f) hud_tex_quad(f, x1, y1, x2, y2, 0, 0, f->u, f->v);
}

void hud_plain_quad(float x1, float y1, float x2, float y2) {
    if (!g_gl_ready) return;
    // Texturing is switched off for the plain quad and back on afterwards, so the rest of the HUD
    // still draws textured.
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glVertex3f(x1, y1, -1.01f);
    glVertex3f(x2, y1, -1.01f);
    glVertex3f(x2, y2, -1.01f);
    glVertex3f(x1, y2, -1.01f);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

namespace {

float up(float v) { return v + 0.01f > 1 ? 1 : v + 0.01f; }
float down(float v) { return v - 0.01f < 0 ? 0 : v - 0.01f; }

void wrap_mode(GLint mode) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

// Binds the frame and sets its wrapping: repeat for the fills, clamp-to-edge for the caps.
void bind_wrapped(const AnimationFrame* f, GLint mode) {
    if (!f) return;
    glBindTexture(GL_TEXTURE_2D, f->texture);
    wrap_mode(mode);
}

void advance() {
    bool in_tutorial = g_frame_fn == screen_tutorial;
    // In a level g_screen_alpha fades the boss bar in while a boss exists and out after.
    g_screen_alpha = g_boss ? up(g_screen_alpha) : down(g_screen_alpha);
    // Gauges show while hostiles remain or the tutorial runs.
    bool play = g_hostile_count != 0 || in_tutorial;
    g_hud_shield_fade = (g_player && g_player->shield > 0 && play) ? up(g_hud_shield_fade) : down(g_hud_shield_fade);
    g_hud_hull_fade = (g_player && g_player->hull > 0 && play) ? up(g_hud_hull_fade) : down(g_hud_hull_fade);

    // Bar states: 1 sliding in, 255 sliding out, 0 resting. When the hold runs out, a bar that is
    // not sliding in starts sliding out.
    if (g_hud_weapon_bar_hold) --g_hud_weapon_bar_hold;
    if (g_hud_weapon_bar_hold == 0 && g_hud_weapon_bar_state != 1) g_hud_weapon_bar_state = 255;
    if (g_hud_weapon_bar_state == 255) {
        // Sliding out takes 40 ticks from 0 to -40.
        g_hud_weapon_bar_offset -= 1;
        if (g_hud_weapon_bar_offset < -40) {
            g_hud_weapon_bar_offset = -40;
            g_hud_weapon_bar_state = 0;
        }
    } else if (g_hud_weapon_bar_state == 1) {
        // Each tick eases the offset toward 2.5: -40, -31.5, -24.7 and so on. Since 2.5 lies past
        // 0, it always crosses, snaps to 0 and starts the 90-tick hold.
        g_hud_weapon_bar_offset = g_hud_weapon_bar_offset * 0.8f + 0.5f;
        if (g_hud_weapon_bar_offset > 0) {
            g_hud_weapon_bar_offset = 0;
            g_hud_weapon_bar_state = 0;
            g_hud_weapon_bar_hold = 90;
        }
    }

    // With the level cleared outside the tutorial, the bar goes, the weapon HUD fades and the end
    // progress grows: 0, 1.2, 2.64, up to a cap of 700.
    if (g_hostile_count == 0 && !in_tutorial) {
        g_hud_weapon_bar_state = 255;
        g_hud_weapon_fade = down(g_hud_weapon_fade);
        g_level_end_progress = (g_level_end_progress + 1) * 1.2f;
        if (g_level_end_progress > 700) g_level_end_progress = 700;
    } else {
        g_hud_weapon_fade = up(g_hud_weapon_fade);
    }
}

void draw_boss_bar() {
    float a = g_screen_alpha;
    Animation* bh = res_slot_get(&g_slot_hud_bhealth);
    const AnimationFrame* fill = hud_frame(bh, 0);
    const AnimationFrame* cap = hud_frame(bh, 1);
    const AnimationFrame* mid = hud_frame(bh, 2);
    glColor4f(1, 1, 1, a);
    // End caps at x 212 and 420; the right one swaps u to mirror the left.
    if (cap) {
        bind_wrapped(cap, GL_CLAMP_TO_EDGE);
        hud_tex_quad(cap, 212, 449, 220, 478, 0, 0, cap->u, cap->v);
        hud_tex_quad(cap, 420, 449, 428, 478, cap->u, 0, 0, cap->v);
    }
    if (mid) {
        bind_wrapped(mid, GL_CLAMP_TO_EDGE);
        hud_frame_quad(mid, 220, 449, 420, 478);
    }
    if (!fill) return;
    bind_wrapped(fill, GL_REPEAT);
    if (g_boss) {
        float h = g_boss->shown_hull;
        // The fill is 2 px per hull point, so 100 spans the bar from 220 to 420; u of h / 4
        // repeats the texture every 8 px.
        hud_tex_quad(fill, 220, 450, 220 + 2 * h, 469, 0, 0, h / 4, fill->v);
        if (h != 100) {
            glColor4f(0.5f, 0.5f, 0.5f, a);
            // The grey rest of the bar starts at a whole pixel and continues the texture from
            // where the hull part left off.
            float x = static_cast<float>(static_cast<int32_t>(220 + 2 * h));
            hud_tex_quad(fill, x, 450, 420, 469, 1 - (100 - h) / 4, 0, fill->u, fill->v);
        }
        float s = g_boss->shown_shield;
        if (s != 0) {
            // The shield is an untextured overlay, 2 px per point, shaded from clear white at the
            // top to blue at the bottom.
            glDisable(GL_TEXTURE_2D);
            glBegin(GL_QUADS);
            glColor4f(1, 1, 1, 0);
            glVertex3f(220, 450, -1.01f);
            glVertex3f(220 + 2 * s, 450, -1.01f);
            glColor4f(0, 0, 1, 0.8f);
            glVertex3f(220 + 2 * s, 469, -1.01f);
            glVertex3f(220, 469, -1.01f);
            glEnd();
            glEnable(GL_TEXTURE_2D);
            glColor4f(1, 1, 1, a);
        }
    } else {
        glColor4f(0.5f, 0.5f, 0.5f, a);
        // Without a boss the whole bar is drawn grey.
        hud_tex_quad(fill, 220, 450, 420, 469, -24, 0, fill->u, fill->v);
    }
}

// A negative pulse tints toward red, a positive one toward green, by its size; zero leaves white.
void pulse_colour(float p, float fade) {
    if (p < 0)
        glColor4f(1, 1 - std::fabs(p), 1 - std::fabs(p), fade);
    else if (p > 0)
        glColor4f(1 - p, 1, 1 - p, fade);
    else
        glColor4f(1, 1, 1, fade);
}

// The dark trail of lost points below a fill: shaded from black at its top to grey at its bottom.
void damage_trail(const AnimationFrame* f, float x1, float x2, float y1, float y2, float shown, float fade) {
    glBindTexture(GL_TEXTURE_2D, f->texture);
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, fade / 2);
    // v is offset by the lost points so the texture lines up with the fill above it.
    glTexCoord2f(0, 1 - (100 - shown) / 8);
    glVertex3f(x1, y1, -1.01f);
    glTexCoord2f(f->u, 1 - (100 - shown) / 8);
    glVertex3f(x2, y1, -1.01f);
    glColor4f(0.5f, 0.5f, 0.5f, fade / 2);
    glTexCoord2f(f->u, 1);
    glVertex3f(x2, y2, -1.01f);
    glTexCoord2f(0, 1);
    glVertex3f(x1, y2, -1.01f);
    glEnd();
}

void draw_hull_gauge() {
    float fade = g_hud_hull_fade;
    Animation* hh = res_slot_get(&g_slot_hud_health);
    const AnimationFrame* top = hud_frame(hh, 0);
    const AnimationFrame* mid = hud_frame(hh, 1);
    const AnimationFrame* bottom = hud_frame(hh, 2);
    const AnimationFrame* fill = hud_frame(hh, 3);
    if (!top) {
        // Without the top frame nothing is drawn, but the gauges still fall back to 0 when there
        // is no player.
        if (!g_player) g_hud_hull_gauge = g_hud_shield_gauge = 0;
        return;
    }
    // Gauge bodies start 2 px below the top cap.
    float y0 = static_cast<float>(top->height + 2);
    if (g_player && fill) {
        float shown = g_player->shown_hull;
        glColor4f(1, 1, 1, fade);
        bind_wrapped(fill, GL_REPEAT);
        // The fill is 1 px per hull point downward from y0, repeating its texture every 8 px.
        hud_tex_quad(fill, 10, y0, 10.0f + fill->width, y0 + shown, 0, 0, fill->u, shown / 8);
        // The trail runs from the current fill down to g_hud_hull_gauge, the length the gauge's
        // body is drawn at.
        if (shown != 100) damage_trail(fill, 10, 10.0f + fill->width, y0 + shown, y0 + g_hud_hull_gauge, shown, fade);
    }
    pulse_colour(g_hud_hull_pulse, fade);
    bind_wrapped(top, GL_CLAMP_TO_EDGE);
    hud_frame_quad(top, 2, 2, 2.0f + top->width, 2.0f + top->height);
    if (!g_player) g_hud_hull_gauge = g_hud_shield_gauge = 0;
    if (mid) {
        bind_wrapped(mid, GL_CLAMP_TO_EDGE);
        hud_frame_quad(mid, 2, y0, 2.0f + mid->width, y0 + g_hud_hull_gauge);
    }
    if (bottom) {
        // The bottom cap starts on a whole pixel below the body.
        float yb = static_cast<float>(static_cast<int32_t>(y0 + g_hud_hull_gauge));
        bind_wrapped(bottom, GL_CLAMP_TO_EDGE);
        hud_frame_quad(bottom, 2, yb, 2.0f + bottom->width, yb + bottom->height);
    }
}

void draw_shield_gauge() {
    float fade = g_hud_shield_fade;
    Animation* hs = res_slot_get(&g_slot_hud_shield);
    Animation* hh = res_slot_get(&g_slot_hud_health);
    const AnimationFrame* top = hud_frame(hs, 0);
    const AnimationFrame* fill = hud_frame(hs, 1);
    // The shield gauge takes its body and bottom cap from the hull gauge's frames.
    const AnimationFrame* mid = hud_frame(hh, 1);
    const AnimationFrame* bottom = hud_frame(hh, 2);
    if (!top) return;
    float y0 = static_cast<float>(top->height + 2);
    if (g_player && fill) {
        float shown = g_player->shown_shield;
        glColor4f(1, 1, 1, fade);
        bind_wrapped(fill, GL_REPEAT);
        hud_tex_quad(fill, 630.0f - fill->width, y0, 630, y0 + shown, 0, 0, fill->u, shown / 8);
        if (shown != 100)
            damage_trail(fill, 630.0f - fill->width, 630, y0 + shown, y0 + g_hud_shield_gauge, shown, fade);
    }
    pulse_colour(g_hud_shield_pulse, fade);
    bind_wrapped(top, GL_CLAMP_TO_EDGE);
    hud_frame_quad(top, 638.0f - top->width, 2, 638, 2.0f + top->height);
    if (mid) {
        bind_wrapped(mid, GL_CLAMP_TO_EDGE);
        // Swapping u mirrors the hull's body and cap for the right side of the screen.
        hud_tex_quad(mid, 638.0f - mid->width, y0, 638, y0 + g_hud_shield_gauge, mid->u, 0, 0, mid->v);
    }
    if (bottom) {
        float yb = static_cast<float>(static_cast<int32_t>(y0 + g_hud_shield_gauge));
        bind_wrapped(bottom, GL_CLAMP_TO_EDGE);
        hud_tex_quad(bottom, 638.0f - bottom->width, yb, 638, yb + bottom->height, bottom->u, 0, 0, bottom->v);
    }
}

void draw_weapon_bar() {
    Animation* slot = res_slot_get(&g_slot_slot);
    Animation* icons = res_slot_get(&g_slot_weapon);
    float off = g_hud_weapon_bar_offset;
    // Alpha follows the slide: 0 at offset -40, 1 at 0, times the weapon fade.
    float f = std::fabs((off + 40) / 40) * g_hud_weapon_fade;
    for (int32_t i = 0; i < 6; ++i) {
        // k staggers the six slots: sliding in, slot 6 moves six times as far as slot 1; sliding
        // out the order turns round.
        float k = g_hud_weapon_bar_state == 255 ? static_cast<float>(6 - i) : static_cast<float>(i + 1);
        float x1 = 219.0f + 34 * i, x2 = 251.0f + 34 * i;
        float y1 = 2 + k * off, y2 = 36 + k * off;
        bool owned = g_weapon_owned[i] != 0;
        // The weapon in use is shown bright; one not owned bluish at half alpha; one owned plain
        // at half alpha.
        if (g_player && g_player->weapon == i + 1) {
            glColor4f(1, 1, 1, f);
            hud_frame_quad(hud_frame(slot, 1), x1, y1, x2, y2);
        } else if (!owned) {
            glColor4f(0.5f, 0.5f, 1, f / 2);
            hud_frame_quad(hud_frame(slot, 1), x1, y1, x2, y2);
        } else {
            glColor4f(1, 1, 1, f / 2);
            hud_frame_quad(hud_frame(slot, 0), x1, y1, x2, y2);
        }
        if (owned) hud_frame_quad(hud_frame(icons, i), x1, y1, x2, y2);
    }
}

void draw_weapon_box() {
    Animation* slot = res_slot_get(&g_slot_slot);
    Animation* icons = res_slot_get(&g_slot_weapon);
    float off = g_hud_weapon_bar_offset;
    // The box fades in as the bar hides, and rises by half the bar's distance from hidden: 20 px
    // at offset 0.
    float d = std::fabs(off + 40) / 2;
    glColor4f(1, 1, 1, g_hud_weapon_fade * (1 - std::fabs((off + 40) / 40)));
    hud_frame_quad(hud_frame(slot, 1), 304, 2 - d, 336, 36 - d);
    // Callers reach this only with g_player set.
    int32_t w = g_player->weapon;
    if (w >= 1 && w <= 6) hud_frame_quad(hud_frame(icons, w - 1), 304, 2 - d, 336, 36 - d);
    glColor4f(1, 1, 1, g_hud_weapon_fade);
    // The reload line grows to 32 px as charge reaches reload; a reload of 0 draws none and
    // divides by nothing.
    if (g_player->reload > 0)
        hud_plain_quad(304, 38, 304 + static_cast<float>(g_player->charge) * 32 / g_player->reload, 40);
}

}  // namespace

void hud_draw() {
    // The fades and the bar move only on logic ticks; drawing happens every frame.
    if (g_tick) advance();
    if (!g_gl_ready) {
        // Without GL nothing is drawn, but the gauges still drop to 0 once the player is gone.
        if (g_hud_hull_fade != 0 && !g_player) g_hud_hull_gauge = g_hud_shield_gauge = 0;
        return;
    }
    if (g_screen_alpha > 0) draw_boss_bar();
    if (g_hud_hull_fade != 0) draw_hull_gauge();
    if (g_hud_shield_fade > 0.01f) draw_shield_gauge();
    if (g_hud_weapon_bar_offset > -39 && g_hud_weapon_fade > 0.01f) draw_weapon_bar();
    if (g_player && g_player->weapon != 0 && g_hud_weapon_fade > 0.01f) draw_weapon_box();
    if (g_emp_timer != 0) {
        float c = std::fabs(std::cos(10 * g_phase));
        glColor4f(c, c, 1, c);
        uint32_t t = static_cast<uint32_t>(g_emp_timer);
        // Shown as two fields of t / 60 and t % 60: 125 reads "02:05".
        font_print(res_slot_get(&g_slot_font1), 320, 430, 1.0f, FONT_CENTER, "EMP ACTIVE %02u:%02u", t / 60, t % 60);
    }
    // Colour is reset to white for whatever draws next.
    glColor4f(1, 1, 1, 1);
}

void draw_pointer() {
    // No pointer in arcade mode or when the mouse is not an input device.
    if (g_cfg_arcade_mode || !(g_input_devices & INPUT_MOUSE)) return;
    if (g_tick) {
        // After an idle count over 240 the pointer fades out over 100 ticks; any other state
        // brings it back in 10.
        if (g_mouse_idle > 240) {
            g_pointer_alpha -= 0.01f;
            if (g_pointer_alpha < 0) g_pointer_alpha = 0;
        } else {
            g_pointer_alpha += 0.1f;
            if (g_pointer_alpha > 1) g_pointer_alpha = 1;
        }
    }
    const AnimationFrame* f = hud_frame(res_slot_get(&g_slot_gui_wbo), 5);
    if (!g_gl_ready || !f) return;
    bind_wrapped(f, GL_CLAMP_TO_EDGE);
    glColor4f(1, 1, 1, g_pointer_alpha);
    float x = static_cast<float>(g_mouse_x), y = static_cast<float>(g_mouse_y);
    // Unlike the HUD frames, the pointer uses its whole texture, 0 to 1, at 32 by 32 from the
    // mouse position.
    hud_tex_quad(f, x, y, x + 32, y + 32, 0, 0, 1, 1);
    glColor4f(1, 1, 1, 1);
}
