// The world-map panel (which nodes can be entered, one element per node) and the hand-off
// states that move the game between the level, the map and the main menu.
#include <cstdint>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/level.h"
#include "game/screen.h"
#include "game/snapshot.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"

namespace {

// These are the calls MENU_SAVE_EXIT and MENU_LOAD_GAME make, and menu_set_snapshot_calls can
// replace them. Each returns nonzero on success.
int32_t (*g_save_call)() = snapshot_save;
int32_t (*g_load_call)() = snapshot_load;

// Each help array is null-terminated, as run_help_line requires.
const char* const kHelpGiveUp[] = {"Give up and return to main menu.", nullptr};
const char* const kHelpOptions[] = {"Change audio, video and control options.", nullptr};
const char* const kHelpBoss[] = {"Enter boss battle.", nullptr};
const char* const kHelpLockRefused[] = {"You cannot enter this lock level.", nullptr};
const char* const kHelpLock[] = {"Enter this lock level.", nullptr};
const char* const kHelpBonus[] = {"Enter bonus level.", nullptr};
const char* const kHelpSubBoss[] = {"Enter sub-boss battle.", nullptr};
const char* const kHelpCompleted[] = {"Enter this already completed level.", nullptr};
const char* const kHelpLevel[] = {"Enter this level.", nullptr};

// Final, sub-boss, lock and bonus levels are played once: completed, they stay shut.
constexpr uint32_t kSpecial = NODE_BOSS | NODE_SUBBOSS | NODE_RANK_ANY | NODE_BONUS;

// Called after each hand-off that switches screens.
void flash() { fade_set(1, 1, 1, 1); }

// The help is attached only when one is given; locked nodes and plain labels pass null.
GuiElement* element(uint8_t type, float x, float y, float w, float h, int32_t index, const void* label,
                    void* value, const char* const* help) {
    GuiElement* el = gui_create(type);
    gui_set_rect(el, x, y, w, h);
    gui_set_action(el, index, label, value);
    if (help) gui_set_help(el, help);
    return el;
}

// Scans all 12 links, skipping a node's link to itself.
bool linked_to_completed(int32_t i) {
    const LevelNode& n = g_level_nodes[i];
    for (int32_t j = 0; j < 12; ++j)
        if (j != i && n.links[j] && (g_level_nodes[j].flags & NODE_COMPLETED)) return true;
    return false;
}

// An absent node is never reachable. A special node opens once a linked node is completed and
// shuts once it is completed itself. In arcade mode an ordinary node is open until completed,
// either as an entry node or through a link. Otherwise, entry and completed nodes stay open, so
// completed levels can be replayed.
uint8_t reachable(int32_t i) {
    uint32_t f = g_level_nodes[i].flags;
    if (!(f & NODE_PRESENT)) return 0;
    bool completed = f & NODE_COMPLETED;
    bool entry = f & NODE_ENTRY;
    if (f & kSpecial) return !completed && linked_to_completed(i);
    if (g_cfg_arcade_mode) return !completed && (entry || linked_to_completed(i));
    return entry || completed || linked_to_completed(i);
}

// The help of an enterable node; the final level and an ordinary open level are what the arcade
// timeout enters.
const char* const* node_help(uint32_t f, bool* timeout) {
    *timeout = false;
    // The order of the checks decides the case: a node carrying the boss flag with other flags is
    // treated as the boss.
    if (f & NODE_BOSS) {
        *timeout = true;
        return kHelpBoss;
    }
    if (f & NODE_RANK_ANY) return g_rank < worldmap_required_rank(f) ? kHelpLockRefused : kHelpLock;
    if (f & NODE_BONUS) return kHelpBonus;
    if (f & NODE_SUBBOSS) return kHelpSubBoss;
    if (f & NODE_COMPLETED) return kHelpCompleted;
    *timeout = true;
    return kHelpLevel;
}

// If any completed node carries the boss flag, MENU_WORLD_DONE is requested and nothing is built.
// The arcade map has only a countdown. Otherwise GIVE UP is preselected when returning from the
// pause dialog, and OPTIONS in every other case.
void build_world_map() {
    g_menu_timeout_node = nullptr;
    for (const LevelNode& n : g_level_nodes) {
        if ((n.flags & NODE_BOSS) && (n.flags & NODE_COMPLETED)) {
            g_menu_request = MENU_WORLD_DONE;
            return;
        }
    }
    if (g_cfg_arcade_mode) {
        element(GUI_COUNTDOWN, 320, 60, 50, 40, 0, nullptr, nullptr, nullptr);
        g_arcade_countdown = 960;
    } else {
        element(GUI_TEXT_CENTER, 555, 10, 0, 0, 5, "WORLD MAP", nullptr, nullptr);
        GuiElement* give_up =
            element(GUI_BUTTON_BACK, 480, 100, 150, 40, 1, "GIVE UP", gui_action_value(menu_open_pause), kHelpGiveUp);
        GuiElement* options =
            element(GUI_BUTTON, 480, 50, 150, 40, 0, "OPTIONS", gui_action_value(menu_open_options), kHelpOptions);
        element(GUI_HELP_LINE, 10, 460, 620, 20, 7, nullptr, nullptr, nullptr);
        g_menu_back = give_up;
        g_menu_selected = g_menu_state == MENU_PAUSE ? give_up : options;
    }
    // Reachability is stored for every node before any element is made.
    for (int32_t i = 11; i >= 0; --i) g_level_nodes[i].reachable = reachable(i);
    GuiElement* last_open = nullptr;
    // Each later iteration overwrites the timeout node, so the node with the lowest index that
    // qualifies wins. last_open is always the lowest-index open node at or above i.
    for (int32_t i = 11; i >= 0; --i) {
        const LevelNode& n = g_level_nodes[i];
        if (!(n.flags & NODE_PRESENT)) continue;
        const void* label = gui_tag(i);
        GuiElement* el;
        if (n.reachable) {
            bool timeout = false;
            const char* const* help = node_help(n.flags, &timeout);
            // Node indices start at 2, after OPTIONS (0) and GIVE UP (1), so navigation reaches
            // the buttons first.
            el = element(GUI_MAP_NODE, n.x - 16, n.y - 16, 32, 32, i + 2, label, nullptr, help);
            if (timeout) g_menu_timeout_node = el;
            last_open = el;
        } else {
            el = element(GUI_MAP_NODE_LOCKED, n.x - 16, n.y - 16, 32, 32, i + 2, label, nullptr, nullptr);
        }
        // In arcade mode the current node is preselected, or node 0 when there is no current node.
        // A closed current node falls to the nearest open node above it, or to null when none is
        // open.
        if (g_cfg_arcade_mode && (i == g_node || (i == 0 && g_node == -1))) g_menu_selected = last_open;
    }
}

void to_world_map_screen() {
    ent_clear_all();
    game_set_screen(SCREEN_WORLD_MAP);
}

void to_main_menu() {
    g_menu_request = MENU_MAIN;
    g_ending_reached = 0;
    ent_clear_all();
    game_set_screen(SCREEN_MAIN_MENU);
    flash();
}

}  // namespace

// For example, 3 hits of 4 shots gives 0.75, and 12 hits of 10 shots gives 1.
float menu_accuracy_sample(int32_t hit, int32_t fired) {
    // Split and multi-hit shots can hit more often than they were fired, and a level without a
    // shot has no ratio: both count as a perfect level, as on the results screen.
    if (fired <= 0) return 1.0f;
    float r = static_cast<float>(hit) / static_cast<float>(fired);
    return r > 1 ? 1.0f : r;
}

// The rank drops by one but not below 0, and the score keeps 90% truncated: 1005 becomes 904. A
// bonus node is marked completed, which shuts it on the map.
void menu_give_up_penalty() {
    g_accuracy_sum += menu_accuracy_sample(g_shots_hit, g_shots_fired);
    g_accuracy_samples += 1;
    g_rank = g_rank - 1 < 0 ? 0 : g_rank - 1;
    g_score = static_cast<int32_t>(g_score * 0.9);
    g_total_time_prev = g_total_clear_time;
    g_total_clear_time += static_cast<uint32_t>(g_level_time);
    // If the addition wraps past 32 bits, the sum becomes smaller than before, and it is held at
    // the maximum instead.
    if (g_total_clear_time < g_total_time_prev) g_total_clear_time = 4294967295u;
    if (LevelNode* n = level_current_node())
        if (n->flags & NODE_BONUS) n->flags |= NODE_COMPLETED;
}

void menu_set_snapshot_calls(int32_t (*save)(), int32_t (*load)()) {
    // Passing null for either call restores the real one.
    g_save_call = save ? save : snapshot_save;
    g_load_call = load ? load : snapshot_load;
}

void menu_build_map(int32_t state) {
    switch (state) {
        case MENU_WORLD_MAP:
            build_world_map();
            break;
        case MENU_LEAVE_LEVEL:
            // Only MENU_GIVE_UP's confirmation sets g_gave_up. Any other path into
            // MENU_LEAVE_LEVEL returns to the map without the penalty.
            if (g_gave_up) menu_give_up_penalty();
            g_menu_request = MENU_WORLD_MAP;
            g_gave_up = 0;
            to_world_map_screen();
            flash();
            break;
        case MENU_ENTER_MAP:
            g_menu_request = MENU_WORLD_MAP;
            to_world_map_screen();
            flash();
            break;
        case MENU_TO_MAIN:
            to_main_menu();
            break;
        case MENU_PENALTY_TO_MAP:
            to_world_map_screen();
            // This cuts the rank and score like the give-up penalty, but adds no accuracy sample
            // and no time.
            g_rank = g_rank - 1 < 0 ? 0 : g_rank - 1;
            g_score = static_cast<int32_t>(g_score * 0.9);
            menu_open_world_map();
            break;
        case MENU_TO_INTRO:
            g_menu_request = MENU_MAIN;
            ent_clear_all();
            game_set_screen(SCREEN_INTRO);
            flash();
            break;
        case MENU_START_LEVEL:
            // The per-level counters start at 0 for the new level. gui_build_screen finishes this
            // state as MENU_NONE, so no menu stays up over the level.
            g_level_points = 0;
            g_shots_hit = 0;
            g_shots_fired = 0;
            g_menu_request = MENU_NONE;
            ent_clear_all();
            g_frame_fn = screen_level;
            level_start();
            flash();
            break;
        case MENU_RESPAWN:
            // The arcade countdown is restarted only in arcade mode.
            if (g_cfg_arcade_mode) g_arcade_countdown = 960;
            g_input_mode = INPUT_MODE_GAME;
            g_screen_ticks = 0;
            g_menu_selected = nullptr;
            break;
        case MENU_WORLD_DONE:
            flash();
            break;
        case MENU_SAVE_EXIT:
            if (g_save_call()) {
                to_main_menu();
            } else {
                // Back to the give-up question, which preselects SAVE/EXIT after a failed save.
                g_menu_state = MENU_SAVE_EXIT;
                g_menu_request = MENU_PAUSE;
            }
            break;
        case MENU_LOAD_GAME:
            if (g_load_call()) {
                flash();
            } else {
                game_set_screen(SCREEN_MAIN_MENU);
                // A failed load returns to the main menu. gui_build_screen records MENU_LOAD_GAME
                // as the state, and fade_step keeps the MENU_MAIN request, so the main menu is
                // built next and preselects LOAD GAME.
                g_menu_state = MENU_LOAD_GAME;
                g_menu_request = MENU_MAIN;
            }
            break;
        default:
            break;
    }
}
