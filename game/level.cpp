// Level start and the spawn lists of the 58 levels.
#include <vector>

#include "engine/snd.h"
#include "entities/ent.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/level.h"
#include "game/screen.h"
#include "game/spawn.h"
#include "game/worldmap.h"

namespace {

// One step of a spawn list: a spawner run n times, or a carrier with its pickup code.
enum StepKind : uint8_t { STEP_CALL, STEP_CARRIER, STEP_CARRIER_OR_LIFE };

// One entry of a level's spawn list; run_step reads kind to choose between fn and p, and the
// builders below leave the unused one at null or 0.
struct Step {
    StepKind kind;
    int32_t n;          // times, for STEP_CALL and the carriers
    void (*fn)();       // STEP_CALL
    int32_t p;          // the carrier's pickup code, or the weapon it holds unless owned
};

// n defaults to 1, so call(spawn_bee, 3) runs spawn_bee three times when the step is run.
Step call(void (*fn)(), int32_t n = 1) { return {STEP_CALL, n, fn, 0}; }
Step carrier(int32_t p, int32_t n = 1) { return {STEP_CARRIER, n, nullptr, p}; }
// Always a single spawn. k is a weapon number from 1, checked as g_weapon_owned[k - 1] when the
// step runs, so it must index that array; the tables use 2 to 6.
Step carrier_or_life(int32_t k) { return {STEP_CARRIER_OR_LIFE, 1, nullptr, k}; }

// Spawners that hand their entity back, run for the list.
void drone() { spawn_drone(); }
void ether() { spawn_ether(); }
void bubble() { spawn_bubble(); }

// music is the name handed to snd_play when the level starts; steps run in the order listed.
struct Level {
    const char* music;
    std::vector<Step> steps;
};

// Built as an aggregate but equal to call(spawn_carrier_armed, 2); it appears in every level that
// also holds carriers.
const Step kArmed2 = {STEP_CALL, 2, spawn_carrier_armed, 0};

// World w from 0 to 5 picks one of six function-local tables, built on the first call and kept
// after it; g_node then indexes the table in level_start. The worlds hold 8, 10, 10, 10, 8 and 12
// levels, 58 in all, so node indices reach 11 at most. Any other w gives the empty list, so the
// level starts with no music and no spawns.
const std::vector<Level>& world_levels(int32_t w) {
    static const std::vector<Level> w1 = {
        {"triton", {call(spawn_triton)}},
        {"world1", {carrier_or_life(2), carrier(7), kArmed2, call(drone)}},
        {"world1", {call(spawn_wall_blockd), call(spawn_zoomer)}},
        {"world1", {call(drone, 2), call(spawn_zoomer)}},
        {"world1", {call(spawn_zoomer, 2), call(drone)}},
        {"subboss", {call(spawn_dronel)}},
        {"world1", {call(drone, 2)}},
        {"world1", {call(spawn_wall_blocke), call(drone)}},
    };
    static const std::vector<Level> w2 = {
        {"jormngnd", {call(spawn_jormungand)}},
        {"world2", {call(spawn_bee, 3)}},
        {"world2", {carrier_or_life(3), carrier(7), carrier(9), kArmed2, call(spawn_bee)}},
        {"subboss", {call(spawn_beehive)}},
        {"world2", {call(spawn_wall_blockb), call(spawn_dfly)}},
        {"world2", {call(spawn_dfly, 2), call(spawn_bee)}},
        {"world2", {carrier_or_life(2), carrier(7), carrier(8), kArmed2, call(spawn_dfly)}},
        {"world2", {call(spawn_dfly), call(spawn_bee, 2)}},
        {"world2", {call(spawn_wall_blockd), call(spawn_bee)}},
        {"world2", {call(spawn_dfly), call(spawn_bee), call(drone)}},
    };
    static const std::vector<Level> w3 = {
        {"world3", {carrier_or_life(4), carrier(7), carrier(9), kArmed2, call(bubble)}},
        {"pearl", {call(spawn_pearl)}},
        {"world3", {carrier_or_life(3), carrier(7), carrier(8), kArmed2, call(spawn_starfish)}},
        {"subboss", {call(spawn_waterel)}},
        {"world3", {call(bubble, 2), call(spawn_starfish, 2)}},
        {"world3", {call(bubble, 2), call(spawn_starfish, 2)}},
        {"world3", {call(spawn_wall_blockb), call(bubble)}},
        {"world3", {call(bubble, 2), call(spawn_starfish)}},
        {"world3", {call(spawn_wall_blockc), call(spawn_starfish)}},
        {"world3", {call(spawn_starfish, 2)}},
    };
    static const std::vector<Level> w4 = {
        {"zero", {call(spawn_zero)}},
        {"world4", {carrier_or_life(3), carrier(7), carrier(8, 3), kArmed2, call(spawn_shard)}},
        {"world4", {call(spawn_snowman, 2), call(spawn_shard)}},
        {"world4", {carrier_or_life(4), carrier(7), kArmed2, call(spawn_snowman)}},
        {"subboss", {call(spawn_snowhead)}},
        {"world4", {call(spawn_snowman), call(spawn_shard, 2)}},
        {"world4", {call(spawn_wall_blockb), call(spawn_shard)}},
        {"world4", {call(spawn_snowman, 2)}},
        {"world4", {call(spawn_wall_blocka), call(spawn_snowman)}},
        {"world4", {call(spawn_shard, 2)}},
    };
    static const std::vector<Level> w5 = {
        {"satel", {call(spawn_satellite)}},
        {"world5", {call(spawn_cloud_enemy, 2)}},
        {"world5", {call(spawn_cloud_enemy), call(spawn_fighter, 3)}},
        {"subboss", {call(spawn_harrier)}},
        {"world5", {call(spawn_fighter, 2)}},
        {"world5", {call(spawn_fighter), call(spawn_cloud_enemy, 3)}},
        {"world5", {call(spawn_wall_blockb), call(spawn_fighter)}},
        {"world5", {carrier_or_life(6), carrier(7), carrier(8), kArmed2, call(spawn_cloud_enemy),
                    call(spawn_fighter)}},
    };
    static const std::vector<Level> w6 = {
        {"world6", {call(spawn_zoomer), call(spawn_starfish), call(ether)}},
        {"world6", {carrier(7, 3), carrier(8, 2), kArmed2, call(spawn_wow)}},
        {"subboss", {call(spawn_deva)}},
        {"world6", {call(ether, 2), call(spawn_wow)}},
        {"freya", {call(spawn_freya)}},
        {"world6", {call(spawn_wall_blocka), call(spawn_wow)}},
        {"world6", {call(spawn_wow, 2), call(ether)}},
        {"world6", {call(bubble), call(spawn_dfly), call(spawn_cloud_enemy)}},
        {"world6", {call(spawn_bee), call(spawn_shard), call(drone)}},
        {"world6", {carrier_or_life(2), carrier_or_life(3), carrier_or_life(4), carrier_or_life(5),
                    carrier_or_life(6), carrier(7), carrier(8, 2), kArmed2, call(ether)}},
        {"world6", {call(spawn_wall_blocka), call(ether)}},
        {"world6", {call(spawn_wow), call(ether)}},
    };
    static const std::vector<Level> none = {};
    switch (w) {
        case 0: return w1;
        case 1: return w2;
        case 2: return w3;
        case 3: return w4;
        case 4: return w5;
        case 5: return w6;
        default: return none;
    }
}

// Repeats the step s.n times, so an n of zero or less spawns nothing. The owned check is made
// again on each repetition, so it sees the weapons as they are when the level starts.
void run_step(const Step& s) {
    for (int32_t i = 0; i < s.n; ++i) {
        switch (s.kind) {
            case STEP_CALL:
                s.fn();
                break;
            case STEP_CARRIER:
                spawn_carrier(s.p);
                break;
            case STEP_CARRIER_OR_LIFE:
                // For carrier_or_life(3): when g_weapon_owned[2] is set this spawns
                // spawn_carrier(9), otherwise spawn_carrier(3).
                spawn_carrier(g_weapon_owned[s.p - 1] ? 9 : s.p);
                break;
        }
    }
}

}  // namespace

// Counts in play_road and drops by 60 each time it passes 59, which is when g_level_time gains a
// second.
int32_t g_clear_clock_ticks = 0;
int32_t g_level_end_ticks = 0;

// The node table has 12 entries, indices 0 to 11; any other g_node gives null.
LevelNode* level_current_node() {
    if (g_node < 0 || g_node > 11) return nullptr;
    return &g_level_nodes[g_node];
}

// When game_set_screen refuses the level screen, nothing below runs and all the state is left as
// it was. The boss state is cleared before the spawn list runs; -2 is the value boss_warning
// treats as no banner.
void level_start() {
    if (!game_set_screen(SCREEN_LEVEL)) return;
    g_boss = nullptr;
    g_boss_warning = -2;
    g_boss_charging = 0;
    const std::vector<Level>& levels = world_levels(g_world);
    // Guards g_node against the chosen world's size: world 0 has 8 levels, so nodes 8 to 11 start
    // with no music and no spawns.
    if (g_node >= 0 && g_node < static_cast<int32_t>(levels.size())) {
        const Level& level = levels[static_cast<size_t>(g_node)];
        snd_play(level.music, 0);
        for (const Step& s : level.steps) run_step(s);
    }
    // Whether or not anything spawned, the HUD starts hidden (-40 per the weapon bar offset), the
    // spawn cursor is centred on the 640 by 480 field, and the screen fades in from 0.
    g_hud_weapon_bar_offset = -40;
    g_hud_weapon_bar_state = 0;
    g_spawn_x = 320;
    g_spawn_y = 240;
    g_emp_timer = 0;
    g_hud_hull_fade = g_hud_shield_fade = g_hud_weapon_fade = 0;
    g_screen_alpha = 0;
}
