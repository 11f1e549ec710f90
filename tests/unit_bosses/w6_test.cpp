// The world-6 fights at each difficulty from a fixed seed: Freya's ring turning, spreading and
// closing around her first state; her second state firing, charging the hell gate and announcing
// it once; the orb she releases taking the boss role, her third state held at full hull until the
// orb dies; the orb that cannot be made; the deva's lurches; the ether's splits.
#include <cmath>
#include <cstdlib>
#include <new>

#include "entities/boss.h"
#include "fight_watch.h"
#include "no_records.h"

using namespace bossfight;

namespace {

const char kGate[] = "!!! HELL GATE CHARGING !!!";

struct FreyaCase {
    int d;
    int ring;         // ring parts
    float spacing;    // between neighbours, radians
    int reload27;     // the second state's aimed shot
    int reload29;     // the third state's
};
const FreyaCase kFreya[] = {
    {1, 4, 1.570796f, 120, 160},
    {2, 6, 1.0471973f, 100, 120},
    {3, 8, 0.785398f, 80, 80},
};

struct Freya : BossArena, testing::WithParamInterface<FreyaCase> {
    Entity* body = nullptr;
    std::vector<Entity*> ring;
    void start() {
        g_difficulty = static_cast<uint8_t>(GetParam().d);
        ship();
        spawn_freya();
        body = g_boss;
        ASSERT_NE(body, nullptr);
        step();
        ring = with_state(ES_FREYA_RING);
        ASSERT_EQ(static_cast<int>(ring.size()), GetParam().ring);
    }
    Entity* part(int i) {
        for (Entity* e : ring)
            if (e->param == i) return e;
        return nullptr;
    }
    // Distance of a ring part from the ring's centre, 25 above the body's.
    float ring_radius(const Entity* e) const {
        return std::hypot(e->x - body->x, e->y - (body->y - 25));
    }
    // Into the second state: the first state's change happens on the next tick.
    void to_second_state() {
        body->hull = 20;
        step();
        ASSERT_EQ(body->state, ES_FREYA_CHARGE);
    }
};

TEST_P(Freya, FirstStateRingTurnsThenSpreadsAndClosesAndCannotBeDestroyed) {
    const FreyaCase& c = GetParam();
    start();
    // Turning: every part at radius 90 around the ring's centre, neighbours a spacing apart,
    // each advancing 0.2 radian a tick.
    for (int i = 0; i < c.ring; ++i) {
        Entity* p = part(i);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(ring_radius(p), 90, 0.5f) << "part " << i;
    }
    float a0 = std::atan2(part(0)->y - (body->y - 25), part(0)->x - body->x);
    float a1 = std::atan2(part(1)->y - (body->y - 25), part(1)->x - body->x);
    EXPECT_NEAR(angle_diff(a1, a0), c.spacing, 1e-3f);
    step();
    float a0b = std::atan2(part(0)->y - (body->y - 25), part(0)->x - body->x);
    EXPECT_NEAR(angle_diff(a0b, a0), 0.2f, 1e-3f);

    // Damage does not stay: the ring is restored to full hull every tick.
    part(1)->hull = 5;
    step();
    EXPECT_FLOAT_EQ(part(1)->hull, 100);

    // Checkpoints of the cycle on the body's clock: (clock, mode, spread).
    struct Check {
        int clock, mode, spread;
    };
    const Check checks[] = {{359, 0, 0}, {360, 1, 0}, {559, 1, 0}, {560, 1, 3},   {659, 1, 300},
                            {700, 1, 300}, {959, 1, 300}, {960, 1, 297}, {1059, 1, 0}};
    float still = 0;
    for (const Check& k : checks) {
        while (body->scratch2 < k.clock) step();
        ASSERT_EQ(body->scratch2, k.clock);
        EXPECT_EQ(body->param, k.mode) << "clock " << k.clock;
        EXPECT_EQ(body->scratch3, k.spread) << "clock " << k.clock;
        if (k.clock == 360) still = part(0)->scratch0;
        if (k.clock == 700) {
            // Spread to 390 without turning.
            EXPECT_EQ(part(0)->scratch0, still);
            Entity* p = part(2);
            float a = body->angle + p->scratch0 / 100.0f + p->param * c.spacing;
            EXPECT_NEAR(std::remainder(p->x - (body->x + 390 * std::cos(a)), 640.0f), 0, 0.5f);
        }
    }
    step();
    EXPECT_EQ(body->scratch2, 0);  // 1060: the clock restarts, and the ring turns from the next tick
    step();
    EXPECT_EQ(body->param, 0);
    EXPECT_EQ(count_state(ES_FREYA_RING), c.ring);
    EXPECT_EQ(body->state, ES_FREYA_BODY);
    EXPECT_EQ(body->weapon, 0);
}

TEST_P(Freya, ShipAwayStandsTheClockAndASpreadingRingCloses) {
    start();
    while (body->scratch2 < 600) step();
    int spread = body->scratch3;
    EXPECT_GT(spread, 0);
    lose_ship();
    step();
    // The spreading ring skips to closing, and once closed the clock restarts.
    EXPECT_EQ(body->scratch2, 960);
    for (int t = 0; t < 200 && body->scratch2 == 960; ++t) step();
    EXPECT_EQ(body->scratch3, 0);
    EXPECT_EQ(body->scratch2, 0);
    for (int t = 0; t < 50; ++t) step();
    EXPECT_EQ(body->scratch2, 0);
}

TEST_P(Freya, SecondStateFiresChargesTheGateOnceAndTheRingBurnsAway) {
    const FreyaCase& c = GetParam();
    start();
    to_second_state();
    EXPECT_FLOAT_EQ(body->hull, 100);
    EXPECT_EQ(body->param, 2);
    EXPECT_EQ(body->weapon, 27);
    // Part i loses i + 1 hull a tick.
    float h0 = part(0)->hull, h1 = part(1)->hull;
    step();
    EXPECT_FLOAT_EQ(part(0)->hull, h0 - 1);
    EXPECT_FLOAT_EQ(part(1)->hull, h1 - 2);

    std::vector<int> aimed, strikes, announced;
    int gates = 0;
    for (int t = 0; t < 1000; ++t) {
        step();
        int clock = body->scratch2;
        if (made_now(ES_PEARL_AIMED_SHOT)) aimed.push_back(clock);
        if (made_now(ES_FREYA_STRIKE)) strikes.push_back(clock);
        if (flash_count(kGate) > static_cast<int>(announced.size())) announced.push_back(clock);
        gates += made_now_with(g_slot_tritonc);
        if (t == 110) {
            EXPECT_EQ(count_state(ES_FREYA_RING), 0) << "the ring has burnt away";
        }
    }
    // Weapon 27 at its reload until the gate window, which opens at 600.
    ASSERT_GE(aimed.size(), 2u);
    EXPECT_EQ(aimed[1] - aimed[0], c.reload27);
    for (int clock : aimed) EXPECT_LE(clock, 600);
    // The gate: announced once at 601, fired 240 ticks after it was taken up, and the clock then
    // restarts (it reads 1 after the firing tick) with weapon 27 again.
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], 601);
    EXPECT_EQ(g_boss_charging, 0);  // cleared by the firing
    ASSERT_EQ(strikes.size(), 1u);
    EXPECT_EQ(strikes[0], 1);
    EXPECT_GT(gates, 200);
    EXPECT_EQ(body->weapon, 27);
}

TEST_P(Freya, ShipLostOnTheAnnouncingTickAnnouncesOnce) {
    start();
    to_second_state();
    AnnounceWatch announce(kGate);
    for (int guard = 0; guard < 700 && body->scratch2 != 601; ++guard) {
        step();
        announce.tick();
    }
    ASSERT_EQ(body->scratch2, 601);
    EXPECT_EQ(announce.made, 1);
    lose_ship();
    for (int t = 0; t < 400; ++t) {
        step();
        announce.tick();
        ASSERT_EQ(body->scratch2, 601);
    }
    EXPECT_EQ(announce.made, 1);
    ship();
    for (int t = 0; t < 10; ++t) {
        step();
        announce.tick();
    }
    EXPECT_EQ(announce.made, 1);
}

TEST_P(Freya, ThirdStateOrbTakesTheBossRoleAndTheBodyDiesAfterIt) {
    const FreyaCase& c = GetParam();
    start();
    to_second_state();
    int points = g_level_points;
    body->hull = 25;
    step();
    ASSERT_EQ(body->state, ES_FREYA_AFTER);
    std::vector<Entity*> orbs = with_state(ES_FREYA_ORB);
    ASSERT_EQ(orbs.size(), 1u);
    Entity* orb = orbs[0];
    EXPECT_EQ(g_boss, orb);
    EXPECT_EQ(body->param, 3);
    EXPECT_EQ(body->weapon, 29);
    EXPECT_EQ(body->leader, orb);
    EXPECT_EQ(orb->follower, body);
    EXPECT_EQ(body->score_value, 0);
    EXPECT_FLOAT_EQ(body->hull, 100);
    EXPECT_EQ(made_now_with(g_slot_freyaso), 11) << "the orb and ten glows";

    std::vector<int> aimed;
    int turns = 0;
    float heading = orb->target_angle;
    for (int t = 0; t < 600; ++t) {
        // Damage that would kill her in one tick does not while the orb lives.
        if (t == 100) body->hull = -50;
        step();
        ASSERT_EQ(body->state, ES_FREYA_AFTER);
        ASSERT_FLOAT_EQ(body->hull, 100);
        if (made_now(ES_PEARL_AIMED_SHOT)) aimed.push_back(t);
        if (orb->target_angle != heading) {
            ++turns;
            heading = orb->target_angle;
        }
        // Its velocity is set along its heading every tick (then damped by the motion step).
        EXPECT_NEAR(angle_diff(std::atan2(orb->vy, orb->vx), orb->target_angle), 0, 1e-4f);
    }
    ASSERT_GE(aimed.size(), 2u);
    EXPECT_EQ(aimed[1] - aimed[0], c.reload29);
    EXPECT_EQ(turns, 2) << "a new heading every 241 ticks";

    // The orb dies: the body stops firing and loses 3 hull a tick, worth nothing.
    orb->hull = 0;
    step();
    EXPECT_EQ(g_boss, nullptr);
    int before = g_level_points;
    EXPECT_EQ(before - points, 50000);
    for (int t = 0; t < 40 && entw::listed(body); ++t) {
        float h = body->hull;
        step();
        if (entw::listed(body)) {
            EXPECT_FLOAT_EQ(body->hull, h - 3);
        }
        EXPECT_EQ(made_now(ES_PEARL_AIMED_SHOT), 0);
    }
    EXPECT_FALSE(entw::listed(body));
    EXPECT_EQ(g_level_points, before);
}

// Without a record for the orb, nothing changes and the next tick tries again; before, the body
// went to its third state with no orb, held at full hull as the boss for ever.
TEST_P(Freya, OrbThatCannotBeMadeIsTriedAgainOnTheNextTick) {
    start();
    to_second_state();
    for (int t = 0; t < 101; ++t) step();  // the ring has burnt away
    body->hull = 25;
    {
        NoRecords none;
        for (int t = 0; t < 3; ++t) {
            step();
            EXPECT_EQ(body->state, ES_FREYA_CHARGE);
            EXPECT_EQ(g_boss, body);
            EXPECT_FLOAT_EQ(body->hull, 25);
            EXPECT_EQ(body->param, 2);
            EXPECT_NE(body->weapon, 29);
            EXPECT_EQ(count_state(ES_FREYA_ORB), 0);
        }
    }
    step();
    EXPECT_EQ(body->state, ES_FREYA_AFTER);
    ASSERT_EQ(count_state(ES_FREYA_ORB), 1);
    EXPECT_EQ(g_boss, with_state(ES_FREYA_ORB)[0]);
}

INSTANTIATE_TEST_SUITE_P(Difficulty, Freya, testing::ValuesIn(kFreya),
                         [](const testing::TestParamInfo<FreyaCase>& i) { return "d" + std::to_string(i.param.d); });

// ---- The deva and the ether ----

struct World6 : BossArena, testing::WithParamInterface<int> {};

TEST_P(World6, DevaFiresAndLurchesEveryThreeHundredTicksWhileTheShipLives) {
    g_difficulty = static_cast<uint8_t>(GetParam());
    ship();
    spawn_deva();
    std::vector<Entity*> v = with_state(ES_DEVA);
    ASSERT_EQ(v.size(), 1u);
    Entity* deva = v[0];
    EXPECT_NE(g_boss, deva) << "the deva does not take the boss role";
    std::vector<int> volleys, pushes;
    for (int t = 0; t < 700; ++t) {
        step();
        if (made_now(ES_DEVA_SHOT)) {
            EXPECT_EQ(made_now(ES_DEVA_SHOT), 8);
            volleys.push_back(t);
        }
        if (deva->scratch2 == 0) pushes.push_back(t);
    }
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[1] - pushes[0], 300);
    ASSERT_GE(volleys.size(), 2u);
    EXPECT_EQ(volleys[1] - volleys[0], 240);  // a reload of 120 from a charge set back to -120
    // Without a ship it neither counts nor fires.
    lose_ship();
    int clock = deva->scratch2;
    for (int t = 0; t < 400; ++t) {
        step();
        EXPECT_EQ(made_now(ES_DEVA_SHOT), 0);
    }
    EXPECT_EQ(deva->scratch2, clock);
}

TEST_P(World6, EtherSplitsAtEveryTenthCountedHitDownToWidthForty) {
    g_difficulty = static_cast<uint8_t>(GetParam());
    ship();
    g_level_nodes[0].par = 0;
    Entity* ether = spawn_ether();
    ASSERT_NE(ether, nullptr);
    int par = g_level_nodes[0].par;
    ether->shield = ether->shown_shield = 0;
    ether->hull = ether->shown_hull = 1e6f;
    const float hull = ether->hull;
    // Hits three ticks apart each count once; a hit on every tick counts nothing.
    struct Split {
        uint32_t w, h;
    };
    const Split splits[] = {{66, 62}, {44, 41}, {29, 27}};
    int children = 0;
    for (const Split& s : splits) {
        for (int k = 0; k < 10; ++k) {
            ether->hit_flash = 10;
            step();
            step();
            step();
        }
        EXPECT_EQ(ether->width, s.w);
        EXPECT_EQ(ether->height, s.h);
        EXPECT_EQ(ether->param, 0);
        ++children;
        EXPECT_EQ(count_state(ES_ETHER), 1 + children);
    }
    // A child: half the parent's hull, no shield, no score, no orbs; and the par time unchanged
    // by the splits (its heading and velocity: the next test).
    for (Entity* e : with_state(ES_ETHER)) {
        if (e == ether) continue;
        EXPECT_FLOAT_EQ(e->hull, hull / 2);
        EXPECT_FLOAT_EQ(e->shield, 0);
        EXPECT_EQ(e->score_value, 0);
        EXPECT_EQ(e->orb_drops, 0);
    }
    EXPECT_EQ(g_level_nodes[0].par, par);
    // At 29 wide: no more splits.
    for (int k = 0; k < 12; ++k) {
        ether->hit_flash = 10;
        step();
        step();
        step();
    }
    EXPECT_EQ(ether->width, 29u);
    EXPECT_EQ(count_state(ES_ETHER), 4);
    // Hits on every tick keep the flash at 10: nothing counts.
    Entity* child = nullptr;
    for (Entity* e : with_state(ES_ETHER))
        if (e->width == 44) child = e;
    ASSERT_NE(child, nullptr);
    child->shield = 0;
    int counted = child->param;
    for (int t = 0; t < 60; ++t) {
        child->hit_flash = 10;
        step();
    }
    EXPECT_EQ(child->param, counted);
}

// A split sends the child off the opposite way to its parent, at the parent's speed.
TEST_P(World6, AnEtherChildTurnsRoundAndFliesTheOtherWay) {
    g_difficulty = static_cast<uint8_t>(GetParam());
    // No ship to face: the parent keeps the heading its split gives it; no thrust: only the drag
    // changes its velocity.
    Entity* ether = spawn_ether();
    ASSERT_NE(ether, nullptr);
    ether->shield = ether->shown_shield = 0;
    ether->thrust = 0;
    Entity* child = nullptr;
    for (int k = 0; k < 10 && !child; ++k) {
        ether->hit_flash = 10;
        for (int t = 0; t < 3 && !child; ++t) {
            step();
            for (Entity* e : with_state(ES_ETHER))
                if (e != ether) child = e;
        }
    }
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->vx != 0 || child->vy != 0);
    // Half a turn between them.
    EXPECT_NEAR(std::fabs(std::remainder(child->angle - ether->angle, 6.2831853f)), 3.1415927f, 1e-4f);
    EXPECT_EQ(child->target_angle, child->angle);
    // The child has not moved yet; the parent has, once, and lost a tenth of its speed to drag.
    EXPECT_FLOAT_EQ(child->vx, -ether->vx / 0.9f);
    EXPECT_FLOAT_EQ(child->vy, -ether->vy / 0.9f);
}

// Without a record for the child, the ether stays whole and its par time unchanged; the next
// counted hit splits it.
TEST_P(World6, EtherWhoseChildCannotBeMadeSplitsAtTheNextCountedHit) {
    g_difficulty = static_cast<uint8_t>(GetParam());
    ship();
    Entity* ether = spawn_ether();
    ASSERT_NE(ether, nullptr);
    ether->shield = ether->shown_shield = 0;
    auto counted_hit = [&] {
        ether->hit_flash = 10;
        step();
        step();
        step();
    };
    for (int k = 0; k < 9; ++k) counted_hit();
    ASSERT_EQ(ether->param, 9);
    const int par = g_level_nodes[0].par;
    {
        NoRecords none;
        counted_hit();
    }
    EXPECT_EQ(ether->width, 99u);
    EXPECT_EQ(count_state(ES_ETHER), 1);
    EXPECT_EQ(g_level_nodes[0].par, par);
    EXPECT_GT(ether->param, 9);
    counted_hit();
    EXPECT_EQ(ether->width, 66u);
    EXPECT_EQ(ether->param, 0);
    EXPECT_EQ(count_state(ES_ETHER), 2);
    EXPECT_EQ(g_level_nodes[0].par, par);
}

TEST_P(World6, EtherChasesTheShip) {
    g_difficulty = static_cast<uint8_t>(GetParam());
    ship();
    Entity* ether = spawn_ether();
    ASSERT_NE(ether, nullptr);
    ether->x = 500;
    ether->y = 400;
    float start = ent_distance(ether, g_player);
    float nearest = start;
    for (int t = 0; t < 300; ++t) {
        step();
        nearest = std::min(nearest, ent_distance(ether, g_player));
    }
    EXPECT_LT(nearest, 60);
}

INSTANTIATE_TEST_SUITE_P(Difficulty, World6, testing::Range(1, 4),
                         [](const testing::TestParamInfo<int>& i) { return "d" + std::to_string(i.param); });

}  // namespace
