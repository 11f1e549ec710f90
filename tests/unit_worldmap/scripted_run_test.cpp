// A run played through the real frame functions, the menu engine and the controls module:
// keys are written into the library's key array and read back by ctl_update each tick.
#include <cstring>
#include <string>

#include "support/level_fixture.h"

namespace {

int g_save_result = 0;
int g_save_calls = 0;
int32_t scripted_save() { return ++g_save_calls, g_save_result; }

struct ScriptedRun : LevelTest {
    void SetUp() override {
        LevelTest::SetUp();
        g_input_devices = INPUT_KEYBOARD;
        g_input_enabled = 1;
        for (int i = 0; i < CTL_COUNT; ++i) {
            g_controls[i] = ControlSlot{};
            g_controls[i].code = g_ctl_settings_default[i];
        }
        ctl_bind_all();
        g_cfg_first_run = 0;
        g_cfg_enviro_effects = 0;
        menu_set_snapshot_calls(scripted_save, nullptr);
        gui_free_all();
        gui_reset();
        game_set_screen(SCREEN_MAIN_MENU);
    }
    void TearDown() override {
        for (int k = 0; k < KEY_MAX; ++k) key[k] = 0;
        menu_set_snapshot_calls(nullptr, nullptr);
        gui_free_all();
        g_input_devices = 0;
        LevelTest::TearDown();
    }

    // One main-loop iteration with a tick.
    static void tick() {
        g_timer_tick = 1;
        frame_begin();
        if (g_frame_fn) g_frame_fn();
        frame_end();
    }
    // The key the control is bound to, held for one tick and released.
    static void press(int ctl) {
        ASSERT_NE(g_controls[ctl].key_state, nullptr);
        *g_controls[ctl].key_state = 1;
        tick();
        *g_controls[ctl].key_state = 0;
        tick();
    }
    // Until no request is pending and the shown menu is fully faded in.
    static void settle() {
        for (int i = 0; i < 200 && (g_menu_request != MENU_NONE || g_menu_fade < 100); ++i) tick();
    }
    static std::string selected_label() {
        GuiElement* el = g_menu_selected;
        if (!el) return "(none)";
        if (el->type == GUI_MAP_NODE) return "node " + std::to_string(gui_untag(el->label));
        return el->label ? static_cast<const char*>(el->label) : "(no label)";
    }
    // Down through the shown menu until the element is selected.
    static void select(const std::string& label) {
        for (int i = 0; i < 20 && selected_label() != label; ++i) press(CTL_DOWN);
        ASSERT_EQ(selected_label(), label);
    }
    static void choose(const std::string& label) {
        settle();
        select(label);
        press(CTL_ACTION);
        settle();
    }
    // Selects a node, sends the ship there and waits for it to stand on it.
    static void fly_to(int node) {
        settle();
        select("node " + std::to_string(node));
        press(CTL_ACTION);
        for (int i = 0; i < 600 && !(g_ship_arrived && g_node == node); ++i) tick();
        ASSERT_EQ(g_node, node);
        ASSERT_EQ(g_ship_arrived, 1);
    }
    static GuiElement* node_element(int node) {
        for (ListNode* n = g_gui_elements; n; n = n->next) {
            GuiElement* el = static_cast<GuiElement*>(n->data);
            if ((el->type == GUI_MAP_NODE || el->type == GUI_MAP_NODE_LOCKED) && gui_untag(el->label) == node)
                return el;
        }
        return nullptr;
    }
    static void keep_ship_whole() {
        if (!g_player) return;
        g_player->hull = g_player->shown_hull = 100;
        g_player->shield = g_player->shown_shield = 100;
    }
    // Holds fire on the respawn menu until the ship is in play.
    static void take_ship() {
        for (int i = 0; i < 600 && !g_player; ++i) {
            *g_controls[CTL_ACTION].key_state = 1;
            tick();
        }
        *g_controls[CTL_ACTION].key_state = 0;
        tick();
        ASSERT_NE(g_player, nullptr);
    }
    // What the results screen does on its confirmation: the node completed, back to the map.
    static void results_confirmed() {
        g_menu_state = MENU_NONE;
        g_menu_request = MENU_WORLD_MAP;
        g_levels_completed += 1;
        g_menu_fade = 0;
        g_level_nodes[g_node].flags |= NODE_COMPLETED;
        game_set_screen(SCREEN_WORLD_MAP);
    }
};

}  // namespace

TEST_F(ScriptedRun, NewGameMapLevelGiveUpNextLevelAndSaveExit) {
    settle();
    ASSERT_EQ(g_menu_state, MENU_MAIN);
    EXPECT_EQ(selected_label(), "NEW GAME");
    press(CTL_ACTION);
    settle();
    ASSERT_EQ(g_menu_state, MENU_NEW_GAME);
    select("EASY");
    press(CTL_ACTION);
    // This run has already got past node 4 of the first world (its paths lead to the locks).
    g_level_nodes[4].flags |= NODE_COMPLETED;
    settle();
    ASSERT_EQ(g_frame_fn, screen_world_map);
    ASSERT_EQ(g_menu_state, MENU_WORLD_MAP);
    EXPECT_EQ(g_difficulty, 1);
    EXPECT_EQ(g_lives, 3);
    EXPECT_EQ(g_continues, 2);
    EXPECT_EQ(selected_label(), "OPTIONS");
    ASSERT_NE(node_element(7), nullptr);
    EXPECT_EQ(node_element(7)->type, GUI_MAP_NODE);
    EXPECT_EQ(node_element(5)->type, GUI_MAP_NODE_LOCKED);

    // Node 7 needs rank 1: the ship flies there, but the level does not start.
    fly_to(7);
    press(CTL_ACTION);
    for (int i = 0; i < 30; ++i) tick();
    EXPECT_EQ(g_frame_fn, screen_world_map);
    EXPECT_EQ(g_menu_state, MENU_WORLD_MAP);

    // Node 3 is open: fly there and enter it.
    fly_to(3);
    press(CTL_ACTION);
    settle();
    ASSERT_EQ(g_frame_fn, screen_level);
    take_ship();
    for (int i = 0; i < 60; ++i) {
        keep_ship_whole();
        tick();
    }
    ASSERT_EQ(g_frame_fn, screen_level);

    // Pause, WORLD MAP, REALLY GIVE UP? YES.
    g_score = 1005;
    g_rank = 0;
    g_shots_fired = 0;
    g_shots_hit = 0;
    press(CTL_PAUSE_CANCEL);
    settle();
    ASSERT_EQ(g_menu_state, MENU_PAUSE);
    EXPECT_EQ(selected_label(), "RESUME");
    choose("WORLD MAP");
    ASSERT_EQ(g_menu_state, MENU_GIVE_UP);
    select("YES");
    uint32_t level_time = static_cast<uint32_t>(g_level_time);
    press(CTL_ACTION);
    settle();
    ASSERT_EQ(g_frame_fn, screen_world_map);
    ASSERT_EQ(g_menu_state, MENU_WORLD_MAP);
    EXPECT_EQ(g_score, 904);  // 904.5 truncated
    EXPECT_EQ(g_rank, 0);
    EXPECT_EQ(g_accuracy_samples, 1);
    EXPECT_FLOAT_EQ(g_accuracy_sum, 1.0f);  // no shot fired counts as a perfect level
    EXPECT_EQ(g_total_clear_time, level_time);
    EXPECT_EQ(g_levels_completed, 0);
    EXPECT_EQ(g_level_nodes[3].flags & NODE_COMPLETED, 0u);
    EXPECT_EQ(g_gave_up, 0);

    // The ship stands on node 3: enter it again and clear it with the genocide cheat.
    settle();
    select("node 3");
    press(CTL_ACTION);
    settle();
    ASSERT_EQ(g_frame_fn, screen_level);
    take_ship();
    g_unlocked[CHEAT_GENOCIDE] = g_cheats_enabled[CHEAT_GENOCIDE] = 1;
    for (int i = 0; i < 3000 && g_frame_fn == screen_level; ++i) {
        keep_ship_whole();
        if (i % 30 == 0) key[KEY_F3] = 1;
        // The pilot flies over what the dead leave behind.
        for (ListNode* n = g_entities; n && g_player; n = n->next) {
            Entity* e = static_cast<Entity*>(n->data);
            if (e->state == ES_SHIELD_ORB || e->state == ES_PICKUP) {
                e->x = g_player->x;
                e->y = g_player->y;
                if (i % 60 == 59) e->flags |= EF_DEAD;
            }
        }
        tick();
    }
    ASSERT_EQ(g_frame_fn, screen_level_complete);
    EXPECT_EQ(g_cheated, 1);
    results_confirmed();
    settle();
    ASSERT_EQ(g_frame_fn, screen_world_map);
    ASSERT_EQ(g_menu_state, MENU_WORLD_MAP);
    EXPECT_EQ(g_level_nodes[3].flags & NODE_COMPLETED, NODE_COMPLETED);
    ASSERT_NE(node_element(3), nullptr);
    EXPECT_EQ(node_element(3)->type, GUI_MAP_NODE);
    EXPECT_STREQ(node_element(3)->help[0], "Enter this already completed level.");

    // SAVE/EXIT from the give-up question: a failed save comes back to it, a good one leaves.
    press(CTL_PAUSE_CANCEL);  // the map's back element, GIVE UP
    settle();
    ASSERT_EQ(g_menu_state, MENU_PAUSE);
    EXPECT_EQ(selected_label(), "NO");
    g_save_result = 0;
    choose("SAVE/EXIT");
    EXPECT_EQ(g_save_calls, 1);
    ASSERT_EQ(g_frame_fn, screen_world_map);
    ASSERT_EQ(g_menu_state, MENU_PAUSE);
    EXPECT_EQ(selected_label(), "SAVE/EXIT");
    g_save_result = 1;
    press(CTL_ACTION);
    settle();
    EXPECT_EQ(g_save_calls, 2);
    EXPECT_EQ(g_frame_fn, screen_main_menu);
    EXPECT_EQ(g_menu_state, MENU_MAIN);
}

TEST_F(ScriptedRun, ArcadeCreditsGameOverInsertCoinContinueAndTheMapTimeout) {
    g_cfg_arcade_mode = 1;
    g_continues = 0;
    settle();
    ASSERT_EQ(g_menu_state, MENU_MAIN);
    press(CTL_ACTION);  // no credit: nothing happens
    settle();
    EXPECT_EQ(g_menu_state, MENU_MAIN);
    key[KEY_F12] = 1;  // a coin
    tick();
    EXPECT_EQ(g_continues, 1);
    EXPECT_EQ(key[KEY_F12], 0);
    press(CTL_ACTION);
    settle();
    ASSERT_EQ(g_menu_state, MENU_NEW_GAME);
    EXPECT_EQ(selected_label(), "NORMAL");
    press(CTL_ACTION);
    settle();
    ASSERT_EQ(g_frame_fn, screen_world_map);
    ASSERT_EQ(g_menu_state, MENU_WORLD_MAP);
    EXPECT_EQ(g_continues, 0);  // the credit paid for the run
    EXPECT_EQ(g_lives, 3);
    EXPECT_EQ(g_difficulty, 2);
    EXPECT_EQ(selected_label(), "node 6");

    // Action sends the ship to the preselected entry node, a second one starts its level.
    press(CTL_ACTION);
    for (int i = 0; i < 600 && !(g_ship_arrived && g_node == 6); ++i) tick();
    ASSERT_EQ(g_node, 6);
    press(CTL_ACTION);
    settle();
    ASSERT_EQ(g_frame_fn, screen_level);
    take_ship();

    // The last ship is lost: game over, and without credits the insert-coin screen.
    g_lives = 0;
    g_player->hull = -100;
    g_player->shield = 0;
    for (int i = 0; i < 900 && g_frame_fn == screen_level; ++i) tick();
    ASSERT_EQ(g_frame_fn, screen_game_over);
    settle();
    ASSERT_EQ(g_menu_state, MENU_INSERT_COIN);
    key[KEY_F12] = 1;
    tick();
    EXPECT_EQ(g_continues, 1);
    settle();
    ASSERT_EQ(g_menu_state, MENU_CONTINUE);
    EXPECT_EQ(selected_label(), "CONTINUE");
    g_score = 5000;
    press(CTL_ACTION);
    settle();
    ASSERT_EQ(g_frame_fn, screen_world_map);
    ASSERT_EQ(g_menu_state, MENU_WORLD_MAP);
    EXPECT_EQ(g_continues, 0);
    EXPECT_EQ(g_lives, 3);
    EXPECT_EQ(g_score, 0);
    EXPECT_EQ(g_node, -1);

    // Nobody touches anything: the map's count runs out and the timeout enters node 6.
    for (int i = 0; i < 1500 && g_frame_fn == screen_world_map; ++i) tick();
    EXPECT_EQ(g_frame_fn, screen_level);
    EXPECT_EQ(g_node, 6);
    EXPECT_EQ(g_input_enabled, 1);
}
