// The test pilot (see pilot.h): a player at the keyboard, driven tick by tick.
#include "support/pilot.h"

#include <allegro.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/ctl.h"
#include "engine/engine.h"
#include "engine/list.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "entities/flash.h"
#include "game/game.h"
#include "game/hiscore.h"
#include "game/results.h"
#include "game/screen.h"
#include "game/story.h"
#include "game/worldmap.h"
#include "menu/gui.h"
#include "menu/menu.h"

namespace {

constexpr float kQ = 1.570796f;
constexpr float kTurn = 6.283184f;
constexpr int64_t kLevelBound = 20 * 60 * 60;  // ticks a level may take before the run fails

float angle_diff(float a, float b) {
    float d = std::fmod(a - b, kTurn);
    if (d > kTurn / 2) d -= kTurn;
    if (d <= -kTurn / 2) d += kTurn;
    return d;
}

// The parts of each world's boss the pilot shoots before the boss, and how many it leaves to
// burn out when the boss dies (a living fan, segment or shell feeds or shields its boss; some
// of the later parts mend faster than the ship's weapons hurt them).
struct BossParts {
    uint32_t part;
    int spare;
};
constexpr BossParts kBossParts[6] = {
    {ES_TRITON_FAN, 0}, {ES_JOR_SEGMENT, 0}, {ES_PEARL_SHELL, 0}, {ES_ZERO_PART, 1}, {ES_SATELLITE_PART, 2}, {0, 0},
};

struct Run {
    const PilotOptions* o = nullptr;
    PilotSummary* s = nullptr;
    bool failed = false;
    bool had_ship = false;
    FrameFn last_fn = nullptr;
    bool cheats_on = false;      // switched on in this start of the game
    bool load_pending = false;   // the game was closed after SAVE/EXIT: LOAD GAME next
    bool lost_ships_done = false;
    bool run_started = false;    // a difficulty was chosen in this start of the game
    int levels_in_world = 0;     // confirmed in the world now played (a continue takes them back)
    std::vector<int> saved_worlds;
};
Run R;

// Runs inside the game's own main loop (pilot_loop_*): the pilot plays on a thread of its own,
// and the loop and the pilot take turns, so that only one of them touches the game at a time.
// The loop hook hands the pilot its turn before each frame; the pilot holds that tick's keys and
// hands the turn back, and the loop draws the frame.
struct Loop {
    bool active = false;       // step() hands frames to the main loop
    std::thread thread;
    std::mutex m;
    std::condition_variable cv;
    bool pilot_turn = false;
    bool stop = false;         // the loop has ended: the pilot leaves the run where it is
    bool finished = false;     // the pilot's thread has nothing more to do
    PilotOptions base;
    std::vector<PilotSummary> runs;
    int levels = 0;            // levels confirmed, over every run
};
Loop L;

// Pilot side: the turn back to the loop, then wait for the next one. False once the loop ended.
bool hand_to_loop() {
    std::unique_lock<std::mutex> lock(L.m);
    if (L.stop) return false;
    L.pilot_turn = false;
    L.cv.notify_all();
    L.cv.wait(lock, [] { return L.pilot_turn; });
    return !L.stop;
}

bool fail(const std::string& what) {
    if (!R.failed) {
        R.failed = true;
        R.s->error = what + " (tick " + std::to_string(R.s->ticks) + ", world " + std::to_string(g_world) +
                     ", node " + std::to_string(g_node) + ", menu " + std::to_string(g_menu_state) + ")";
    }
    return false;
}

// Set PILOT_TRACE=1 for a line per level.
bool tracing() {
    static const bool on = getenv("PILOT_TRACE") != nullptr;
    return on;
}

// What the run looks like after each tick: ships lost, the rank against its cap, the ending.
void observe() {
    PilotSummary& s = *R.s;
    // The menus before a new game still hold the last run's rank and difficulty.
    bool run_screen = g_frame_fn != screen_main_menu && g_frame_fn != screen_intro;
    if (run_screen && g_rank > s.max_rank) s.max_rank = g_rank;
    if (run_screen && g_rank > g_difficulty + 2) ++s.rank_cap_violations;
    bool in_level = g_frame_fn == screen_level;
    if (in_level && R.had_ship && !g_player) ++s.ships_lost;
    R.had_ship = in_level && g_player != nullptr;
    if (g_frame_fn == screen_ending && R.last_fn != screen_ending) {
        ++s.endings;
        // The score and the level count as the last results screen left them.
        if (s.score_at_ending < 0) {
            s.score_at_ending = g_score;
            s.levels_completed_at_ending = g_levels_completed;
        }
    }
    if (g_frame_fn == screen_game_over && R.last_fn != screen_game_over) ++s.game_overs;
    if (g_frame_fn != R.last_fn && tracing())
        std::printf("  tick %lld: screen %d, menu %d request %d, world %d\n", static_cast<long long>(s.ticks), g_screen,
                    g_menu_state, int(g_menu_request), g_world);
    static int32_t last_state = -2, last_request = -2;
    if (tracing() && (g_menu_state != last_state || g_menu_request != last_request))
        std::printf("    tick %lld: menu %d request %d lives %d continues %d\n", static_cast<long long>(s.ticks),
                    g_menu_state, int(g_menu_request), g_lives, g_continues);
    last_state = g_menu_state;
    last_request = g_menu_request;
    R.last_fn = g_frame_fn;
    if (R.o->on_tick) R.o->on_tick(s.ticks, R.o->on_tick_data);
}

// One main-loop iteration with a tick: the held controls' keys down, the others up, the raw
// keys (F-keys, Enter) down for this frame only.
void step(const std::vector<int>& held = {}, const std::vector<int>& raw = {}) {
    for (ControlSlot& c : g_controls)
        if (c.key_state) *c.key_state = 0;
    for (int c : held)
        if (g_controls[c].key_state) *g_controls[c].key_state = 1;
    for (int k : raw) key[k] = 1;
    if (L.active) {
        // The main loop gives the tick and draws the frame.
        if (!hand_to_loop()) {
            fail("the game's main loop ended");
            return;
        }
    } else {
        if (R.s->ticks % 60 == 0) g_timer_second = 1;
        g_timer_tick = 1;
        frame_begin();
        if (g_frame_fn) g_frame_fn();
        frame_end();
    }
    for (int k : raw) key[k] = 0;
    ++R.s->ticks;
    observe();
    if (R.s->ticks > R.o->tick_budget) fail("the run took more than its tick budget");
}

// A key pressed for one tick and released for one (the menus take only new presses).
void press(int ctl) {
    step({ctl});
    step();
}
void press_raw(int scancode) {
    step({}, {scancode});
    step();
}

// Until no menu request is pending and the shown menu has faded in.
void settle() {
    for (int i = 0; i < 300 && !R.failed && (g_menu_request != MENU_NONE || g_menu_fade < 100); ++i) step();
}

const char* element_text(const GuiElement* el) {
    switch (el->type) {
        case GUI_HELP_LINE: case GUI_TEXT_BLOCK: case GUI_MAP_NODE: case GUI_MAP_NODE_LOCKED: case GUI_PICTURE:
        case GUI_COUNTDOWN: case GUI_PANEL: case GUI_SCORE_ROW:
            return nullptr;
        case GUI_RESULT_LINE:
            return static_cast<const char*>(el->value);
        default:
            return static_cast<const char*>(el->label);
    }
}

std::string selected_label() {
    const GuiElement* el = g_menu_selected;
    if (!el) return "(none)";
    if (el->type == GUI_MAP_NODE || el->type == GUI_MAP_NODE_LOCKED) return "node " + std::to_string(gui_untag(el->label));
    const char* t = element_text(el);
    return t ? t : "(no label)";
}

// The shown elements in creation order (the list holds the newest first).
std::vector<GuiElement*> elements() {
    std::vector<GuiElement*> v;
    for (ListNode* n = g_gui_elements; n; n = n->next) v.insert(v.begin(), static_cast<GuiElement*>(n->data));
    return v;
}

bool select_label(const std::string& label, int ctl = CTL_DOWN) {
    for (int i = 0; i < 40 && !R.failed && selected_label() != label; ++i) press(ctl);
    if (selected_label() != label) return fail("could not select " + label + ", selected " + selected_label());
    return true;
}

bool choose(const std::string& label) {
    settle();
    if (!select_label(label)) return false;
    press(CTL_ACTION);
    settle();
    return !R.failed;
}

// ---- start-up and clean-up as the real program does them, without timers or a window

void bind_keyboard() {
    g_input_devices = INPUT_KEYBOARD;
    g_input_enabled = 1;
    for (int i = 0; i < CTL_COUNT; ++i) {
        g_controls[i] = ControlSlot{};
        g_controls[i].code = g_ctl_settings_default[i];
    }
    ctl_bind_all();
    for (int k = 0; k < KEY_MAX; ++k) key[k] = 0;
}

// What a fresh process holds before game_init: the run's variables at zero.
void forget_run() {
    g_score = g_rank = g_lives = 0;
    g_difficulty = 0;
    g_world = 0;
    g_node = -1;
    g_continues = 0;
    g_levels_completed = 0;
    g_total_clear_time = g_total_time_prev = 0;
    g_accuracy_sum = 0;
    g_accuracy_samples = 0;
    g_carried_hull = g_carried_shield = 0;
    for (uint8_t& w : g_weapon_owned) w = 0;
    g_cheated = 0;
    g_ending_reached = 0;
    g_gave_up = 0;
    for (LevelNode& n : g_level_nodes) n = LevelNode{};
}

// game_init's part that the headless harness can run: the table and the unlocks read from
// resource/game.qar, the cheats off, the pool filled, the intro first.
void start_up() {
    ent_clear_all();
    gui_reset();  // the main menu is what the menu engine builds first
    flash_clear_all();
    for (int i = 0; i < 10; ++i) g_unlocked[i] = g_cheats_enabled[i] = 0;
    game_clear_images();
    hiscore_load();
    g_hiscores_loaded = 1;
    g_quit = 0;
    g_phase = 0;
    g_story_fade = 0;
    static const uint8_t reload[6] = {10, 20, 60, 90, 120, 120};
    for (int i = 0; i < 6; ++i) g_weapon_reload[i] = reload[i];
    g_continues = 0;
    g_screen = 255;
    g_frame_fn = nullptr;
    for (int i = 0; i < 10000; ++i) ent_cache_one();
    bind_keyboard();
    R.cheats_on = false;
    R.run_started = false;
    R.had_ship = false;
    game_set_screen(SCREEN_INTRO);
}

// game_cleanup: the table saved, everything freed; then nothing of the run is left in memory.
void close_game() {
    if (g_hiscores_loaded) hiscore_save();
    g_hiscores_loaded = 0;
    ent_clear_all();
    gui_free_all();
    flash_clear_all();
    game_free_images();
    forget_run();
    g_frame_fn = nullptr;
}

// ---- the menus

// OPTIONS, CHEATS, the all-weapons and genocide rows switched on, SAVE, back to the main menu.
bool switch_cheats_on() {
    if (!g_unlocked[CHEAT_ANY]) return fail("no cheat is unlocked in resource/game.qar");
    if (!choose("OPTIONS") || !choose("CHEATS")) return false;
    if (g_menu_state != MENU_CHEATS) return fail("the cheats screen did not open");
    struct Row {
        const char* label;
        CheatId id;
    };
    for (const Row& r : {Row{"F2 - ALL WEAPONS", CHEAT_ALL_WEAPONS}, Row{"F3 - GENOCIDE", CHEAT_GENOCIDE}}) {
        if (!g_unlocked[r.id]) return fail(std::string("not unlocked: ") + r.label);
        if (!select_label(r.label)) return false;
        if (!g_cheats_enabled[r.id]) press(CTL_ACTION);
        if (!g_cheats_enabled[r.id]) return fail(std::string("the row did not switch on: ") + r.label);
    }
    if (!choose("SAVE")) return false;
    if (g_menu_state != MENU_OPTIONS) return fail("SAVE did not lead back to OPTIONS");
    // The cabinet's setting: arcade mode for the run from here on.
    if (R.o->arcade) g_cfg_arcade_mode = 1;
    if (!choose("MAIN MENU")) return false;
    R.cheats_on = true;
    return true;
}

void main_menu() {
    settle();
    if (g_menu_state == MENU_MAIN && R.s->endings > 0) {
        R.s->back_at_main_menu = true;
        return;
    }
    if (g_menu_state == MENU_MAIN) {
        if (!R.cheats_on) {
            switch_cheats_on();
        } else if (R.run_started) {
            fail("the run came back to the main menu before its ending");
        } else if (R.load_pending) {
            R.load_pending = false;
            if (choose("LOAD GAME")) {
                ++R.s->loads;
                R.run_started = true;
            }
        } else if (g_cfg_arcade_mode) {
            for (int i = 0; i < R.o->coins; ++i) {
                press_raw(KEY_F12);
                ++R.s->coins_inserted;
            }
            press(CTL_ACTION);
            settle();
        } else {
            choose("NEW GAME");
        }
        return;
    }
    if (g_menu_state == MENU_NEW_GAME) {
        static const char* const kLabels[4] = {"", "EASY", "NORMAL", "HARD"};
        int d = R.o->difficulty < 1 || R.o->difficulty > 3 ? 2 : R.o->difficulty;
        if (choose(kLabels[d])) R.run_started = true;
        return;
    }
    fail("the main menu screen shows an unexpected menu");
}

// ---- the world map

// The node's element on the shown panel.
GuiElement* node_element(int node) {
    for (GuiElement* el : elements())
        if ((el->type == GUI_MAP_NODE || el->type == GUI_MAP_NODE_LOCKED) && gui_untag(el->label) == node) return el;
    return nullptr;
}

bool enterable(int i) {
    const LevelNode& n = g_level_nodes[i];
    GuiElement* el = node_element(i);
    return el && el->type == GUI_MAP_NODE && n.reachable && !(n.flags & NODE_COMPLETED) &&
           worldmap_required_rank(n.flags) <= g_rank;
}

// Levels to play from node `from` (entered next) to `goal`: completing a node opens every node
// whose links lead to it; completed nodes are passed for free, lock nodes above the rank not at
// all. INT_MAX when there is no way.
int distance(int from, int goal) {
    int dist[12];
    for (int& d : dist) d = INT_MAX;
    std::deque<int> q;
    dist[from] = 1;
    q.push_back(from);
    while (!q.empty()) {
        int c = q.front();
        q.pop_front();
        if (c == goal) return dist[c];
        for (int n = 0; n < 12; ++n) {
            const LevelNode& nn = g_level_nodes[n];
            if (n == c || !(nn.flags & NODE_PRESENT) || !nn.links[c]) continue;
            if (worldmap_required_rank(nn.flags) > g_rank) continue;
            int cost = (nn.flags & NODE_COMPLETED) ? 0 : 1;
            if (dist[c] + cost < dist[n]) {
                dist[n] = dist[c] + cost;
                if (cost == 0)
                    q.push_front(n);
                else
                    q.push_back(n);
            }
        }
    }
    return dist[goal];
}

// The next node: towards the sub-boss while a way to it is open, else towards the boss.
int next_node() {
    int sub = -1, boss = -1;
    for (int i = 0; i < 12; ++i) {
        uint32_t f = g_level_nodes[i].flags;
        if (!(f & NODE_PRESENT) || (f & NODE_COMPLETED)) continue;
        if (f & NODE_SUBBOSS) sub = i;
        if (f & NODE_BOSS) boss = i;
    }
    for (int goal : {sub, boss}) {
        if (goal < 0) continue;
        int best = -1, best_d = INT_MAX;
        for (int i = 0; i < 12; ++i) {
            if (!enterable(i)) continue;
            int d = distance(i, goal);
            if (d < best_d) {
                best = i;
                best_d = d;
            }
        }
        if (best >= 0) return best;
    }
    // No way to either: any open node.
    for (int i = 0; i < 12; ++i)
        if (enterable(i)) return i;
    return -1;
}

// GIVE UP, SAVE/EXIT; the game closed and started again; the cheats back on; LOAD GAME.
// What a saved game must bring back.
struct Saved {
    int32_t score, rank, lives, continues;
    uint8_t difficulty, world, levels, cheated;
    uint32_t clear_time;
    uint8_t weapons[6];
    uint32_t completed;  // bit i: node i completed
    bool operator==(const Saved& o) const {
        return score == o.score && rank == o.rank && lives == o.lives && continues == o.continues &&
               difficulty == o.difficulty && world == o.world && levels == o.levels && cheated == o.cheated &&
               clear_time == o.clear_time && std::memcmp(weapons, o.weapons, sizeof weapons) == 0 &&
               completed == o.completed;
    }
};
Saved saved_now() {
    Saved v{g_score, g_rank, g_lives, g_continues, g_difficulty, g_world, g_levels_completed, g_cheated,
            g_total_clear_time, {}, 0};
    std::memcpy(v.weapons, g_weapon_owned, sizeof v.weapons);
    for (int i = 0; i < 12; ++i)
        if (g_level_nodes[i].flags & NODE_COMPLETED) v.completed |= 1u << i;
    return v;
}

void save_and_reload() {
    int world = g_world;
    int32_t score = g_score;
    const Saved before = saved_now();
    press(CTL_PAUSE_CANCEL);
    settle();
    if (g_menu_state != MENU_PAUSE) {
        fail("GIVE UP did not show the question");
        return;
    }
    if (L.active) {
        fail("closing the game inside its own main loop");
        return;
    }
    if (!choose("SAVE/EXIT")) return;
    if (g_frame_fn != screen_main_menu) {
        fail("SAVE/EXIT did not lead to the main menu");
        return;
    }
    ++R.s->saves;
    R.saved_worlds.push_back(world);
    close_game();
    start_up();
    R.load_pending = true;
    const int loads_before = R.s->loads;
    // The intro, the cheats and LOAD GAME follow through the main loop; check where it lands.
    for (int i = 0; i < 5000 && !R.failed && !(g_frame_fn == screen_world_map && g_menu_state == MENU_WORLD_MAP &&
                                               g_menu_request == MENU_NONE && R.s->loads > loads_before);
         ++i) {
        if (g_frame_fn == screen_intro)
            press(CTL_ACTION);
        else if (g_frame_fn == screen_main_menu)
            main_menu();
        else
            step();
    }
    if (R.failed) return;
    if (g_frame_fn != screen_world_map || !(saved_now() == before))
        fail("the loaded game is not the saved one: world " + std::to_string(g_world) + " score " +
             std::to_string(g_score) + ", saved world " + std::to_string(world) + " score " + std::to_string(score));
}

void world_map() {
    settle();
    if (g_frame_fn != screen_world_map) return;
    if (g_menu_state == MENU_WORLD_STORY) {
        // The page of the world just completed (the run has moved on to the next one).
        const char* const* expected = g_world >= 1 && g_world <= 5 ? g_world_story_pages[g_world - 1] : nullptr;
        bool shown = false;
        for (GuiElement* el : elements()) shown |= el->type == GUI_TEXT_BLOCK && el->label == expected;
        if (!shown) {
            fail("the world-story page is not the completed world's");
            return;
        }
        R.s->story_pages.push_back(g_world);
        press(CTL_ACTION);  // NEXT
        settle();
        return;
    }
    if (g_menu_state != MENU_WORLD_MAP) {
        step();
        return;
    }
    std::vector<int>& entered = R.s->worlds_entered;
    if (entered.empty() || entered.back() != g_world) {
        entered.push_back(g_world);
        R.levels_in_world = 0;
    }
    if (R.o->save_on_each_map) {
        bool saved = false;
        for (int w : R.saved_worlds) saved |= w == g_world;
        if (!saved) {
            save_and_reload();
            return;
        }
    }
    if (g_cfg_arcade_mode && !g_menu_selected) {
        // Nothing preselected (no open node above the one just completed): the stick selects
        // nothing either, so the map's countdown enters its node.
        for (int i = 0; i < 1500 && !R.failed && g_frame_fn == screen_world_map; ++i) step();
        if (g_frame_fn != screen_level) fail("the map's countdown did not start a level");
        return;
    }
    int node = next_node();
    if (node < 0) {
        fail("no node is open on the map");
        return;
    }
    if (!select_label("node " + std::to_string(node))) return;
    press(CTL_ACTION);
    for (int i = 0; i < 600 && !R.failed && g_frame_fn == screen_world_map && !(g_ship_arrived && g_node == node); ++i)
        step();
    if (g_frame_fn == screen_world_map) {
        if (g_node != node) {
            fail("the map ship did not reach node " + std::to_string(node));
            return;
        }
        press(CTL_ACTION);
        settle();
    }
    if (g_frame_fn != screen_level) fail("node " + std::to_string(node) + " did not start its level");
}

// ---- the level

struct Fight {
    bool boss_level = false;
    BossParts parts{0, 0};
    int weapon_index = 0;
    int waiting = 0;  // ticks spent in the respawn menu
    const Entity* chased = nullptr;
    int chase_ticks = 0;
};

bool is_drop(const Entity* e) { return e->state == ES_SHIELD_ORB || e->state == ES_PICKUP; }
bool hostile(const Entity* e) {
    return !(e->flags & EF_DEAD) && !(e->flags & EF_PROJECTILE) && (e->flags & EF_HOSTILE_SIDE) &&
           (e->flags & EF_DESTRUCTIBLE);
}

int parts_left(const Fight& f) {
    int n = 0;
    for (ListNode* it = g_entities; it; it = it->next) {
        const Entity* e = static_cast<Entity*>(it->data);
        n += f.parts.part != 0 && e->state == f.parts.part && hostile(e);
    }
    return n;
}

// The parts down to the spare ones, then the boss; once the boss is gone whatever is left but
// the parts (they burn out) and the drops; without a boss role the nearest hostile.
Entity* fight_target(const Fight& f) {
    Entity* best = nullptr;
    float best_d = 0;
    bool best_part = false;
    const bool spare = parts_left(f) <= f.parts.spare;
    for (ListNode* n = g_entities; n; n = n->next) {
        Entity* e = static_cast<Entity*>(n->data);
        if (!hostile(e) || is_drop(e)) continue;
        bool part = f.parts.part != 0 && e->state == f.parts.part;
        if (g_boss && !part && e != g_boss) continue;  // minions wait for the end
        if ((!g_boss || spare) && part) continue;
        float d = ent_distance(g_player, e);
        if (!best || (part && !best_part) || (part == best_part && d < best_d)) {
            best = e;
            best_d = d;
            best_part = part;
        }
    }
    return best;
}

Entity* nearest(bool drops) {
    Entity* best = nullptr;
    float best_d = 0;
    for (ListNode* n = g_entities; n; n = n->next) {
        Entity* e = static_cast<Entity*>(n->data);
        if (!hostile(e) || is_drop(e) != drops) continue;
        float d = ent_distance(g_player, e);
        if (!best || d < best_d) {
            best = e;
            best_d = d;
        }
    }
    return best;
}

// Left or right towards the aim: the rotate keys turn the ship's target heading 0.06 a tick.
void turn_to(float aim, std::vector<int>& held) {
    float d = angle_diff(aim, g_player->target_angle);
    if (d > 0.04f)
        held.push_back(CTL_RIGHT);
    else if (d < -0.04f)
        held.push_back(CTL_LEFT);
}

float aim_at(const Entity* t, bool lead) {
    float d = ent_distance(g_player, t);
    float l = lead ? d / 4.5f : 0;  // shots make about 4.5 a tick
    return ent_angle_to_point(g_player, t->x + t->vx * l, t->y + t->vy * l) + kQ;
}

bool facing(float aim, float within) { return std::fabs(angle_diff(aim, g_player->angle)) < within; }

// Flies over a drop: thrust while facing it, brake otherwise.
void collect(Fight& f, Entity* drop, std::vector<int>& held) {
    if (drop != f.chased) {
        f.chased = drop;
        f.chase_ticks = 0;
    }
    ++f.chase_ticks;
    float aim = aim_at(drop, false);
    turn_to(aim, held);
    held.push_back(facing(aim, 0.5f) ? CTL_UP : CTL_DOWN);
    // One that keeps slipping away is shot down instead.
    if (f.chase_ticks > 600) held.push_back(CTL_ACTION);
}

// A strike marked where the ship stands bursts two seconds later: the pilot flies out of it.
Entity* strike_near() {
    for (ListNode* n = g_entities; n; n = n->next) {
        Entity* e = static_cast<Entity*>(n->data);
        if (e->state == ES_FREYA_STRIKE && !(e->flags & EF_DEAD) && ent_distance(g_player, e) < 190) return e;
    }
    return nullptr;
}

void next_weapon(Fight& f, std::vector<int>& held) {
    for (int i = 0; i < 6; ++i) {
        f.weapon_index = (f.weapon_index + 1) % 6;
        if (g_weapon_owned[f.weapon_index]) break;
    }
    held.push_back(CTL_WEAPON1 + f.weapon_index);
}

// What is left of the level, for a failure's message.
std::string hostiles_left() {
    std::string out;
    char line[160];
    for (ListNode* n = g_entities; n; n = n->next) {
        const Entity* e = static_cast<Entity*>(n->data);
        if (!hostile(e)) continue;
        std::snprintf(line, sizeof line, " [state %u hull %.0f shield %.0f at %.0f,%.0f%s]", e->state, e->hull,
                      e->shield, e->x, e->y, e == g_boss ? " boss" : "");
        out += line;
    }
    if (g_player) {
        std::snprintf(line, sizeof line, " ship at %.0f,%.0f angle %.2f weapon %u", g_player->x, g_player->y,
                      g_player->angle, g_player->weapon);
        out += line;
    }
    return out;
}

void play_level() {
    const int world = g_world, node = g_node;
    const uint32_t flags = node >= 0 && node < 12 ? g_level_nodes[node].flags : 0;
    Fight f;
    f.boss_level = (flags & (NODE_BOSS | NODE_SUBBOSS)) != 0;
    if ((flags & NODE_BOSS) && world < 6) f.parts = kBossParts[world];
    const bool losing = R.o->arcade && R.o->lose_ships_in_world == world && !R.lost_ships_done;
    const bool can_cheat = g_unlocked[CHEAT_GENOCIDE] && g_cheats_enabled[CHEAT_GENOCIDE];
    const int64_t start = R.s->ticks;
    bool all_weapons_taken = false;
    int t = 0;
    while (g_frame_fn == screen_level && !R.failed) {
        if (R.s->ticks - start > kLevelBound) {
            fail("the level did not end in 20 minutes of game time; left:" + hostiles_left());
            return;
        }
        std::vector<int> held, raw;
        if (!g_player) {
            // The respawn menu: the cursor 150 up first (a boss may stand at the middle), then
            // the ship taken as soon as the menu lets us.
            ++f.waiting;
            held = f.waiting <= 30 ? std::vector<int>{CTL_ACTION, CTL_UP} : std::vector<int>{CTL_ACTION};
            step(held);
            ++t;
            continue;
        }
        f.waiting = 0;
        if (R.o->keep_ship_whole && !losing) {
            g_player->hull = g_player->shown_hull = 100;
            g_player->shield = g_player->shown_shield = 100;
        }
        if (losing) {
            // Rams the nearest enemy without firing until the last ship is gone.
            if (Entity* e = nearest(false)) {
                float aim = aim_at(e, false);
                turn_to(aim, held);
                if (facing(aim, 0.8f)) held.push_back(CTL_UP);
            }
        } else if (f.boss_level) {
            if (!all_weapons_taken && g_unlocked[CHEAT_ALL_WEAPONS] && g_cheats_enabled[CHEAT_ALL_WEAPONS]) {
                raw.push_back(KEY_F2);
                all_weapons_taken = true;
            }
            if (t % 600 == 0) next_weapon(f, held);
            if (Entity* e = fight_target(f)) {
                held.push_back(CTL_ACTION);
                float d = ent_distance(g_player, e);
                float aim = aim_at(e, true);
                turn_to(aim, held);
                if (Entity* strike = strike_near()) {
                    // Away from the strike first: the ship turns from it and thrusts.
                    float away = ent_angle_to_point(strike, g_player->x, g_player->y) + kQ;
                    held.erase(std::remove(held.begin(), held.end(), CTL_LEFT), held.end());
                    held.erase(std::remove(held.begin(), held.end(), CTL_RIGHT), held.end());
                    turn_to(away, held);
                    if (facing(away, 1.2f)) held.push_back(CTL_UP);
                } else {
                    // Closer to a minion than to a boss, which rams.
                    float far = e == g_boss ? 220.0f : 120.0f, near = e == g_boss ? 140.0f : 60.0f;
                    if (d > far && facing(aim, 0.8f))
                        held.push_back(CTL_UP);
                    else if (d < near)
                        held.push_back(CTL_DOWN);
                }
            } else if (Entity* drop = nearest(true)) {
                collect(f, drop, held);
            }
        } else {
            Entity* e = nearest(false);
            if (e && can_cheat && t % 30 == 0) raw.push_back(KEY_F3);
            if (e) {
                held.push_back(CTL_ACTION);
                turn_to(aim_at(e, true), held);
            } else if (Entity* drop = nearest(true)) {
                collect(f, drop, held);
            }
        }
        if (tracing() && t % 1200 == 600 && g_player) {
            std::printf("  t %d ship %.0f,%.0f angle %.2f target %.2f thrust %.2f held", t, g_player->x, g_player->y,
                        g_player->angle, g_player->target_angle, g_player->thrust);
            for (int c : held) std::printf(" %d", c);
            std::printf(" request %d state %d hostiles %d", int(g_menu_request), g_menu_state, g_hostile_count);
            std::printf(" active %d%d%d%d%d%d\n", g_controls[0].active, g_controls[1].active, g_controls[2].active,
                        g_controls[3].active, g_controls[4].active, g_controls[5].active);
        }
        float sx = g_player->x, sy = g_player->y;
        step(held, raw);
        if (tracing() && !g_player && g_frame_fn == screen_level) {
            std::printf("  ship lost at %.0f,%.0f t %d:", sx, sy, t);
            for (ListNode* n = g_entities; n; n = n->next) {
                const Entity* e = static_cast<Entity*>(n->data);
                if (std::fabs(e->x - sx) < 100 && std::fabs(e->y - sy) < 100 && e->state != 0)
                    std::printf(" [st %u w %u %ux%u dmg %.0f at %.0f,%.0f fl %x]", e->state, e->weapon, e->width,
                                e->height, e->contact_damage, e->x, e->y, e->flags);
            }
            std::printf("\n");
        }
        ++t;
    }
    if (losing && g_frame_fn != screen_level && g_frame_fn != screen_level_complete) R.lost_ships_done = true;
    if (tracing())
        std::printf("[ pilot    ] world %d node %d flags 0x%x: %lld ticks, score %d rank %d\n", world, node, flags,
                    static_cast<long long>(R.s->ticks - start), g_score, g_rank);
}

// ---- results, game over, ending

void results() {
    const int world = g_world, node = g_node;
    const uint32_t flags = node >= 0 && node < 12 ? g_level_nodes[node].flags : 0;
    const int64_t level_ticks = R.s->ticks;
    LevelResults shown;
    // The screen takes the confirmation from its 181st tick on; in arcade mode it confirms itself.
    int i = 0;
    for (; i < 400 && g_frame_fn == screen_level_complete && !R.failed; ++i) {
        shown = results_compute();  // what this frame showed
        if (g_results_ticks > 180)
            press(CTL_ACTION);
        else
            step();
    }
    if (g_frame_fn == screen_level_complete) {
        fail("the results screen did not take the confirmation");
        return;
    }
    PilotLevel l;
    l.world = world;
    l.node = node;
    l.boss = (flags & NODE_BOSS) != 0;
    l.subboss = (flags & NODE_SUBBOSS) != 0;
    l.gain = shown.gain;
    l.new_score = shown.new_score;
    l.rank_increase = shown.rank_increase;
    l.ticks = level_ticks;
    R.s->levels.push_back(l);
    R.s->gain_sum += shown.gain;
    R.s->levels_counted += 1;
    R.levels_in_world += 1;
    if (l.boss) R.s->bosses_defeated.push_back(world);
    if (l.subboss) R.s->subbosses_defeated.push_back(world);
}

void game_over() {
    settle();
    if (g_frame_fn != screen_game_over) return;
    if (g_menu_state == MENU_INSERT_COIN) {
        press_raw(KEY_F12);
        ++R.s->coins_inserted;
        settle();
        return;
    }
    if (g_menu_state == MENU_CONTINUE) {
        if (!select_label("CONTINUE")) return;
        press(CTL_ACTION);
        settle();
        ++R.s->continues_taken;
        // A continue starts the world again from nothing: its levels and the score are gone.
        R.s->gain_sum = 0;
        R.s->levels_counted -= R.levels_in_world;
        R.levels_in_world = 0;
        return;
    }
    step();
}

std::vector<std::string> shown_lines() {
    std::vector<std::string> v;
    for (GuiElement* el : elements())
        if (el->type == GUI_RESULT_LINE && el->value) v.push_back(static_cast<const char*>(el->value));
    return v;
}

void ending() {
    // The twelve pages and the fade to black, read to their end.
    for (int i = 0; i < 12 * 600 && g_frame_fn == screen_ending && g_menu_state != MENU_AFTERMATH && !R.failed; ++i)
        step();
    settle();
    if (g_frame_fn != screen_ending) return;
    if (g_menu_state != MENU_AFTERMATH) {
        fail("the ending did not reach AFTERMATH");
        return;
    }
    R.s->aftermath = shown_lines();
    if (g_cfg_arcade_mode) {
        // NEXT ends the ending; fire is taken once the sepia screen has stood 180 ticks.
        for (int i = 0; i < 1200 && g_frame_fn == screen_ending && g_menu_state == MENU_AFTERMATH && !R.failed; ++i)
            press(CTL_ACTION);
    } else {
        if (!select_label("NEXT")) return;
        press(CTL_ACTION);
        settle();
        if (g_menu_state != MENU_SECRETS) {
            fail("NEXT did not show UNLOCKED SECRETS");
            return;
        }
        R.s->secrets = shown_lines();
        if (!select_label("OK", CTL_UP)) return;
        press(CTL_ACTION);
    }
    for (int i = 0; i < 1200 && g_frame_fn == screen_ending && !R.failed; ++i) step();
}

void name_entry() {
    // A cheated run never gets here; a clean one leaves with the name as it stands.
    for (int i = 0; i < 3000 && g_frame_fn == screen_hiscore_entry && !R.failed; ++i) press_raw(KEY_ENTER);
    if (g_frame_fn == screen_hiscore_entry) fail("the name entry did not end");
}

}  // namespace

namespace {

PilotSummary play_run(const PilotOptions& options) {
    PilotSummary summary;
    R = Run{};
    R.o = &options;
    R.s = &summary;
    srand(options.seed);
    g_cfg_first_run = 0;
    g_cfg_skip_intro = 0;
    g_cfg_arcade_mode = 0;
    // The rotate keys as one turning speed: no double-tap quarter turns.
    g_cfg_quickturn_delay = 0;
    g_mouse_idle = 300;
    // Inside the main loop the game has started up itself; the run begins where the last one ended.
    if (L.active)
        bind_keyboard();
    else
        start_up();
    while (!R.failed && !summary.back_at_main_menu) {
        FrameFn fn = g_frame_fn;
        if (fn == screen_intro)
            press(CTL_ACTION);
        else if (fn == screen_main_menu)
            main_menu();
        else if (fn == screen_world_map)
            world_map();
        else if (fn == screen_level)
            play_level();
        else if (fn == screen_level_complete)
            results();
        else if (fn == screen_game_over)
            game_over();
        else if (fn == screen_ending)
            ending();
        else if (fn == screen_hiscore_entry)
            name_entry();
        else
            fail("a screen the pilot does not know");
    }
    for (ControlSlot& c : g_controls)
        if (c.key_state) *c.key_state = 0;
    if (!L.active) close_game();
    g_cfg_arcade_mode = 0;
    summary.ok = !R.failed;
    R.s = nullptr;  // what pilot_loop_levels reads while a run is on
    return summary;
}

// The pilot's thread: runs back to back, the difficulties in turn, until the loop ends or a run
// fails (then it lets the loop run on with no key held).
void loop_thread() {
    {
        std::unique_lock<std::mutex> lock(L.m);
        L.cv.wait(lock, [] { return L.pilot_turn; });
    }
    for (int n = 0; !L.stop; ++n) {
        PilotOptions o = L.base;
        o.difficulty = 1 + (L.base.difficulty - 1 + n) % 3;
        o.seed = L.base.seed + static_cast<unsigned>(n);
        PilotSummary s = play_run(o);
        if (L.stop) break;
        L.levels += static_cast<int>(s.levels.size());
        L.runs.push_back(s);
        if (!s.ok) {
            while (hand_to_loop()) {}
            break;
        }
    }
    std::lock_guard<std::mutex> lock(L.m);
    L.finished = true;
    L.pilot_turn = false;
    L.cv.notify_all();
}

}  // namespace

PilotSummary pilot_play_run(const PilotOptions& options) { return play_run(options); }

void pilot_loop_begin(const PilotOptions& options) {
    L.base = options;
    L.runs.clear();
    L.levels = 0;
    L.stop = L.finished = L.pilot_turn = false;
    L.active = true;
    L.thread = std::thread(loop_thread);
}

void pilot_loop_tick() {
    std::unique_lock<std::mutex> lock(L.m);
    if (!L.active || L.finished) return;
    L.pilot_turn = true;
    L.cv.notify_all();
    L.cv.wait(lock, [] { return !L.pilot_turn; });
}

void pilot_loop_end() {
    if (!L.active) return;
    {
        std::lock_guard<std::mutex> lock(L.m);
        L.stop = true;
        L.pilot_turn = true;
        L.cv.notify_all();
    }
    L.thread.join();
    L.active = false;
    for (ControlSlot& c : g_controls)
        if (c.key_state) *c.key_state = 0;
}

const std::vector<PilotSummary>& pilot_loop_runs() { return L.runs; }

int pilot_loop_levels() { return L.levels + (L.active && R.s ? static_cast<int>(R.s->levels.size()) : 0); }

bool pilot_prepare_folder(const std::string& folder) {
    const std::string from = std::string(SOLVAR_BINARY_DIR) + "/resource";
    const std::string to = folder + "/resource";
    if (mkdir(to.c_str(), 0755) != 0) return false;
    // Every archive the build made, linked; the player's own files are made by the run.
    DIR* dir = opendir(from.c_str());
    if (!dir) return false;
    bool any = false, ok = true;
    while (dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == ".." || name.rfind("game.qar", 0) == 0 || name.rfind("snapshot.qar", 0) == 0)
            continue;
        if (symlink((from + "/" + name).c_str(), (to + "/" + name).c_str()) != 0) ok = false;
        any = true;
    }
    closedir(dir);
    return ok && any;
}

bool pilot_unlock_cheats() {
    hiscore_defaults();
    for (int i = 0; i < 10; ++i) g_unlocked[i] = 0;
    g_unlocked[CHEAT_ANY] = g_unlocked[CHEAT_ALL_WEAPONS] = g_unlocked[CHEAT_GENOCIDE] = 1;
    int32_t ok = hiscore_save();
    for (int i = 0; i < 10; ++i) g_unlocked[i] = 0;
    return ok == 1;
}
