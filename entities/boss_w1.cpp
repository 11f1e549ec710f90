// The boss fight and the sub-boss of world 1: the Triton, whose three fans circle it and feed its
// shield, and the dronel, which releases drones.
#include <cmath>

#include "engine/res.h"
#include "entities/behave.h"
#include "entities/boss.h"
#include "game/game.h"

namespace beh {

namespace {

const char kMegablast[] = "!!! TRITON MEGABLAST CHARGING !!!";

void slow(Entity* e, float by) {
    e->thrust -= by;
    if (e->thrust < 0) e->thrust = 0;
}

// With weapon 7 it fires only during the ordinary attack; a charged weapon fires once and gives
// way to weapon 7 again.
void fire_or_return(Entity* e, int32_t clock) {
    if (e->weapon == 7) {
        if (clock <= 599) ent_fire(e);
    } else if (ent_fire(e)) {
        ent_set_weapon(e, 7);
    }
}

void triton_alone(Entity* e) {
    if (e->weapon == 8) boss_charge_particle(e, BOSS_CHARGE_ORBIT60);
    Entity* p = g_player;
    if (p) {
        face(e, p);
        ent_steer(e, 10);
        if (e->scratch2 > 599) {
            if (d() >= 2 && e->scratch2 <= 609) {
                ent_set_weapon(e, 8);
                // The clock advanced on this tick (the ship exists), so this comes once a window.
                if (e->scratch2 == 608) boss_announce_charge(kMegablast);
            } else if (d() == 1 && e->scratch2 <= 609) {
                ent_set_weapon(e, 9);
            }
        } else {
            e->max_speed = 2.0f;
            if (ent_distance(e, p) > 150)
                e->thrust += 0.03f;
            else
                slow(e, 0.03f);
        }
        if (e->scratch2 > 600) slow(e, 0.03f);
        fire_or_return(e, e->scratch2);
    } else {
        slow(e, 0.03f);
    }
    e->scratch1 = 5;
}

void triton(Entity* e) {
    if (boss_clock_tick(e)) {
        if (e->scratch2 > 600) slow(e, 0.03f);
        if (e->scratch2 > 900) {
            e->scratch2 = 0;
            if (e->weapon == 9) ent_set_weapon(e, 7);
        }
    }
    if (e->scratch0 != 0) {
        if (e->scratch2 <= 599) {
            boss_wander(e);
        } else if (g_player) {
            if (d() <= 2 && e->scratch2 <= 609) ent_set_weapon(e, 9);
            if (e->weapon == 9) ent_fire(e);
        }
        e->max_speed = 0.5f * d() + 1.5f;
        e->thrust += 0.01f;
        e->scratch1 = 0;
    } else {
        e->scratch1 += 1;
    }
    if (e->scratch1 == 3) e->scratch2 = 0;  // the clock restarts on the third tick without fans
    if (e->scratch1 > 5) triton_alone(e);
    e->scratch0 = 0;
}

void triton_fan(Entity* e) {
    Entity* b = g_boss;
    if (!b) {
        boss_part_burn_out(e, 4000, &g_slot_elecbolt_b, &g_slot_playere);
        return;
    }
    // A third of a turn apart, turning with the body.
    float at = b->angle + e->scratch0 / 100.0f + e->param * 2.0943946666666666f;
    e->x = b->x + 100 * std::cos(at);
    e->y = b->y + 100 * std::sin(at);
    e->angle = e->target_angle = ent_angle_to(b, e) + kQuarter;
    b->shield = std::fmin(b->shield + 1, 100.0f);
    b->shown_shield = std::fmin(b->shown_shield + 1, 100.0f);
    if (b->scratch2 <= 599) {
        e->scratch0 += 1;
        if (e->scratch0 > 627) e->scratch0 -= 628;
    } else if (d() == 3 && b->scratch2 <= 609) {
        // The first fan to see 607 announces and moves the clock on, so the others see 608.
        if (b->scratch2 == 607) {
            boss_announce_charge(kMegablast);
            b->scratch2 += 1;
        }
        ent_set_weapon(e, 8);
    }
    if (e->weapon == 8) boss_charge_particle(e, BOSS_CHARGE_MOTE);
    if (g_player) fire_or_return(e, b->scratch2);
    b->scratch0 += 1;  // roll call
}

void dronel(Entity* e) {
    // Without the quarter turn: it travels across the line to the ship, not along it.
    if (g_player) e->target_angle = ent_angle_to(e, g_player);
    ent_steer(e, 60);
    boss_release_minion(e, BOSS_MINION_DRONE);
}

}  // namespace

bool behave_boss_w1(Entity* e) {
    switch (e->state) {
        case ES_TRITON: triton(e); return true;
        case ES_TRITON_FAN: triton_fan(e); return true;
        case ES_DRONEL: dronel(e); return true;
        default: return false;
    }
}

}  // namespace beh
