// The world-5 fights at each difficulty from a fixed seed: the Satellite's cycle of 600 + reload
// ticks (the parts circling on two radii and firing, the body's charged shot after 600, the
// firestorm announced once at d = 3), the body alone once fewer than three parts are left, the
// parts' burn-out; the harrier's flight, turns, exhaust and missiles.
#include "entities/boss.h"
#include "fight_watch.h"

using namespace bossfight;

namespace {

const char kStorm[] = "!!! FIRESTORM CHARGING !!!";

struct SatelliteCase {
    int d;
    uint8_t weapon;   // the body's charged weapon
    int shots;        // what one firing of it makes
};
const SatelliteCase kSatCases[] = {
    {1, 9, 32},   // 32 small shots
    {2, 9, 32},
    {3, 33, 4},   // four megablasts
};

struct Satellite : BossArena, testing::WithParamInterface<SatelliteCase> {
    Entity* body = nullptr;
    std::vector<Entity*> parts;
    void start() {
        g_difficulty = static_cast<uint8_t>(GetParam().d);
        ship();
        spawn_satellite();
        body = g_boss;
        ASSERT_NE(body, nullptr);
        step();
        step();
        parts = with_state(ES_SATELLITE_PART);
        ASSERT_EQ(parts.size(), 6u);
    }
    int body_shots() const {
        return GetParam().weapon == 33 ? made_now(ES_MEGABLAST) : made_now_with(g_slot_shot_e1f);
    }
};

TEST_P(Satellite, CycleOfPartsFireAndTheBodysChargedShot) {
    const SatelliteCase& c = GetParam();
    start();
    EXPECT_EQ(body->weapon, c.weapon);
    // Two radii, 100 for the even parts and 70 for the odd, a sixth of a turn apart.
    for (Entity* p : parts) EXPECT_NEAR(ent_distance(p, body), p->param % 2 ? 70 : 100, 0.5f) << p->param;
    body->hull = body->shown_hull = 80;
    step();
    EXPECT_FLOAT_EQ(body->hull, 86) << "a hull point a tick from each part";

    AnnounceWatch announce(kStorm);
    std::vector<int> fired;
    int missiles = 0, late_missiles = 0, storms = 0, announce_clock = -1;
    for (int guard = 0; guard < 2 * (601 + 240) + 10; ++guard) {
        step();
        int clock = body->scratch2;
        if (announce.tick()) announce_clock = clock;
        int m = made_now(ES_HARRIER_MISSILE);
        missiles += m;
        if (clock > 600) late_missiles += m;
        if (clock > 600 && c.weapon == 33) storms += made_now_with(g_slot_tritonc) - body_shots();
        if (body_shots()) {
            EXPECT_EQ(body_shots(), c.shots);
            fired.push_back(guard);
            EXPECT_EQ(clock, 0) << "the clock restarts after the charged shot";
        }
        if (clock <= 600) {
            EXPECT_EQ(body->charge, 1) << "held at 0 by the body, counted once by the update " << clock;
        }
    }
    ASSERT_EQ(fired.size(), 2u);
    // The shot comes on the tick the clock reaches 600 + reload, and that tick sets it back to 0.
    EXPECT_EQ(fired[1] - fired[0], 600 + 240);
    EXPECT_GT(missiles, 6 * 2);
    EXPECT_EQ(late_missiles, 0) << "the parts hold their fire in the charged window";
    if (c.weapon == 33) {
        EXPECT_EQ(announce.made, 2);
        EXPECT_EQ(announce_clock, 601);
        EXPECT_GT(storms, 100);
    } else {
        EXPECT_EQ(announce.made, 0);
    }
}

TEST_P(Satellite, FewerThanThreePartsTurnTheBodyToChaseTheShip) {
    start();
    // Three killed: it keeps standing with its clock running.
    for (int i = 0; i < 3; ++i) parts[i]->hull = 0;
    for (int t = 0; t < 20; ++t) step();
    EXPECT_FLOAT_EQ(body->thrust, 0);
    EXPECT_GT(body->scratch2, 15);
    // A fourth: alone on the sixth tick after the roll call falls short.
    parts[3]->hull = 0;
    int short_from = -1, alone = -1;
    for (int t = 1; t <= 10 && alone < 0; ++t) {
        step();
        if (short_from < 0 && body->scratch1 == 1) short_from = t;
        if (body->weapon == 34) alone = t;
    }
    ASSERT_GT(short_from, 0);
    EXPECT_EQ(alone - short_from + 1, 6) << "alone on the sixth tick with fewer than three parts";
    int blasts = 0;
    for (int t = 0; t < 600; ++t) {
        step();
        if (t == 20) {
            // It points at the ship on every tick (steer 1).
            EXPECT_NEAR(angle_diff(body->target_angle, body->angle), 0, 1e-4f);
        }
        blasts += made_now(ES_MEGABLAST);
        EXPECT_EQ(body->scratch2, 0);
        EXPECT_FLOAT_EQ(body->thrust, 2.0f);
    }
    EXPECT_GE(blasts, 2);
    // The parts still alive keep circling and firing, no longer restoring the hull.
    body->hull = body->shown_hull = 50;
    step();
    EXPECT_FLOAT_EQ(body->hull, 50);
}

TEST_P(Satellite, ShipLostOnTheAnnouncingTickAnnouncesOnce) {
    start();
    AnnounceWatch announce(kStorm);
    for (int guard = 0; guard < 700 && body->scratch2 != 601; ++guard) {
        step();
        announce.tick();
    }
    ASSERT_EQ(body->scratch2, 601);
    EXPECT_EQ(announce.made, GetParam().weapon == 33 ? 1 : 0);
    lose_ship();
    for (int t = 0; t < 400; ++t) {
        step();
        announce.tick();
        ASSERT_EQ(body->scratch2, 601);
    }
    ship();
    for (int t = 0; t < 10; ++t) {
        step();
        announce.tick();
    }
    EXPECT_EQ(announce.made, GetParam().weapon == 33 ? 1 : 0) << "no text repeated for the tick the clock stood";
}

TEST_P(Satellite, PartsBurnOutWhenTheBodyDies) {
    start();
    int points = g_level_points;
    body->hull = -10;
    step();
    ASSERT_EQ(g_boss, nullptr);
    int after = g_level_points;
    EXPECT_EQ(after - points, 30000);
    for (int t = 0; t < 120; ++t) step();
    EXPECT_EQ(count_state(ES_SATELLITE_PART), 0);
    EXPECT_EQ(g_level_points - after, 6 * 2000);
}

INSTANTIATE_TEST_SUITE_P(Difficulty, Satellite, testing::ValuesIn(kSatCases),
                         [](const testing::TestParamInfo<SatelliteCase>& i) {
                             return "d" + std::to_string(i.param.d);
                         });

// ---- The harrier ----

struct Harrier : BossArena, testing::WithParamInterface<int> {};

TEST_P(Harrier, FliesTurnsEvery241TicksTrailsExhaustAndFiresMissiles) {
    g_difficulty = static_cast<uint8_t>(GetParam());
    g_cfg_particle_limit = 1000;  // room for every spark: over the limit they are not made
    ship();
    spawn_harrier();
    Entity* h = g_boss;
    ASSERT_NE(h, nullptr);
    std::vector<int> turns, volleys;
    float heading = h->target_angle;
    for (int t = 0; t < 800; ++t) {
        step();
        EXPECT_FLOAT_EQ(h->thrust, 3.0f);
        if (h->target_angle != heading) {
            EXPECT_LE(std::fabs(h->target_angle - heading), 1.57f + 1e-4f);
            turns.push_back(t);
            heading = h->target_angle;
        }
        if (int m = made_now(ES_HARRIER_MISSILE)) {
            EXPECT_EQ(m, 2);
            volleys.push_back(t);
        }
        // Two exhaust sparks a tick at its tail, half the muzzle offset behind the centre (the
        // missiles' own exhaust is elsewhere).
        EXPECT_GT(h->nose_dx * std::cos(h->angle - kQ) + h->nose_dy * std::sin(h->angle - kQ), 0) << "muzzle ahead";
        float tx = h->x - h->nose_dx / 2, ty = h->y - h->nose_dy / 2;
        int sparks = 0;
        for (Entity* e : all_entities())
            if (e->born_pass == g_ent_pass_counter && e->anim.anim == g_slot_playere && (e->flags & EF_PARTICLE))
                sparks += std::hypot(std::remainder(e->x - tx, 640.0f), std::remainder(e->y - ty, 480.0f)) < 8;
        EXPECT_EQ(sparks, 2) << t;
    }
    ASSERT_GE(turns.size(), 2u);
    EXPECT_EQ(turns[1] - turns[0], 241);
    ASSERT_GE(volleys.size(), 2u);
    EXPECT_EQ(volleys[1] - volleys[0], 240) << "weapon 26 at its reload";
    // Without a ship: it flies on towards its last heading, neither turning nor firing.
    lose_ship();
    heading = h->target_angle;
    for (int t = 0; t < 300; ++t) {
        step();
        EXPECT_EQ(made_now(ES_HARRIER_MISSILE), 0);
        EXPECT_EQ(h->target_angle, heading);
    }
}

INSTANTIATE_TEST_SUITE_P(Difficulty, Harrier, testing::Range(1, 4),
                         [](const testing::TestParamInfo<int>& i) { return "d" + std::to_string(i.param); });

}  // namespace
