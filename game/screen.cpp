// The screen switch, the menu-screen controls step, the main-menu and game-over screens.
#include <allegro.h>
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/list.h"
#include "engine/msg.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/hiscore.h"
#include "game/hud.h"
#include "game/level.h"
#include "game/results.h"
#include "game/screen.h"
#include "game/story.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"

namespace {

// One row per screen id, read by game_set_screen: the frame function it installs as g_frame_fn,
// the music name it passes to snd_play, the input mode, and the wrap and clear flags it copies
// into g_wrap_enabled and g_clear_screen.
struct ScreenInfo {
    FrameFn fn;
    const char* music;
    uint8_t input_mode;
    uint8_t wrap;
    uint8_t clear;
};

// Indexed directly by ScreenId, so the rows must stay in the enum's order, intro at 0 through
// ending at 9. The world-complete and level-complete rows are identical; game_set_screen tells
// them apart only through g_world_complete.
const ScreenInfo kScreens[10] = {
    {screen_intro, "intro", INPUT_MODE_MENU, 0, 1},
    {screen_level, "world1", INPUT_MODE_GAME, 1, 0},
    {screen_main_menu, "mainmenu", INPUT_MODE_MENU, 1, 0},
    {screen_world_map, "worldmap", INPUT_MODE_MENU, 1, 0},
    {screen_tutorial, "tutorial", INPUT_MODE_GAME, 1, 0},
    {screen_level_complete, "lcomp", INPUT_MODE_MENU, 1, 0},
    {screen_level_complete, "lcomp", INPUT_MODE_MENU, 1, 0},
    {screen_game_over, "gameover", INPUT_MODE_MENU, 1, 0},
    {screen_hiscore_entry, "hiscore", INPUT_MODE_MENU, 0, 0},
    {screen_ending, "ending", INPUT_MODE_MENU, 0, 1},
};

// Puts the story fade back to 640 and the phase and page to 0; most screens call this on entry.
void story_fresh() {
    g_story_fade = 640;
    g_story_phase = 0;
    g_story_page = 0;
}

// The HUD, the level-end sweep and the spawn point as a level or the tutorial starts them.
void play_fresh() {
    g_hud_weapon_bar_offset = -40;
    g_hud_weapon_bar_state = 0;
    g_hud_hull_fade = g_hud_shield_fade = g_hud_weapon_fade = 0;
    g_screen_alpha = 0;
    g_level_end_progress = 0;
    // The spawn point starts at the centre of the 640 by 480 screen.
    g_spawn_x = 320;
    g_spawn_y = 240;
    g_emp_timer = 0;
}

// A full-screen picture with blending off.
void draw_opaque_frame(Animation* anim, int32_t frame) {
    const AnimationFrame* f = hud_frame(anim, frame);
    // Nothing is drawn when GL is not ready or the frame is missing.
    if (!g_gl_ready || !f) return;
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    hud_frame_quad(f, 0, 0, 640, 480);
    // Blending is switched back on so later draws blend as usual.
    glEnable(GL_BLEND);
}

// The slider's bound setting, 0..255.
int32_t* slider_value(GuiElement* el) { return static_cast<int32_t*>(el->value); }

// Every slider change reapplies the volumes. Only the sound-volume slider, found by comparing its
// bound pointer with &g_cfg_sound_vol, plays "guisel" so the new level can be heard.
void slider_changed(GuiElement* el) {
    snd_apply_volumes();
    if (slider_value(el) == &g_cfg_sound_vol) snd_play("guisel", 1);
}

// Left (step -1) or Right (+1) on the selected element.
void cycle_selected(int32_t ctl, int32_t step) {
    GuiElement* el = g_menu_selected;
    // Does nothing unless the control is active and an element is selected.
    if (!g_controls[ctl].active || !el) return;
    switch (el->type) {
        case GUI_RESOLUTION:
            g_menu_res_choice += step;
            // The resolution choice runs 1..8 and wraps at both ends: 1 stepped by -1 gives 0,
            // which becomes 8, and 8 stepped by +1 gives 9, which becomes 1.
            if (g_menu_res_choice <= 0) g_menu_res_choice = 8;
            if (g_menu_res_choice > 8) g_menu_res_choice = 1;
            // Clearing the whole control makes one press step the choice once, unlike the slider
            // below.
            ctl_clear(ctl);
            snd_play("guisel", 1);
            break;
        case GUI_PARTICLES:
            g_menu_particle_choice += step;
            // The particle choice wraps the same way within 1..3.
            if (g_menu_particle_choice <= 0) g_menu_particle_choice = 3;
            if (g_menu_particle_choice > 3) g_menu_particle_choice = 1;
            ctl_clear(ctl);
            snd_play("guisel", 1);
            break;
        case GUI_SLIDER: {
            int32_t* v = slider_value(el);
            if (!v) break;
            *v += step;
            // The value is clamped to 0..255, so 255 stepped by +1 stays at 255.
            if (*v < 0) *v = 0;
            if (*v > 255) *v = 255;
            // Only the latch: a held key goes on moving the slider every tick.
            g_controls[ctl].latch = 0;
            slider_changed(el);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Always returns 1. Asking for the screen already shown returns at once and resets nothing. Any id
// above 9 falls back to the intro. Images are freed when dynamic resources are on, and every
// entity is cleared before the new screen's settings are installed.
int32_t game_set_screen(uint8_t id) {
    if (id == g_screen) return 1;
    if (id > 9) id = SCREEN_INTRO;
    if (g_cfg_dynamic_resources) game_free_images();
    ent_clear_all();
    const ScreenInfo& s = kScreens[id];
    g_input_mode = s.input_mode;
    // The high-score entry screen switches to typing input when that option is set.
    if (id == SCREEN_HISCORE_ENTRY && g_cfg_hiscore_typing) g_input_mode = INPUT_MODE_TYPING;
    g_wrap_enabled = s.wrap;
    g_clear_screen = s.clear;
    g_frame_fn = s.fn;
    g_screen = id == SCREEN_WORLD_COMPLETE ? static_cast<uint8_t>(SCREEN_LEVEL_COMPLETE) : id;
    switch (id) {
        case SCREEN_INTRO:
            g_screen_ticks = 0;
            g_world = 0;
            story_fresh();
            break;
        case SCREEN_LEVEL:
            play_fresh();
            g_screen_ticks = 0;
            g_clear_clock_ticks = 0;
            g_level_time = 0;
            g_quickturn_left = g_quickturn_right = 0;
            break;
        case SCREEN_MAIN_MENU:
            story_fresh();
            break;
        case SCREEN_WORLD_MAP:
            story_fresh();
            worldmap_setup(0);
            break;
        case SCREEN_TUTORIAL:
            play_fresh();
            g_boss = nullptr;
            g_carried_hull = g_carried_shield = 100;
            break;
        case SCREEN_WORLD_COMPLETE:
        case SCREEN_LEVEL_COMPLETE:
            g_results_ticks = 0;
            // This flag is the only thing that separates a world-complete entry from a
            // level-complete one.
            g_world_complete = id == SCREEN_WORLD_COMPLETE ? 1 : 0;
            story_fresh();
            g_screen_alpha = 0;
            break;
        case SCREEN_GAME_OVER:
            g_results_ticks = 0;
            story_fresh();
            g_screen_alpha = 0;
            break;
        case SCREEN_HISCORE_ENTRY:
            g_results_ticks = 0;
            g_arcade_countdown = 2460;
            story_fresh();
            g_screen_alpha = 0;
            // The name buffer, cursor and wheel selection start empty, so each entry begins with a
            // blank name.
            std::memset(g_name_entry, 0, sizeof g_name_entry);
            g_name_cursor = 0;
            g_name_wheel_sel = 0;
            break;
        case SCREEN_ENDING:
            // The ending starts on story page 1, not the 0 that story_fresh sets.
            g_story_page = 1;
            g_screen_ticks = 0;
            g_story_fade = 640;
            g_story_phase = 0;
            g_world = 0;
            worldmap_setup(0);
            // screen_game_over checks this flag and, on its next frame, goes straight to the main
            // menu.
            g_ending_reached = 1;
            break;
        default:
            break;
    }
    // A missing music file is only reported; the switch stands and the function still returns 1.
    // snprintf cuts the message off at 63 characters.
    if (!snd_play(s.music, 0)) {
        char text[64];
        std::snprintf(text, sizeof text, "Unable to load music:\n%s.qar\n", s.music);
        msg_output(MSG_INFO, "%s", text);
    }
    return 1;
}

static void nav_up() {
    if (g_controls[CTL_UP].active) {
        if (g_menu_selected) gui_select_prev(g_menu_selected->index);
        // The control is cleared even when nothing is selected, so a press never carries over to
        // the next tick.
        ctl_clear(CTL_UP);
    }
}

static void nav_down() {
    if (g_controls[CTL_DOWN].active) {
        if (g_menu_selected) gui_select_next(g_menu_selected->index);
        ctl_clear(CTL_DOWN);
    }
}

static void nav_activate() {
    // Enter is read straight from Allegro's key array and zeroed there, so it activates only once.
    if (g_controls[CTL_ACTION].active || key[KEY_ENTER]) {
        gui_activate(g_menu_selected);
        ctl_clear(CTL_ACTION);
        key[KEY_ENTER] = 0;
    }
}

void menu_navigate() {
    nav_up();
    nav_down();
    nav_activate();
}

// The order of steps is up, mouse slider drag, Left/Right cycles, down, activate, then back.
void menu_screen_controls() {
    nav_up();
    GuiElement* sel = g_menu_selected;
    // The drag applies only while the left button is held on the slider that was pressed and the
    // mouse is within the slider's rows.
    if ((mouse_b & 1) && sel && sel->type == GUI_SLIDER && g_menu_pressed == sel && slider_value(sel) &&
        g_mouse_y >= sel->y && g_mouse_y <= sel->y + sel->h) {
        *slider_value(sel) = static_cast<int32_t>(math_clamp(0, g_mouse_x - (sel->x + sel->w - 255), 255));
        slider_changed(sel);
    }
    cycle_selected(CTL_LEFT, -1);
    cycle_selected(CTL_RIGHT, 1);
    nav_down();
    nav_activate();
    // Cancel or Escape activates the back element if there is one. Both inputs are cleared either
    // way.
    if (g_controls[CTL_PAUSE_CANCEL].active || key[KEY_ESC]) {
        if (g_menu_back) gui_activate(g_menu_back);
        ctl_clear(CTL_PAUSE_CANCEL);
        key[KEY_ESC] = 0;
    }
}

void draw_main_menu_backdrop() {
    Animation* wbo = res_slot_get(&g_slot_gui_wbo);
    if (!g_gl_ready || !wbo) return;
    draw_opaque_frame(wbo, 4);
    // The dark panels' alpha follows g_menu_fade divided by 130.
    glColor4f(0, 0, 0, g_menu_fade / 130);
    if (!g_cfg_arcade_mode) {
        float b = g_menu_state == MENU_MAIN ? 400.0f : 455.0f;
        // At g_menu_alpha 1 the right panel covers x 470..640. At 0 it has slid 170 to the right,
        // to 640..810, fully off screen.
        float slide = 170 * (1 - g_menu_alpha);
        hud_plain_quad(470 + slide, 0, 640 + slide, b);
        hud_plain_quad(0, b, 640, 480);
    }
    const AnimationFrame* tf = hud_frame(wbo, 6);
    // Without the title frame only the backdrop and panels are drawn.
    if (!tf) return;
    const AnimationFrame& t = *tf;
    float cx = g_cfg_arcade_mode ? 320.0f : 230.0f;
    float hw = t.width / 2.0f, hh = t.height / 2.0f;
    if (g_cfg_arcade_mode) {
        // In arcade mode the half sizes are rounded down by integer division, so a width of 301
        // gives 150 rather than 150.5.
        hw = static_cast<float>(t.width / 2);
        hh = static_cast<float>(t.height / 2);
    }
    glColor4f(1, 1, 1, 1);
    hud_frame_quad(&t, cx - hw, 40 - hh, cx + hw, 40 + hh);
    // The echo shows only while sin(g_phase) is positive. Its alpha 0.5 - |cos|/2 is strongest
    // where cos is 0.
    if (std::sin(g_phase) > 0) {
        float c = std::cos(g_phase);
        glColor4f(1, 1, 1, 0.5f - std::fabs(c) / 2);
        static const float kEcho[3][2] = {{1.9f, 3}, {1.8f, 6}, {1.7f, 10}};
        for (const auto& e : kEcho) {
            float k = e[0], a = e[1];
            // Each copy has a half size of width/k, so k 1.9, 1.8 and 1.7 draw it slightly larger
            // than the title. The copies are shifted sideways by 3, 6 and 10 times cos(g_phase).
            hud_frame_quad(&t, cx - t.width / k + a * c, 40 - t.height / k, cx + t.width / k + a * c, 40 + t.height / k);
        }
    }
}

void draw_game_over_backdrop() { draw_opaque_frame(res_slot_get(&g_slot_gameover), 0); }

void screen_main_menu() {
    draw_main_menu_backdrop();
    gui_update(g_tick);
    // The entity cache advances one step only on tick frames.
    if (g_tick) ent_cache_one();
    if (g_frame_fn == screen_main_menu) draw_pointer();
    // Frames without a tick stop here unless the frame function has just become the level or the
    // tutorial.
    if (!g_tick && g_frame_fn != screen_level && g_frame_fn != screen_tutorial) return;
    if (g_frame_fn == screen_main_menu) menu_screen_controls();
    // If g_frame_fn became screen_tutorial without a switch, g_screen is still the menu, so this
    // call runs the tutorial's entry resets. If the switch has already run, the call returns at
    // once.
    if (g_frame_fn == screen_tutorial) game_set_screen(SCREEN_TUTORIAL);
}

void screen_game_over() {
    // Once the ending has been reached, the next game-over frame clears the flag and goes to the
    // main menu without drawing anything.
    if (g_ending_reached) {
        g_menu_request = MENU_MAIN;
        g_ending_reached = 0;
        ent_clear_all();
        if (game_set_screen(SCREEN_MAIN_MENU) == 1) {
            g_menu_fade = 0;
            fade_set(1, 1, 1, 1);
        }
        return;
    }
    draw_game_over_backdrop();
    if (g_tick) ent_cache_one();
    gui_update(g_tick);
    if (g_menu_state != MENU_NONE) draw_pointer();
    if (g_tick) {
        // In arcade mode with no continues left, the insert-coin menu is requested unless entry to
        // the map has already been asked for.
        if (g_cfg_arcade_mode && g_continues == 0) {
            if (g_menu_request != MENU_ENTER_MAP && g_frame_fn == screen_game_over) g_menu_request = MENU_INSERT_COIN;
        } else if (g_menu_state != MENU_CONTINUE && g_frame_fn == screen_game_over) {
            // Outside arcade mode, no continues means giving up. Any remaining case has continues
            // left and asks for the continue menu.
            if (!g_cfg_arcade_mode && g_continues == 0) {
                menu_give_up();
                g_menu_fade = 0;
            } else {
                g_menu_request = MENU_CONTINUE;
            }
        }
        // The screen fades in by 0.03 a tick, reaching full after 34 ticks.
        g_screen_alpha += 0.03f;
        if (g_screen_alpha > 1) g_screen_alpha = 1;
        if (g_menu_state != MENU_NONE) {
            menu_navigate();
        }
    }
    if (g_menu_request == MENU_TO_MAIN) {
        game_set_screen(SCREEN_MAIN_MENU);
        g_menu_fade = 0;
    }
    // Once the frame function has moved away from this screen, the fade is reset to full white.
    if (g_frame_fn != screen_game_over) fade_set(1, 1, 1, 1);
}
