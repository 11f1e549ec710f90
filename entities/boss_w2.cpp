// The boss fight and the sub-boss of world 2: the Jormungand, a head that leads a chain of 24
// segments, and the beehive, which releases bees.
#include <cmath>

#include "entities/behave.h"
#include "entities/boss.h"
#include "entities/flash.h"
#include "game/game.h"

namespace beh {

namespace {

const char kFlash[] = "!!! JORMUNGAND FLASH CHARGING !!!";

// Top speed 0.25 x d + 1.5, the thrust moving 0.01 a tick towards it.
void cruise(Entity* e) {
    e->max_speed = 0.25f * d() + 1.5f;
    if (e->max_speed > e->thrust)
        e->thrust += 0.01f;
    else
        e->thrust -= 0.01f;
}

void head_with_chain(Entity* e, bool advanced) {
    if (e->weapon == 11) boss_charge_particle(e, BOSS_CHARGE_SPRAY);
    if (e->scratch2 <= 599) {
        boss_wander(e);
        cruise(e);
    } else if (e->scratch2 > 1199) {
        e->scratch2 = 0;
    } else {
        if (d() == 3 && e->scratch2 == 608) {
            // Only when the clock moved here: a destroyed ship leaves it standing at 608.
            if (advanced) boss_announce_charge(kFlash);
            ent_set_weapon(e, 11);
        }
        if (g_player) {
            face(e, g_player);
            ent_steer(e, 60);
        }
    }
    e->hull = std::fmin(e->hull + 0.2f, 100.0f);
    e->shown_hull = std::fmin(e->shown_hull + 0.2f, 100.0f);
    if (g_player && ent_fire(e)) ent_set_weapon(e, 7);
    e->scratch0 = 1;  // it had its chain
}

void head_alone(Entity* e, bool advanced) {
    if (g_player) face(e, g_player);
    ent_steer(e, 30);
    if (e->weapon == 11) boss_charge_particle(e, BOSS_CHARGE_SPRAY);
    if (e->scratch0 != 0) {
        // The clock restarts on the first tick alone.
        e->scratch0 = 0;
        e->scratch2 = 0;
    }
    if (e->scratch2 <= 599) {
        boss_wander(e);
        cruise(e);
        if (g_player) ent_fire(e);
    } else if (e->scratch2 > 899) {
        e->scratch2 = 0;
    } else {
        if (e->scratch2 <= 609) {
            if (d() == 1) {
                ent_set_weapon(e, 9);
            } else {
                g_boss_charging = 1;
                g_boss_warning = -1.0f;
                // Only the text waits for a moved clock: a clock standing at 608 would flood it.
                if (advanced && e->scratch2 == 608) flash_add(kFlash, 480);
                ent_set_weapon(e, 11);
            }
        }
        if (g_player) {
            if (ent_fire(e)) ent_set_weapon(e, 7);
            e->thrust -= 0.01f;
            if (e->thrust < 0) e->thrust = 0;
        }
    }
}

void head(Entity* e) {
    bool advanced = boss_clock_tick(e);
    if (e->follower)
        head_with_chain(e, advanced);
    else
        head_alone(e, advanced);
}

void segment(Entity* e) {
    Entity* l = e->leader;
    if (l) {
        face(e, l);
        ent_steer(e, 20);
        // 30 units behind its leader, on the leader's line of travel.
        e->x = l->x + 30 * std::cos(l->angle + kQuarter);
        e->y = l->y + 30 * std::sin(l->angle + kQuarter);
    } else {
        e->score_value = 100;
        e->shown_hull -= 5;
        e->hull -= 5;
    }
}

}  // namespace

bool behave_boss_w2(Entity* e) {
    switch (e->state) {
        case ES_JOR_HEAD: head(e); return true;
        case ES_JOR_SEGMENT: segment(e); return true;
        case ES_BEEHIVE: boss_release_minion(e, BOSS_MINION_BEE); return true;
        default: return false;
    }
}

}  // namespace beh
