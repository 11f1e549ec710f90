// Drawing of the menu elements by type. Colours fade with the menu (A, H, Q: the menu alpha, its
// half and its quarter) and several elements slide by s = 100 - fade into place.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/list.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/hiscore.h"
#include "game/worldmap.h"
#include "menu/gui.h"

namespace {

// Used to turn g_phase into degrees for the map node's spinning ring.
constexpr double kPi = 3.141592653589793;

// a, h and q are the menu alpha, its half and its quarter. s is the slide offset: 100 at fade 0,
// falling to 0 at fade 100.
struct Colours {
    float a, h, q, s;
};

// Read once per element drawn, so one element never mixes two fade steps.
Colours colours() { return {g_menu_alpha, g_menu_alpha_half, g_menu_alpha_quarter, 100 - g_menu_fade}; }

Font* font1() { return res_slot_get(&g_slot_font1); }

// Labels, help lines and text-block lines are formats by design (a literal percent is "%%").
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void print_format(Font* font, float x, float y, uint8_t flags, const char* fmt) { font_print(font, x, y, 1, flags, fmt); }
#pragma GCC diagnostic pop

// A negative frame index gives null, which makes quad and centred draw nothing.
const AnimationFrame* frame_of(Animation** slot, int32_t i) {
    if (i < 0) return nullptr;
    return anim_frame(res_slot_get(slot), static_cast<uint32_t>(i));
}

// A picture at its own size centred on (cx, cy); nothing when the frame is missing.
void centred(const AnimationFrame* f, float cx, float cy) {
    if (!f) return;
    float hw = f->width / 2.0f, hh = f->height / 2.0f;
    gui_draw_quad(f, cx - hw, cy - hh, cx + hw, cy + hh);
}

// Unlike gui_draw_quad, a missing frame draws nothing here instead of an untextured block.
void quad(const AnimationFrame* f, float x1, float y1, float x2, float y2) {
    if (f) gui_draw_quad(f, x1, y1, x2, y2);
}

const char* label_text(const GuiElement* el) { return static_cast<const char*>(el->label); }

// highlight runs 0..60. The fill reaches half the menu alpha and the outline full alpha at 60; for
// example at highlight 30 and alpha 1 the fill is 0.25 and the outline 0.5. The box reaches 5
// units past the element on every side.
void highlight_box(const GuiElement* el, const Colours& c) {
    float hl = el->highlight;
    if (hl == 0) return;
    glColor4f(c.a, c.a, 1, c.a * hl / 120);
    gui_draw_quad(nullptr, el->x - 5, el->y - 5, el->x + el->w + 5, el->y + el->h + 5);
    glColor4f(c.a, c.a, 1, c.a * hl / 60);
    gui_draw_outline(el->x - 5, el->y - 5, el->x + el->w + 5, el->y + el->h + 5);
}

void row_label(const GuiElement* el, const Colours& c) {
    if (!el->label) return;
    glColor4f(c.a, c.a, 1, c.a);
    print_format(font1(), el->x, el->y, FONT_LEFT, label_text(el));
}

// The value is passed through "%s", so a percent sign in it is printed as written.
void row_value(const GuiElement* el, const Colours& c, const char* text) {
    glColor4f(c.h, 1, c.h, c.a);
    font_print(font1(), el->x + el->w, el->y, 1, FONT_RIGHT, "%s", text);
}

// Frame 3 marks the selected button and frame 2 the others. OK buttons lose red and blue and BACK
// buttons lose green and blue. Both edges move inwards by s, so at fade 50 each side sits 50 units
// in and the button widens into place.
void draw_button(const GuiElement* el, const Colours& c) {
    int32_t frame = el == g_menu_selected ? 3 : 2;
    float r = 1, g = 1, b = 1;
    if (el->type == GUI_BUTTON_OK) r = b = 0.5f;
    if (el->type == GUI_BUTTON_BACK) g = b = 0.5f;
    float glow = math_clamp(0.5f, el->highlight / 30, 2);
    glColor4f(r, g, b, glow * c.h);
    quad(frame_of(&g_slot_gui_wbo, frame), el->x + c.s, el->y, el->x + el->w - c.s, el->y + el->h);
    if (!el->label) return;
    // Label brightness grows with both the glow and the fade, so labels brighten as the menu fades
    // in and while the button is highlighted.
    float k = math_clamp(0.5f, glow * g_menu_fade / 150, 1);
    glColor4f(k, k, k, c.a);
    print_format(font1(), el->x + el->w / 2, el->y + el->h / 2, FONT_CENTER | FONT_VCENTER, label_text(el));
}

// Right-aligned text is tinted green and the other two alignments bluish white; x is the anchor
// for the chosen alignment.
void draw_text(const GuiElement* el, const Colours& c) {
    if (!el->label) return;
    uint8_t flags = FONT_LEFT;
    if (el->type == GUI_TEXT_CENTER) flags = FONT_CENTER;
    if (el->type == GUI_TEXT_RIGHT) {
        flags = FONT_RIGHT;
        glColor4f(c.h, 1, c.h, c.a);
    } else {
        glColor4f(c.a, c.a, 1, c.a);
    }
    print_format(font1(), el->x, el->y, flags, label_text(el));
}

void draw_toggle(const GuiElement* el, const Colours& c) {
    highlight_box(el, c);
    row_label(el, c);
    if (!el->value) return;
    // The setting's width comes from the type: int32_t for GUI_TOGGLE_INT and uint8_t for
    // GUI_TOGGLE_BYTE.
    bool on = el->type == GUI_TOGGLE_INT ? *static_cast<int32_t*>(el->value) != 0 : *static_cast<uint8_t*>(el->value) != 0;
    row_value(el, c, on ? "YES" : "NO");
}

void draw_help_line(const GuiElement* el, const Colours& c) {
    const char* const* lines = static_cast<const char* const*>(el->label);
    if (!lines || !lines[0]) return;
    int32_t n = 0;
    while (lines[n]) ++n;
    int32_t line = g_menu_help_line >= 0 && g_menu_help_line < n ? g_menu_help_line : 0;
    float t = static_cast<float>(g_menu_help_timer);
    float x = el->x, alpha = c.a;
    if (g_menu_help_timer <= 29) {
        x = el->x + 30 - t;
        alpha = c.a * t / 30;
    } else if (g_menu_help_timer > 210) {
        x = el->x - (t - 210);
        alpha = c.a * (240 - t) / 30;
    }
    glColor4f(c.h, 1, c.h, alpha);
    print_format(font1(), x, el->y, FONT_LEFT, lines[line]);
    // With more than one help line, a pulsing percent sign is drawn at the right edge.
    if (n > 1) {
        float p = std::fabs(std::cos(10 * g_phase)) * c.a;
        glColor4f(p, 1, p, p);
        font_print(font1(), el->x + el->w, el->y, 1, FONT_RIGHT, "%%");
    }
}

// Made of four mirrored corners, a top and a bottom edge, a dark fill and an outline. Top parts
// move down by s and bottom parts up by s, so the panel opens vertically as the fade rises.
void draw_panel(const GuiElement* el, const Colours& c) {
    float x = el->x, y = el->y, w = el->w, h = el->h, s = c.s;
    glColor4f(c.a, c.a, 1, c.a);
    const AnimationFrame* corner = frame_of(&g_slot_gui_wbo, 0);
    if (corner) {
        float fw = static_cast<float>(corner->width), fh = static_cast<float>(corner->height);
        // The picture is the bottom-left corner; swapped corners mirror it into the other three.
        gui_draw_quad(corner, x, y + s + fh, x + fw, y + s);
        gui_draw_quad(corner, x + w, y + s + fh, x + w - fw, y + s);
        gui_draw_quad(corner, x, y + h - fh - s, x + fw, y + h - s);
        gui_draw_quad(corner, x + w, y + h - fh - s, x + w - fw, y + h - s);
    }
    const AnimationFrame* edge = frame_of(&g_slot_gui_wbo, 1);
    if (edge) {
        float eh = static_cast<float>(edge->height);
        // The edges span between the 8-unit corner insets; the bottom one is given with y1 below
        // y2, which flips it.
        gui_draw_quad(edge, x + 8, y + s, x + w - 8, y + s + eh);
        gui_draw_quad(edge, x + 8, y + h - s, x + w - 8, y + h - eh - s);
    }
    // The fill darkens with the fade, reaching 100/120 opacity when fully shown.
    glColor4f(0, 0, 0, g_menu_fade / 120);
    gui_draw_quad(nullptr, x + 8, y + 8 + s, x + w - 7, y + h - 7 - s);
    glColor4f(c.a, c.a, 1, c.a);
    gui_draw_outline(x + 8, y + 8 + s, x + w - 7, y + h - 7 - s);
}

// One half of the slider bar: a quad with one colour along its top edge and one along its bottom.
void bar_half(float x1, float x2, float y1, float y2, const float* top, const float* bottom) {
    glBegin(GL_QUADS);
    glColor4fv(top);
    glVertex3f(x1, y1, -1.01f);
    glVertex3f(x2, y1, -1.01f);
    glColor4fv(bottom);
    glVertex3f(x2, y2, -1.01f);
    glVertex3f(x1, y2, -1.01f);
    glEnd();
}

// The bar is 255 units wide and ends at the element's right edge, so each step of the setting is
// one unit. For example, a setting of 128 fills the left 128 units and leaves 127 unfilled. When
// the low byte is zero the whole bar is drawn unfilled, with a brighter middle stripe.
void draw_slider(const GuiElement* el, const Colours& c) {
    highlight_box(el, c);
    glColor4f(c.a, c.a, 1, c.a);
    if (el->label) print_format(font1(), el->x, el->y, FONT_LEFT, label_text(el));
    const int32_t* setting = static_cast<const int32_t*>(el->value);
    if (!setting) return;
    float x1 = el->x + el->w, x0 = x1 - 255, y = el->y;
    int32_t v = *setting;
    glDisable(GL_TEXTURE_2D);
    if ((v & 0xff) == 0) {
        const float q[4] = {c.q, c.q, c.q, c.q}, hh[4] = {c.h, c.h, c.h, c.h};
        bar_half(x0, x1, y, y + 8, q, hh);
        bar_half(x0, x1, y + 8, y + 16, hh, q);
    } else {
        float xf = x0 + static_cast<float>(v);
        const float fill_edge[4] = {c.q, c.q, c.h, c.a}, fill_mid[4] = {c.h, c.h, c.a, c.a};
        bar_half(x0, xf, y, y + 8, fill_edge, fill_mid);
        bar_half(x0, xf, y + 8, y + 16, fill_mid, fill_edge);
        const float empty_top[4] = {c.q, c.q, c.q, c.h}, empty_mid[4] = {c.h, c.h, c.h, c.h},
                    empty_bottom[4] = {c.q, c.q, c.q, c.q};
        bar_half(xf, x1, y, y + 8, empty_top, empty_mid);
        bar_half(xf, x1, y + 8, y + 16, empty_mid, empty_bottom);
    }
    glEnable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, c.a);
    glLineWidth(2);
    // The corners are passed right to left, which outlines the same rectangle in black, two units
    // wide.
    gui_draw_outline(x1, y, x0, y + 16);
    glLineWidth(1);
    char text[32];
    // Settings without a text give an empty string, and then no value is printed over the bar.
    gui_slider_text(setting, text, sizeof text);
    if (!text[0]) return;
    glColor4f(c.a, c.a, c.a, c.h);
    font_print(res_slot_get(&g_slot_font2), x1 - 3, y + 3, 1, FONT_RIGHT, "%s", text);
}

// value holds the ControlId. An id outside 0..CTL_COUNT-1 shows the label only. The key part, or
// the joystick part for joystick rows, of the pending code in g_menu_edit_codes is compared with
// every other control's. Any match tints the name red; otherwise it is green.
void draw_control_row(const GuiElement* el, const Colours& c) {
    highlight_box(el, c);
    row_label(el, c);
    intptr_t id = gui_untag(el->value);
    if (id < 0 || id >= CTL_COUNT) return;
    bool joy = el->type == GUI_JOY_ROW;
    ControlCode (*part)(ControlCode) = joy ? ctl_joy_part : ctl_key_part;
    ControlCode mine = part(g_menu_edit_codes[id]);
    bool clash = false;
    for (int i = 0; i < CTL_COUNT; ++i)
        if (i != id && part(g_menu_edit_codes[i]) == mine) clash = true;
    const char* name = joy ? ctl_joy_name(g_menu_edit_codes[id]) : ctl_key_name(g_menu_edit_codes[id]);
    if (clash)
        glColor4f(1, c.h, c.h, c.a);
    else
        glColor4f(c.h, 1, c.h, c.a);
    font_print(font1(), el->x + el->w, el->y, 1, FONT_RIGHT, "%s", name ? name : "");
}

// Ranks 0..5 index the table and any other rank uses the default bluish white.
void rank_colour(int32_t rank, const Colours& c) {
    const float h = c.h, a = c.a;
    const float table[6][3] = {{h, h, h}, {h, h, 1}, {1, h, 1}, {1, h, h}, {1, 1, h}, {h, 1, h}};
    if (rank >= 0 && rank <= 5)
        glColor4f(table[rank][0], table[rank][1], table[rank][2], a);
    else
        glColor4f(a, a, 1, a);
}

// value holds the row 0..9, and anything else draws nothing.
void draw_score_row(const GuiElement* el, const Colours& c) {
    intptr_t r = gui_untag(el->value);
    if (r < 0 || r > 9) return;
    const HiscoreEntry& e = g_hiscores[r];
    char name[12];
    std::memcpy(name, e.name, sizeof name);
    // Forces a terminator, so a name that fills all 12 bytes is cut to 11 characters.
    name[11] = 0;
    glColor4f(c.a, c.a, 1, c.a);
    font_print(font1(), el->x, el->y, 1, FONT_LEFT, "%s", name);
    rank_colour(e.rank, c);
    centred(frame_of(&g_slot_gui_wbo, 7), el->x + el->w / 2, el->y + el->h / 2);
    // The letter counts down from F: rank 0 shows F and rank 5 shows A.
    font_print(font1(), el->x + el->w / 2, el->y, 1, FONT_CENTER, "%c", 'F' - e.rank);
    glColor4f(c.h, 1, c.h, c.a);
    font_print(font1(), el->x + el->w, el->y, 1, FONT_RIGHT, "%d", static_cast<int32_t>(e.score));
}

// The lines a text block prints for "*0" to "*6": %10s receives the bound key's name.
struct ControlLine {
    const char* format;
    ControlId control;
};
const ControlLine kControlLines[7] = {
    {"ACCELERATE        %10s", CTL_UP},          {"DECELERATE        %10s", CTL_DOWN},
    {"ROTATE LEFT       %10s", CTL_LEFT},        {"ROTATE RIGHT      %10s", CTL_RIGHT},
    {"NEXT WEAPON       %10s", CTL_WEAPON_NEXT}, {"PREVIOUS WEAPON   %10s", CTL_WEAPON_PREV},
    {"FIRE              %10s", CTL_ACTION},
};

// Lines are centred around el->y, 20 units apart, starting at y - 10(n-1); for three lines that is
// y - 20, y and y + 20. A leading '-' tints the line green and is still printed. A '*' followed by
// a digit 0..6 prints that control line; any other character after '*' skips the line.
void draw_text_block(const GuiElement* el, const Colours& c) {
    const char* const* lines = static_cast<const char* const*>(el->label);
    if (!lines) return;
    int32_t n = 0;
    while (lines[n]) ++n;
    for (int32_t i = 0; i < n; ++i) {
        const char* line = lines[i];
        float x = el->x + el->w / 2, y = el->y - 10.0f * (n - 1) + 20.0f * i;
        if (line[0] == '-')
            glColor4f(c.h, 1, c.h, c.a);
        else
            glColor4f(1, 1, 1, c.a);
        if (line[0] != '*') {
            print_format(font1(), x, y, FONT_CENTER | FONT_VCENTER, line);
            continue;
        }
        int digit = line[1] - '0';
        if (digit < 0 || digit > 6) continue;
        const ControlLine& cl = kControlLines[digit];
        // Until the tutorial passes step 3 the fire line is labelled SPAWN.
        const char* format = digit == 6 && g_tutorial_step <= 3 ? "SPAWN             %10s" : cl.format;
        // Names the live binding in g_controls, not a pending edit.
        const char* name = ctl_key_name(g_controls[cl.control].code);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        font_print(font1(), x, y, 1, FONT_CENTER | FONT_VCENTER, format, name ? name : "");
#pragma GCC diagnostic pop
    }
}

void draw_countdown(const GuiElement* el, const Colours& c) {
    char text[32];
    // g_arcade_countdown is in ticks and is turned into whole seconds by gui_countdown_text.
    gui_countdown_text(g_arcade_countdown, text, sizeof text);
    glColor4f(c.h, 1, c.h, c.a);
    font_print(font1(), el->x, el->y, 1, FONT_CENTER, "%s", text);
}

// Every link is drawn only while node 0's element is drawn, each pair a < b once. A link is lit
// when either end is completed. An entry node also gets a line towards (170 × arcade mode − 20,
// 420): a wide faint pass, then a thin one. Both fade to transparent at the far end.
void draw_links_and_entry(int32_t k, const Colours& c) {
    if (k == 0) {
        for (int32_t a = 0; a < 12; ++a)
            for (int32_t b = a + 1; b < 12; ++b)
                if (g_level_nodes[a].links[b]) {
                    bool lit = (g_level_nodes[a].flags & NODE_COMPLETED) || (g_level_nodes[b].flags & NODE_COMPLETED);
                    gui_draw_map_link(a, b, lit ? 1 : 0);
                }
    }
    const LevelNode& node = g_level_nodes[k];
    if (!(node.flags & NODE_ENTRY)) return;
    float p = std::fabs(std::cos(5 * g_phase)) * c.h, p2 = std::fabs(std::cos(5 * g_phase)) * c.q;
    float fx = 170.0f * g_cfg_arcade_mode - 20, fy = 420;
    glDisable(GL_TEXTURE_2D);
    glLineWidth(6);
    glBegin(GL_LINES);
    glColor4f(p, 1, p, p2);
    glVertex3f(node.x, node.y, -1.01f);
    glColor4f(p, 1, p, 0);
    glVertex3f(fx, fy, -1.01f);
    glEnd();
    glLineWidth(2);
    glBegin(GL_LINES);
    glColor4f(p, 1, p, 0);
    glVertex3f(fx, fy, -1.01f);
    glColor4f(p, 1, p, c.a);
    glVertex3f(node.x, node.y, -1.01f);
    glEnd();
    glLineWidth(1);
    glEnable(GL_TEXTURE_2D);
}

void draw_map_node(const GuiElement* el, const Colours& c) {
    // label holds the node number 0..11, and anything else draws nothing.
    intptr_t k = gui_untag(el->label);
    if (k < 0 || k > 11) return;
    draw_links_and_entry(static_cast<int32_t>(k), c);
    uint32_t flags = g_level_nodes[k].flags;
    bool locked = el->type == GUI_MAP_NODE_LOCKED;
    float cx = el->x + el->w / 2, cy = el->y + el->h / 2, w = el->w, h = el->h, s = c.s;

    glPushMatrix();
    glTranslatef(cx, cy, 0);
    // The ring turns 360 degrees for every π of g_phase.
    glRotatef(static_cast<float>(g_phase / kPi * 360), 0, 0, 1);
    // Locked rings fade from white towards red as the alpha rises. A rank lock is red while g_rank
    // is below the needed rank and green once it is met. Other nodes are greenish.
    if (locked)
        glColor4f(1, 1 - c.a, 1 - c.a, c.h);
    else if (flags & NODE_RANK_ANY)
        g_rank < worldmap_required_rank(flags) ? glColor4f(1, 0, 0, c.h) : glColor4f(0, 1, 0, c.h);
    else
        glColor4f(1 - c.a, 1, 1 - c.a, c.h);
    // The ring is s larger on every side, so it shrinks into place as the menu fades in.
    quad(frame_of(&g_slot_gui_wbo, 8), -w / 2 - s, -h / 2 - s, w / 2 + s, h / 2 + s);
    if (!locked) {
        // The glow is twice the element's size and scales with highlight, reaching full at 60.
        float g = el->highlight / 60;
        glColor4f(g, 1, g, c.h * g);
        quad(frame_of(&g_slot_gui_wbo, 13), -w, -h, w, h);
    }
    glPopMatrix();

    // Frame 9 is the plain symbol, 10 marks a boss (and, unlocked, a sub-boss), 11 a bonus and 12
    // a rank lock. Locked nodes draw their symbol in black.
    int32_t symbol = 9;
    if (locked) {
        if (flags & NODE_BOSS) symbol = 10;
        glColor4f(0, 0, 0, c.a);
    } else {
        if (flags & (NODE_BOSS | NODE_SUBBOSS))
            symbol = 10;
        else if (flags & NODE_BONUS)
            symbol = 11;
        else if (flags & NODE_RANK_ANY)
            symbol = 12;
        // Completed nodes are green whatever their other flags; the checks below apply only to
        // unfinished nodes.
        if (flags & NODE_COMPLETED) {
            glColor4f(0, 1, 0, c.a);
        } else if (flags & NODE_BOSS) {
            glColor4f(1, 1, 1, c.a);
        } else if (flags & NODE_SUBBOSS) {
            glColor4f(0.5f, 0.5f, 1, c.a);
        } else if (flags & NODE_BONUS) {
            glColor4f(1, 1, 1, c.a);
        } else if (flags & NODE_RANK_ANY) {
            const float rank_rgb[6][3] = {{0, 0, 0}, {c.h, c.h, 1}, {1, c.h, 1}, {1, c.h, c.h}, {1, 1, c.h}, {c.h, 1, c.h}};
            // Only reached with a rank bit set, so the index is 1..5 and row 0 is never used.
            const float* rgb = rank_rgb[worldmap_required_rank(flags)];
            glColor4f(rgb[0], rgb[1], rgb[2], c.a);
        } else {
            glColor4f(1, 0, 0, c.a);
        }
    }
    centred(frame_of(&g_slot_gui_wbo, symbol), cx, cy);
}

void draw_result_line(const GuiElement* el, const Colours& c) {
    int32_t req = g_menu_request;
    // While another menu state is requested, the line slides out to the left by s; otherwise it
    // slides in from the right.
    bool leaving = req != MENU_NONE && req != g_menu_state;
    float cx = leaving ? el->x - c.s : el->x + c.s, cy = el->y;
    glColor4f(1, 1, 1, c.a);
    centred(frame_of(&g_slot_guiex, 0), cx, cy);
    const char* text = static_cast<const char*>(el->value);
    if (!text) return;
    // index 2 draws the backing frame dark red, 1 dark green and anything else grey; the text
    // below uses a lighter shade of the same hue.
    if (el->index == 2)
        glColor4f(0.5f, 0, 0, c.a);
    else if (el->index == 1)
        glColor4f(0, 0.5f, 0, c.a);
    else
        glColor4f(0.5f, 0.5f, 0.5f, c.a);
    centred(frame_of(&g_slot_guiex, 1), cx, cy);
    if (el->index == 1)
        glColor4f(0.5f, 1, 0.5f, c.a);
    else if (el->index == 2)
        glColor4f(1, 0.5f, 0.5f, c.a);
    else
        glColor4f(1, 1, 1, c.a);
    font_print(font1(), cx, cy, 1, FONT_CENTER | FONT_VCENTER, "%s", text);
}

}  // namespace

const char* gui_res_choice_text(int32_t choice) {
    static const char* const kModes[8] = {"640x480x16", "800x600x16", "1024x768x16", "1280x1024x16",
                                          "640x480x32", "800x600x32", "1024x768x32", "1280x1024x32"};
    // Choices 1..8 name a mode; any other value, including 0, shows CUSTOM.
    return choice >= 1 && choice <= 8 ? kModes[choice - 1] : "CUSTOM";
}

const char* gui_particle_choice_text(int32_t choice) {
    static const char* const kCounts[3] = {"MINIMUM", "NORMAL", "MAXIMUM"};
    return choice >= 1 && choice <= 3 ? kCounts[choice - 1] : "CUSTOM";
}

// Writes nothing when size is not positive; otherwise out holds at least an empty string. Only the
// low byte of the setting is read, and a nonzero setting other than the three named ones leaves
// the text empty.
void gui_slider_text(const int32_t* setting, char* out, int size) {
    if (size <= 0) return;
    out[0] = 0;
    if (!setting) return;
    int32_t b = *setting & 0xff;
    if (b == 0) {
        std::snprintf(out, size, "DISABLED");
    } else if (setting == &g_cfg_music_vol || setting == &g_cfg_sound_vol) {
        // The whole part of b / 255 x 99, in integers so that no rounding moves it.
        if (b == 255)
            std::snprintf(out, size, "MAXIMUM");
        else
            std::snprintf(out, size, "%d%%", b * 99 / 255 + 1);
    } else if (setting == &g_cfg_quickturn_delay) {
        // Gives 1..60: for example, 128 gives 7552 / 255 = 29, plus 1, which prints "30/60 SEC".
        std::snprintf(out, size, "%d/60 SEC", b * 59 / 255 + 1);
    }
}

// 60 ticks make a second and the count is truncated, so 119 ticks show "1 SECOND" and 59 or fewer,
// including any negative count, show "TIME UP".
void gui_countdown_text(int32_t ticks, char* out, int size) {
    int32_t n = ticks / 60;
    if (n > 1)
        std::snprintf(out, size, "%d SECONDS", n);
    else if (n == 1)
        std::snprintf(out, size, "1 SECOND");
    else
        std::snprintf(out, size, "TIME UP");
}

void gui_draw_element(GuiElement* el) {
    // Type 0 and values above GUI_RESULT_LINE are ignored.
    if (!el || el->type == 0 || el->type > GUI_RESULT_LINE) return;
    // Set before the GL check, so a countdown is recorded as drawn even when nothing can be
    // rendered.
    if (el->type == GUI_COUNTDOWN) g_menu_countdown_drawn = 1;
    if (!g_gl_ready) return;
    Colours c = colours();
    switch (el->type) {
        case GUI_BUTTON: case GUI_BUTTON_OK: case GUI_BUTTON_BACK:
            draw_button(el, c);
            break;
        case GUI_TEXT_LEFT: case GUI_TEXT_CENTER: case GUI_TEXT_RIGHT:
            draw_text(el, c);
            break;
        case GUI_TOGGLE_INT: case GUI_TOGGLE_BYTE:
            draw_toggle(el, c);
            break;
        case GUI_HELP_LINE:
            draw_help_line(el, c);
            break;
        case GUI_RESOLUTION:
            highlight_box(el, c);
            row_label(el, c);
            row_value(el, c, gui_res_choice_text(g_menu_res_choice));
            break;
        case GUI_PARTICLES:
            highlight_box(el, c);
            row_label(el, c);
            row_value(el, c, gui_particle_choice_text(g_menu_particle_choice));
            break;
        case GUI_PANEL:
            draw_panel(el, c);
            break;
        case GUI_SLIDER:
            draw_slider(el, c);
            break;
        case GUI_KEY_ROW: case GUI_JOY_ROW:
            draw_control_row(el, c);
            break;
        case GUI_SCORE_ROW:
            draw_score_row(el, c);
            break;
        case GUI_TEXT_BLOCK:
            draw_text_block(el, c);
            break;
        case GUI_COUNTDOWN:
            draw_countdown(el, c);
            break;
        case GUI_MAP_NODE: case GUI_MAP_NODE_LOCKED:
            draw_map_node(el, c);
            break;
        case GUI_PICTURE:
            glColor4f(1, 1, 1, c.a);
            // label holds the frame number in g_slot_imgs; a negative number draws nothing.
            quad(frame_of(&g_slot_imgs, static_cast<int32_t>(gui_untag(el->label))), el->x, el->y, el->x + el->w,
                 el->y + el->h);
            break;
        case GUI_RESULT_LINE:
            draw_result_line(el, c);
            break;
        default:
            break;
    }
}

// Node numbers outside 0..11 are ignored. lit == 1 draws a pulsing green link and any other value
// a steady red one. Each link is drawn as a 6-wide faint pass and then a 2-wide line.
void gui_draw_map_link(int32_t a, int32_t b, int32_t lit) {
    if (!g_gl_ready || a < 0 || a > 11 || b < 0 || b > 11) return;
    Colours c = colours();
    const LevelNode& na = g_level_nodes[a];
    const LevelNode& nb = g_level_nodes[b];
    float p = std::fabs(std::cos(5 * g_phase)) * c.h, p2 = std::fabs(std::cos(5 * g_phase)) * c.q;
    glDisable(GL_TEXTURE_2D);
    glLineWidth(6);
    lit == 1 ? glColor4f(p, 1, p, p2) : glColor4f(1, c.h, c.h, c.q);
    glBegin(GL_LINES);
    glVertex3f(na.x, na.y, -1.01f);
    glVertex3f(nb.x, nb.y, -1.01f);
    glEnd();
    glLineWidth(2);
    lit == 1 ? glColor4f(p, 1, p, c.a) : glColor4f(1, c.h, c.h, c.a);
    glBegin(GL_LINES);
    glVertex3f(na.x, na.y, -1.01f);
    glVertex3f(nb.x, nb.y, -1.01f);
    glEnd();
    glLineWidth(1);
    glEnable(GL_TEXTURE_2D);
}
