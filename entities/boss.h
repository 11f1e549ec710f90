// What the boss fights share: the charge clock, the charge announcement, the burn-out of parts
// whose boss is gone, the wander step, the charge particles and the release of minions by a
// sub-boss. The fights themselves live in one file per world (entities/boss_w1.cpp ...), each
// with a behave_boss_wN in entities/behave.h that the behaviour switch calls.
#pragma once
#include "engine/anim.h"
#include "entities/ent.h"

enum BossChargeKind {
    BOSS_CHARGE_MOTE = 0,  // Triton fan: drawn to the boss
    BOSS_CHARGE_SPRAY,     // Jormungand head
    BOSS_CHARGE_ORBIT60,   // Triton body alone: circles the boss within 60
    BOSS_CHARGE_ORBIT80,   // Zero: circles within 80
    BOSS_CHARGE_STORM,     // Satellite
    BOSS_CHARGE_GATE,      // Freya
};

// The sub-bosses that release minions; each kind is a row of the release table (spawner, count
// test, par-time allowance taken back, fields set on the minion).
enum BossMinionKind {
    BOSS_MINION_DRONE = 0,  // dronel
    BOSS_MINION_BEE,        // beehive
    BOSS_MINION_BUBBLE,     // waterel
    BOSS_MINION_SNOWMAN,    // snowhead
};

// The charge clock (scratch2): counts one on a tick on which the ship exists and stands while it
// is destroyed. True when it advanced on this call. An announcement is made only on a tick on
// which the clock advanced, so a destroyed ship never gets one announcement per tick of its wait.
bool boss_clock_tick(Entity* boss);

// The charge announcement: a 480-tick flash text, the charging flag set and the warning restarted.
void boss_announce_charge(const char* text);

// One tick of the burn-out of a part whose boss is gone: scored, no longer on a side (so no longer
// hostile: the level may end while it burns), losing a hull point a tick, with two sparks.
// sprite_a and sprite_b are resource slots.
void boss_part_burn_out(Entity* part, int32_t score, Animation** sprite_a, Animation** sprite_b);

// Drifts the heading towards a random target, a new one every 100 to 199 ticks (param counts).
void boss_wander(Entity* e);

// One charge particle of the given kind for e (pending, glow flags, random facing).
void boss_charge_particle(Entity* e, int kind);

// Releases one minion of the given kind at the sub-boss when the ship exists, the second has
// turned (g_second) and the hostile count of the pass so far allows it; the minion's par-time
// allowance is taken back, so a sub-boss level's par time does not grow during play. At most one a
// second, since g_second holds for one frame a second.
void boss_release_minion(Entity* sub_boss, int kind);
