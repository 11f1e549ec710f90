// The world-4 fights: the Zero, whose four orbiting parts restore its hull and whose charged
// blast comes from a steady clock, and the snowhead, a standing sub-boss that releases snowmen.
#include <cmath>

#include "engine/list.h"
#include "engine/res.h"
#include "entities/behave.h"
#include "entities/boss.h"
#include "game/game.h"

namespace beh {

namespace {

const char* const kZeroCharge = "!!! ABSOLUTE ZERO CHARGING !!!";

void cruise(Entity* e) {
    boss_wander(e);
    e->max_speed = 0.25f * d() + 1.5f;
    if (e->max_speed > e->thrust) e->thrust += 0.01f;
    else e->thrust -= 0.01f;
}

void zero(Entity* e) {
    // The announcement belongs to the tick on which the clock reached its value, not to the ticks
    // it stands there while the ship is away.
    bool ticked = boss_clock_tick(e);
    if (e->scratch0 != 0) {
        if (e->weapon == 12) boss_charge_particle(e, BOSS_CHARGE_ORBIT80);
        if (e->scratch2 <= 599) {
            cruise(e);
        } else if (e->scratch2 > 1199) {
            e->scratch2 = 0;
        } else {
            if (d() == 3 && e->scratch2 == 608 && ticked) {
                boss_announce_charge(kZeroCharge);
                ent_set_weapon(e, 12);
            }
            if (g_player) {
                face(e, g_player);
                ent_steer(e, 60);
            }
        }
        if (g_player && ent_fire(e)) ent_set_weapon(e, 13);
    } else {
        e->scratch1 += 1;
    }
    if (e->scratch1 == 3) e->scratch2 = 0;  // the third tick without parts restarts the clock
    if (e->scratch1 > 5) {
        e->scratch1 = 6;
        if (g_player) face(e, g_player);
        ent_steer(e, 30);
        if (e->weapon == 12) boss_charge_particle(e, BOSS_CHARGE_ORBIT80);
        if (e->scratch2 <= 599) {
            cruise(e);
            if (g_player) ent_fire(e);
        } else if (e->scratch2 > 899) {
            e->scratch2 = 0;
        } else {
            if (e->scratch2 <= 609) {
                if (d() == 1) {
                    ent_set_weapon(e, 14);
                } else {
                    ent_set_weapon(e, 12);
                    if (e->scratch2 == 608 && ticked) boss_announce_charge(kZeroCharge);
                }
            }
            if (g_player) {
                if (ent_fire(e)) ent_set_weapon(e, 13);
                e->thrust -= 0.01f;
                if (e->thrust < 0) e->thrust = 0;
            }
        }
    }
    e->scratch0 = 0;
}

void zero_part(Entity* e) {
    Entity* b = g_boss;
    if (!b) {
        boss_part_burn_out(e, 4000, &g_slot_jor_head, &g_slot_jor_head);
        return;
    }
    float a = b->angle + e->scratch0 / 100.0f + e->param * kQuarter;
    e->x = b->x + 150 * std::cos(a);
    e->y = b->y + 150 * std::sin(a);
    e->angle = e->target_angle = ent_angle_to(b, e) + kQuarter;
    b->hull += 1;
    if (b->hull > 100) b->hull = 100;
    b->shown_hull += 1;
    if (b->shown_hull > 100) b->shown_hull = 100;
    e->scratch0 += 2;
    if (e->scratch0 > 627) e->scratch0 -= 628;
    b->scratch0 += 1;
}

}  // namespace

bool behave_boss_w4(Entity* e) {
    switch (e->state) {
        case ES_ZERO: zero(e); return true;
        case ES_ZERO_PART: zero_part(e); return true;
        case ES_SNOWHEAD: boss_release_minion(e, BOSS_MINION_SNOWMAN); return true;
        default: return false;
    }
}

}  // namespace beh
