// The world-3 fights at each difficulty from a fixed seed: the Pearl's 830-tick cycle with both
// shells (open, spin, fire the difficulty's weapon, one announcement by the second shell), the
// last shell guarding the body, the body alone firing its spread, the shells burning out; the
// waterel drifting and releasing bubbles at most once a second.
#include "entities/boss.h"
#include "fight_watch.h"

using namespace bossfight;

namespace {

const char kPearl[] = "!!! BRILLIANT PEARL CHARGING !!!";

struct PearlCase {
    int d;
    uint8_t cycle_weapon[2];  // the shells' weapon in the first and second cycle
    int spread;               // shots of one weapon-24 volley
};
const PearlCase kPearlCases[] = {
    {1, {22, 22}, 1},
    {2, {23, 22}, 2},
    {3, {23, 23}, 3},
};

struct Pearl : BossArena, testing::WithParamInterface<PearlCase> {
    Entity* body = nullptr;
    Entity* shell[2] = {nullptr, nullptr};
    void start() {
        g_difficulty = static_cast<uint8_t>(GetParam().d);
        ship();
        spawn_pearl();
        body = g_boss;
        ASSERT_NE(body, nullptr);
        step();
        step();
        for (Entity* e : with_state(ES_PEARL_SHELL)) shell[e->scratch0] = e;
        ASSERT_NE(shell[0], nullptr);
        ASSERT_NE(shell[1], nullptr);
        ASSERT_EQ(body->param, 2);
    }
    int e1f_shots() const { return made_now_with(g_slot_shot_e1f); }
};

TEST_P(Pearl, BothShellsOpenSpinAndFireTheirCycleWeapon) {
    const PearlCase& c = GetParam();
    start();
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        int small = 0, big = 0, first = -1, last = -1, glows = 0;
        AnnounceWatch announce(kPearl);
        for (int guard = 0; guard < 900; ++guard) {
            step();
            int clock = body->scratch2;
            if (clock == 4) {
                EXPECT_EQ(shell[0]->weapon, c.cycle_weapon[cycle]);
                EXPECT_EQ(shell[1]->weapon, c.cycle_weapon[cycle]);
            }
            // Closed until 359, fully open from 409 to 719, closed again at 769.
            if (clock == 359 || clock == 769) {
                EXPECT_EQ(body->scratch1, 0) << clock;
            }
            if (clock == 409 || clock == 719) {
                EXPECT_EQ(body->scratch1, 50) << clock;
            }
            int shots = e1f_shots() + made_now(ES_PEARL_BIG_SHOT);
            if (shots) {
                if (first < 0) first = clock;
                last = clock;
            }
            small += e1f_shots();
            big += made_now(ES_PEARL_BIG_SHOT);
            if (clock == 360) glows = made_now_with(g_slot_pearl);
            if (announce.tick()) {
                // Once a charge, on the tick the second shell's charge stood at 300.
                EXPECT_EQ(shell[1]->charge, 301) << clock;
                EXPECT_EQ(shell[1]->weapon, 23) << clock;
            }
            // The pair stands on opposite sides of the body, 56 plus the opening away.
            float r = static_cast<float>(body->scratch1 + 56);
            EXPECT_NEAR(ent_distance(shell[0], body), r, 0.5f) << clock;
            EXPECT_NEAR(std::remainder(shell[0]->x - body->x - (body->x - shell[1]->x), 640.0f), 0, 0.5f) << clock;
            if (clock == 829) break;
        }
        EXPECT_EQ(glows, 1) << "the body's glow at 360";
        ASSERT_GE(first, 0);
        EXPECT_GE(first, 409);
        EXPECT_LE(last, 719);
        if (c.cycle_weapon[cycle] == 22) {
            // Both shells at reload 15 through the open window.
            EXPECT_EQ(big, 0);
            EXPECT_GE(small, 2 * 20);
            EXPECT_EQ(announce.made, 0);
        } else {
            // One charged shot each, announced by the second shell.
            EXPECT_EQ(small, 0);
            EXPECT_EQ(big, 2);
            EXPECT_GE(announce.made, 1);
        }
        step();
        EXPECT_EQ(body->scratch2, 0) << "the cycle restarts after 830 ticks";
    }
}

TEST_P(Pearl, LastShellGuardsTheBodyAndTheBodyAloneFiresItsSpread) {
    const PearlCase& c = GetParam();
    start();
    // The dying shell still answers the roll call of its last tick.
    shell[0]->hull = 0;
    step();
    step();
    step();
    ASSERT_EQ(body->param, 1);
    AnnounceWatch announce(kPearl);
    std::vector<int> volleys;
    for (int t = 0; t < 700; ++t) {
        step();
        announce.tick();
        if (t == 50) {
            // The body creeps towards the ship at speed 1 (damped), not firing.
            float to_ship = ent_angle_to(body, g_player);
            EXPECT_LT(std::fabs(angle_diff(std::atan2(body->vy, body->vx), to_ship)), 0.05f);
        }
        int n = made_now(ES_PEARL_SHOT);
        if (n) {
            EXPECT_EQ(n, c.spread);
            volleys.push_back(t);
        }
    }
    EXPECT_EQ(shell[1]->weapon, 24);
    // Between the body and the ship.
    float to_ship = ent_angle_to(body, g_player);
    float to_shell = ent_angle_to(body, shell[1]);
    EXPECT_LT(std::fabs(angle_diff(to_shell, to_ship)), 0.15f);
    EXPECT_NEAR(ent_distance(body, shell[1]), body->scratch1 + 56, 1.0f);
    ASSERT_EQ(volleys.size(), 1u);
    EXPECT_EQ(announce.made, 1) << "announced at a charge of 300";

    // No shell left: the body aims its own spread at the ship every 600 ticks, announced.
    shell[1]->hull = 0;
    step();
    step();
    step();
    ASSERT_EQ(body->param, 0);
    volleys.clear();
    AnnounceWatch alone(kPearl);
    for (int t = 0; t < 1300; ++t) {
        step();
        alone.tick();
        if (made_now(ES_PEARL_SHOT)) volleys.push_back(t);
        EXPECT_FLOAT_EQ(body->angle, -kQ) << "drawn upright";
    }
    ASSERT_GE(volleys.size(), 2u);
    EXPECT_EQ(volleys[1] - volleys[0], 600);
    EXPECT_GE(alone.made, 1);
}

TEST_P(Pearl, ShellsBurnOutWhenTheBodyDiesAndHoldTheirChargeWithoutAShip) {
    start();
    lose_ship();
    for (int t = 0; t < 30; ++t) {
        step();
        // Set back to 0 on every tick; the update then counts one.
        EXPECT_LE(shell[0]->charge, 1);
        EXPECT_LE(shell[1]->charge, 1);
    }
    ship();
    int points = g_level_points;
    body->hull = 0;
    step();
    ASSERT_EQ(g_boss, nullptr);
    int after_body = g_level_points;
    EXPECT_EQ(after_body - points, 20000);
    step();
    EXPECT_EQ(shell[0]->flags, static_cast<uint32_t>(EF_HOSTILE_UNIT | EF_NO_KNOCKBACK | EF_DESTRUCTIBLE));
    EXPECT_EQ(shell[0]->score_value, 15000);
    for (int t = 0; t < 120; ++t) step();
    EXPECT_EQ(count_state(ES_PEARL_SHELL), 0);
    EXPECT_EQ(g_level_points - after_body, 2 * 15000);
}

INSTANTIATE_TEST_SUITE_P(Difficulty, Pearl, testing::ValuesIn(kPearlCases),
                         [](const testing::TestParamInfo<PearlCase>& i) { return "d" + std::to_string(i.param.d); });

// ---- The waterel ----

struct Waterel : BossArena, testing::WithParamInterface<int> {};

TEST_P(Waterel, DriftsAndReleasesBubblesOnlyWhileFewHostilesStandAhead) {
    g_difficulty = static_cast<uint8_t>(GetParam());
    ship();
    spawn_waterel();
    Entity* w = g_boss;
    ASSERT_NE(w, nullptr);
    int par = g_level_nodes[0].par;
    std::vector<int> releases;
    float heading = w->target_angle;
    int turns = 0;
    for (int t = 0; t < 1300; ++t) {
        step();
        int n = made_now(ES_BUBBLE);
        if (n) {
            EXPECT_EQ(n, 1);
            EXPECT_EQ(t % 60, 0) << "only on the second's tick";
            releases.push_back(t);
            for (Entity* b : with_state(ES_BUBBLE))
                if (b->born_pass == g_ent_pass_counter) {
                    EXPECT_EQ(b->score_value, 0);
                    EXPECT_EQ(b->orb_drops, 0);
                }
        }
        if (w->target_angle != heading) {
            ++turns;
            heading = w->target_angle;
        }
        EXPECT_FLOAT_EQ(w->angle, -kQ);
    }
    // The pass's count starts at 1 and takes in the sub-boss and what stands ahead of it (the
    // bubbles it released, pushed at the head): with two bubbles it reads 4, and releases stop,
    // at every difficulty.
    EXPECT_EQ(releases.size(), 2u);
    EXPECT_EQ(count_state(ES_BUBBLE), 2);
    EXPECT_EQ(g_level_nodes[0].par, par) << "the par time does not grow";
    EXPECT_EQ(turns, 2) << "a new heading every 601 ticks";
}

INSTANTIATE_TEST_SUITE_P(Difficulty, Waterel, testing::Range(1, 4),
                         [](const testing::TestParamInfo<int>& i) { return "d" + std::to_string(i.param); });

}  // namespace
