// Menu elements, the element list and the two drawing primitives the menus, screens and HUD share.
#include <GL/gl.h>

#include <cstdlib>
#include <new>

#include "engine/anim.h"
#include "engine/engine.h"
#include "engine/list.h"
#include "menu/gui.h"

#ifndef GL_CLAMP_TO_EDGE
// Old gl.h headers that stop at GL 1.1 lack this enum. The value is the one the GL standard
// assigns, so the wrap calls in gui_draw_quad compile either way.
#define GL_CLAMP_TO_EDGE 0x812F
#endif

// Each element is owned through this list. gui_create pushes onto the front, gui_free unlinks, and
// walks and drawing see the newest element first.
ListNode* g_gui_elements = nullptr;

// Only these types can become the menu selection. Texts, panels, help lines, sliders' neighbours
// such as pictures, score rows, countdowns, result lines and locked map nodes return false.
bool gui_selectable(uint8_t type) {
    switch (type) {
        case GUI_BUTTON: case GUI_BUTTON_OK: case GUI_BUTTON_BACK: case GUI_TOGGLE_INT: case GUI_TOGGLE_BYTE:
        case GUI_RESOLUTION: case GUI_PARTICLES: case GUI_SLIDER: case GUI_KEY_ROW: case GUI_JOY_ROW:
        case GUI_MAP_NODE:
            return true;
        default:
            return false;
    }
}

// Returns null when either the element or its list node cannot be allocated, and nothing is left
// behind. The nothrow new turns a failed allocation into null instead of an exception.
GuiElement* gui_create(uint8_t type) {
    GuiElement* el = new (std::nothrow) GuiElement;
    if (!el) return nullptr;
    el->type = type;
    ListNode* node = list_node_new(nullptr, el);
    // An element that is not listed would never be freed.
    if (!node) {
        delete el;
        return nullptr;
    }
    g_gui_elements = list_push_front(g_gui_elements, node);
    return el;
}

void gui_set_rect(GuiElement* el, float x, float y, float w, float h) {
    if (!el) return;
    el->x = x;
    el->y = y;
    el->w = w;
    el->h = h;
}

void gui_set_action(GuiElement* el, int32_t index, const void* label, void* value) {
    if (!el) return;
    el->index = index;
    el->label = label;
    el->value = value;
}

void gui_set_help(GuiElement* el, const char* const* help) {
    if (el) el->help = help;
}

// The element is unlinked before it is deleted, so the list never points at freed memory; an
// element not found in the list is still deleted. Only a result line owns its value (malloc'ed
// text, released with free); every other type's value is a borrowed setting, action or tag and is
// left alone.
void gui_free(GuiElement* el) {
    if (!el) return;
    ListNode* node = list_find_data(g_gui_elements, el);
    if (node) g_gui_elements = list_remove(g_gui_elements, node);
    if (el->type == GUI_RESULT_LINE) free(el->value);
    delete el;
}

// All three setters ignore null, so a failed gui_create makes this return null with no other
// effect.
GuiElement* gui_add(uint8_t type, const void* label, float x, float y, float w, float h, int32_t index, void* value,
                    const char* const* help) {
    GuiElement* el = gui_create(type);
    gui_set_rect(el, x, y, w, h);
    gui_set_action(el, index, label, value);
    gui_set_help(el, help);
    return el;
}

GuiElement* gui_add_button(uint8_t type, const char* label, float x, float y, float w, float h, int32_t index,
                           MenuAction fn, const char* const* help) {
    // The callback travels in the element's value; gui_element_action converts it back when the
    // button is activated.
    return gui_add(type, label, x, y, w, h, index, gui_action_value(fn), help);
}

// Texture coordinates run from 0 to the frame's u and v, so only the used part of the texture is
// shown; edge clamping keeps the border from sampling the opposite side. Without a frame the quad
// is filled with the current colour, and texturing is switched back on afterwards.
void gui_draw_quad(const AnimationFrame* frame, float x1, float y1, float x2, float y2) {
    if (!g_gl_ready) return;
    if (frame) {
        glBindTexture(GL_TEXTURE_2D, frame->texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(x1, y1, -1.01f);
        glTexCoord2f(frame->u, 0);
        glVertex3f(x2, y1, -1.01f);
        glTexCoord2f(frame->u, frame->v);
        glVertex3f(x2, y2, -1.01f);
        glTexCoord2f(0, frame->v);
        glVertex3f(x1, y2, -1.01f);
        glEnd();
        return;
    }
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glVertex3f(x1, y1, -1.01f);
    glVertex3f(x2, y1, -1.01f);
    glVertex3f(x2, y2, -1.01f);
    glVertex3f(x1, y2, -1.01f);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

// GL_LINES takes vertices in pairs, so this draws four separate segments in the caller's colour,
// with texturing off only for the call.
void gui_draw_outline(float x1, float y1, float x2, float y2) {
    if (!g_gl_ready) return;
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    // The first segment starts one unit further left, which closes the corner pixel.
    glVertex3f(x1 - 1, y1, -1.01f);
    glVertex3f(x2, y1, -1.01f);
    glVertex3f(x2, y1, -1.01f);
    glVertex3f(x2, y2, -1.01f);
    glVertex3f(x2, y2, -1.01f);
    glVertex3f(x1, y2, -1.01f);
    glVertex3f(x1, y2, -1.01f);
    glVertex3f(x1, y1, -1.01f);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}
