// The story pages: the intro (logo, 15 pages, F1 preview of the ending) and the ending (12 pages,
// the fade to black, the verdict menus over the sepia screen).
#include <allegro.h>
#include <GL/gl.h>

#include <cstring>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/hiscore.h"
#include "game/hud.h"
#include "game/results.h"
#include "game/screen.h"
#include "game/spawn.h"
#include "game/story.h"
#include "menu/gui.h"
#include "menu/menu.h"

// g_story_page counts pages from 0, which is the logo. g_story_phase is the step within a page: 0
// in, 1 hold, 2 out on text pages, and a counter on the ending's fade pages. The two line indices
// bound the current page's lines in its table, both inclusive.
int32_t g_story_page = 0;
int32_t g_story_phase = 0;
int32_t g_story_first_line = 0, g_story_last_line = 0;

// Pages are runs of lines split by "-page-" and closed by "-end-". Page 1 is the lines before the
// first separator, so the 14 separators here make the 15 pages that intro_story_pages shows. Empty
// strings are blank rows that still take 20 pixels.
const char* const g_intro_pages[] = {
    "3512 AD",
    "-page-",
    "THE BEGINNING OF THE END",
    "-page-",
    "EARTH IS DYING.",
    "A SHIP OF SETTLERS LEAVES IT FOR",
    "A DISTANT PLANET, ONE SO MUCH",
    "LIKE HOME THAT THEY NAME IT",
    "NEW HOPE.",
    "-page-",
    "YEARS LATER, ON THE FAR SIDE OF",
    "NEW HOPE, SCIENTISTS UNEARTH AN",
    "ARTIFACT THAT NO HUMAN HAND",
    "COULD HAVE MADE.",
    "ITS SURFACE IS COVERED WITH",
    "GLYPHS LIKE AN ANCIENT SCRIPT.",
    "-page-",
    "THE GLYPHS ARE DECIPHERED:",
    "",
    "\"HERE SLEEPS A RACE CAST OUT",
    "FROM THE STARS. LET NO ONE",
    "WAKE THEM.\"",
    "-page-",
    "CURIOSITY WINS OVER CAUTION.",
    "THE SCIENTISTS STUDY THE",
    "ARTIFACT DAY AND NIGHT,",
    "SEARCHING FOR A WAY TO",
    "AWAKEN ITS POWER.",
    "-page-",
    "AT LAST THEY SUCCEED.",
    "THE ARTIFACT HUMS, THEN BURNS",
    "WITH A BLINDING LIGHT.",
    "",
    "FROM THE LIGHT, ALIEN ENTITIES",
    "TAKE SHAPE.",
    "-page-",
    "THE ENTITIES DO NOT COME IN",
    "PEACE. THEY TURN ON THE AWAY",
    "TEAM AT ONCE, AND ONLY A",
    "HANDFUL OF SCIENTISTS ESCAPE",
    "WITH THEIR LIVES.",
    "-page-",
    "THE SURVIVORS UNDERSTAND TOO",
    "LATE: THE ARTIFACT WAS NO",
    "TREASURE BUT A PRISON, AND",
    "THEY HAVE OPENED ITS DOOR.",
    "",
    "THEY FLEE BACK TO EARTH.",
    "-page-",
    "BUT THE ALIENS FOLLOW.",
    "",
    "THEIR FLEET DARKENS THE SKY",
    "ABOVE EARTH, AND THE CITIES",
    "BURN ONE AFTER ANOTHER.",
    "",
    "NOTHING CAN STOP THEM.",
    "-page-",
    "WITHIN MONTHS EARTH FALLS.",
    "",
    "YET IN THE RUINS THE LAST",
    "FREE PEOPLE GATHER AND FORM A",
    "RESISTANCE MOVEMENT, SWORN TO",
    "TAKE BACK THEIR WORLD.",
    "-page-",
    "FROM THE WRECKS OF ALIEN CRAFT",
    "THE RESISTANCE BUILDS A SHIP",
    "LIKE NO OTHER.",
    "",
    "ALL IT NEEDS NOW IS A PILOT",
    "BRAVE ENOUGH TO FLY IT.",
    "-page-",
    "THEY CHOOSE YOU.",
    "",
    "A FORMER FIGHTER PILOT, ONE OF",
    "THE FEW WHO SURVIVED THE WAR.",
    "-page-",
    "YOU ARE THE LAST HOPE OF MANKIND.",
    "EVERYTHING NOW RESTS ON YOU.",
    "",
    "\"BRING THE FIGHT TO THEM,",
    "PILOT. AND BRING US BACK",
    "OUR HOME.\"",
    "-page-",
    "THE SHIP IS READY.",
    "",
    "BOARD HER AND TAKE TO THE SKY",
    "",
    "..THE SOLVAR.",
    "-end-",
};

// Same layout: 11 separators make the 12 pages that ending_pages shows.
const char* const g_ending_pages[] = {
    "THE ATTACK ON THE ALIEN",
    "OVERLORD HAS SUCCEEDED.",
    "SHE IS NO MORE.",
    "-page-",
    "WITH HER DOWNFALL THE",
    "REMAINING ALIENS LOSE THEIR",
    "WILL, AND THEIR SHIPS FALL",
    "FROM THE SKIES.",
    "-page-",
    "THE WAR IS OVER.",
    "",
    "AGAINST ALL ODDS, MANKIND",
    "IS STILL FREE.",
    "-page-",
    "\"WELL DONE, PILOT. COME HOME.\"",
    "THE AUTOPILOT OF THE SOLVAR",
    "TAKES YOU BACK TO EARTH.",
    "-page-",
    "CONGRATULATIONS!",
    "-page-",
    "THE INVASION HAS BEEN PUSHED",
    "BACK AND MANKIND IS SAVED.",
    "",
    "EARTH CAN BEGIN TO HEAL.",
    "-page-",
    "YOUR NAME WILL GO DOWN IN",
    "HISTORY, AND THE WORLD HAS",
    "ONLY ONE THING LEFT TO SAY",
    "TO YOU:",
    "-page-",
    "THANK YOU.",
    "-page-",
    "THE SOLVAR TEAM THANKS YOU",
    "FOR PLAYING, AND FOR ALL",
    "YOUR SUPPORT.",
    "-page-",
    "INDEPENDENT DEVELOPERS LIVE",
    "ON THE SUPPORT OF THEIR PLAYERS.",
    "-page-",
    "IF YOU ENJOYED THIS GAME,",
    "PLEASE TELL YOUR FRIENDS",
    "ABOUT OUR GAMES.",
    "-page-",
    "THANKS AGAIN!",
    "",
    "THE SOLVAR TEAM",
    "SOLVAR GAMES",
    "-end-",
};

namespace {

bool is_line(const char* line, const char* what) { return std::strcmp(line, what) == 0; }

// Frame 0 of "intro" centred at (320, 300): full height, or half height for the reflection.
void intro_picture(float alpha, bool half) {
    const AnimationFrame* f = hud_frame(res_slot_get(&g_slot_intro), 0);
    if (!g_gl_ready || !f) return;
    glBindTexture(GL_TEXTURE_2D, f->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glColor4f(1, 1, 1, alpha);
    // With half set, hh is a quarter of the frame height, so the picture is squashed to half
    // height around y 300; a 200-pixel frame spans 250..350.
    float hw = f->width / 2.0f, hh = (half ? f->height / 2.0f : static_cast<float>(f->height)) / 2.0f;
    hud_frame_quad(f, 320 - hw, 300 - hh, 320 + hw, 300 + hh);
}

// A full-width quad from y1 in colour c1 to y2 in colour c2 (texturing as the caller left it).
void band(float y1, const float* c1, float y2, const float* c2) {
    glBegin(GL_QUADS);
    glColor4fv(c1);
    glVertex3f(0, y1, -1.01f);
    glVertex3f(640, y1, -1.01f);
    glColor4fv(c2);
    glVertex3f(640, y2, -1.01f);
    glVertex3f(0, y2, -1.01f);
    glEnd();
}

void page_reflection() { intro_picture(0.2f, true); }

// The colour of a page coming in or going out: from a red tint to white, transparent at 640.
void page_colour(float f) {
    if (!g_gl_ready) return;
    // c drives both colour and alpha: f 640 gives fully transparent red, f 320 gives (1, 0.5, 0.5,
    // 0.5), and f 0 gives opaque white.
    float c = 1 - f / 640;
    glColor4f(1, c, c, c);
}

void draw_lines(const char* const* table, float offset) {
    Font* font = res_slot_get(&g_slot_font1);
    if (!g_gl_ready) return;
    for (int32_t i = g_story_first_line; i <= g_story_last_line; ++i)
        font_print(font, 320, story_line_y(g_story_first_line, g_story_last_line, i, offset), 1.0f,
                   FONT_CENTER | FONT_VCENTER, table[i]);
}

// One text page of a table: fade in from below, hold, rise out; then the next page.
void text_page(const char* const* table) {
    float& f = g_story_fade;
    switch (g_story_phase) {
        case 0:
            // Lines are looked up only while f is above 639, which holds only when a page starts.
            // Phase 2 and logo_page both leave f at 640; a page entered any other way shows the
            // previous page's lines.
            if (f > 639) story_page_lines(table, g_story_page, &g_story_first_line, &g_story_last_line);
            page_colour(f);
            // An offset of f / 20 starts the text 32 pixels low and slides it up as f shrinks.
            draw_lines(table, f / 20);
            if (g_tick) {
                // f loses a tenth each tick, so falling from 640 to below 0.01 takes about 106
                // ticks.
                f = static_cast<float>(f * 0.9);
                if (f < 0.01) {
                    f = 0;
                    g_story_phase = 1;
                }
            }
            break;
        case 1:
            if (g_gl_ready) glColor4f(1, 1, 1, 1);
            draw_lines(table, 0);
            if (g_tick) {
                f += 1;
                // The hold lasts 136 ticks while f counts from 0 past 135.
                if (f > 135) {
                    f = 0;
                    g_story_phase = 2;
                }
            }
            break;
        default:
            page_colour(f);
            draw_lines(table, -f / 20);
            if (g_tick) {
                // The added 0.05 lifts f off zero (the first step gives 0.0525). Growth of 5% a
                // tick then carries it past 640, while the text rises up to 32 pixels and fades to
                // transparent red.
                f = static_cast<float>((f + 0.05) * 1.05);
                if (f > 640) {
                    f = 640;
                    // Leaving f at 640 in phase 0 makes the next call load the new page's lines.
                    g_story_page += 1;
                    g_story_phase = 0;
                }
            }
            break;
    }
}

// The maker's logo, page 0 of the intro.
void logo_page() {
    float& f = g_story_fade;
    // The motion is the same as in text_page, but centred on y 240; it comes in more slowly (f *
    // 0.95) and holds for 60 ticks.
    float dy = g_story_phase == 0 ? f / 20 : g_story_phase == 1 ? 0 : -f / 20;
    const AnimationFrame* logo = hud_frame(res_slot_get(&g_slot_pc_logo), 0);
    if (g_gl_ready && logo) {
        if (g_story_phase == 1)
            glColor4f(1, 1, 1, 1);
        else
            page_colour(f);
        glBindTexture(GL_TEXTURE_2D, logo->texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        float hw = logo->width / 2.0f, hh = logo->height / 2.0f;
        hud_frame_quad(logo, 320 - hw, 240 + dy - hh, 320 + hw, 240 + dy + hh);
    }
    // The logo is drawn on every call, but it moves only on ticks.
    if (!g_tick) return;
    switch (g_story_phase) {
        case 0:
            f = static_cast<float>(f * 0.95);
            if (f < 0.01) {
                f = 0;
                g_story_phase = 1;
            }
            break;
        case 1:
            f += 1;
            if (f > 60) {
                f = 0;
                g_story_phase = 2;
            }
            break;
        default:
            f = static_cast<float>((f + 0.01) * 1.05);
            if (f > 640) {
                f = 640;
                // This hands over to page 1 with f at 640, the state text_page needs to load its
                // lines.
                g_story_page = 1;
                g_story_phase = 0;
            }
            break;
    }
}

// Leaving for the main menu with the confirmation's clearing and white flash.
void to_main_menu() {
    // Nothing is cleared unless the switch succeeds. Clearing the inputs keeps the press that left
    // the screen from also acting on the main menu.
    if (game_set_screen(SCREEN_MAIN_MENU) != 1) return;
    ctl_clear(CTL_CANCEL);
    ctl_clear(CTL_ACTION);
    ctl_clear(CTL_PAUSE_CANCEL);
    // key is Allegro's key-state array; zeroing this entry drops the held Enter.
    key[KEY_ENTER] = 0;
    fade_set(1, 1, 1, 1);
}

bool start_input() {
    return g_controls[CTL_CANCEL].active || g_controls[CTL_ACTION].active || g_controls[CTL_PAUSE_CANCEL].active ||
           key[KEY_ENTER];
}

// The arcade player's confirmation on the sepia screen.
void arcade_confirm() {
    if (!g_controls[CTL_ACTION].active && !key[KEY_ENTER]) return;
    // The highlighted button is activated as if it were pressed.
    gui_activate(g_menu_selected);
    ctl_clear(CTL_ACTION);
    key[KEY_ENTER] = 0;
}

}  // namespace

// Each "-page-" at i bumps count: when count reaches page, last becomes i - 1; otherwise the next
// page starts at i + 1. For intro page 2, the separator at index 1 sets first to 2 and the one at
// index 3 sets last to 2, giving the single line "THE BEGINNING OF THE END". A page beyond the
// last separator ends at "-end-", so every table must close with it. Page 0 never matches count
// and reads as the last page.
void story_page_lines(const char* const* table, int32_t page, int32_t* first, int32_t* last) {
    int32_t count = 0;
    *first = 0;
    for (int32_t i = 0;; ++i) {
        if (is_line(table[i], "-end-")) {
            *last = i - 1;
            return;
        }
        if (is_line(table[i], "-page-")) {
            if (++count == page) {
                *last = i - 1;
                return;
            }
            *first = i + 1;
        }
    }
}

float story_line_y(int32_t first, int32_t last, int32_t i, float offset) {
    // A block is centred on y 240 in 20-pixel rows: three lines with first 4 and last 6 sit at
    // 220, 240 and 260, plus the offset.
    return static_cast<float>(240 - (last - first) * 10 + (i - first) * 20) + offset;
}

void draw_intro_background() {
    if (g_gl_ready) {
        // The gradient runs from dark red at the top to orange at 240 to black at 380. It is drawn
        // untextured and without blending, so it is opaque.
        static const float kTop[4] = {0.5f, 0, 0, 1}, kMid[4] = {1, 0.5f, 0, 1}, kBlack[4] = {0, 0, 0, 1};
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        band(0, kTop, 240, kMid);
        band(240, kMid, 380, kBlack);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        // Additive blending lets the picture brighten the gradient beneath it.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    intro_picture(0.6f, false);
    if (!g_gl_ready) return;
    // Normal alpha blending is restored for the dark band and for the caller's later drawing.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    static const float kClear[4] = {0, 0, 0, 0}, kDark[4] = {0, 0, 0, 1};
    // This band darkens from clear at 290 to black at 480, over the lower part of the picture.
    band(290, kClear, 480, kDark);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

void draw_ending_background() { draw_intro_background(); }

void intro_story_pages() {
    page_reflection();
    // Page 0 is the logo and pages 1..15 are intro text; page 16 and beyond calls to_main_menu,
    // which is retried on each call until the switch succeeds.
    if (g_story_page <= 0)
        logo_page();
    else if (g_story_page <= 15)
        text_page(g_intro_pages);
    else
        to_main_menu();
    if (g_gl_ready) glColor4f(1, 1, 1, 1);
}

void ending_pages() {
    page_reflection();
    if (g_story_page <= 12) {
        int32_t before = g_story_page;
        text_page(g_ending_pages);
        // The ending particle is spawned only on the tick the page turns from 1 to 2.
        if (before == 1 && g_story_page == 2) spawn_ending_particle();
    } else if (g_story_page == 13) {
        // The phase rises by 4 each tick, so the black overlay reaches full opacity after 150
        // ticks (600 / 4).
        if (g_tick) g_story_phase += 4;
        if (g_gl_ready) {
            glColor4f(0, 0, 0, g_story_phase / 600.0f);
            hud_plain_quad(0, 0, 640, 480);
        }
        if (g_story_phase > 599) {
            g_story_phase = 0;
            g_story_page += 1;
            if (g_story_page == 14) {
                // Entering page 14 removes all entities, requests the aftermath menu and starts a
                // white flash; ending_final_fade draws the rest.
                ent_clear_all();
                g_menu_state = MENU_NONE;
                g_menu_request = MENU_AFTERMATH;
                fade_set(1, 1, 1, 1);
                g_menu_fade = 0;
            }
        }
    }
    if (g_gl_ready) glColor4f(1, 1, 1, 1);
}

void ending_final_fade() {
    const int32_t page = g_story_page;
    float b = 1;
    // Once a frame, not once a tick: these fades follow the frame rate.
    if (page == 14) {
        // On page 14, b brightens the sepia over the first 75 frames (phase 300) and stays at 1
        // until phase passes 599 after 150 frames. Page 15 then keeps b at 1.
        b = g_story_phase / 300.0f;
        if (b > 1) b = 1;
        g_story_phase += 4;
        if (g_story_phase > 599) {
            g_story_phase = 0;
            g_story_page = 15;
            g_screen_ticks = 0;
        }
    } else if (page == 16) {
        // Page 16 darkens to black over 150 frames, then moves to page 17, which screen_ending
        // uses to leave.
        b = 1 - g_story_phase / 600.0f;
        g_story_phase += 4;
        if (g_story_phase > 599) {
            g_story_phase = 0;
            g_story_page = 17;
        }
    }
    if (!g_gl_ready) return;
    // The sepia colour is scaled by b; the top and bottom bands shade from black into it.
    const float sepia[4] = {0.662745f * b, 0.521569f * b, 0.294118f * b, 1};
    static const float kBlack[4] = {0, 0, 0, 1};
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    band(0, kBlack, 100, sepia);
    band(100, sepia, 380, sepia);
    band(380, sepia, 480, kBlack);
    glEnable(GL_BLEND);
    if (page == 14) {
        float p = static_cast<float>(g_story_phase);
        glColor4f(1, 1, 1, b);
        glBegin(GL_QUADS);
        // A slanted white bar 30 pixels wide moves 20 pixels per frame (phase +4 times 5). Its
        // bottom edge, at 5p - 190, passes x 640 at phase 168, about 42 frames in.
        glVertex3f(5 * p - 40, 0, -1.01f);
        glVertex3f(5 * p - 10, 0, -1.01f);
        glVertex3f(5 * p - 160, 480, -1.01f);
        glVertex3f(5 * p - 190, 480, -1.01f);
        glEnd();
    }
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

void screen_intro() {
    draw_intro_background();
    ent_process_all(g_tick);
    intro_story_pages();
    if (g_second) spawn_streak();
    if (g_tick) {
        // The world advances every 600 ticks; g_world is a uint8_t and wraps from 255 to 0.
        if (++g_screen_ticks > 600) {
            g_screen_ticks = 0;
            g_world = static_cast<uint8_t>(g_world + 1);
        }
        spawn_ambient_glimmer();
        // Any start control, or a continues count other than zero, leaves the intro.
        if (start_input() || g_continues != 0) to_main_menu();
    }
    // F1 needs no unlock and the key byte stays set: the preview of the ending with a preset run.
    if (key[KEY_F1]) {
        // F1 fixes the score and rank that hiscore_position reads at the end, and the ending
        // starts at page 1.
        g_score = 370000;
        g_levels_completed = 58;
        g_rank = 0;
        g_accuracy_sum = 33.0f;
        g_accuracy_samples = 33;
        game_set_screen(SCREEN_ENDING);
        g_story_page = 1;
    }
}

void screen_ending() {
    if (g_story_page <= 13) {
        draw_ending_background();
        ent_process_all(g_tick);
        ending_pages();
        if (g_story_page >= 6 && g_second) {
            g_results_ticks += 1;
            // The counter alternates: -1 goes to 0 with no spawn, then 0 goes to 1, spawns and
            // resets to -1. So from page 6 on, a glimmer appears every second g_second.
            if (g_results_ticks != 0) {
                spawn_ending_glimmer();
                g_results_ticks = -1;
            }
        }
        if (g_second) spawn_streak();
        if (g_tick) {
            // Worlds 0 and 1 get glimmers; later worlds get clouds.
            if (g_world <= 1)
                spawn_ambient_glimmer();
            else
                spawn_ending_cloud();
            if (++g_screen_ticks > 600) {
                g_screen_ticks = 0;
                g_world = static_cast<uint8_t>(g_world + 1);
            }
        }
    } else if (g_story_page <= 16) {
        ending_final_fade();
        gui_update(g_tick);
        // The pointer and menu navigation exist only outside arcade mode.
        if (!g_cfg_arcade_mode) draw_pointer();
        if (g_tick) {
            if (!g_cfg_arcade_mode) menu_navigate();
            if (++g_screen_ticks > 1000) {
                g_screen_ticks = 0;
                // Arcade mode presses the selected button by itself now and then.
                if (g_cfg_arcade_mode) gui_activate(g_menu_selected);
            }
            // Arcade confirmation is accepted only after the counter passes 180, so never in the
            // first 180 ticks after page 15 starts or after each automatic press.
            if (g_cfg_arcade_mode && g_screen_ticks > 180) arcade_confirm();
        }
    } else {
        // On page 17 the main menu is requested either way; a score that earns a table position
        // goes to name entry first.
        g_menu_request = MENU_MAIN;
        if (hiscore_position(g_score, g_rank) != 0)
            game_set_screen(SCREEN_HISCORE_ENTRY);
        else
            to_main_menu();
    }
}
