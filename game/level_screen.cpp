// The level screen: cheats, controls, the entity pass, the boss warning, the respawn cursor and
// game-over slide, and the level-end banner.
#include <allegro.h>
#include <GL/gl.h>

#include <cmath>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "entities/ent.h"
#include "entities/flash.h"
#include "game/game.h"
#include "game/hiscore.h"
#include "game/hud.h"
#include "game/level.h"
#include "game/screen.h"
#include "game/spawn.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"

namespace {

// Used only to turn g_phase into degrees for the spawn cursor's ring.
constexpr double kPi = 3.141592653589793;

// A cheat fires only when it is unlocked, enabled and its key is held. The key is then cleared, so
// holding it acts once, and g_cheated marks the run.
void cheat_keys() {
    auto on = [](int32_t id, int scancode) {
        return g_unlocked[id] && g_cheats_enabled[id] && key[scancode];
    };
    if (on(CHEAT_RESTORE, KEY_F1)) {
        // With no ship in play the key is still cleared and the run still marked.
        if (g_player) g_player->hull = g_player->shown_hull = g_player->shield = g_player->shown_shield = 100;
        key[KEY_F1] = 0;
        g_cheated = 1;
    }
    if (on(CHEAT_ALL_WEAPONS, KEY_F2)) {
        for (uint8_t& w : g_weapon_owned) w = 1;
        key[KEY_F2] = 0;
        g_cheated = 1;
    }
    if (on(CHEAT_GENOCIDE, KEY_F3)) {
        for (ListNode* n = g_entities; n; n = n->next) {
            Entity* e = static_cast<Entity*>(n->data);
            // Only hostile, destructible entities are hit, and never the shield orbs or pickups;
            // their hull is set to -100 rather than removed here.
            if ((e->flags & EF_HOSTILE_SIDE) && (e->flags & EF_DESTRUCTIBLE) && e->state != ES_SHIELD_ORB &&
                e->state != ES_PICKUP)
                e->hull = -100;
        }
        key[KEY_F3] = 0;
        g_cheated = 1;
    }
}

// Moves the warning by 1 a tick toward 100 while the boss charges and back down otherwise. From -1
// the next step gives -2 and stays there, which switches the banner off.
void warning_ramp() {
    if (g_boss_charging) {
        g_boss_warning += 1;
        if (g_boss_warning > 100) g_boss_warning = 100;
    } else {
        g_boss_warning -= 1;
        if (g_boss_warning < -1) g_boss_warning = -2;
    }
}

void boss_warning(uint8_t tick) {
    // The ramp runs only after something else has lifted g_boss_warning above -2; at -2 it neither
    // draws nor moves.
    if (g_boss_warning > -2) {
        draw_warning_banner();
        if (tick) warning_ramp();
    }
}

// Needs g_player set; play_road calls it only then. Up adds 0.06 a tick, down divides by 1.06 and
// snaps to 0 under 0.1, and CTL_WEAPON1 + i selects weapon i + 1.
void player_controls() {
    Entity* ship = g_player;
    level_rotate(CTL_LEFT, g_quickturn_left, -1, 4);
    level_rotate(CTL_RIGHT, g_quickturn_right, 1, 4);
    if (g_controls[CTL_UP].active) ship->thrust += 0.06f;
    if (g_controls[CTL_DOWN].active) {
        ship->thrust /= 1.06f;
        if (ship->thrust < 0.1f) ship->thrust = 0;
    }
    for (int32_t i = 0; i < 6; ++i)
        if (g_controls[CTL_WEAPON1 + i].active) ent_set_weapon(ship, static_cast<uint8_t>(i + 1));
    if (g_controls[CTL_WEAPON_PREV].active) {
        g_hud_weapon_bar_state = 1;
        level_weapon_prev();
    }
    if (g_controls[CTL_WEAPON_NEXT].active) {
        g_hud_weapon_bar_state = 1;
        level_weapon_next();
    }
    // Bit 1 of Allegro's mouse_b is the left button.
    if ((mouse_b & 1) || g_controls[CTL_ACTION].active) ent_fire(ship);
}

// One frame of play. Controls, the clock and the spawns advance only on tick frames, while the
// entity pass, flashes, warning and HUD run every frame with g_tick telling them whether to
// advance.
void play_road() {
    if (g_tick) {
        // Counts ticks into seconds: on the 60th tick the counter drops back to 0 and g_level_time
        // gains 1.
        if (++g_clear_clock_ticks > 59) {
            g_clear_clock_ticks -= 60;
            g_level_time += 1;
        }
        level_ambient_spawn();
        if (!g_player) {
            // With no ship the respawn menu is asked for. Both quick-turn counters are set to 300
            // so the first press after the respawn is not taken as a quick turn, as long as the
            // configured delay is at most 300.
            g_menu_request = MENU_RESPAWN;
            g_quickturn_left = g_quickturn_right = 300;
        }
        if (g_emp_timer != 0) {
            uint32_t t = static_cast<uint32_t>(g_emp_timer);
            // Beeps each time the countdown crosses a multiple of 60. At t = 120, 120/60 = 2 and
            // 119/60 = 1, so it beeps; at t = 1 both are 0, so it does not.
            if (t / 60 != (t - 1) / 60) snd_play("blip", 1);
            g_emp_timer -= 1;
        }
        if (g_controls[CTL_CANCEL].active || g_controls[CTL_PAUSE_CANCEL].active) g_menu_request = MENU_PAUSE;
        if (g_player) {
            if (g_hostile_count != 0) {
                player_controls();
            } else {
                // With no hostiles left, controls are ignored and the ship coasts down: a thrust
                // of 1.0 becomes 0.968, then 0.937, and so on until it clamps at 0.
                g_player->thrust = g_player->thrust * 0.97f - 0.002f;
                if (g_player->thrust < 0) g_player->thrust = 0;
            }
        }
        if (g_player && g_hostile_count != 0) {
            // The wheel is consumed only when it moves; up gives the previous weapon, down the
            // next.
            if (g_mouse_wheel > 0) {
                level_weapon_prev();
                g_hud_weapon_bar_state = 1;
                g_mouse_wheel = 0;
            } else if (g_mouse_wheel < 0) {
                level_weapon_next();
                g_hud_weapon_bar_state = 1;
                g_mouse_wheel = 0;
            }
        }
    }
    ent_process_all(g_tick);
    flash_draw(g_tick);
    boss_warning(g_tick);
    hud_draw();
    // Cleared after every entity pass; level_end_banner sets it again each frame while no hostiles
    // are left, so the ship is protected in every pass the banner covers.
    g_invulnerable = 0;
    if (g_hostile_count == 0) level_end_banner();
}

// A menu frame. Pause and give-up freeze the entities, which are drawn with tick 0; the respawn
// menu lets the world keep moving behind it.
void menu_road() {
    bool paused = g_menu_state == MENU_PAUSE || g_menu_state == MENU_GIVE_UP;
    if (paused) {
        if (g_tick) ent_cache_one();
        ent_process_all(0);
        flash_draw(0);
    } else {
        if (g_tick) level_ambient_spawn();
        ent_process_all(g_tick);
        flash_draw(g_tick);
    }
    boss_warning(g_tick);
    g_invulnerable = 0;
    if (g_menu_state == MENU_RESPAWN) {
        level_overlay_draw();
        // After 300 ticks of the game-over slide, the run goes to high-score entry when the score
        // places, otherwise to the game-over screen with the menu cleared and the arcade countdown
        // at 960 ticks.
        if (g_lives < 0 && g_screen_ticks > 300) {
            if (hiscore_position(g_score, g_rank) != 0) {
                game_set_screen(SCREEN_HISCORE_ENTRY);
            } else {
                game_set_screen(SCREEN_GAME_OVER);
                g_menu_state = MENU_NONE;
                g_menu_request = MENU_NONE;
                g_menu_fade = 0;
                g_arcade_countdown = 960;
            }
            fade_set(1, 1, 1, 1);
        }
    }
    hud_draw();
    gui_update(g_tick);
    if (g_menu_state == MENU_PAUSE || g_menu_state == MENU_GIVE_UP) draw_pointer();
    // Input is read only on tick frames, with lives left and the level screen still current; a
    // screen switch above ends the frame here.
    if (g_lives < 0 || !g_tick || g_frame_fn != screen_level) return;
    // The menu pass has just taken the menu away (the resume after a respawn): play goes on
    // from the next frame. Fire still held since the respawn must not ask for the resume again,
    // which would keep the ship out of the player's hands for as long as the button is down.
    if (g_menu_state == MENU_NONE && g_menu_request == MENU_NONE) return;
    // Pause and give-up take menu navigation, and every other menu state drives the spawn cursor.
    if (g_menu_state == MENU_PAUSE || g_menu_state == MENU_GIVE_UP) {
        menu_navigate();
        return;
    }
    level_respawn_cursor_step();
}

// The frame centred on the current matrix origin at its pixel size.
void centred_frame(const AnimationFrame* f) {
    if (!f) return;
    float hw = f->width / 2.0f, hh = f->height / 2.0f;
    glBindTexture(GL_TEXTURE_2D, f->texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-hw, -hh, 0);
    glTexCoord2f(f->u, 0);
    glVertex3f(hw, -hh, 0);
    glTexCoord2f(f->u, f->v);
    glVertex3f(hw, hh, 0);
    glTexCoord2f(0, f->v);
    glVertex3f(-hw, hh, 0);
    glEnd();
}

// Draws the ship's first frame, then frame 13 of the GUI animation on top, turned by
// g_phase/pi*360 degrees (twice g_phase in radians) and tinted green with an alpha pulsing as
// |cos(10 g_phase)|.
void cursor_copy(float x, float y) {
    if (!g_gl_ready) return;
    glPushMatrix();
    glTranslatef(x, y, -1.01f);
    glColor4f(1, 1, 1, g_menu_alpha);
    centred_frame(hud_frame(res_slot_get(&g_slot_player), 0));
    glRotatef(static_cast<float>(g_phase / kPi * 360), 0, 0, 1);
    glColor4f(0, 1, 0, std::fabs(std::cos(10 * g_phase)) * g_menu_alpha);
    centred_frame(hud_frame(res_slot_get(&g_slot_gui_wbo), 13));
    glPopMatrix();
}

// Within 100 px of an edge the cursor is also drawn one full width or height across, so it shows
// on both sides of a wrap. At x = 50, y = 60 it draws copies at (50, 540), (690, 540), (690, 60)
// and the cursor at (50, 60).
void respawn_cursor() {
    float x = g_spawn_x, y = g_spawn_y;
    auto sides = [&](float cy) {
        if (x < 100) cursor_copy(x + 640, cy);
        if (x > 540) cursor_copy(x - 640, cy);
    };
    if (y < 100) {
        cursor_copy(x, y + 480);
        sides(y + 480);
        sides(y);
    } else if (y > 380) {
        cursor_copy(x, y - 480);
        sides(y - 480);
        sides(y);
    } else {
        sides(y);
    }
    cursor_copy(x, y);
    Font* font = res_slot_get(&g_slot_font1);
    if (g_cfg_arcade_mode && g_gl_ready) {
        glColor4f(g_menu_alpha_half, 1, g_menu_alpha_half, g_menu_alpha);
        // Whole seconds of the arcade countdown: 960 ticks reads 16 SECONDS, 119 reads 1 SECOND,
        // and under 60 reads TIME UP.
        int32_t s = g_arcade_countdown / 60;
        if (s >= 2)
            font_print(font, 320, 5, 1.0f, FONT_CENTER, "%d SECONDS", s);
        else if (s == 1)
            font_print(font, 320, 5, 1.0f, FONT_CENTER, "1 SECOND");
        else
            font_print(font, 320, 5, 1.0f, FONT_CENTER, "TIME UP");
    }
}

// Slide-in, hold and slide-out of the overlays: band alpha, text alpha and text x at tick t.
struct Slide {
    float band, text, x;
};
// From t = 0 to 59 the band rises to 0.5, the text to 1, and x moves from 560 to 324. It holds
// through t = 240, then fades out and slides left: at t = 270 it gives 0.25, 0.5 and x 200; at t =
// 300 it gives 0, 0 and x 80.
Slide slide_at(int32_t t) {
    if (t <= 59) return {t / 120.0f, t / 60.0f, 320.0f + (60 - t) * 4};
    if (t <= 240) return {0.5f, 1, 320};
    return {(300 - t) / 120.0f, (300 - t) / 60.0f, 320.0f - (t - 240) * 4};
}

// One axis of the spawn cursor: 5 a tick each way, wrapping at the screen's edges.
void cursor_axis(float& v, int32_t back, int32_t on, float size) {
    if (g_controls[back].active) {
        v -= 5;
        if (v < 0) v += size;
    }
    if (g_controls[on].active) {
        v += 5;
        if (v > size) v -= size;
    }
}

}  // namespace

// Holding the control rotates 0.06 rad a tick and keeps the counter at 0. Once released, the
// counter grows by refill a tick. A press while it sits from 2 up to below the delay (a quick
// second tap) turns 90 degrees at once and sets the counter to the delay, so a held press goes
// back to the fine turn on the next tick. Needs g_player set.
void level_rotate(int32_t ctl, int32_t& counter, float sign, int32_t refill) {
    int32_t delay = g_cfg_quickturn_delay;
    if (g_controls[ctl].active) {
        if (counter >= 2 && counter < delay) {
            g_player->target_angle += sign * static_cast<float>(1.570796);
            counter = delay;
        } else {
            g_player->target_angle += sign * 0.06f;
            counter = 0;
        }
    } else if (counter < delay) {
        counter += refill;
    }
}

void level_respawn_cursor_step() {
    cursor_axis(g_spawn_x, CTL_LEFT, CTL_RIGHT, 640);
    cursor_axis(g_spawn_y, CTL_UP, CTL_DOWN, 480);
    // The ship can be placed only from tick 300, once the GET READY slide has ended.
    if (g_screen_ticks >= 300 && (g_controls[CTL_ACTION].active || key[KEY_ENTER])) {
        player_respawn();
        menu_resume();
    }
}

// Weapons 1 to 6 sit at indices 0 to 5, so weapon - 2 is the previous one: weapon 3 starts at
// index 1 (weapon 2), and weapon 1 or 0 starts at index 5 (weapon 6). Six indices are checked, so
// when only the current weapon is owned, it is selected again.
void level_weapon_prev() {
    if (!g_player) return;
    int32_t i = g_player->weapon - 2;
    if (i <= -1 || i > 5) i = 5;  // above 5 only with a weapon that is no player weapon
    for (int32_t tries = 0; !g_weapon_owned[i]; ++tries) {
        if (tries == 5) return;  // nothing owned: keep the weapon
        if (--i < 0) i = 5;
    }
    ent_set_weapon(g_player, static_cast<uint8_t>(i + 1));
}

// Weapon w sits at index w - 1, so starting at index w is the next weapon; weapon 6 wraps to index
// 0 (weapon 1).
void level_weapon_next() {
    if (!g_player) return;
    int32_t i = g_player->weapon;
    if (i > 5) i = 0;
    for (int32_t tries = 0; !g_weapon_owned[i]; ++tries) {
        if (tries == 5) return;
        if (++i > 5) i = 0;
    }
    ent_set_weapon(g_player, static_cast<uint8_t>(i + 1));
}

// A pending menu request sends the frame to menu_road even before the menu state changes; the
// cheats and the background come first in both.
void screen_level() {
    cheat_keys();
    draw_level_background();
    if (g_menu_state == MENU_NONE && g_menu_request == MENU_NONE)
        play_road();
    else
        menu_road();
}

// Both layouts are 810 wide, from 0 in arcade mode and from -170 otherwise. Blending is off so the
// background draws opaque, and it is turned back on for later drawing.
void draw_level_background() {
    if (g_world > 5) return;
    const AnimationFrame* f = hud_frame(res_slot_get(&g_slot_level_bg[g_world]), 0);
    if (!g_gl_ready || !f) return;
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    if (g_cfg_arcade_mode)
        hud_frame_quad(f, 0, 0, 810, 480);
    else
        hud_frame_quad(f, -170, 0, 640, 480);
    glEnable(GL_BLEND);
}

// g_level_end_progress p drives the banner. Two additive stripes grow p long, one from the left
// edge at y 110 and one from the right edge at y 360. Past p = 650 a slanted bar sweeps across at
// (p - 650) * 20, held within 0 to 999: at p = 655 it is at 100. From p = 660 a band fades in,
// reaching alpha 0.5 at p = 710.
void level_end_banner() {
    float p = g_level_end_progress;
    if (g_tick) ent_cache_one();
    if (g_gl_ready) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDisable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glVertex3f(0, 110, -1.01f);
        glVertex3f(p, 110, -1.01f);
        glVertex3f(p - 20, 120, -1.01f);
        glVertex3f(0, 120, -1.01f);
        glVertex3f(640, 370, -1.01f);
        glVertex3f(640 - p, 370, -1.01f);
        glVertex3f(660 - p, 360, -1.01f);
        glVertex3f(640, 360, -1.01f);
        float c = math_clamp(0, (p - 650) * 20, 999);
        glVertex3f(c - 100, 120, -1.01f);
        glVertex3f(c, 120, -1.01f);
        glVertex3f(c - 100, 360, -1.01f);
        glVertex3f(c - 200, 360, -1.01f);
        glEnd();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 1, 1, math_clamp(0, (p - 660) / 100, 1));
        glBegin(GL_QUADS);
        glVertex3f(0, 120, -1.01f);
        glVertex3f(640, 120, -1.01f);
        glVertex3f(640, 360, -1.01f);
        glVertex3f(0, 360, -1.01f);
        glEnd();
        glEnable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
    }
    snd_fade_music();
    LevelNode* node = level_current_node();
    bool boss = node && (node->flags & NODE_BOSS);
    font_flash_text(res_slot_get(&g_slot_font1), 320, 240, 1.0f, p, FONT_CENTER | FONT_VCENTER, "%s",
                    boss ? "WORLD COMPLETE" : "LEVEL COMPLETE");
    g_invulnerable = 1;
    if (g_player) {
        // Copied every frame so the hull and shield at the moment of the switch carry over.
        g_carried_hull = g_player->hull;
        g_carried_shield = g_player->shield;
    }
    // The counter stays at 0 until p reaches 20, then counts ticks. After 180 it moves to the
    // world screen when the node is a boss node, otherwise to the level screen.
    if (p < 20) g_level_end_ticks = 0;
    if (g_tick) g_level_end_ticks += 1;
    if (g_level_end_ticks > 180) {
        g_level_end_ticks = 0;
        game_set_screen(boss ? SCREEN_WORLD_COMPLETE : SCREEN_LEVEL_COMPLETE);
        fade_set(1, 1, 1, 1);
    }
}

// The respawn overlay while lives remain, the game-over slide once g_lives is negative; both run
// on g_screen_ticks, which only this function advances. The countdown (300 - t)/60 + 1 reads 6 at
// t = 0 and 1 at t = 299.
void level_overlay_draw() {
    if (g_tick) ent_cache_one();
    int32_t t = g_screen_ticks;
    Font* font = res_slot_get(&g_slot_font1);
    if (g_lives >= 0) {
        respawn_cursor();
        if (t > 300) return;
        Slide s = slide_at(t);
        if (g_gl_ready) {
            glColor4f(0, 0, 0, s.band);
            hud_plain_quad(0, 200, 640, 280);
            glColor4f(0.5f, 1, 0.5f, s.text);
            font_print(font, s.x, 220, 1.0f, FONT_CENTER, "! GET READY !");
            glColor4f(1, 1, 1, s.text);
            font_print(font, s.x, 245, 1.0f, FONT_CENTER, "%s in %d", "SELECT SPAWNING LOCATION", (300 - t) / 60 + 1);
            glColor4f(1, 1, 1, 1);
        }
    } else {
        snd_fade_music();
        g_invulnerable = 1;
        if (t > 300) return;
        Slide s = slide_at(t);
        if (g_gl_ready) {
            // In the last 60 ticks the full-screen quad fades to white rather than holding a dark
            // band, ahead of the white fade_set applied when the screen switches.
            if (t <= 240)
                glColor4f(0, 0, 0, s.band);
            else
                glColor4f(1, 1, 1, (t - 240) / 60.0f);
            hud_plain_quad(0, 0, 640, 480);
            glColor4f(1, 1, 1, s.text);
            if (g_cfg_arcade_mode) {
                font_print(font, s.x, 240, 2.0f, FONT_CENTER | FONT_VCENTER, "GAME OVER");
            } else {
                font_print(font, s.x, 220, 2.0f, FONT_CENTER | FONT_VCENTER, "GAME OVER");
                glColor4f(0.5f, 1, 0.5f, s.text);
                font_print(font, s.x, 260, 2.0f, FONT_CENTER | FONT_VCENTER, "CONTINUES: %d", g_continues);
            }
            glColor4f(1, 1, 1, 1);
        }
    }
    if (g_tick) g_screen_ticks += 1;
}

// Both frames sit 39 px in from the left and right edges (601 = 640 - 39), tinted red with green
// and blue pulsing as |sin(8 g_phase)| and alpha g_boss_warning/100. Each is drawn normally and
// then again additively, and the usual blend is restored at the end.
void draw_warning_banner() {
    Animation* w = res_slot_get(&g_slot_warning);
    const AnimationFrame* f0 = hud_frame(w, 0);
    const AnimationFrame* f1 = hud_frame(w, 1);
    if (!g_gl_ready || !f0 || !f1) return;
    float s = std::fabs(std::sin(8 * g_phase));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, s, s, g_boss_warning / 100);
    hud_frame_quad(f0, 39, 2, 39.0f + f0->width, 2.0f + f0->height);
    hud_frame_quad(f1, 601.0f - f1->width, 2, 601, 2.0f + f1->height);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    hud_frame_quad(f1, 601.0f - f1->width, 2, 601, 2.0f + f1->height);
    hud_frame_quad(f0, 39, 2, 39.0f + f0->width, 2.0f + f0->height);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
}
