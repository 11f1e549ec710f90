// The world-4 fights at each difficulty from a fixed seed: the Zero's clock with its parts
// (wander and weapon 13, the charged window, the blast at d = 3 announced once), the parts that
// circle it and restore its hull, the body alone, a ship lost on the announcing tick, the parts'
// burn-out; the snowhead releasing snowmen once a second up to its count.
#include "entities/boss.h"
#include "fight_watch.h"

using namespace bossfight;

namespace {

const char kZero[] = "!!! ABSOLUTE ZERO CHARGING !!!";

struct ZeroCase {
    int d;
    bool blast_with_parts;   // weapon 12 in the window with parts (announced at 608)
    uint8_t alone_charged;   // the charged weapon alone: 14 a fan of shots, 12 the blast
};
const ZeroCase kZeroCases[] = {
    {1, false, 14},
    {2, false, 12},
    {3, true, 12},
};

struct Zero : BossArena, testing::WithParamInterface<ZeroCase> {
    Entity* body = nullptr;
    std::vector<Entity*> parts;
    void start() {
        g_difficulty = static_cast<uint8_t>(GetParam().d);
        ship();
        spawn_zero();
        body = g_boss;
        ASSERT_NE(body, nullptr);
        step();
        step();
        parts = with_state(ES_ZERO_PART);
        ASSERT_EQ(parts.size(), 4u);
    }
    void run_to(int clock) {
        for (int guard = 0; guard < 2000 && body->scratch2 != clock; ++guard) step();
        ASSERT_EQ(body->scratch2, clock);
    }
};

TEST_P(Zero, WithPartsTheClockRunsItsWindowsAndThePartsRestoreTheHull) {
    const ZeroCase& c = GetParam();
    start();
    // Four parts a quarter turn apart at radius 150, each restoring a hull point a tick.
    for (Entity* p : parts) EXPECT_NEAR(ent_distance(p, body), 150, 0.5f);
    body->hull = body->shown_hull = 50;
    step();
    EXPECT_FLOAT_EQ(body->hull, 54);
    body->hull = body->shown_hull = 99;
    step();
    EXPECT_FLOAT_EQ(body->hull, 100);

    AnnounceWatch announce(kZero);
    int shots = 0, blasts = 0, blast_clock = -1, announce_clock = -1;
    for (int guard = 0; guard < 1300; ++guard) {
        step();
        int clock = body->scratch2;
        if (announce.tick()) announce_clock = clock;
        shots += made_now(ES_ZERO_SHOT);
        if (made_now(ES_ZERO_BLAST)) {
            EXPECT_EQ(made_now(ES_ZERO_BLAST), 3);
            ++blasts;
            blast_clock = clock;
        }
        if (clock == 700 && g_player) {
            // In the window it turns towards the ship (steer 60).
            EXPECT_LT(std::fabs(angle_diff(body->target_angle, ent_angle_to(body, g_player) + kQ)), 0.05f);
        }
        if (clock == 0) break;  // 1200: the clock restarts
    }
    EXPECT_EQ(body->scratch2, 0);
    EXPECT_GT(shots, 10);
    if (c.blast_with_parts) {
        EXPECT_EQ(announce.made, 1);
        EXPECT_EQ(announce_clock, 608);
        EXPECT_EQ(blasts, 1);
        EXPECT_EQ(blast_clock, 608 + 240);
        EXPECT_EQ(body->weapon, 13) << "back to weapon 13 once the blast has fired";
    } else {
        EXPECT_EQ(announce.made, 0);
        EXPECT_EQ(blasts, 0);
    }
}

TEST_P(Zero, AloneItChargesItsOwnWeaponAndThePartsBurnOutAfterIt) {
    const ZeroCase& c = GetParam();
    start();
    run_to(300);
    for (Entity* p : parts) p->hull = 0;
    int restarted = -1, alone = -1;
    for (int t = 1; t <= 8; ++t) {
        step();
        if (restarted < 0 && body->scratch2 <= 3) restarted = t;
        if (alone < 0 && body->scratch1 == 6) alone = t;
    }
    // The dying parts answer once more; then the clock restarts within three ticks without them
    // and the body is alone from the sixth at the latest.
    EXPECT_GE(restarted, 1);
    EXPECT_LE(restarted, 4);
    EXPECT_GE(alone, 1);
    EXPECT_LE(alone, 7);
    AnnounceWatch announce(kZero);
    int charged = 0, charged_clock = -1;
    for (int guard = 0; guard < 1000; ++guard) {
        step();
        announce.tick();
        int n = c.alone_charged == 12 ? made_now(ES_ZERO_BLAST) : (made_now(ES_ZERO_SHOT) == 12 ? 1 : 0);
        if (n) {
            ++charged;
            charged_clock = body->scratch2;
        }
        if (body->scratch2 == 0 && guard > 10) break;  // 900: the clock restarts
    }
    EXPECT_EQ(charged, 1);
    EXPECT_EQ(charged_clock, 600 + 240);
    EXPECT_EQ(announce.made, c.alone_charged == 12 ? 1 : 0);
    EXPECT_EQ(body->weapon, 13);

}

TEST_P(Zero, PartsBurnOutWhenTheBodyDies) {
    start();
    int points = g_level_points;
    body->hull = -10;  // more than the four points its parts give back in the tick
    step();
    ASSERT_EQ(g_boss, nullptr);
    int after = g_level_points;
    EXPECT_EQ(after - points, 30000);
    step();
    for (Entity* p : parts) {
        EXPECT_EQ(p->flags, static_cast<uint32_t>(EF_HOSTILE_UNIT | EF_NO_KNOCKBACK | EF_DESTRUCTIBLE));
        EXPECT_EQ(p->score_value, 4000);
    }
    for (int t = 0; t < 120; ++t) step();
    EXPECT_EQ(count_state(ES_ZERO_PART), 0);
    EXPECT_EQ(g_level_points - after, 4 * 4000);
}

TEST_P(Zero, ShipLostOnTheAnnouncingTickAnnouncesOnce) {
    const ZeroCase& c = GetParam();
    if (!c.blast_with_parts) GTEST_SKIP() << "no announcement with parts at this difficulty";
    start();
    run_to(608);
    lose_ship();
    AnnounceWatch announce(kZero);
    for (int t = 0; t < 400; ++t) {
        step();
        announce.tick();
        ASSERT_EQ(body->scratch2, 608);
    }
    EXPECT_EQ(announce.made, 0);
    ship();
    for (int t = 0; t < 10; ++t) {
        step();
        announce.tick();
    }
    EXPECT_EQ(announce.made, 0) << "608 was announced before the ship was lost";
    EXPECT_EQ(body->scratch2, 618);
}

INSTANTIATE_TEST_SUITE_P(Difficulty, Zero, testing::ValuesIn(kZeroCases),
                         [](const testing::TestParamInfo<ZeroCase>& i) { return "d" + std::to_string(i.param.d); });

// ---- The snowhead ----

struct Snowhead : BossArena, testing::WithParamInterface<int> {};

TEST_P(Snowhead, ReleasesSnowmenOnceASecondUpToItsCount) {
    const int d = GetParam();
    g_difficulty = static_cast<uint8_t>(d);
    ship();
    spawn_snowhead();
    Entity* s = g_boss;
    ASSERT_NE(s, nullptr);
    int par = g_level_nodes[0].par;
    int releases = 0;
    for (int t = 0; t < 900; ++t) {
        step();
        if (int n = made_now(ES_SNOWMAN_MINION)) {
            EXPECT_EQ(n, 1);
            EXPECT_EQ(t % 60, 0);
            ++releases;
            for (Entity* m : with_state(ES_SNOWMAN_MINION))
                if (m->born_pass == g_ent_pass_counter) {
                    EXPECT_EQ(m->scratch2, 200);
                }
        }
        EXPECT_FLOAT_EQ(s->x, 320);
        EXPECT_FLOAT_EQ(s->y, 240);
    }
    // Count test: fewer than d + 3 counted, the count starting at 1 with the snowhead in it.
    EXPECT_EQ(releases, d + 1);
    EXPECT_EQ(g_level_nodes[0].par, par);
    EXPECT_EQ(made_now(ES_ICE_SHOT), 0);
}

INSTANTIATE_TEST_SUITE_P(Difficulty, Snowhead, testing::Range(1, 4),
                         [](const testing::TestParamInfo<int>& i) { return "d" + std::to_string(i.param); });

}  // namespace
