// Behaviours of the enemy and boss shots: trail puffs, homing, and the shots that change their
// kind on the way.
#include <cmath>

#include "engine/engine.h"
#include "engine/list.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "engine/snd.h"
#include "entities/behave.h"
#include "game/game.h"

namespace beh {

namespace {

// One trail puff near the shot: a random facing, at the given distance in that direction.
// Size 0 stands for 8 or 16 (one draw for both sides); the life is life0 + rand(spread).
void puff(Entity* e, uint8_t pending, uint32_t size, float dist, int32_t life0, int32_t spread, uint32_t state,
          Animation** sprite, uint32_t flags) {
    Entity* p = particle(pending);
    float a = rand_angle();
    // Size 0 becomes 8 or 16 from math_rand(2).
    if (size == 0) size = static_cast<uint32_t>(8 * math_rand(2) + 8);
    // A spread of 0 or below gives a fixed life of life0.
    int32_t life = life0 + (spread > 0 ? math_rand(spread) : 0);
    // The puff faces the same way as its offset from the shot and has no speed.
    setup(p, size, size, a, e->x + dist * std::cos(a), e->y + dist * std::sin(a), 0, life, sprite, flags);
    p->state = state;
}

// Steers towards the ship only while it exists; otherwise the heading is left alone.
void home(Entity* e, float k) {
    if (g_player) {
        face(e, g_player);
        ent_steer(e, k);
    }
}

// Thrust is held at 2; on d() = 3 it homes at rate 60, otherwise it spins 0.05 a tick with the
// angle kept in [0, kTurn).
void deva_seeker(Entity* e) {
    ++e->scratch2;
    e->thrust = 2.0f;
    if (d() == 3) {
        if (g_player) face(e, g_player);
        ent_steer(e, 60);
    } else {
        e->angle += 0.05f;
        while (e->angle < 0) e->angle += kTurn;
        while (e->angle >= kTurn) e->angle -= kTurn;
    }
    // At tick 360 it stops, loses its behaviour state and takes new flags, with life 30 out of a
    // life_total of 240.
    if (e->scratch2 == 360) {
        e->flags = EF_ADDITIVE | EF_PROJECTILE | EF_NO_COLLISION;
        e->state = ES_NONE;
        e->thrust = 0;
        e->life = 30;
        e->life_total = 240;
    }
}

void freya_strike(Entity* e) {
    ++e->scratch2;
    // The sparks appear only after the first strike has set param, on about half the ticks.
    if (e->param != 0 && math_rand(2) == 1) {
        float r = static_cast<float>(math_rand(70));
        Entity* p = particle(0);
        float a = rand_angle();
        setup(p, 16, 32, a, e->x + r * std::cos(a), e->y + r * std::sin(a), 0, 40, &g_slot_elecbolt_b, kSpark);
    }
    // A strike comes every 121 ticks: life is reset to 110, an optional flash and sound play, and
    // 20 hostile blasts with 50 contact damage each are scattered within 70 on each axis.
    if (e->scratch2 < 121) return;
    e->param = 1;
    if (g_cfg_flashes) fade_set(1, 1, 1, 1);
    e->life = 110;
    e->scratch2 = 0;
    if (g_cfg_enemy_weapon_sfx) snd_play("bweap", 1);
    for (int i = 0; i < 20; ++i) {
        Entity* c = entity(0);
        float a = rand_angle();
        float rx = static_cast<float>(math_rand(70));
        float ry = static_cast<float>(math_rand(70));
        int32_t life = 30 + math_rand(100);
        setup(c, 128, 128, a, e->x + rx * std::cos(a), e->y + ry * std::sin(a), 0, life, &g_slot_tritonc,
              EF_ADDITIVE | EF_PROJECTILE | EF_HOSTILE_SIDE);
        c->contact_damage = 50.0f;
        c->state = ES_NONE;
    }
}

}  // namespace

bool behave_shot(Entity* e) {
    switch (e->state) {
        case ES_MEGABLAST:
            puff(e, 1, 32, 5, 10, 0, ES_SPIN, &g_slot_tritonc, kSpark);
            puff(e, 1, 32, 0, 30, 0, ES_SPIN, &g_slot_tritonc, kSpark);
            return true;
        case ES_JOR_SHOT: puff(e, 1, 32, 15, 30, 0, ES_SPIN, &g_slot_glimmer_a, kSpark); return true;
        case ES_ZERO_SHOT:
            // Homes only while both the ship and a boss exist.
            if (g_player && g_boss) {
                face(e, g_player);
                ent_steer(e, 60);
            }
            puff(e, 0, 8, 2, 10, 20, ES_SPIN, &g_slot_zeroc, kSpark);
            return true;
        case ES_ZERO_BLAST:
            puff(e, 0, 8, 40, 5, 20, ES_SPIN, &g_slot_playere, kSpark);
            puff(e, 0, 8, 40, 5, 20, ES_SPIN, &g_slot_zeroc, kSpark);
            return true;
        case ES_STARFISH_BURST: puff(e, 0, 4, 2, 10, 20, ES_SPIN, &g_slot_zeroc, kSpark); return true;
        case ES_BUBBLE_SHOT:
            puff(e, 0, 8, 4, 10, 20, ES_NONE, &g_slot_bubblec, EF_HOSTILE_UNIT | EF_NO_COLLISION);
            return true;
        case ES_WOW_SHOT: puff(e, 1, 8, 4, 10, 20, ES_NONE, &g_slot_wowc, kLight); return true;
        case ES_PEARL_BIG_SHOT:
            puff(e, 0, 0, 4, 10, 20, ES_NONE, &g_slot_pearlc, kLight);
            home(e, 20);
            return true;
        case ES_PEARL_SHOT:
            puff(e, 0, 0, 4, 10, 20, ES_NONE, &g_slot_pearlc, kLight);
            // After 60 ticks the shot becomes a big pearl shot, which homes from then on.
            if (++e->scratch2 > 59) e->state = ES_PEARL_BIG_SHOT;
            return true;
        case ES_PEARL_AIMED_SHOT:
            // The aimed shot adds an extra glow at its centre on about half the ticks.
            if (math_rand(2) == 1) {
                Entity* p = particle(1);
                float a = rand_angle();
                setup(p, 32, 32, a, e->x, e->y, 0, 10 + math_rand(20), &g_slot_tritonc, kLight);
                p->state = ES_NONE;
            }
            puff(e, 0, 0, 4, 10, 20, ES_NONE, &g_slot_tritonc, kLight);
            home(e, 20);
            return true;
        case ES_ICE_SHOT:
            // Puffs on every second tick; the counter wraps to 0 after it passes 30.
            if (++e->scratch2 % 2 == 0) puff(e, 0, 5, 2, 10, 10, ES_SPIN, &g_slot_zeroc, kSpark);
            if (e->scratch2 > 30) e->scratch2 = 0;
            return true;
        case ES_DEVA_SHOT:
            ++e->scratch2;
            // Slows 0.1 a tick down to 0; after 60 ticks it becomes a seeker with its clock reset,
            // so the seeker counts its 360 ticks from zero.
            e->thrust -= 0.1f;
            if (e->thrust < 0) e->thrust = 0;
            if (e->scratch2 > 60) {
                e->state = ES_DEVA_SEEKER;
                e->scratch2 = 0;
            }
            return true;
        case ES_DEVA_SEEKER: deva_seeker(e); return true;
        case ES_HARRIER_MISSILE:
            if (g_player) face(e, g_player);
            ent_steer(e, 60);
            exhaust(e);
            // Thrust grows by 0.04 a tick with no cap set here.
            e->thrust += 0.04f;
            return true;
        case ES_FREYA_STRIKE: freya_strike(e); return true;
        default: return false;
    }
}

}  // namespace beh
