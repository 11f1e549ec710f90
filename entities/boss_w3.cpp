// The world-3 fights: the Pearl, whose two shells open, spin and fire around it and whose mode
// follows how many shells are left, and the waterel, a drifting sub-boss that releases bubbles.
#include <cmath>

#include "engine/list.h"
#include "engine/res.h"
#include "entities/behave.h"
#include "entities/boss.h"
#include "game/game.h"

namespace beh {

namespace {

const char* const kPearlCharge = "!!! BRILLIANT PEARL CHARGING !!!";

// A burning shell: no side bit, so it hits nothing and no longer counts as hostile.
constexpr uint32_t kBurning = EF_HOSTILE_UNIT | EF_NO_KNOCKBACK | EF_DESTRUCTIBLE;

float wrapped_angle_to(const Entity* e, const Entity* p) {
    float a = ent_angle_to(e, p);
    if (a < 0) a += kTurn;
    if (a >= kTurn) a -= kTurn;
    return a;
}

void creep_towards(Entity* e, const Entity* p) {
    e->target_angle = wrapped_angle_to(e, p);
    e->vx = std::cos(e->target_angle);
    e->vy = std::sin(e->target_angle);
}

void pearl(Entity* e) {
    // The mode is how many shells answered the roll call since the previous tick.
    if (e->scratch0 >= 0 && e->scratch0 <= 2) e->param = e->scratch0;
    if (Entity* p = g_player) {
        ++e->scratch2;
        if (e->param == 0) {
            if (e->charge == 300 && e->weapon > 22) boss_announce_charge(kPearlCharge);
            creep_towards(e, p);
            e->angle = e->target_angle + kQuarter;
            ent_fire(e);
            ent_set_weapon(e, 24);
            // Drawn upright; the shot has left along the aim set just before.
            e->target_angle = e->angle = -kQuarter;
        } else if (e->param == 1) {
            creep_towards(e, p);
            e->target_angle = e->angle = -kQuarter;
        } else {
            int32_t t = e->scratch2;
            if (t <= 359) {
                e->vx = std::cos(e->scratch3 / 100.0f);
                e->vy = std::sin(e->scratch3 / 100.0f);
            }
            if (t >= 360 && t <= 719) {
                if (++e->scratch1 > 50) e->scratch1 = 50;
                if (t == 360) {
                    e->scratch3 = math_rand(628);
                    Entity* g = particle(1);
                    setup(g, e->width, e->height, e->angle, e->x, e->y, 0, 110, &g_slot_pearl, kGlow);
                    g->state = ES_NONE;
                }
            }
            if (t >= 720 && t <= 829) {
                if (--e->scratch1 < 0) e->scratch1 = 0;
            }
            if (t > 829) e->scratch2 = 0;
        }
    }
    e->scratch0 = 0;
}

void advance_phase(Entity* e, int32_t by) {
    e->scratch1 += by;
    if (e->scratch1 > 627) e->scratch1 -= 628;
}

void pearl_shell(Entity* e) {
    Entity* b = g_boss;
    if (!b) {
        // The body is gone: the shell burns out, flickering with the hit tint.
        e->score_value = 15000;
        e->flags = kBurning;
        e->thrust = e->max_speed = 0;
        e->hull -= 1;
        e->hit_flash = static_cast<uint8_t>(math_rand(5));
        return;
    }
    if (!g_player) e->charge = 0;
    if (b->param == 1) {
        // The last shell keeps itself between the body and the ship.
        if (g_player) e->target_angle = ent_angle_to(e, g_player) - kQuarter;
        ent_steer(e, 60);
        float r = static_cast<float>(b->scratch1 + 56);
        e->x = b->x + r * std::cos(e->angle + kQuarter);
        e->y = b->y + r * std::sin(e->angle + kQuarter);
        ent_set_weapon(e, 24);
        if (e->charge == 300 && e->weapon > 22) boss_announce_charge(kPearlCharge);
        ent_fire(e);
    } else if (b->param == 2) {
        if (b->scratch2 == 3) {
            if (d() == 1) ent_set_weapon(e, 22);
            else if (d() == 2) ent_set_weapon(e, e->weapon == 23 ? 22 : 23);
            else ent_set_weapon(e, 23);
        }
        // Of the pair only the second shell announces.
        if (e->charge == 300 && e->weapon > 22 && e->scratch0 != 0) boss_announce_charge(kPearlCharge);
        float phi = e->scratch1 / 100.0f;
        float r = static_cast<float>(b->scratch1 + 56);
        float sign = e->scratch0 == 0 ? 1.0f : -1.0f;
        e->x = b->x + sign * r * std::cos(phi);
        e->y = b->y + sign * r * std::sin(phi);
        e->angle = e->target_angle = e->scratch0 == 0 ? phi - kQuarter : phi + kQuarter;
        if (b->scratch1 == 0) advance_phase(e, 1);
        else if (b->scratch1 <= 49) advance_phase(e, b->scratch1 / 2);  // faster the wider open
        else ent_fire(e);
    }
    b->scratch0 += 1;
}

void waterel(Entity* e) {
    if (g_player) {
        if (++e->scratch2 > 600) {
            e->target_angle = rand_angle();
            e->scratch2 = 0;
        }
    }
    e->vx = std::cos(e->target_angle);
    e->vy = std::sin(e->target_angle);
    e->angle = -kQuarter;
    boss_release_minion(e, BOSS_MINION_BUBBLE);
}

}  // namespace

bool behave_boss_w3(Entity* e) {
    switch (e->state) {
        case ES_PEARL: pearl(e); return true;
        case ES_PEARL_SHELL: pearl_shell(e); return true;
        case ES_WATEREL: waterel(e); return true;
        default: return false;
    }
}

}  // namespace beh
