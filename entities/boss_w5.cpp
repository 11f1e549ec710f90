// The world-5 fights: the Satellite, a standing body among six parts on two radii that feed its
// hull and fire until its charged shot, and the harrier, a fast sub-boss that fires missiles.
#include <cmath>

#include "engine/list.h"
#include "engine/res.h"
#include "entities/behave.h"
#include "entities/boss.h"
#include "game/game.h"

namespace beh {

namespace {

void satellite(Entity* e) {
    bool ticked = boss_clock_tick(e);
    if (e->scratch0 < 3) {
        e->scratch1 += 1;
    } else {
        if (e->scratch2 <= 600) {
            e->charge = 0;  // the body's weapon charges only in its window
        } else {
            // Announced on the tick the clock reached 601, not again while it stands there.
            if (e->scratch2 == 601 && e->weapon == 33 && ticked) boss_announce_charge("!!! FIRESTORM CHARGING !!!");
            if (e->weapon == 33) boss_charge_particle(e, BOSS_CHARGE_STORM);
            if (g_player && ent_fire(e)) e->scratch2 = 0;
        }
        e->scratch1 = 0;
    }
    if (e->scratch1 > 5) {
        // Too few parts: it chases the ship, always pointing at it.
        ent_set_weapon(e, 34);
        e->scratch2 = 0;
        e->max_speed = e->thrust = 2.0f;
        if (g_player) {
            face(e, g_player);
            ent_steer(e, 1);
            ent_fire(e);
        }
        e->scratch1 = 5;
    }
    e->scratch0 = 0;
}

void satellite_part(Entity* e) {
    Entity* b = g_boss;
    if (!b) {
        boss_part_burn_out(e, 2000, &g_slot_elecbolt_b, &g_slot_playere);
        return;
    }
    // The ring keeps its own phase: it does not turn with the body.
    float a = e->scratch0 / 100.0f + e->param * 1.0471973333333333f;
    float r = static_cast<float>(e->scratch1 + 70);
    e->x = b->x + r * std::cos(a);
    e->y = b->y + r * std::sin(a);
    e->angle = e->target_angle = ent_angle_to(b, e) + kQuarter;
    if (b->scratch1 <= 3) {
        b->hull += 1;
        if (b->hull > 100) b->hull = 100;
        b->shown_hull += 1;
        if (b->shown_hull > 100) b->shown_hull = 100;
    }
    if (b->scratch2 > 599) {
        e->charge = 0;  // holds its fire during the body's charged window
    } else {
        e->scratch0 += 2;
        if (e->scratch0 > 627) e->scratch0 -= 628;
        if (g_player) ent_fire(e);
    }
    b->scratch0 += 1;
}

void harrier(Entity* e) {
    e->thrust = 3.0f;
    if (g_player) {
        if (++e->scratch2 > 240) {
            e->target_angle += (math_rand(314) - 157) / 100.0f;
            e->scratch2 = 0;
        }
    }
    ent_steer(e, 120);
    // Exhaust from the tail: half the muzzle offset behind the centre.
    float x = e->x - e->nose_dx / 2, y = e->y - e->nose_dy / 2;
    for (int i = 0; i < 2; ++i) {
        Entity* p = particle(0);
        float a = e->angle + kPi + (math_rand(100) - 50) / 100.0f;
        float speed = math_rand(100) / 100.0f;
        uint32_t size = i == 0 ? 64 : 16;
        int32_t life = i == 0 ? 1 + math_rand(5) : 30;
        setup(p, size, size, a, x, y, speed, life, &g_slot_playere, kSpark);
    }
    if (g_player) ent_fire(e);
}

}  // namespace

bool behave_boss_w5(Entity* e) {
    switch (e->state) {
        case ES_SATELLITE: satellite(e); return true;
        case ES_SATELLITE_PART: satellite_part(e); return true;
        case ES_HARRIER: harrier(e); return true;
        default: return false;
    }
}

}  // namespace beh
