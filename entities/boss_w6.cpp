// The world-6 fights: Freya, whose body goes through three states behind a ring that cannot be
// destroyed until it hands the boss role to the orb it releases; the deva, a sub-boss that lurches
// and fires; and the ether, an enemy that splits in two when it is hit often enough.
#include <cmath>

#include "engine/engine.h"
#include "engine/list.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "entities/behave.h"
#include "entities/boss.h"
#include "game/game.h"
#include "game/spawn.h"

namespace beh {

namespace {

void lose_hull(Entity* e, float by) {
    e->shown_hull -= by;
    e->hull -= by;
}

void freya_body(Entity* e) {
    boss_clock_tick(e);
    e->param = e->scratch2 > 359 ? 1 : 0;
    if (e->scratch2 >= 560 && e->scratch2 <= 659) {
        e->scratch3 += 3;
        if (!g_player) e->scratch2 = 960;  // a spreading ring closes while the ship is away
    }
    if (e->scratch2 >= 960 && e->scratch2 <= 1059) {
        e->scratch3 -= 3;
        if (e->scratch3 < 0) {
            e->scratch3 = 0;
            if (!g_player) e->scratch2 = 0;
        }
    }
    if (e->scratch2 > 1059) e->scratch2 = 0;
    if (e->hull < 30) {
        e->hull = 100;
        e->state = ES_FREYA_CHARGE;
        e->param = 2;
        ent_set_weapon(e, 27);
        e->scratch2 = 0;
    }
}

float ring_spacing() {
    switch (d()) {
        case 1: return 1.570796f;
        case 2: return 1.0471973333333333f;
        default: return 0.785398f;
    }
}

void freya_ring(Entity* e) {
    Entity* b = g_boss;
    if (!b || (b->param != 0 && b->param != 1)) {
        lose_hull(e, static_cast<float>(e->param + 1));
        return;
    }
    float a = b->angle + e->scratch0 / 100.0f + e->param * ring_spacing();
    float r = b->param == 0 ? 90.0f : static_cast<float>(b->scratch3 + 90);
    e->x = b->x + r * std::cos(a);
    e->y = b->y + r * std::sin(a);
    if (b->param == 0 || b->scratch3 == 0) e->angle = e->target_angle = ent_angle_to(b, e) + kQuarter;
    e->y -= 25;  // the ring's centre lies above the body's
    e->hull = e->shown_hull = 100;
    if (b->param == 0) {
        e->scratch0 += 20;
        if (e->scratch0 > 627) e->scratch0 -= 628;
    }
}

// The third state begins: the orb takes the boss role. The orb is made first: without a record
// for it nothing changes, and the next tick tries again (a body held at full hull with no orb to
// fight would never let the level end).
void freya_release_orb(Entity* e) {
    Entity* orb = spawn_freya_orb();
    if (!orb) return;
    e->scratch2 = 0;
    e->hull = 100;
    e->state = ES_FREYA_AFTER;
    e->param = 3;
    ent_set_weapon(e, 29);
    e->leader = orb;
    e->follower = nullptr;
    orb->follower = e;
    orb->leader = nullptr;
    e->score_value = 0;  // the fight's points are the orb's
    if (g_cfg_flashes) fade_set(1, 1, 1, 1);
    for (int i = 0; i < 10; ++i) {
        Entity* g = particle(1);
        float a = rand_angle();
        float r = static_cast<float>(math_rand(40));
        int32_t life = 40 + math_rand(40);
        setup(g, 64, 64, a, e->x + r * std::cos(a), e->y + r * std::sin(a), 0, life, &g_slot_freyaso, kGlow);
    }
}

void freya_charge(Entity* e) {
    bool ticked = g_player != nullptr;
    if (ticked) {
        uint8_t was = e->weapon;
        if (ent_fire(e) && was == 28) {
            ent_set_weapon(e, 27);
            e->scratch2 = 0;
        }
        ++e->scratch2;
    }
    if (e->weapon == 28) boss_charge_particle(e, BOSS_CHARGE_GATE);
    if (e->scratch2 > 599) {
        ent_set_weapon(e, 28);
        if (e->scratch2 == 601 && ticked) boss_announce_charge("!!! HELL GATE CHARGING !!!");
    }
    if (e->hull < 30) freya_release_orb(e);
}

void freya_after(Entity* e) {
    if (g_player && g_boss) ent_fire(e);
    if (g_boss) e->hull = 100;  // cannot be destroyed while the orb lives
    else lose_hull(e, 3);
}

void freya_orb(Entity* e) {
    if (g_player) {
        if (++e->scratch2 > 240) {
            e->target_angle = rand_angle();
            e->scratch2 = 0;
        }
    }
    e->vx = std::cos(e->target_angle);
    e->vy = std::sin(e->target_angle);
    e->angle = -kQuarter;
    ent_fire(e);
}

void deva(Entity* e) {
    if (!g_player) return;
    ++e->scratch2;
    ent_fire(e);
    if (e->scratch2 > 299) {
        e->vx = static_cast<float>(math_rand(600));
        e->vy = static_cast<float>(math_rand(600));
        e->scratch2 = 0;
    }
}

// The split at every tenth counted hit. The child is made before anything changes: without a
// record for it the ether stays whole and the next counted hit tries again. The child's par
// allowance is taken back either way (its spawner adds it before it tries to make the record).
void ether_split(Entity* e) {
    float a = rand_angle();
    float vx = static_cast<float>(math_rand(100) - 50);
    float vy = static_cast<float>(math_rand(100) - 50);
    Entity* c = spawn_ether();
    level_add_par_time(-(10 * d() + 20));
    if (!c) return;
    e->angle = e->target_angle = a;
    e->width = static_cast<uint32_t>(e->width / 1.5);
    e->height = static_cast<uint32_t>(e->height / 1.5);
    e->vx = vx;
    e->vy = vy;
    e->param = 0;
    c->angle = c->target_angle = e->angle + kPi;
    c->hull = c->shown_hull = e->hull / 2;
    c->shield = c->shown_shield = 0;
    c->x = e->x;
    c->y = e->y;
    c->width = e->width;
    c->height = e->height;
    c->thrust = e->thrust;
    c->vx = -e->vx;
    c->vy = -e->vy;
    c->score_value = 0;
    c->orb_drops = 0;
    if (g_cfg_flashes) fade_set(1, 1, 1, 0.5f);
    for (int i = 0; i < 10; ++i) {
        Entity* p = particle(0);
        float pa = rand_angle();
        float speed = math_rand(200) / 100.0f + 0.1f;
        int32_t life = 30 + math_rand(20);
        setup(p, e->width / 2, e->height / 2, pa, e->x, e->y, speed, life, &g_slot_devac, kSpark);
    }
}

void ether(Entity* e) {
    // A hit sets the tint to 10 and the drawing counts it down, so 8 marks the second tick after a hit.
    if (e->hit_flash == 8 && e->width > 40 && e->shield <= 0) {
        if (++e->param > 9) ether_split(e);
    }
    if (g_player) face(e, g_player);
    ent_steer(e, 60);
}

}  // namespace

bool behave_boss_w6(Entity* e) {
    switch (e->state) {
        case ES_FREYA_BODY: freya_body(e); return true;
        case ES_FREYA_RING: freya_ring(e); return true;
        case ES_FREYA_CHARGE: freya_charge(e); return true;
        case ES_FREYA_AFTER: freya_after(e); return true;
        case ES_FREYA_ORB: freya_orb(e); return true;
        case ES_DEVA: deva(e); return true;
        case ES_ETHER: ether(e); return true;
        default: return false;
    }
}

}  // namespace beh
