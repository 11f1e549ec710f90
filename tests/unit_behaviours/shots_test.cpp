// Behaviours of the enemy and boss shots: trail puffs, homing, and the changes of kind.
#include "beh_fixture.h"

using namespace behtest;

namespace {

struct Shots : BehTest {
    // Builds a bare shot in the given state at (x, y), facing 0 with thrust and max speed 3, a
    // life of 280 out of 280 and the flag set 0x100A. Every shot test therefore starts from the
    // same heading, speed and life, and only the state decides what ent_behave does with it.
    static Entity* shot(uint32_t state, float x = 100, float y = 100) {
        Entity* e = ent_create(nullptr, 0);
        e->state = state;
        e->x = x;
        e->y = y;
        e->angle = e->target_angle = 0;
        e->thrust = e->max_speed = 3;
        e->life = e->life_total = 280;
        e->flags = 0x100A;
        return e;
    }
};

}  // namespace

// Each row names a shot state and what a single tick of ent_behave must produce for it: how many
// puffs, their pending value, the sprite at least one of them uses, how far from the shot they may
// appear, and the state the puffs get.
TEST_F(Shots, TrailPuffsByKind) {
    struct Puff {
        uint32_t state;
        size_t per_tick;
        uint8_t pending;
        Animation** sprite;
        float max_distance;
        uint32_t puff_state;
    } puffs[] = {
        {ES_MEGABLAST, 2, 1, &g_slot_tritonc, 5, ES_SPIN},
        {ES_JOR_SHOT, 1, 1, &g_slot_glimmer_a, 15, ES_SPIN},
        {ES_ZERO_BLAST, 2, 0, &g_slot_zeroc, 40, ES_SPIN},
        {ES_STARFISH_BURST, 1, 0, &g_slot_zeroc, 2, ES_SPIN},
        {ES_BUBBLE_SHOT, 1, 0, &g_slot_bubblec, 4, ES_NONE},
        {ES_WOW_SHOT, 1, 1, &g_slot_wowc, 4, ES_NONE},
        {ES_PEARL_BIG_SHOT, 1, 0, &g_slot_pearlc, 4, ES_NONE},
    };
    for (const Puff& p : puffs) {
        // The trace labels any failure with the row's state, because every row runs the same
        // assertions.
        SCOPED_TRACE(p.state);
        Entity* e = shot(p.state);
        Snapshot snap;
        ent_behave(e);
        // The Snapshot is taken just before the tick, so made() holds only what this one tick
        // created.
        auto made = snap.made();
        ASSERT_EQ(made.size(), p.per_tick);
        bool found = false;
        for (Entity* m : made) {
            EXPECT_EQ(m->pending, p.pending);
            EXPECT_EQ(m->state, p.puff_state);
            EXPECT_FLOAT_EQ(m->thrust, 0);
            // The 0.01 margin absorbs float rounding in the distance, so a puff placed exactly at
            // the limit still passes.
            EXPECT_LE(ent_distance(m, e), p.max_distance + 0.01f);
            // Only one puff per tick has to carry the row's sprite; two-puff kinds may use a
            // different one for the other.
            found |= m->anim.anim == *p.sprite;
        }
        EXPECT_TRUE(found);
        // Clearing after each row keeps one row's shot and puffs out of the next row's snapshot.
        ent_clear_all();
    }
}

TEST_F(Shots, IceShotPuffsFifteenTimesEvery31Ticks) {
    Entity* e = shot(ES_ICE_SHOT);
    int puffs = 0;
    for (int t = 1; t <= 62; ++t) {
        Snapshot snap;
        ent_behave(e);
        int n = static_cast<int>(snap.made().size());
        puffs += n;
        if (t == 1) {
            EXPECT_EQ(n, 0);
        }
        if (t == 2) {
            EXPECT_EQ(n, 1);
        }
        // By the 31st tick the counter in scratch2 is back to 0, so the puff cycle starts over.
        if (t == 31) {
            EXPECT_EQ(e->scratch2, 0);
        }
    }
    // The 62 ticks span two 31-tick cycles, so 30 puffs means fifteen per cycle, the first one
    // arriving on the second tick.
    EXPECT_EQ(puffs, 30);
}

TEST_F(Shots, PearlShotHomesFromItsSixtiethTick) {
    ship(400, 100);
    Entity* e = shot(ES_PEARL_SHOT);
    for (int t = 1; t <= 59; ++t) ent_behave(e);
    EXPECT_EQ(e->state, ES_PEARL_SHOT);
    EXPECT_FLOAT_EQ(e->angle, 0);
    // The 60th tick changes the shot's kind without turning it yet; the turn only shows on the
    // tick after.
    ent_behave(e);
    EXPECT_EQ(e->state, ES_PEARL_BIG_SHOT);
    ent_behave(e);
    EXPECT_NEAR(e->angle, kQ / 20, 1e-5);  // steer 20 towards the ship
}

TEST_F(Shots, ZeroShotHomesOnlyWhileShipAndBossExist) {
    ship(400, 100);
    Entity* e = shot(ES_ZERO_SHOT);
    ent_behave(e);
    EXPECT_FLOAT_EQ(e->angle, 0);
    // With the ship alone the shot keeps facing 0; once a boss exists, the same tick turns it by
    // kQ / 60.
    g_boss = enemy(50, 50, ES_NONE);
    ent_behave(e);
    EXPECT_NEAR(e->angle, kQ / 60, 1e-5);
}

TEST_F(Shots, AimedPearlShotHomesAndGlows) {
    ship(400, 100);
    Entity* e = shot(ES_PEARL_AIMED_SHOT);
    size_t made = 0;
    for (int t = 0; t < 100; ++t) {
        Snapshot snap;
        ent_behave(e);
        made += snap.made().size();
    }
    EXPECT_GT(made, 120u);  // one puff each tick, a glow on about half of them
    EXPECT_LT(made, 180u);
    // Facing 0 is up the screen, so kQ points right, straight at the ship at (400, 100) from the
    // shot at (100, 100).
    EXPECT_NEAR(angle_diff(e->angle, kQ), 0, 0.05f);
}

TEST_F(Shots, DevaShotBrakesSeeksAndGoesInert) {
    for (int d = 1; d <= 3; ++d) {
        SCOPED_TRACE(d);
        reset_world();
        g_difficulty = static_cast<uint8_t>(d);
        ship(400, 100);
        Entity* e = shot(ES_DEVA_SHOT);
        // Flags 0x1006 and a life of -1 are what weapon 25 gives its shots in weapons_test.
        e->flags = 0x1006;
        e->life = e->life_total = -1;
        // For 60 ticks the shot brakes to a stop and keeps its kind; the 61st tick turns it into a
        // seeker with scratch2 reset.
        for (int t = 1; t <= 60; ++t) ent_behave(e);
        EXPECT_EQ(e->state, ES_DEVA_SHOT);
        EXPECT_FLOAT_EQ(e->thrust, 0);
        ent_behave(e);
        EXPECT_EQ(e->state, ES_DEVA_SEEKER);
        EXPECT_EQ(e->scratch2, 0);
        float a0 = e->angle;
        ent_behave(e);
        EXPECT_FLOAT_EQ(e->thrust, 2);
        // Only difficulty 3 turns by kQ / 60; the lower ones turn by 0.05, and the angle is kept
        // in [0, 2π).
        if (d == 3) {
            EXPECT_NEAR(angle_diff(e->angle, a0 + kQ / 60), 0, 1e-4);
        } else {
            EXPECT_NEAR(angle_diff(e->angle, a0 + 0.05f), 0, 1e-4);
            EXPECT_GE(e->angle, 0);
            EXPECT_LT(e->angle, 6.283184f);
        }
        // One seeker tick plus 358 more makes 359 as a seeker; the 360th tick leaves it inert,
        // with no thrust and 30 ticks to live.
        for (int t = 2; t <= 359; ++t) ent_behave(e);
        EXPECT_EQ(e->state, ES_DEVA_SEEKER);
        ent_behave(e);
        EXPECT_EQ(e->state, ES_NONE);
        EXPECT_EQ(e->flags, EF_ADDITIVE | EF_PROJECTILE | EF_NO_COLLISION);
        EXPECT_EQ(e->life, 30);
        EXPECT_EQ(e->life_total, 240);
        EXPECT_FLOAT_EQ(e->thrust, 0);
    }
}

TEST_F(Shots, HarrierMissileHomesAndAccelerates) {
    ship(400, 100);
    Entity* e = shot(ES_HARRIER_MISSILE);
    e->thrust = 0;
    e->max_speed = 4;
    // The Snapshot is taken before the loop, so made() counts all 200 ticks.
    Snapshot snap;
    for (int t = 0; t < 200; ++t) ent_behave(e);
    EXPECT_FLOAT_EQ(e->thrust, 4.04f);  // the next tick's head holds it at 4
    EXPECT_NEAR(angle_diff(e->angle, kQ), 0, 0.06f);
    EXPECT_EQ(snap.made().size(), 400u);  // the exhaust, two a tick
}

TEST_F(Shots, FreyaStrikeBurstsOnceOnItsTick121WhereTheShipWas) {
    ship(300, 200);
    Entity* e = shot(ES_FREYA_STRIKE, 300, 200);
    e->life = e->life_total = 999;
    e->param = 0;
    e->flags = 0x1012;
    // The ship moves after the strike is placed, so the clouds must gather around (300, 200),
    // where the strike stands, and not around the ship.
    g_player->x = 50;  // the ship has moved on
    for (int t = 1; t <= 120; ++t) {
        Snapshot snap;
        ent_behave(e);
        EXPECT_TRUE(snap.made().empty());
    }
    Snapshot strike;
    ent_behave(e);
    // The burst sets param to 1 and cuts life to 110, too short for a second burst at tick 241.
    EXPECT_EQ(e->param, 1);
    EXPECT_EQ(e->life, 110);
    EXPECT_EQ(e->scratch2, 0);
    int clouds = 0;
    for (Entity* m : strike.made()) {
        ++clouds;
        EXPECT_FLOAT_EQ(m->contact_damage, 50);
        EXPECT_EQ(m->flags, EF_ADDITIVE | EF_PROJECTILE | EF_HOSTILE_SIDE);
        EXPECT_LE(std::fabs(m->x - 300), 70);
        EXPECT_LE(std::fabs(m->y - 200), 70);
        EXPECT_EQ(m->width, 128u);
    }
    EXPECT_EQ(clouds, 20);
    // It sparkles afterwards and expires before it could strike again.
    int sparks = 0;
    // Each of the remaining 109 ticks makes at most one sparkle, and more than 30 of them must use
    // the elecbolt sprite.
    for (int t = 0; t < 109; ++t) {
        Snapshot snap;
        ent_behave(e);
        for (Entity* m : snap.made()) sparks += m->anim.anim == g_slot_elecbolt_b;
        EXPECT_LE(snap.made().size(), 1u);
    }
    EXPECT_GT(sparks, 30);
    g_invulnerable = 1;
    // 200 whole frames outlast the strike's remaining life, so it must have left the lists.
    for (int t = 0; t < 200; ++t) frame();
    EXPECT_FALSE(listed(e));
}
