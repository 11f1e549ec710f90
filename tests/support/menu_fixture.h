// Shared set-up of the menu tests: a quiet menu engine, the sounds it asks for, tick drivers and
// element look-ups by label.
#pragma once
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/list.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/screen.h"
#include "menu/gui.h"
#include "menu/menu.h"

// The effects and tracks the game asked to play since the last clear.
inline std::vector<std::string>& played_sounds() {
    static std::vector<std::string> v;
    return v;
}
inline void record_sound(const char* name, int) { played_sounds().push_back(name ? name : ""); }
inline int count_sound(const char* name) {
    int n = 0;
    for (const std::string& s : played_sounds()) n += s == name;
    return n;
}

struct MenuTest : testing::Test {
    void SetUp() override {
        gui_free_all();
        snd_set_play_observer(record_sound);
        played_sounds().clear();
        g_cfg_arcade_mode = 0;
        g_cfg_first_run = 0;
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_NONE;
        g_menu_fade = 100;
        g_menu_help_shown = nullptr;
        g_menu_help_line = 0;
        g_menu_help_timer = 0;
        g_frame_fn = screen_main_menu;
        g_screen = SCREEN_MAIN_MENU;
        g_input_mode = INPUT_MODE_MENU;
        g_quit = 0;
        g_player = nullptr;
        g_continues = 0;
        g_gave_up = 0;
        g_world = 1;
        mouse_b = 0;
        g_mouse_idle = 300;  // a still mouse selects nothing
        g_mouse_x = g_mouse_y = -1000;
        for (ControlSlot& c : g_controls) c.active = c.latch = 0;
        for (int k = 0; k < KEY_MAX; ++k) key[k] = 0;
    }
    void TearDown() override {
        gui_free_all();
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_NONE;
        g_quit = 0;
        g_frame_fn = nullptr;
        g_screen = 255;
        snd_set_play_observer(nullptr);
    }

    // One frame that carries a logic tick.
    static void tick() {
        g_tick = 1;
        gui_update(1);
    }
    // Ticks until no request is pending and the menu is fully shown (at most 60).
    static int settle() {
        int n = 0;
        while (n < 60 && (g_menu_request != MENU_NONE || g_menu_fade < 100)) {
            tick();
            ++n;
        }
        return n;
    }
    // Builds state as if left from state `left`, and shows it fully.
    static void show(int32_t state, int32_t left = MENU_NONE) {
        g_menu_state = left;
        g_menu_request = state;
        settle();
    }

    // The elements in creation order (the list holds the newest first).
    static std::vector<GuiElement*> elements() {
        std::vector<GuiElement*> v;
        for (ListNode* n = g_gui_elements; n; n = n->next) v.insert(v.begin(), static_cast<GuiElement*>(n->data));
        return v;
    }
    static bool has_text_label(const GuiElement* el) {
        switch (el->type) {
            case GUI_HELP_LINE: case GUI_TEXT_BLOCK: case GUI_MAP_NODE: case GUI_MAP_NODE_LOCKED: case GUI_PICTURE:
                return false;
            default:
                return el->label != nullptr;
        }
    }
    static const char* text_of(const GuiElement* el) {
        return el && has_text_label(el) ? static_cast<const char*>(el->label) : nullptr;
    }
    // The element labelled text (the oldest when several are), or null.
    static GuiElement* find(const char* text) {
        for (GuiElement* el : elements())
            if (has_text_label(el) && std::strcmp(static_cast<const char*>(el->label), text) == 0) return el;
        return nullptr;
    }
    static GuiElement* find_type(uint8_t type) {
        for (GuiElement* el : elements())
            if (el->type == type) return el;
        return nullptr;
    }
    static std::string selected_label() {
        const char* t = text_of(g_menu_selected);
        return g_menu_selected ? (t ? t : "(no label)") : "(none)";
    }
    // Presses a control for one controls step of the main-menu screen.
    static void step_with(int ctl) {
        g_controls[ctl].active = 1;
        menu_screen_controls();
        g_controls[ctl].active = 0;
    }
};
