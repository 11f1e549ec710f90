// Behaviours of the ship, its shots, the pickups, the charge particles and the effects.
#include "beh_fixture.h"
#include "entities/boss.h"
#include "game/story.h"

using namespace behtest;

namespace {

// Fixture for the ship, shots, pickups and effects. bare() gives a record with a null animation,
// zero angles and life -1, so a test sets only the fields a behaviour reads.
struct PlayerEffects : BehTest {
    // A bare record in the live list.
    static Entity* bare(uint32_t state) {
        Entity* e = ent_create(nullptr, 0);
        e->state = state;
        // Zero angles give a fixed start to measure turns against, so a 0.02 turn reads as an
        // angle of 0.02.
        e->angle = e->target_angle = 0;
        e->life = e->life_total = -1;
        return e;
    }
};

}  // namespace

// States 0, 12, 26, 76 and 200 have no behaviour. A call only cuts thrust 5 down to the max speed
// of 2 and leaves a thrust already at 2 alone. It moves nothing, keeps the state and makes
// nothing.
TEST_F(PlayerEffects, StatesWithoutABehaviourOnlyCapTheThrust) {
    for (uint32_t st : {0u, 12u, 26u, 76u, 200u}) {
        SCOPED_TRACE(st);
        Entity* e = bare(st);
        e->thrust = 5;
        e->max_speed = 2;
        e->x = 10;
        Snapshot snap;
        ent_behave(e);
        EXPECT_FLOAT_EQ(e->thrust, 2);
        e->thrust = 2;
        ent_behave(e);
        EXPECT_FLOAT_EQ(e->thrust, 2);
        EXPECT_FLOAT_EQ(e->x, 10);
        EXPECT_EQ(e->state, st);
        EXPECT_TRUE(snap.made().empty());
    }
}

TEST_F(PlayerEffects, TheShipEasesItsTurnAndShowsExhaustOnlyUnderThrust) {
    Entity* s = ship(320, 240);
    s->target_angle = 1;
    Snapshot snap;
    ent_behave(s);
    // The turn closes a fifth of the gap, so going from 0 towards 1 gives 0.2 in one call. With no
    // thrust, no exhaust is made.
    EXPECT_FLOAT_EQ(s->angle, 0.2f);
    EXPECT_TRUE(snap.made().empty());
    s->thrust = s->max_speed = 1;
    ent_behave(s);
    auto made = snap.made();
    ASSERT_EQ(made.size(), 2u);
    for (Entity* p : made) {
        EXPECT_EQ(p->flags, EF_ADDITIVE | EF_PARTICLE | EF_NO_COLLISION);
        // Each exhaust particle starts at the ship's tail, the nose offset taken from its centre.
        // It heads backwards within half a radian of angle + pi and is already in the live list.
        EXPECT_FLOAT_EQ(p->x, s->x - s->nose_dx);
        EXPECT_FLOAT_EQ(p->y, s->y - s->nose_dy);
        EXPECT_LE(std::fabs(angle_diff(p->angle, s->angle + kPi)), 0.5f + 1e-4f);
        EXPECT_EQ(p->pending, 0);
    }
    EXPECT_EQ(made[1]->width, 10u);  // live: the first made is deeper in the list
    EXPECT_EQ(made[1]->life, 30);
    EXPECT_EQ(made[0]->width, 5u);
    EXPECT_EQ(made[0]->life, 20);
}

// Weapon 3 fires once, and clearing the weapon stops a second volley. The result is a tree of
// seven generations: 1 + 2 + 4 + ... + 64 = 127 shots. Damage starts at 2 and halves each
// generation down to 2/64. These halvings are exact in binary floating point, so the map keyed by
// float damage finds each generation's count.
TEST_F(PlayerEffects, PorcupineGenerationsSplitHalvingTheirDamage) {
    Entity* s = ship(320, 240);
    g_weapon_owned[2] = 1;
    ent_set_weapon(s, 3);
    s->charge = s->reload;
    ASSERT_EQ(ent_fire(s), 1);
    s->weapon = 0;  // one volley only
    // Seen shots are marked in a field the shots do not use (freed records may be reused).
    int seen = 0;
    std::map<float, int> by_damage;
    for (int t = 0; t < 400; ++t) {
        frame();
        for (Entity* e : all_entities())
            if (e->state == ES_PORCUPINE_SHOT && e->scratch3 == 0) {
                // scratch3 marks a shot already counted, so each shot is counted once over the 400
                // frames even though it lives many frames.
                e->scratch3 = 1;
                ++seen;
                ++by_damage[e->contact_damage];
            }
    }
    EXPECT_EQ(seen, 127);
    EXPECT_EQ(g_shots_fired, 127);
    float dmg = 2;
    for (int g = 0; g <= 6; ++g, dmg /= 2) EXPECT_EQ(by_damage[dmg], 1 << g) << "generation " << g;
    EXPECT_EQ(count_if_state(ES_PORCUPINE_SHOT), 0);  // all expired
}

// A shot built by hand with param 1 splits on its first call. Its thrust is divided by 1.06, and
// two halves are made and counted in g_shots_fired.
TEST_F(PlayerEffects, PorcupineHalvesOfTheFirstSplit) {
    Entity* shot = bare(ES_PORCUPINE_SHOT);
    ent_set_anim(shot, g_slot_shot_b);
    shot->x = 100;
    shot->y = 100;
    shot->nose_dx = 0;
    shot->nose_dy = -8;
    shot->angle = shot->target_angle = 1;
    shot->life = 150;
    shot->param = 1;
    shot->contact_damage = 2;
    shot->flags = 0x1009;
    shot->thrust = shot->max_speed = 3;
    Snapshot snap;
    ent_behave(shot);
    EXPECT_FLOAT_EQ(shot->thrust, 3 / 1.06f);
    EXPECT_EQ(g_shots_fired, 2);
    auto halves = snap.made();
    ASSERT_EQ(halves.size(), 2u);
    // The halves turn 0.1 either way from the parent's angle of 1.
    EXPECT_FLOAT_EQ(halves[1]->angle, 1.1f);
    EXPECT_FLOAT_EQ(halves[0]->angle, 0.9f);
    for (Entity* h : halves) {
        EXPECT_EQ(h->life, 160);
        EXPECT_EQ(h->param, 40);
        EXPECT_FLOAT_EQ(h->contact_damage, 1);
        // Each half starts at the nose: y 100 plus nose_dy -8 gives 92. It takes 160 life, param
        // 40, half of damage 2, and the parent's flags and sprite, at 8 by 16.
        EXPECT_FLOAT_EQ(h->y, 92);
        EXPECT_EQ(h->flags, 0x1009u);
        EXPECT_EQ(h->anim.anim, g_slot_shot_b);
        EXPECT_EQ(h->width, 8u);
        EXPECT_EQ(h->height, 16u);
    }
    // Never again; and a shot made with param 0 never splits.
    for (int i = 0; i < 50; ++i) ent_behave(shot);
    EXPECT_EQ(snap.made().size(), 2u);
}

// The arc sits one pixel from the ship at 300 and hops to the enemy 100 away at 400.
// ent_refresh_shape is run on that enemy before the hop.
TEST_F(PlayerEffects, TeslaHopDamagesBothTargetsButNeverTheShip) {
    Entity* s = ship(300, 240);
    Entity* b = enemy(400, 240, ES_NONE);
    ent_refresh_shape(b);
    Entity* arc = bare(ES_TESLA_ARC);
    arc->x = 301;
    arc->y = 240;
    arc->life = 8;  // even: no flip
    arc->life_total = 10;
    arc->param = 1;
    arc->flags = EF_ADDITIVE | EF_PLAYER_SIDE;
    Snapshot snap;
    ent_behave(arc);
    // param grows from 1 to 5 with this hop.
    EXPECT_EQ(arc->param, 5);
    EXPECT_FLOAT_EQ(s->hull, 100);
    EXPECT_FLOAT_EQ(b->hull, 99.5f);  // two hops of 0.25, past any shield
    Entity* next = nullptr;
    int flashes = 0, sparks = 0;
    for (Entity* e : snap.made()) {
        if (e->state == ES_TESLA_ARC) next = e;
        else if (e->anim.anim == g_slot_playere) ++flashes;
        else if (e->anim.anim == g_slot_elecbolt_b) ++sparks;
    }
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(flashes, 2);
    EXPECT_EQ(sparks, 2);
    // The next arc has life 9, one more than this arc's 8. It is 100 high for the 100-pixel gap
    // and sits at the midpoint, x 350. It copies the flags and joins the live list at once.
    EXPECT_EQ(next->life, 9);
    EXPECT_EQ(next->height, 100u);
    EXPECT_FLOAT_EQ(next->x, 350);
    EXPECT_EQ(next->flags, EF_ADDITIVE | EF_PLAYER_SIDE);
    EXPECT_EQ(next->pending, 0);
}

// The two enemies are 256 apart. Each loses 0.25 of hull, but no next arc is made at that
// distance, only a flash and a spark. An odd life then flips the arc by pi.
TEST_F(PlayerEffects, TeslaHopAtExactly256MakesNoNextArc) {
    Entity* a = enemy(100, 240, ES_NONE);
    Entity* b = enemy(356, 240, ES_NONE);
    Entity* arc = bare(ES_TESLA_ARC);
    arc->x = 101;
    arc->y = 240;
    arc->life = 10;
    arc->life_total = 10;
    arc->param = 1;
    Snapshot snap;
    ent_behave(arc);
    EXPECT_FLOAT_EQ(a->hull, 99.75f);
    EXPECT_FLOAT_EQ(b->hull, 99.75f);
    int arcs = 0;
    for (Entity* e : snap.made()) arcs += e->state == ES_TESLA_ARC;
    EXPECT_EQ(arcs, 0);
    EXPECT_EQ(snap.made().size(), 2u);  // the flash on B and the spark
    EXPECT_FLOAT_EQ(arc->angle, 0);     // even life: no flip
    arc->life = 9;
    ent_behave(arc);
    EXPECT_FLOAT_EQ(arc->angle, kPi);
}

// An enemy sits next to the arc and a black hole 50 beyond it. An EMP timer of 0 or 589 is set to
// 600, while one at 590 is kept as it is.
TEST_F(PlayerEffects, TeslaHopOntoTheBlackHoleRenewsOnlyAnOldEmp) {
    for (int start : {0, 589, 590}) {
        SCOPED_TRACE(start);
        reset_world();
        enemy(100, 240, ES_NONE);
        Entity* hole = body(g_slot_blackhole, 150, 240, 128, 128, 0x1411);
        hole->state = ES_BLACK_HOLE;
        Entity* arc = bare(ES_TESLA_ARC);
        arc->x = 99;
        arc->y = 240;
        arc->life = arc->life_total = 10;
        arc->param = 1;
        g_emp_timer = start;
        ent_behave(arc);
        EXPECT_EQ(g_emp_timer, start == 590 ? 590 : 600);
    }
}

// srand 77 makes the 25 enemy positions repeatable, and a hull of 1e6 keeps every enemy alive
// through the chain. Over 40 frames the chain makes between 2 and 13 arcs, none with a total life
// below 4. All are gone by the end, and the ship is untouched.
TEST_F(PlayerEffects, ATeslaChainHoldsAtMost13Arcs) {
    srand(77);
    Entity* s = ship(320, 240);
    for (int i = 0; i < 25; ++i) {
        Entity* e = enemy(200 + math_rand(240), 120 + math_rand(240), ES_NONE, 24, 24);
        e->hull = e->max_hull = 1e6f;
    }
    g_weapon_owned[4] = 1;
    ent_set_weapon(s, 5);
    s->charge = s->reload;
    frame();  // shapes and radii
    ASSERT_EQ(ent_fire(s), 1);
    s->weapon = 0;
    int arcs = 0;  // seen arcs are marked in a field arcs do not use
    int min_life = 10;
    for (int t = 0; t < 40; ++t) {
        for (Entity* e : all_entities())
            if (e->state == ES_TESLA_ARC && e->scratch3 == 0) {
                e->scratch3 = 1;
                ++arcs;
                min_life = std::min(min_life, e->life_total);
            }
        frame();
    }
    EXPECT_GT(arcs, 1);
    EXPECT_LE(arcs, 13);
    EXPECT_GE(min_life, 4);
    EXPECT_EQ(count_if_state(ES_TESLA_ARC), 0);
    EXPECT_FLOAT_EQ(s->hull, 100);
}

// A black hole turns 0.2 per call, so 100 calls give 20. Each call makes either no sparks or two,
// within 50.5 of its centre, and the first of a pair carries the trail flag. The total over 100
// calls must lie between 40 and 160.
TEST_F(PlayerEffects, ABlackHoleTurnsAndSparks) {
    Entity* h = bare(ES_BLACK_HOLE);
    h->x = 200;
    h->y = 200;
    int made = 0;
    for (int i = 0; i < 100; ++i) {
        Snapshot snap;
        ent_behave(h);
        auto m = snap.made();
        ASSERT_TRUE(m.size() == 0 || m.size() == 2);
        made += static_cast<int>(m.size());
        for (Entity* p : m) EXPECT_LE(ent_distance(p, h), 50.5f);
        if (m.size() == 2) {
            EXPECT_EQ(m[0]->flags, EF_ADDITIVE | EF_PARTICLE | EF_NO_COLLISION | EF_TRAIL);
        }
    }
    EXPECT_NEAR(h->angle, 20, 1e-3);
    EXPECT_GT(made, 40);
    EXPECT_LT(made, 160);
}

// There is no reset between difficulties, and each pass makes fresh bare records. An orb with
// param 1 drifts on its first call (thrust × 0.98, turn 0.02) and drops to hull 0 on the second. A
// pickup with param 0 and hull 0.5 becomes 1, stays 0.5 or becomes 0 at difficulty 1, 2 or 3.
TEST_F(PlayerEffects, OrbsExpireAtEveryDifficultyPickupsByDifficulty) {
    for (int d = 1; d <= 3; ++d) {
        SCOPED_TRACE(d);
        g_difficulty = static_cast<uint8_t>(d);
        Entity* orb = bare(ES_SHIELD_ORB);
        orb->hull = 1;
        orb->param = 1;
        orb->thrust = orb->max_speed = 1;
        ent_behave(orb);
        EXPECT_FLOAT_EQ(orb->hull, 1);
        EXPECT_FLOAT_EQ(orb->thrust, 0.98f);
        EXPECT_FLOAT_EQ(orb->angle, 0.02f);
        ent_behave(orb);
        EXPECT_FLOAT_EQ(orb->hull, 0);
        Entity* item = bare(ES_PICKUP);
        item->hull = 0.5f;
        item->param = 0;
        ent_behave(item);
        EXPECT_FLOAT_EQ(item->hull, d == 1 ? 1.0f : d == 2 ? 0.5f : 0.0f);
    }
}

// With param 100, an orb makes one sparkle in the pending list. It is an ES_SPIN of width 8 with
// life 10, within 20 pixels of the orb on each axis.
TEST_F(PlayerEffects, ASparkleSitsNearItsOwner) {
    Entity* orb = bare(ES_SHIELD_ORB);
    orb->x = 300;
    orb->y = 200;
    orb->param = 100;
    Snapshot snap;
    ent_behave(orb);
    auto m = snap.made();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]->pending, 1);
    EXPECT_EQ(m[0]->state, ES_SPIN);
    EXPECT_EQ(m[0]->width, 8u);
    EXPECT_EQ(m[0]->life, 10);
    EXPECT_LE(std::fabs(m[0]->x - 300), 20);
    EXPECT_LE(std::fabs(m[0]->y - 200), 20);
}

// A mote does nothing while g_boss is null. With the boss 100 to its right, it turns to kQ.
TEST_F(PlayerEffects, ChargeParticlesFollowTheBoss) {
    Entity* mote = bare(ES_TRITON_MOTE);
    mote->x = 100;
    mote->y = 100;
    ent_behave(mote);  // without a boss: nothing
    EXPECT_FLOAT_EQ(mote->angle, 0);
    Entity* boss = enemy(200, 100, ES_NONE);
    g_boss = boss;
    ent_behave(mote);
    EXPECT_NEAR(mote->angle, kQ, 1e-5);  // heading right, towards the boss
    Entity* orb = bare(ES_CHARGE_ORBITER);
    orb->scratch0 = 620;
    orb->scratch1 = 10;
    orb->scratch3 = 50;
    // The orbiter sits 50 from the boss, the radius from scratch3, at angle 6.2 for a scratch0 of
    // 620. scratch0 then reads 2, and the orbiter faces a quarter turn on from the boss's bearing
    // to it.
    ent_behave(orb);
    EXPECT_NEAR(orb->x, 200 + 50 * std::cos(6.2f), 1e-3);
    EXPECT_NEAR(orb->y, 100 + 50 * std::sin(6.2f), 1e-3);
    EXPECT_EQ(orb->scratch0, 2);
    EXPECT_FLOAT_EQ(orb->angle, ent_angle_to(boss, orb) + kQ);
}

// One call each: a grow adds 1 to its width and a spin adds 0.02 to its target angle. Three trail
// calls add 0.01 to vy each time and count scratch0 to 3.
TEST_F(PlayerEffects, GrowSpinStreakAndTrail) {
    Entity* g = bare(ES_GROW);
    g->width = g->height = 10;
    ent_behave(g);
    EXPECT_EQ(g->width, 11u);
    Entity* s = bare(ES_SPIN);
    ent_behave(s);
    EXPECT_FLOAT_EQ(s->target_angle, 0.02f);
    Entity* st = bare(ES_STREAK);
    st->width = 40;
    st->x = -20;
    // A streak 40 wide is still alive at x -20, half its width past the left edge. It is marked
    // dead once it moves beyond that, at -20.5.
    ent_behave(st);
    EXPECT_EQ(st->flags & EF_DEAD, 0u);
    st->x = -20.5f;
    ent_behave(st);
    EXPECT_NE(st->flags & EF_DEAD, 0u);
    Entity* t = bare(ES_TRAIL);
    ent_behave(t);
    ent_behave(t);
    ent_behave(t);
    EXPECT_FLOAT_EQ(t->vy, 0.03f);
    EXPECT_EQ(t->scratch0, 3);
}

// For each colour, life 11 only leaves a trail. At life 10 the rocket becomes 30 sparks and ends
// as ES_NONE with life 0 and the dead flag. Colours 1, 2 and 3 pick their own trail sprite, with
// width 4 for colour 1. Colours 0 and 7 both fall to g_slot_glimmer_a.
TEST_F(PlayerEffects, AFireworkBurstsAtLife10AndEnds) {
    for (int colour : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(colour);
        reset_world();
        fill_extra_slots();
        Entity* f = bare(ES_FIREWORK);
        f->x = 300;
        f->y = 300;
        f->life = f->life_total = 11;
        f->scratch1 = colour;
        f->flags = EF_NO_COLLISION | EF_PARTICLE | EF_ADDITIVE;
        Snapshot snap;
        ent_behave(f);
        EXPECT_EQ(f->state, ES_FIREWORK);
        EXPECT_EQ(snap.made().size(), 1u);  // its trail
        f->life = 10;
        ent_behave(f);
        EXPECT_EQ(count_if_state(ES_FIREWORK_SPARK), 30);
        EXPECT_EQ(f->state, ES_NONE);
        EXPECT_EQ(f->life, 0);
        EXPECT_NE(f->flags & EF_DEAD, 0u);
        // A spark's trail takes its sprite from the colour.
        Entity* spark = nullptr;
        for (Entity* e : all_entities())
            if (e->state == ES_FIREWORK_SPARK) spark = e;
        Snapshot s2;
        ent_behave(spark);
        auto trail = s2.made();
        ASSERT_EQ(trail.size(), 1u);
        Animation* want = colour == 1 ? g_slot_wowc : colour == 2 ? g_slot_cloud : colour == 3 ? g_slot_tritonc
                                                                                                 : g_slot_glimmer_a;
        EXPECT_EQ(trail[0]->anim.anim, want);
        EXPECT_EQ(trail[0]->width, colour == 1 ? 4u : 8u);
        EXPECT_EQ(trail[0]->state, ES_TRAIL);
        EXPECT_EQ(trail[0]->life, 10);
        // The burst rocket leaves the lists with the pass.
        frame();
        EXPECT_FALSE(listed(f));
    }
}

// On page 9 the ship slides right by 1 per call and stops at 320.5, and on page 11 it stays put.
// On page 13 with g_phase 0 it moves 3, its max speed, sets vy to 0.25 and leaves two particles,
// the first 16 behind it.
TEST_F(PlayerEffects, TheEndingShipFollowsTheStoryPages) {
    Entity* e = bare(ES_ENDING_SHIP);
    e->x = 318.5f;
    e->max_speed = 3;
    g_story_page = 9;
    ent_behave(e);
    EXPECT_FLOAT_EQ(e->x, 319.5f);
    ent_behave(e);
    EXPECT_FLOAT_EQ(e->x, 320.5f);
    ent_behave(e);
    EXPECT_FLOAT_EQ(e->x, 320.5f);  // no further than the middle
    g_story_page = 11;
    e->x = 100;
    ent_behave(e);
    EXPECT_FLOAT_EQ(e->x, 100);
    g_story_page = 13;
    g_phase = 0;
    Snapshot snap;
    ent_behave(e);
    EXPECT_FLOAT_EQ(e->x, 103);
    EXPECT_FLOAT_EQ(e->vy, 0.25f);
    auto m = snap.made();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_FLOAT_EQ(m[0]->x, 103 - 16);
    // SetUp and TearDown do not reset g_story_page, so it is set back to 0 here.
    g_story_page = 0;
}

// Particle life is 30 × charge / reload, so charge 120 of 240 gives 15. The early charge of 7
// yields 0, yet it still makes a pending particle of life 1, which is gone two frames later.
TEST_F(PlayerEffects, ChargeParticlesEarlyInAChargeStillRunOut) {
    Entity* fan = enemy(200, 200, ES_NONE);
    fan->reload = 240;
    for (int kind : {BOSS_CHARGE_MOTE, BOSS_CHARGE_SPRAY}) {
        SCOPED_TRACE(kind);
        fan->charge = 7;  // 30 x 7 / 240 truncates to 0
        Snapshot snap;
        boss_charge_particle(fan, kind);
        auto made = snap.made();
        ASSERT_EQ(made.size(), 1u);
        Entity* p = made[0];
        EXPECT_EQ(p->life, 1);
        EXPECT_EQ(p->pending, 1);
        EXPECT_EQ(p->flags, EF_ADDITIVE | EF_FADE_IN_OUT | EF_NO_COLLISION);
        EXPECT_EQ(p->state, kind == BOSS_CHARGE_MOTE ? ES_TRITON_MOTE : ES_NONE);
        frame();  // joins the live list, shows once and ends
        frame();
        EXPECT_FALSE(listed(p));
        fan->charge = 120;
        Snapshot later;
        boss_charge_particle(fan, kind);
        EXPECT_EQ(later.made()[0]->life, 15);
    }
    // An orbit particle starts with scratch3 below 80, scratch1 from 1 to 5, max speed 4 and no
    // thrust.
    Snapshot orbit;
    boss_charge_particle(fan, BOSS_CHARGE_ORBIT80);
    Entity* o = orbit.made()[0];
    EXPECT_EQ(o->state, ES_CHARGE_ORBITER);
    EXPECT_LT(o->scratch3, 80);
    EXPECT_GE(o->scratch1, 1);
    EXPECT_LE(o->scratch1, 5);
    EXPECT_FLOAT_EQ(o->max_speed, 4);
    EXPECT_FLOAT_EQ(o->thrust, 0);
}
