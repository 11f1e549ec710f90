// The tutorial screen: the six hands-on exercises between the tutorial's pages, with the
// tutorial's own controls, the objective bookkeeping, the completion delay and the text overlay.
#include "game/tutorial.h"

#include <allegro.h>
#include <GL/gl.h>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/list.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "entities/ent.h"
#include "entities/flash.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/level.h"
#include "game/screen.h"
#include "game/spawn.h"
#include "menu/gui.h"
#include "menu/menu.h"

// Counted down by one on each tick while every goal of the current exercise is met. On the tick it
// drops below zero, the step advances. While it is negative, the countdown no longer runs.
int32_t g_tutorial_goal_delay = 0;
// Moves toward 100 while the exercise's goals are unmet and toward 0 once they are met.
// text_overlay uses it both as the alpha of the objective and control lists and as their slide-in
// offset.
int32_t g_tutorial_glow = 0;
float g_tutorial_glow_f = 0;

namespace {

constexpr int32_t kShipExists = -1;  // an objective line shown met while a ship is there

// flag indexes g_tutorial_goals, or is kShipExists, which objective_met tests against g_player
// instead.
struct Objective {
    const char* text;
    int32_t flag;
};
// format carries one %s, which text_overlay fills with the key name bound to control.
struct Hint {
    const char* format;
    int32_t control;
};
// step is the hands-on step; step + 1, the text page after it, still shows this overlay. goals can
// be fewer than objective_count: the first exercise needs 4 goals but lists 5 objectives, so its
// SPAWN line is shown but never required.
struct Exercise {
    int32_t step;
    const char* headline;
    const char* done;
    int32_t goals;  // flags 0..goals-1 must all be set
    Objective objectives[5];
    int32_t objective_count;
    const Hint* hints;
    int32_t hint_count;
    bool raised;  // the headline stands above the boss bar
};

const Hint kFlyHints[5] = {
    {"%s -  ROTATE LEFT", CTL_LEFT}, {"%s - ROTATE RIGHT", CTL_RIGHT}, {"%s -   ACCELERATE", CTL_UP},
    {"%s -   DECELERATE", CTL_DOWN}, {"%s -        SPAWN", CTL_ACTION},
};
const Hint kWeaponHints[3] = {
    {"%s - NEXT WEAPON", CTL_WEAPON_NEXT}, {"%s - PREV WEAPON", CTL_WEAPON_PREV}, {"%s -        FIRE", CTL_ACTION},
};
const Hint kFireHint[1] = {{"%s - FIRE", CTL_ACTION}};

const char* const kGoodWork = "GOOD WORK, LET US PROCEED!";

// The flag numbers of the first exercise match the goal indices that controls() sets: left sets 2,
// right sets 0, up sets 1, down sets 3.
const Exercise kExercises[6] = {
    {3, "TRY OUT ALL OF THE BASIC CONTROLS!", kGoodWork, 4,
     {{"! ROTATE LEFT", 2}, {"! ROTATE RIGHT", 0}, {"! ACCELERATE", 1}, {"! DECELERATE", 3}, {"! SPAWN", kShipExists}},
     5, kFlyHints, 5, false},
    {5, "TRY OUT THE FIRST FOUR WEAPONS!", kGoodWork, 4,
     {{"! FIRE WEAPON 1", 0}, {"! FIRE WEAPON 2", 1}, {"! FIRE WEAPON 3", 2}, {"! FIRE WEAPON 4", 3}},
     4, kWeaponHints, 3, false},
    {9, "TRY OUT THE TESLA CANNON!", "NOTHING HAPPENED.. WONDERING WHY?", 1, {{"! FIRE WEAPON 5", 0}}, 1, kFireHint, 1,
     false},
    {11, "SHOOT THE DRONE WITH BOTH WEAPONS!", kGoodWork, 2,
     {{"! HIT DRONE WITH WEAPON 1", 1}, {"! HIT DRONE WITH WEAPON 5", 0}}, 2, kWeaponHints, 3, true},
    {14, "FIRE THE VOID BLASTER!", kGoodWork, 1, {{"! FIRE WEAPON 6", 0}}, 1, kFireHint, 1, true},
    {18, "FIRST FIRE THE VOID BLASTER, THEN THE TESLA!", kGoodWork, 1, {{"! CREATE AN EMP", 0}}, 1, kWeaponHints, 3,
     false},
};

// The exercise of a hands-on step, or of the text step that follows it.
const Exercise* exercise_of(int32_t step, bool with_page) {
    // The steps 3, 5, 9, 11, 14 and 18 are at least two apart, so a step and its following page
    // never match two different exercises.
    for (const Exercise& e : kExercises)
        if (e.step == step || (with_page && e.step + 1 == step)) return &e;
    return nullptr;
}

bool all_met(const Exercise& e) {
    // Only flags 0..goals-1 count; other flags set in g_tutorial_goals do not affect completion.
    for (int32_t i = 0; i < e.goals; ++i)
        if (!g_tutorial_goals[i]) return false;
    return true;
}

bool objective_met(const Objective& o) { return o.flag == kShipExists ? g_player != nullptr : g_tutorial_goals[o.flag]; }

// A rotate control as on the level screen, but its quick-turn counter refills by 1 a tick here.
void rotate(int32_t ctl, int32_t& counter, float sign, int32_t goal) {
    // The goal is only recorded during step 3, so rotating in later exercises changes nothing.
    level_rotate(ctl, counter, sign, 1);
    if (g_controls[ctl].active && g_tutorial_step == 3) g_tutorial_goals[goal] = 1;
}

// Callers only call this while g_player is non-null, since ship is dereferenced without a check.
void controls() {
    Entity* ship = g_player;
    rotate(CTL_LEFT, g_quickturn_left, -1, 2);
    rotate(CTL_RIGHT, g_quickturn_right, 1, 0);
    if (g_controls[CTL_UP].active) {
        ship->thrust += 0.06f;
        if (g_tutorial_step == 3) g_tutorial_goals[1] = 1;
    }
    if (g_controls[CTL_DOWN].active) {
        ship->thrust /= 1.06f;
        // Braking divides thrust and snaps small values to zero. For example, 0.105 / 1.06 ≈
        // 0.099, which is below 0.1 and becomes 0.
        if (ship->thrust < 0.1f) ship->thrust = 0;
        if (g_tutorial_step == 3) g_tutorial_goals[3] = 1;
    }
    // Weapon selection and firing are only available from step 5 on; the flying exercise at step 3
    // ends here.
    if (g_tutorial_step <= 4) return;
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
    // Either the left mouse button or the action control fires.
    if ((mouse_b & 1) || g_controls[CTL_ACTION].active) ent_fire(ship);
}

void decorations() {
    if (!g_cfg_enviro_effects) return;
    if (math_rand(100) < 2) spawn_ambient_cloud();
    spawn_tutorial_glimmer_b();
    spawn_tutorial_glimmer_a();
}

// Returns false when the exercise was completed: the frame ends there.
bool play_road() {
    Entity* drone = g_tutorial_drone;
    // The drone is made the boss only at step 11, so the boss bar only shows for that exercise.
    g_boss = drone && g_tutorial_step == 11 ? drone : nullptr;
    // Its shield is refilled every frame, so the drone takes hits without ever being destroyed.
    if (drone) drone->shield = drone->shown_shield = 100;
    if (g_player && g_tutorial_step > 13) g_player->angle = g_player->target_angle = 0;
    if (g_tick) {
        decorations();
        if (!g_player) g_menu_request = MENU_RESPAWN;
        if (g_emp_timer != 0) {
            uint32_t t = static_cast<uint32_t>(g_emp_timer);
            // A blip plays each time the countdown crosses a multiple of 60. At t = 120, 120/60 =
            // 2 and 119/60 = 1, so it plays; at t = 119, both give 1, so it does not.
            if (t / 60 != (t - 1) / 60) snd_play("blip", 1);
            g_emp_timer -= 1;
        }
        if (tutorial_goals_met(g_tutorial_step) && g_tutorial_goal_delay >= 0) {
            g_tutorial_goal_delay -= 1;
            if (g_tutorial_goal_delay < 0) {
                g_tutorial_step += 1;
                g_menu_state = MENU_NONE;
                g_menu_request = MENU_TUTORIAL_PAGE;
                // Clearing the action control keeps the press that finished the exercise from also
                // acting on the page that follows.
                ctl_clear(CTL_ACTION);
                g_input_mode = INPUT_MODE_MENU;
                // The rest of the frame, including the overlay, is skipped on the tick the step
                // changes.
                return false;
            }
        }
        if (g_controls[CTL_CANCEL].active || g_controls[CTL_PAUSE_CANCEL].active) g_menu_request = MENU_PAUSE;
        if (g_player) controls();
    }
    if (g_player && g_tutorial_step > 4 && g_tick && g_mouse_wheel != 0) {
        if (g_mouse_wheel > 0)
            level_weapon_prev();
        else
            level_weapon_next();
        g_hud_weapon_bar_state = 1;
        // The wheel delta is consumed so one notch changes the weapon once. Wheel up selects the
        // previous weapon; wheel down selects the next.
        g_mouse_wheel = 0;
    }
    ent_process_all(g_tick);
    flash_draw(g_tick);
    hud_draw();
    return true;
}

void menu_road() {
    const bool respawn = g_menu_state == MENU_RESPAWN;
    if (g_tick) ent_cache_one();
    // During a respawn, entities keep moving only when environment effects are on; otherwise they
    // are processed with 0 and stay frozen.
    ent_process_all(respawn && g_cfg_enviro_effects ? g_tick : 0);
    flash_draw(0);
    if (respawn) {
        if (g_tick) decorations();
        // The tutorial never consults the lives: the ship lost is given back before the next can go.
        g_lives = kTutorialLives;
        level_overlay_draw();
    }
    hud_draw();
    gui_update(g_tick);
    // Pause can only be requested once the menu fade has reached 100.
    if (g_menu_fade == 100 && (g_controls[CTL_CANCEL].active || g_controls[CTL_PAUSE_CANCEL].active))
        g_menu_request = MENU_PAUSE;
    if (!respawn) draw_pointer();
    if (!g_tick) return;
    if (respawn) {
        g_input_mode = INPUT_MODE_GAME;
        level_respawn_cursor_step();
    } else {
        menu_navigate();
    }
}

void text_overlay() {
    const float m = g_menu_alpha;
    Font* font1 = res_slot_get(&g_slot_font1);
    const bool respawn = g_menu_state == MENU_RESPAWN;
    if (g_gl_ready) {
        if (respawn) {
            glColor4f(1, 1, 1, 1);
            font_print(font1, 320, 460, 1.0f, FONT_CENTER, "%s", kExercises[0].headline);
        } else {
            glColor4f(1 - m, 1 - m, 1, 1 - m);
        }
    }
    const Exercise* e = exercise_of(g_tutorial_step, true);
    if (!e) return;
    const bool met = all_met(*e);
    if (g_tick) {
        int32_t glow = g_tutorial_glow;
        if (!met) {
            // Unmet goals ease glow up by a tenth of the remaining gap plus 1: 0 becomes 1, and 50
            // becomes 56. Met goals shrink it by a tenth minus 1, so 100 becomes 89.
            glow = static_cast<int32_t>((100 - glow) * 0.1 + 1 + glow);
            if (glow > 100) glow = 100;
        } else {
            glow = static_cast<int32_t>(glow * 0.9) - 1;
            if (glow < 0) glow = 0;
        }
        g_tutorial_glow = glow;
        g_tutorial_glow_f = 1 - glow / 100.0f;
    }
    if (!g_gl_ready) return;
    const float g = g_tutorial_glow / 100.0f;
    // Raised headlines rise by up to 30 as g_screen_alpha grows, clearing the boss bar.
    const float y = e->raised ? 460 - g_screen_alpha * 30 : 460;
    font_print(font1, 320, y, 1.0f, FONT_CENTER, "%s", met ? e->done : e->headline);
    Font* font2 = res_slot_get(&g_slot_font2);
    glColor4f(g, g, 1, g);
    font_print(font2, 10, 290, 1.0f, FONT_LEFT, "%s", "OBJECTIVES");
    font_print(font2, 630, 290, 1.0f, FONT_RIGHT, "%s", "CONTROLS");
    // At glow 100 the objectives start at x 10; at 0 they sit at x −90, off the left edge.
    const float ox = static_cast<float>(g_tutorial_glow - 90);
    for (int32_t i = 0; i < e->objective_count; ++i) {
        if (objective_met(e->objectives[i]))
            glColor4f(g, 0, 0, g);
        else
            glColor4f(g, g, 1, g);
        font_print(font2, ox, 320.0f + 20 * i, 1.0f, FONT_LEFT, "%s", e->objectives[i].text);
    }
    glColor4f(g, g, 1, g);
    // At glow 100 the hints end at x 630; at 0 they end at x 730, off the right edge.
    const float hx = static_cast<float>(730 - g_tutorial_glow);
    for (int32_t i = 0; i < e->hint_count; ++i) {
        const Hint& h = e->hints[i];
        font_print(font2, hx, 320.0f + 20 * i, 1.0f, FONT_RIGHT, h.format, ctl_key_name(g_controls[h.control].code));
    }
    glColor4f(1, 1, 1, 1);
}

}  // namespace

int32_t tutorial_goals_met(int32_t step) {
    const Exercise* e = exercise_of(step, false);
    // Only the hands-on step itself counts, not the text page after it.
    return e && all_met(*e) ? 1 : 0;
}

void draw_tutorial_background() {
    const AnimationFrame* f = hud_frame(res_slot_get(&g_slot_tutobg), 0);
    if (!g_gl_ready || !f) return;
    // Blending is off so the background is drawn opaque.
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    if (g_cfg_arcade_mode)
        hud_frame_quad(f, 0, 0, 810, 480);
    else
        hud_frame_quad(f, -170, 0, 640, 480);
    glEnable(GL_BLEND);
}

void screen_tutorial() {
    draw_tutorial_background();
    // The exercise only plays when no menu is open or requested; otherwise the menu path draws the
    // scene.
    if (g_menu_state == MENU_NONE && g_menu_request == MENU_NONE) {
        if (!play_road()) return;
    } else {
        menu_road();
    }
    text_overlay();
}
