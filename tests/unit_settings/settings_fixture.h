// A clean menu and settings state for the settings-screen tests, and the builder step as the
// menu engine takes it: the state being left is g_menu_state while the new one is built.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/list.h"

#include "engine/ctl.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "menu/gui.h"
#include "menu/menu.h"
#include "support/support.h"

struct SettingsTest : testing::Test {
    ControlSlot saved_controls[CTL_COUNT];
    uint32_t saved_devices = 0;

    void SetUp() override {
        std::memcpy(saved_controls, g_controls, sizeof g_controls);
        saved_devices = g_input_devices;
        g_input_devices = INPUT_KEYBOARD;
        for (int i = 0; i < CTL_COUNT; ++i) g_controls[i].code = g_ctl_settings_default[i];
        ctl_bind_all();
        std::memset(g_unlocked, 0, sizeof g_unlocked);
        std::memset(g_cheats_enabled, 0, sizeof g_cheats_enabled);
        std::memset(g_menu_backup, 0, sizeof g_menu_backup);
        g_snd_music_off = 0;
        g_menu_state = MENU_MAIN;
        g_menu_request = MENU_NONE;
        g_test_boxes.clear();
    }
    void TearDown() override {
        gui_free_all();
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_NONE;
        g_snd_music_off = 0;
        std::memcpy(g_controls, saved_controls, sizeof g_controls);
        g_input_devices = saved_devices;
        EXPECT_TRUE(g_test_boxes.empty()) << g_test_boxes.front();
    }

    // Frees the shown screen and builds the state as the menu engine does at the bottom of its
    // fade (the state being left is still g_menu_state while the builder runs).
    static void build(int32_t state) {
        gui_free_all();
        gui_build_screen(state);
        g_menu_request = MENU_NONE;
        g_menu_fade = 100;
    }
    // The shown elements in the order the builder made them.
    static std::vector<GuiElement*> elements() {
        std::vector<GuiElement*> out;
        for (ListNode* n = g_gui_elements; n; n = n->next) out.insert(out.begin(), static_cast<GuiElement*>(n->data));
        return out;
    }
    static GuiElement* find(const char* label, int nth = 0) {
        for (GuiElement* el : elements())
            if (el->label && el->type != GUI_HELP_LINE && std::strcmp(static_cast<const char*>(el->label), label) == 0 && nth-- == 0)
                return el;
        return nullptr;
    }
};
