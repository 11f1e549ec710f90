// Shared set-up of the level tests: a quiet engine state, recorded music, a frame driver with a
// stand-in for the menu hand-offs the level screen needs (respawn and resume).
#pragma once
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/ogg.h"
#include "engine/platform.h"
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

// Audio streams that accept everything and play nothing; counts the clips started.
struct SilentAudio {
    static AUDIOSTREAM* play(int, int, int, int, int, int) {
        ++plays();
        static AUDIOSTREAM as{};
        return &as;
    }
    static void* get_buffer(AUDIOSTREAM*) { return nullptr; }
    static void free_buffer(AUDIOSTREAM*) {}
    static void stop(AUDIOSTREAM*) {}
    static void adjust(AUDIOSTREAM*, int, int, int, int) {}
    static int& plays() {
        static int n = 0;
        return n;
    }
    static void install() {
        static const OggBackend b = {play, get_buffer, free_buffer, stop, adjust};
        ogg_set_backend(&b);
        g_snd_installed = 1;
    }
    static void remove() {
        snd_clear_all();
        g_snd_music = nullptr;
        g_snd_sfx = nullptr;
        g_snd_installed = 0;
        ogg_set_backend(nullptr);
    }
};

inline uint32_t level_test_clock() { return 1000; }

// The music track that plays now ("" for none).
inline std::string current_music() { return g_snd_current_music ? g_snd_current_music : ""; }

struct LevelTest : testing::Test {
    void SetUp() override {
        plat_set_tick_source(level_test_clock);
        SilentAudio::install();
        g_cfg_dynamic_resources = 0;
        g_cfg_particle_limit = 80;
        g_cfg_enviro_effects = 1;
        g_cfg_quickturn_delay = 42;
        g_cfg_arcade_mode = 0;
        g_cfg_flashes = 1;
        g_cfg_battery_conserver = 0;
        g_cfg_multi_friendly = 0;
        g_cfg_hiscore_typing = 0;
        g_cfg_music_vol = g_cfg_sound_vol = 255;
        g_difficulty = 2;
        g_world = 0;
        g_node = -1;
        g_lives = 3;
        g_score = 0;
        g_rank = 0;
        g_cheated = 0;
        g_level_points = g_shots_fired = g_shots_hit = 0;
        for (uint8_t& w : g_weapon_owned) w = 0;
        g_weapon_owned[0] = 1;
        g_carried_hull = g_carried_shield = 100;
        for (int i = 0; i < 10; ++i) g_unlocked[i] = g_cheats_enabled[i] = 0;
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_NONE;
        g_menu_selected = nullptr;
        g_menu_back = nullptr;
        g_menu_pressed = nullptr;
        g_input_devices = 0;
        g_slow_frame_ms = 0;
        g_screen = 255;
        g_frame_fn = nullptr;
        g_particle_count = 0;
        g_mouse_wheel = 0;
        mouse_b = 0;
        release_controls();
        for (int k = 0; k < KEY_MAX; ++k) key[k] = 0;
        static const uint8_t kReload[6] = {10, 20, 60, 90, 120, 120};
        for (int i = 0; i < 6; ++i) g_weapon_reload[i] = kReload[i];
        worldmap_setup(1);
        hiscore_defaults();  // the table game start-up leaves without a file
        srand(1234);
    }
    void TearDown() override {
        ent_clear_all();
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_NONE;
        SilentAudio::remove();
        plat_set_tick_source(nullptr);
    }

    static void release_controls() {
        for (ControlSlot& c : g_controls) c.active = c.latch = 0;
    }

    // One main-loop iteration that carries a tick; held controls are active in it.
    void frame(std::initializer_list<int> held = {}) {
        g_timer_tick = 1;
        frame_begin();
        for (int c : held) g_controls[c].active = 1;
        menu_stand_in();
        if (g_frame_fn) g_frame_fn();
        frame_end();
        release_controls();
    }

    // What the menu engine would do for the level screen: build a requested respawn menu (its
    // count starts at 0) and take the menu away once the ship is back.
    static void menu_stand_in() {
        if (g_frame_fn != screen_level) return;
        if (g_menu_request == MENU_RESPAWN) {
            g_menu_state = MENU_RESPAWN;
            g_menu_request = MENU_NONE;
            g_screen_ticks = 0;
        }
        if (g_menu_state == MENU_RESPAWN && g_player) g_menu_state = MENU_NONE;
        // The ship's return asks for the game to resume: the menu engine takes the menu away.
        if (g_menu_request == MENU_RESUME) {
            g_menu_state = MENU_NONE;
            g_menu_request = MENU_NONE;
        }
    }

    // Entities in the live and pending lists.
    static int count_entities(bool (*pred)(const Entity*)) {
        int n = 0;
        for (ListNode* list : {g_entities, g_entities_pending})
            for (ListNode* it = list; it; it = it->next)
                if (pred(static_cast<Entity*>(it->data))) ++n;
        return n;
    }
    static int count_state(uint32_t state) {
        int n = 0;
        for (ListNode* list : {g_entities, g_entities_pending})
            for (ListNode* it = list; it; it = it->next)
                if (static_cast<Entity*>(it->data)->state == state) ++n;
        return n;
    }
    static int count_all() {
        return count_entities([](const Entity*) { return true; });
    }
    // Starts the level of (world, node) as the world map hands off to it.
    void start_level(int world, int node) {
        g_world = static_cast<uint8_t>(world);
        worldmap_setup(1);
        g_node = node;
        g_level_points = g_shots_fired = g_shots_hit = 0;
        g_frame_fn = screen_level;
        level_start();
    }
};
