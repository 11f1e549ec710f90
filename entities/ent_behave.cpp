// The behaviour switch, the shared effect recipes, and the behaviours of the player ship, its
// shots, the pickups, the boss charge particles and the effects and decorations.
#include <cmath>

#include "engine/engine.h"
#include "engine/list.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "entities/behave.h"
#include "game/game.h"
#include "game/spawn.h"
#include "game/story.h"

namespace beh {

// The difficulty setting; pickup() reads it to choose between timed expiry (3) and a hull floor
// (1).
int32_t d() { return g_difficulty; }
// A random facing in steps of 0.01 radian, spanning about one full turn.
float rand_angle() { return math_rand(628) / 100.0f; }

// Falls back to the shared dummy record when no particle record can be had, so callers write into
// the result without testing it.
Entity* particle(uint8_t pending) {
    Entity* e = ent_create_particle(nullptr, pending);
    return e ? e : &g_dummy_entity;
}

Entity* entity(uint8_t pending) { return ent_create_or_dummy(nullptr, pending); }

// Facing and target are set equal so nothing turns before a behaviour steers, and thrust equals
// max_speed so it moves at full speed at once. Life and life_total start equal, so fades begin
// from full. Flags are replaced, not added to, and a null sprite leaves no animation, so the
// entity draws as a black quad.
void setup(Entity* e, uint32_t w, uint32_t h, float facing, float x, float y, float speed, int32_t life,
           Animation** sprite, uint32_t flags) {
    e->width = w;
    e->height = h;
    e->angle = e->target_angle = facing;
    e->x = x;
    e->y = y;
    e->thrust = e->max_speed = speed;
    e->life = e->life_total = life;
    ent_set_anim(e, sprite ? res_slot_get(sprite) : nullptr);
    e->flags = flags;
}

// Thrust acts along angle minus a quarter turn, so adding a quarter turn here makes thrust point
// straight at the target.
void face(Entity* e, const Entity* target) { e->target_angle = ent_angle_to(e, target) + kQuarter; }

namespace {

// Two sparks at (x, y), each aimed within half a radian either side of base, at a random speed
// below 1, living 30 and 20 ticks.
void exhaust_at(float base, float x, float y) {
    Entity* p = particle(0);
    float a = base + (math_rand(100) - 50) / 100.0f;
    setup(p, 10, 10, a, x, y, math_rand(100) / 100.0f, 30, &g_slot_playere, kSpark);
    p = particle(0);
    a = base + (math_rand(100) - 50) / 100.0f;
    setup(p, 5, 5, a, x, y, math_rand(100) / 100.0f, 20, &g_slot_shot_a, kSpark);
}

}  // namespace

// The base is the facing turned half round, so the sparks move against the ship's own thrust, from
// the tail opposite the muzzle.
void exhaust(Entity* e) { exhaust_at(e->angle + kPi, e->x - e->nose_dx, e->y - e->nose_dy); }
void exhaust_fighter(Entity* e) {
    exhaust_at(e->angle + kPi, e->x - e->nose_dx / 2, e->y - e->nose_dy / 2);
}
void exhaust_ending(Entity* e) { exhaust_at(e->angle - kQuarter, e->x - 16, e->y); }

// The spark starts on an ellipse-like spread around e, with separate random radii for x and y, has
// no speed, and spins in place under ES_SPIN for 10 ticks.
void sparkle(Entity* e) {
    Entity* p = particle(1);
    float a = rand_angle();
    float rx = static_cast<float>(math_rand(20));
    float ry = static_cast<float>(math_rand(20));
    setup(p, 8, 8, a, e->x + rx * std::cos(a), e->y + ry * std::sin(a), 0, 10, &g_slot_glimmer_b, kSpark);
    p->state = ES_SPIN;
}

namespace {

// param counts down once; at exactly 0 the shot splits into two at ±0.1 radian from its facing.
// Each child is itself a porcupine shot with param 40 and half the parent's damage, so the split
// repeats every 40 ticks while damage halves each generation. The parent keeps flying.
void porcupine(Entity* e) {
    if (e->param > 0) {
        --e->param;
        if (e->param == 0) {
            g_shots_fired += 2;
            for (float s : {0.1f, -0.1f}) {
                Entity* h = entity(0);
                h->width = 8;
                h->height = 16;
                h->angle = h->target_angle = e->angle + s;
                h->x = e->x + e->nose_dx;
                h->y = e->y + e->nose_dy;
                h->thrust = h->max_speed = 2.0f;
                h->life = h->life_total = e->life + 10;
                h->param = 40;
                h->contact_damage = e->contact_damage / 2;
                h->state = ES_PORCUPINE_SHOT;
                ent_set_anim(h, e->anim.anim);
                h->flags = e->flags;
            }
        }
    }
    // Thrust decays about 6% per tick: after 10 ticks it is about 0.56 of its start.
    e->thrust /= 1.06f;
}

// Damage of an arc hop: never to the player's ship.
void hop_damage(Entity* t) {
    // Code 1 is neither 0 nor a pickup code, so these 0.25 points bypass the shield.
    if (t != g_player) ent_deal_damage(t, nullptr, 0.25f, 1);
}

// A spark around c, sized by radius rs, at 10 + rand(rr) from c.
void arc_spark(const Entity* c, uint32_t rs, uint32_t rr) {
    // Width is rs/2 held to 8..16 and height rs held to 16..32: rs 20 gives 10 by 20, rs 40 gives
    // 16 by 32.
    Entity* p = particle(1);
    uint32_t w = static_cast<uint32_t>(math_clamp(8, rs / 2.0f, 16));
    uint32_t h = static_cast<uint32_t>(math_clamp(16, static_cast<float>(rs), 32));
    float ang = rand_angle();
    float r = 10.0f + math_rand(static_cast<int>(rr));
    setup(p, w, h, ang, c->x + r * std::cos(ang), c->y + r * std::sin(ang), 0, 10, &g_slot_elecbolt_b, kSpark);
}

// Flipping the facing half a turn on odd life values makes the arc's sprite alternate each tick. A
// param of 0 or below never hops. Otherwise every 5 ticks the arc finds the target nearest itself
// (a) and the target nearest a (b), damages both, and, while life_total is at least 1 and a and b
// are under 256 apart, spawns a new arc between them. That arc lives one tick less, so the chain
// dies out.
void tesla_arc(Entity* e) {
    if (e->life & 1) {
        e->angle += kPi;
        e->target_angle = e->angle;
    }
    if (e->param <= 0) return;
    --e->param;
    if (e->param != 0) return;
    e->param = 5;
    Entity* a = ent_nearest_target(e);
    Entity* b = nullptr;
    // b is looked up only when a is not already dead.
    if (a && !(a->flags & EF_DEAD)) b = ent_nearest_target(a);
    if (b) {
        uint32_t ra = a->radius, rb = b->radius;
        Entity* f = entity(1);
        setup(f, 2 * rb, 2 * rb, rand_angle(), b->x, b->y, 0, 10, &g_slot_playere, kLight);
        hop_damage(a);
        hop_damage(b);
        arc_spark(a, rb, ra);
        // The timer is reset to 600 only when it is at or below 589.
        if ((b->flags & EF_TESLA_TARGET) && g_emp_timer <= 589) {
            g_emp_timer = 600;
            if (g_cfg_flashes) fade_set(0, 0, 1, 1);
        }
    }
    if (!b || (b->flags & EF_DEAD) || e->life_total < 1) return;
    float dist = ent_distance(b, a);
    if (!(dist < 256)) return;
    uint32_t ra = a->radius, rb = b->radius;
    Entity* n = entity(0);
    uint32_t w = static_cast<uint32_t>(16 * math_rand(2) + 16);
    // The quad's height is the distance and its long axis lies along a-to-b, centred on the
    // wrapped midpoint, so it spans the gap. Its width is 16 or 32.
    setup(n, w, static_cast<uint32_t>(dist), ent_angle_to(a, b) + kQuarter, ent_mid_x(a, b), ent_mid_y(a, b), 0,
          e->life_total - 1, &g_slot_elecbolt_a,
          (e->flags & EF_PLAYER_SIDE) ? (EF_ADDITIVE | EF_PLAYER_SIDE) : (EF_ADDITIVE | EF_HOSTILE_SIDE));
    n->state = ES_TESLA_ARC;
    n->param = 5;
    hop_damage(a);
    hop_damage(b);
    Entity* f = particle(1);
    setup(f, 2 * ra, 2 * ra, rand_angle(), a->x, a->y, 0, 10, &g_slot_playere, kSpark);
    arc_spark(b, rb, rb);
}

// Spins 0.2 radian per tick. On about half the ticks it spawns a still bolt and a moving trail
// glimmer, both at the same random radius but at separate random angles.
void black_hole(Entity* e) {
    e->angle += 0.2f;
    e->target_angle = e->angle;
    if (math_rand(2) == 1) {
        float r = static_cast<float>(math_rand(50));
        Entity* p = particle(0);
        float a = rand_angle();
        setup(p, 16, 32, a, e->x + r * std::cos(a), e->y + r * std::sin(a), 0, 40, &g_slot_elecbolt_b, kSpark);
        p = particle(0);
        a = rand_angle();
        float sp = math_rand(200) / 100.0f;
        int32_t life = 10 + math_rand(40);
        setup(p, 16, 16, a, e->x + r * std::cos(a), e->y + r * std::sin(a), sp, life, &g_slot_glimmer_a,
              kSpark | EF_TRAIL);
    }
}

// Speed and thrust decay 2% per tick. Once param runs past 0, hull is zeroed.
void shield_orb(Entity* e) {
    e->max_speed *= 0.98f;
    e->thrust *= 0.98f;
    e->angle += 0.02f;
    e->target_angle = e->angle;
    --e->param;
    if (e->param < 0) e->hull = 0;
    sparkle(e);
}

// On difficulty 3 the pickup expires like a shield orb. On difficulty 1 its hull never drops below
// 1. Other settings do neither.
void pickup(Entity* e) {
    e->max_speed *= 0.98f;
    e->thrust *= 0.98f;
    if (d() == 3) {
        --e->param;
        if (e->param < 0) e->hull = 0;
    } else if (d() == 1) {
        if (e->hull <= 1) e->hull = 1.0f;
    }
    sparkle(e);
}

// Placed directly, not moved by velocity: scratch0 is the angle in hundredths of a radian,
// scratch1 the step per tick, scratch3 the radius. Without a boss it stays where it is.
void charge_orbiter(Entity* e) {
    Entity* b = g_boss;
    if (!b) return;
    e->x = b->x + e->scratch3 * std::cos(e->scratch0 / 100.0f);
    e->y = b->y + e->scratch3 * std::sin(e->scratch0 / 100.0f);
    e->angle = e->target_angle = ent_angle_to(b, e) + kQuarter;
    e->scratch0 += e->scratch1;
    // Keeps scratch0 within one turn: 620 plus a step of 10 is 630, which becomes 2.
    if (e->scratch0 > 627) e->scratch0 -= 628;
}

// A falling trail particle behind a firework or its spark.
void trail(Entity* e, uint32_t size, int32_t life, Animation** sprite) {
    // The trail has no thrust and falls under ES_TRAIL's growing pull, but max_speed 1 caps each
    // step at 1 unit. Its flags keep whatever the record already had, with kLight added.
    Entity* t = particle(0);
    t->width = t->height = size;
    t->angle = t->target_angle = 0;
    t->x = e->x + math_rand(4) - 2;
    t->y = e->y + math_rand(4) - 2;
    t->max_speed = 1.0f;
    t->thrust = 0;
    t->state = ES_TRAIL;
    t->scratch0 = 0;
    t->life = t->life_total = life;
    t->hull = t->shown_hull = 0;
    ent_set_anim(t, res_slot_get(sprite));
    t->flags |= kLight;
}

// The same growing downward pull as a trail; scratch1 picks the trail sprite, with 1 to 3 special
// and any other value the glimmer.
void firework_spark(Entity* e) {
    e->vy += e->scratch0 / 100.0f;
    e->scratch0 += 1;
    switch (e->scratch1) {
        case 1: trail(e, 4, 10, &g_slot_wowc); break;
        case 2: trail(e, 8, 10, &g_slot_cloud); break;
        case 3: trail(e, 8, 10, &g_slot_tritonc); break;
        default: trail(e, 8, 10, &g_slot_glimmer_a); break;
    }
}

void firework(Entity* e) {
    e->vy += e->scratch0 / 100.0f;
    e->scratch0 += 1;
    trail(e, 8, 40, &g_slot_glimmer_a);
    // The burst happens only when life equals exactly 10, so a rocket created with less never
    // bursts.
    if (e->life == 10) {
        for (int i = 0; i < 30; ++i) spawn_debris(e);
        e->life = 0;
        e->state = ES_NONE;
        // The burst rocket is invisible from here on; ending it keeps it from holding a place in
        // the particle budget for the rest of the ending.
        e->flags |= EF_DEAD;
        if (g_cfg_flashes) fade_set(1, 1, 1, 1);
    }
}

// On story pages up to 9 it glides right to x 320 at 1 unit per tick. From page 13 on it leaves at
// 3 per tick; on pages 10 to 12 it holds. The vertical velocity bobs with g_phase.
void ending_ship(Entity* e) {
    if (g_story_page <= 9 && e->x < 320) e->x += 1;
    if (g_story_page > 12) e->x += 3;
    e->vy = std::cos(g_phase) / 4;
    exhaust_ending(e);
}

}  // namespace

// Returns true when it owns the state, which ends ent_behave; false lets the next switch try.
bool behave_player(Entity* e) {
    switch (e->state) {
        case ES_PLAYER_SHIP:
            // Eases a fifth of the remaining difference per tick, with no wrap: from 1.0 towards
            // 2.0 it goes to 1.2.
            e->angle += (e->target_angle - e->angle) / 5;
            if (e->thrust != 0) exhaust(e);
            return true;
        case ES_PEACEMAKER_SHOT:
            exhaust(e);
            // Accelerates 0.04 per tick; ent_behave caps thrust at max_speed at the start of the
            // next call.
            e->thrust += 0.04f;
            return true;
        case ES_PORCUPINE_SHOT: porcupine(e); return true;
        case ES_TESLA_ARC: tesla_arc(e); return true;
        case ES_BLACK_HOLE: black_hole(e); return true;
        case ES_SHIELD_ORB: shield_orb(e); return true;
        case ES_PICKUP: pickup(e); return true;
        case ES_TRITON_MOTE:
            if (g_boss) {
                face(e, g_boss);
                // With k 1 the facing jumps straight to the target angle.
                ent_steer(e, 1);
            }
            return true;
        case ES_CHARGE_ORBITER: charge_orbiter(e); return true;
        case ES_GROW:
            // The size change makes ent_refresh_shape rebuild radius and shape on the next move.
            e->width += 1;
            e->height += 1;
            return true;
        case ES_SPIN:
            e->angle += 0.02f;
            e->target_angle = e->angle;
            return true;
        case ES_STREAK:
            // Signed: the width is unsigned.
            if (e->x < -static_cast<float>(e->width) / 2) e->flags |= EF_DEAD;
            return true;
        case ES_TRAIL:
            e->vy += e->scratch0 / 100.0f;
            e->scratch0 += 1;
            return true;
        case ES_FIREWORK_SPARK: firework_spark(e); return true;
        case ES_FIREWORK: firework(e); return true;
        case ES_ENDING_SHIP: ending_ship(e); return true;
        default: return false;
    }
}

}  // namespace beh

// The thrust cap comes before the behaviour, so a behaviour that raises thrust is capped only on
// the next tick, while ent_move caps the step anyway. The first switch that claims the state ends
// the call, and the shot switch is tried last.
void ent_behave(Entity* e) {
    if (e->thrust > e->max_speed) e->thrust = e->max_speed;
    if (beh::behave_player(e)) return;
    if (beh::behave_enemy(e)) return;
    if (beh::behave_boss(e)) return;
    beh::behave_shot(e);
    // States without a behaviour of their own (0, 26, above 75, and those of the bosses until
    // they have theirs) only move, age and draw.
}
