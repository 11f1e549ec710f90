// Charge particles of the boss fights.
#include <cmath>

#include "engine/list.h"
#include "engine/res.h"
#include "entities/behave.h"
#include "entities/boss.h"

using namespace beh;

void boss_charge_particle(Entity* e, int kind) {
    if (!e) return;
    Entity* p = particle(1);
    float a = rand_angle();
    float ca = std::cos(a), sa = std::sin(a);
    // The mote and the spray live in proportion to the charge; early in a charge that is under one
    // tick, and a life of 0 would never run out: they get one tick at least.
    int32_t charged = e->reload > 0 ? static_cast<int32_t>(30.0 * e->charge / e->reload) : 0;
    if (charged < 1) charged = 1;
    switch (kind) {
        case BOSS_CHARGE_MOTE:
        case BOSS_CHARGE_SPRAY: {
            float x = e->x + e->nose_dx + 6 * ca, y = e->y + e->nose_dy + 6 * sa;
            bool mote = kind == BOSS_CHARGE_MOTE;
            setup(p, 32, 32, a, x, y, 2.0f, charged, mote ? &g_slot_tritonc : &g_slot_glimmer_a, kGlow);
            p->state = mote ? ES_TRITON_MOTE : ES_NONE;
            break;
        }
        case BOSS_CHARGE_ORBIT60:
        case BOSS_CHARGE_ORBIT80: {
            bool sixty = kind == BOSS_CHARGE_ORBIT60;
            int32_t life = 30 + math_rand(30);
            setup(p, 32, 32, a, e->x, e->y, 0, life, sixty ? &g_slot_tritonc : &g_slot_glimmer_a, kGlow);
            p->max_speed = 4.0f;
            p->state = ES_CHARGE_ORBITER;
            p->scratch0 = math_rand(628);
            p->scratch1 = 1 + math_rand(5);
            p->scratch3 = math_rand(sixty ? 60 : 80);
            break;
        }
        case BOSS_CHARGE_STORM: {
            float r = static_cast<float>(math_rand(60));
            setup(p, 64, 64, a, e->x + r * ca, e->y + r * sa, 2.0f, 40, &g_slot_tritonc, kGlow);
            p->state = ES_NONE;
            break;
        }
        default: {  // the gate
            float r = static_cast<float>(math_rand(60));
            int32_t life = 30 + math_rand(30);
            setup(p, 64, 64, a, e->x + r * ca, e->y - 70 + r * sa, 0, life, &g_slot_tritonc, kGlow);
            p->contact_damage = 0;
            p->state = ES_NONE;
            break;
        }
    }
}
