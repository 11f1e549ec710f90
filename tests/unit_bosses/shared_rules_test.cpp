// The rules every boss fight shares: the burn-out of a part whose boss is gone, wander, the
// release of minions by sub-bosses (once a second, the hostile-count test, the par time taken
// back) and what a boss's death leaves of its charge warning.
#include <algorithm>

#include "entities/boss.h"
#include "no_records.h"
#include "support/boss_fight.h"

using namespace bossfight;

namespace {

struct SharedRules : BossArena {};

// A part of a boss that is already gone.
Entity* orphan_part(uint32_t size, float hull) {
    Entity* p = entw::body(g_slot_triton_fan, 300, 200, size, size,
                           EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_HOSTILE_UNIT | EF_NO_KNOCKBACK, hull);
    p->state = ES_TRITON_FAN;
    p->life = p->life_total = -1;
    p->score_value = 2000;
    p->orb_drops = 2;
    return p;
}

TEST_F(SharedRules, BurnOutSparksAreSizedFromThePartsRadius) {
    for (uint32_t size : {16u, 100u, 180u, 600u}) {
        SCOPED_TRACE(size);
        Entity* p = orphan_part(size, 50);
        uint32_t r = p->radius;
        ASSERT_GT(r, 0u);
        auto before = all_entities();
        boss_part_burn_out(p, 4000, &g_slot_elecbolt_b, &g_slot_playere);
        std::vector<Entity*> made;
        for (Entity* e : all_entities())
            if (std::find(before.begin(), before.end(), e) == before.end()) made.push_back(e);
        ASSERT_EQ(made.size(), 2u);
        Entity* a = made[0]->pending ? made[0] : made[1];
        Entity* b = made[0]->pending ? made[1] : made[0];
        auto clampu = [](uint32_t lo, uint32_t v, uint32_t hi) { return v < lo ? lo : v > hi ? hi : v; };
        EXPECT_EQ(a->width, clampu(4, r / 8, 16));
        EXPECT_EQ(a->height, clampu(8, r / 4, 32));
        EXPECT_EQ(b->width, clampu(4, r / 8, 16));
        EXPECT_EQ(b->height, b->width);
        // A within rand(R) + 10 of the part, standing, ten ticks; B within R/2 + 1, moving, sixty.
        EXPECT_GE(ent_distance(a, p), 9.9f);
        EXPECT_LE(ent_distance(a, p), r + 10.1f);
        EXPECT_LE(ent_distance(b, p), r / 2 + 1.1f);
        EXPECT_EQ(a->thrust, 0.0f);
        EXPECT_GE(b->thrust, 1.0f);
        EXPECT_LE(b->thrust, 1.41f);
        EXPECT_EQ(a->life, 10);
        EXPECT_EQ(b->life, 60);
        EXPECT_EQ(a->anim.anim, g_slot_elecbolt_b);
        EXPECT_EQ(b->anim.anim, g_slot_playere);
        for (Entity* s : {a, b}) EXPECT_EQ(s->flags, uint32_t(EF_ADDITIVE | EF_PARTICLE | EF_NO_COLLISION));
        ent_clear_all();
    }
}

TEST_F(SharedRules, APartWithoutItsBossBurnsOutScoredWithoutOrbsAndStopsCountingAsHostile) {
    ship();
    Entity* p = orphan_part(64, 20);
    p->leader = g_player;  // whatever it followed is let go
    step();
    EXPECT_EQ(p->flags, uint32_t(EF_HOSTILE_UNIT | EF_NO_KNOCKBACK | EF_DESTRUCTIBLE));
    EXPECT_EQ(p->leader, nullptr);
    EXPECT_EQ(p->score_value, 4000);
    EXPECT_FLOAT_EQ(p->hull, 19);
    EXPECT_LT(p->max_speed, 1.0f);
    // Without a side bit it is not counted: a level would end while it burns.
    step();
    EXPECT_EQ(g_hostile_count, 0);
    int ticks = 2;
    while (entw::listed(p) && ticks < 100) {
        step();
        ++ticks;
    }
    EXPECT_EQ(ticks, 20);  // one hull point a tick
    EXPECT_EQ(g_level_points, 4000);
    EXPECT_EQ(count_state(ES_SHIELD_ORB), 0);
}

TEST_F(SharedRules, WanderPicksAHeadingForAWhileAndDriftsTowardsIt) {
    Entity* e = entw::body(g_slot_triton, 300, 200, 92, 92, EF_HOSTILE_SIDE | EF_DESTRUCTIBLE);
    e->angle = 1.0f;
    e->param = 0;
    boss_wander(e);
    EXPECT_GE(e->param, 100);
    EXPECT_LE(e->param, 199);
    EXPECT_EQ(e->angle, 1.0f);  // not on the tick it chose
    float target = e->target_angle;
    int32_t left = e->param;
    boss_wander(e);
    EXPECT_EQ(e->param, left - 1);
    EXPECT_FLOAT_EQ(e->angle, 1.0f + (target - 1.0f) / 300);
    // A plain difference: a target across the zero line is reached the long way round.
    e->angle = 6.2f;
    e->target_angle = 0.1f;
    e->param = 5;
    boss_wander(e);
    EXPECT_LT(e->angle, 6.2f);
}

// The release table: which spawner, how many a sub-boss keeps out at each difficulty (the
// pass's hostile count starts at 1 and counts the sub-boss itself and the minions pushed ahead
// of it), and what the minion keeps.
struct ReleaseCase {
    int kind;
    uint32_t minion_state;
    int d;
    int most;            // minions out at once
    bool rewards_cleared;  // score and orbs 0; else as the spawner made it
    int32_t scratch2;    // expected on the minion (-1: not checked)
};

TEST_F(SharedRules, SubBossesReleaseOnceASecondUpToTheCountWithTheParTimeUnchanged) {
    const ReleaseCase cases[] = {
        {BOSS_MINION_DRONE, ES_DRONE, 1, 2, true, -1},       {BOSS_MINION_DRONE, ES_DRONE, 2, 3, true, -1},
        {BOSS_MINION_DRONE, ES_DRONE, 3, 4, true, -1},       {BOSS_MINION_BEE, ES_HIVE_BEE, 1, 2, true, -1},
        {BOSS_MINION_BEE, ES_HIVE_BEE, 3, 4, true, -1},      {BOSS_MINION_BUBBLE, ES_BUBBLE, 1, 2, true, -1},
        {BOSS_MINION_BUBBLE, ES_BUBBLE, 3, 2, true, -1},     {BOSS_MINION_SNOWMAN, ES_SNOWMAN_MINION, 2, 3, false, 200},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " d " + std::to_string(c.d));
        ent_clear_all();
        g_difficulty = static_cast<uint8_t>(c.d);
        g_level_nodes[0].par = 500;
        tick = 1;  // the second turns on tick 60, 120, ...
        // A sub-boss that does nothing but release (no case of its own runs: state 0).
        Entity* sub = entw::body(g_slot_dronel, 400, 300, 100, 100, EF_HOSTILE_SIDE | EF_DESTRUCTIBLE, 1e6f);
        sub->life = -1;
        ship();
        std::vector<int> release_ticks;
        int out = 0;
        for (int i = 0; i < 600; ++i) {
            ent_merge_pending();
            g_second = tick % 60 == 0;
            g_hostile_count = 1;
            // The count the pass would have reached at the sub-boss: itself and what is ahead.
            for (ListNode* n = g_entities; n; n = n->next) {
                Entity* e = static_cast<Entity*>(n->data);
                if ((e->flags & EF_HOSTILE_SIDE) && (e->flags & EF_DESTRUCTIBLE)) ++g_hostile_count;
                if (e == sub) break;
            }
            int before = count_state(c.minion_state);
            boss_release_minion(sub, c.kind);
            int now = count_state(c.minion_state);
            if (now > before) {
                release_ticks.push_back(tick);
                Entity* m = with_state(c.minion_state).front();  // pushed at the head
                EXPECT_EQ(m->x, sub->x);
                EXPECT_EQ(m->y, sub->y);
                EXPECT_EQ(m->thrust, 0.0f);
                if (c.rewards_cleared) {
                    EXPECT_EQ(m->score_value, 0);
                    EXPECT_EQ(m->orb_drops, 0);
                }
                if (c.scratch2 >= 0) {
                    EXPECT_EQ(m->scratch2, c.scratch2);
                }
            }
            out = now;
            g_second = 0;
            ++tick;
        }
        EXPECT_EQ(out, c.most);
        ASSERT_EQ(static_cast<int>(release_ticks.size()), c.most);
        for (int t : release_ticks) EXPECT_EQ(t % 60, 0);
        EXPECT_EQ(g_level_nodes[0].par, 500);
        // Without the ship nothing comes out, however many seconds pass.
        for (Entity* m : with_state(c.minion_state)) ent_destroy(m);
        lose_ship();
        g_second = 1;
        g_hostile_count = 2;
        boss_release_minion(sub, c.kind);
        EXPECT_EQ(count_state(c.minion_state), 0);
        g_second = 0;
    }
}

// With no record to be had the spawner makes nothing and the par time stays as it was; the next
// second releases as usual. Before, the drone, bee and bubble spawners' allowances stayed added.
TEST_F(SharedRules, ASubBossWithNoRecordToBeHadReleasesNothingAndKeepsTheParTime) {
    const struct {
        int kind;
        uint32_t minion_state;
    } cases[] = {{BOSS_MINION_DRONE, ES_DRONE},
                 {BOSS_MINION_BEE, ES_HIVE_BEE},
                 {BOSS_MINION_BUBBLE, ES_BUBBLE},
                 {BOSS_MINION_SNOWMAN, ES_SNOWMAN_MINION}};
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        ent_clear_all();
        g_difficulty = 2;
        g_level_nodes[0].par = 500;
        Entity* sub = entw::body(g_slot_dronel, 400, 300, 100, 100, EF_HOSTILE_SIDE | EF_DESTRUCTIBLE, 1e6f);
        ship();
        g_second = 1;
        g_hostile_count = 1;
        {
            NoRecords none;
            boss_release_minion(sub, c.kind);
        }
        EXPECT_EQ(count_state(c.minion_state), 0);
        EXPECT_EQ(g_level_nodes[0].par, 500);
        boss_release_minion(sub, c.kind);
        EXPECT_EQ(count_state(c.minion_state), 1);
        EXPECT_EQ(g_level_nodes[0].par, 500);
        g_second = 0;
    }
}

TEST_F(SharedRules, ABossThatDiesWhileChargingLeavesNoWarningUp) {
    ship();
    g_difficulty = 2;
    spawn_dronel();
    Entity* boss = g_boss;
    ASSERT_NE(boss, nullptr);
    step();
    boss_announce_charge("!!! TEST CHARGING !!!");
    EXPECT_EQ(g_boss_charging, 1);
    EXPECT_EQ(g_boss_warning, -1.0f);
    EXPECT_EQ(flash_count("!!! TEST CHARGING !!!"), 1);
    boss->hull = -1;
    step();
    EXPECT_EQ(g_boss, nullptr);
    EXPECT_EQ(g_boss_charging, 0);
}

}  // namespace
