// Spawners: fields of the records they make, group shapes and links, par allowances.
#include <cmath>
#include <algorithm>
#include <set>

#include "support/level_fixture.h"

namespace {

// Fixture for the spawner tests. SetUp points g_node at node 4, so every par allowance a spawner
// grants can be read back from g_level_nodes[4].
struct SpawnTest : LevelTest {
    void SetUp() override {
        LevelTest::SetUp();
        g_node = 4;  // a node whose par collects the allowances
    }
    // Searches both the live and the pending lists, because some spawners make records live at
    // once and others leave them pending. It returns the single record in the given state, or null
    // if there is none, and fails the test if a second one turns up.
    static Entity* only(uint32_t state) {
        Entity* found = nullptr;
        for (ListNode* list : {g_entities, g_entities_pending})
            for (ListNode* it = list; it; it = it->next) {
                Entity* e = static_cast<Entity*>(it->data);
                if (e->state == state) {
                    EXPECT_EQ(found, nullptr) << "more than one";
                    found = e;
                }
            }
        return found;
    }
};

// The flag set expected on ordinary enemies. Block C adds EF_NO_KNOCKBACK to it, and the boss
// parts use a different set.
constexpr uint32_t kEnemy = EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_HOSTILE_UNIT;

}  // namespace

TEST_F(SpawnTest, DroneIsSetUpForTheDifficulty) {
    // Par is reset on every pass, so the allowance checked at the end is the one from this
    // difficulty alone, not a running total.
    for (int d = 1; d <= 3; ++d) {
        g_difficulty = static_cast<uint8_t>(d);
        g_level_nodes[4].par = 0;
        Entity* e = spawn_drone();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->pending, 0);  // live at once
        EXPECT_EQ(e->width, 32u);
        EXPECT_EQ(e->height, 20u);
        EXPECT_EQ(e->angle, e->target_angle);
        EXPECT_GE(e->angle, 0);
        EXPECT_LT(e->angle, 6.28f);
        EXPECT_GE(e->x, 0);
        EXPECT_LT(e->x, 640);
        EXPECT_GE(e->y, 0);
        EXPECT_LT(e->y, 480);
        EXPECT_EQ(e->thrust, 0);
        EXPECT_EQ(e->max_speed, 2);
        EXPECT_EQ(e->score_value, 300);
        EXPECT_EQ(e->weapon, 7);
        // Shield steps by difficulty: 0 at d=1, 25 at d=2 and 50 at d=3.
        EXPECT_EQ(e->shield, d == 1 ? 0 : d == 2 ? 25 : 50);
        EXPECT_EQ(e->max_shield, e->shield);
        // For example, d=1 gives 40 and d=3 gives 70. Current and maximum hull must start equal.
        EXPECT_EQ(e->hull, 15 * d + 25);
        EXPECT_EQ(e->shown_hull, e->hull);
        EXPECT_EQ(e->max_hull, e->hull);
        EXPECT_EQ(e->param, 1);
        EXPECT_EQ(e->orb_drops, 2);
        EXPECT_EQ(e->life, -1);
        EXPECT_EQ(e->life_total, -1);
        EXPECT_EQ(e->flags, kEnemy);
        EXPECT_EQ(e->anim.anim, g_slot_drone);
        EXPECT_NE(g_slot_drone, nullptr);
        // Par allowance 10d+20: 30, 40 and 50 for the three difficulties.
        EXPECT_EQ(g_level_nodes[4].par, 10 * d + 20);
    }
}

TEST_F(SpawnTest, ParTimeIsAddedOnlyToARealNode) {
    g_difficulty = 2;
    spawn_wall_blocka();
    EXPECT_EQ(g_level_nodes[4].par, 175);  // 5 x (10d + 15)
    // Nodes -1, 12 and 100 all lie outside the node table, so no allowance may be added, yet the
    // entities must still be made.
    for (int node : {-1, 12, 100}) {
        g_node = node;
        spawn_wall_blocka();
        spawn_triton();
    }
    // Node 4 keeps only the allowance from the first call, and none of the out-of-range calls
    // leaked into nodes 0 to 11.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(g_level_nodes[i].par, i == 4 ? 175 : 0);
    // One call before the loop and three inside it make 40 blocks, so each call makes ten.
    EXPECT_EQ(count_state(ES_BLOCK_A), 40);  // still created
    EXPECT_EQ(count_state(ES_TRITON), 3);
}

// Columns sit at x = 128i + 32 (32, 160, 288, 416, 544). Each column has one block at y = 26i and
// its pair 240 lower. For example, column 2 is (288, 52) and (288, 292).
TEST_F(SpawnTest, BlockFormationStandsInFiveColumnsOfTwo) {
    g_difficulty = 3;
    spawn_wall_blockc();
    std::set<std::pair<int, int>> pos;
    for (ListNode* it = g_entities_pending; it; it = it->next) {
        Entity* e = static_cast<Entity*>(it->data);
        // The whole formation must land on the pending list with nothing else there.
        ASSERT_EQ(e->state, ES_BLOCK_C);
        EXPECT_EQ(e->score_value, 300);
        EXPECT_EQ(e->thrust, 2.0f);
        EXPECT_EQ(e->hull, 70);
        EXPECT_EQ(e->param, 600);
        EXPECT_EQ(e->contact_damage, 5);
        EXPECT_EQ(e->flags, kEnemy | EF_NO_KNOCKBACK);
        // Coordinates are truncated to int to compare as pixels. The set makes list order
        // irrelevant, and a duplicate position would shrink it and fail the comparison.
        pos.insert({static_cast<int>(e->x), static_cast<int>(e->y)});
    }
    std::set<std::pair<int, int>> want;
    for (int i = 0; i < 5; ++i) {
        want.insert({128 * i + 32, 26 * i});
        want.insert({128 * i + 32, 26 * i + 240});
    }
    EXPECT_EQ(pos, want);
    EXPECT_EQ(g_level_nodes[4].par, 225);
}

// The head is placed at (320, 240) and becomes g_boss.
TEST_F(SpawnTest, SerpentIsAChainOfTwentyFourSegmentsBehindItsHead) {
    spawn_jormungand();
    Entity* head = only(ES_JOR_HEAD);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(g_boss, head);
    EXPECT_EQ(head->x, 320);
    EXPECT_EQ(head->y, 240);
    Entity* first = head->follower;
    ASSERT_NE(first, nullptr);
    // The first segment sits 30 units from the head, a quarter turn (pi/2) past the head's angle.
    // For example, at angle 0 it is at (320, 270).
    EXPECT_NEAR(first->x - head->x, 30 * std::cos(head->angle + 1.570796f), 1e-3);
    EXPECT_NEAR(first->y - head->y, 30 * std::sin(head->angle + 1.570796f), 1e-3);
    int n = 0;
    Entity* p = head;
    // p trails s by one link, so each segment's leader is checked against its own predecessor.
    for (Entity* s = head->follower; s; p = s, s = s->follower) {
        EXPECT_EQ(s->leader, p);
        EXPECT_EQ(s->state, ES_JOR_SEGMENT);
        // Orb drops alternate 0, 1, 0, ... starting from the first segment. Only the 24th segment
        // (n == 23) uses the tail animation.
        EXPECT_EQ(s->orb_drops, n % 2);
        EXPECT_EQ(s->anim.anim, n == 23 ? g_slot_jor_tail : g_slot_jor_body);
        ++n;
    }
    EXPECT_EQ(n, 24);
}

TEST_F(SpawnTest, BossPartsFollowTheirBody) {
    g_difficulty = 3;
    spawn_freya();
    Entity* body = only(ES_FREYA_BODY);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(g_boss, body);
    EXPECT_EQ(count_state(ES_FREYA_RING), 8);
    // Every entity on the pending list must name the body as leader. It must also carry the
    // additive, no-knockback flag set, which lacks EF_HOSTILE_UNIT.
    for (ListNode* it = g_entities_pending; it; it = it->next) {
        Entity* e = static_cast<Entity*>(it->data);
        EXPECT_EQ(e->leader, body);
        EXPECT_EQ(e->flags, EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_ADDITIVE | EF_NO_KNOCKBACK);
    }
    // The body's follower is the ring with param 7, the last of the eight made.
    EXPECT_EQ(body->follower->state, ES_FREYA_RING);
    EXPECT_EQ(body->follower->param, 7);  // the last ring made
    EXPECT_EQ(g_level_nodes[4].par, 540);

    // Cleared between spawners so that only() and the pending walks see just the next spawner's
    // output.
    ent_clear_all();
    Entity* orb = spawn_freya_orb();
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(g_boss, orb);
    EXPECT_EQ(orb->weapon, 28);

    ent_clear_all();
    spawn_triton();
    Entity* tri = only(ES_TRITON);
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->scratch0, 3);
    EXPECT_EQ(tri->shield, 100);
    int fans = 0;
    for (ListNode* it = g_entities_pending; it; it = it->next) {
        Entity* e = static_cast<Entity*>(it->data);
        if (e->state != ES_TRITON_FAN) continue;
        EXPECT_EQ(e->leader, tri);
        EXPECT_EQ(e->param, 2 - fans);  // newest first in the list
        ++fans;
    }
    EXPECT_EQ(fans, 3);

    ent_clear_all();
    spawn_pearl();
    Entity* pearl = only(ES_PEARL);
    ASSERT_NE(pearl, nullptr);
    // The expected set has no zero offset, so the pearl itself is not on the pending list. One
    // shell sits +56 on y with scratch0 0, and the other -56 with scratch0 1.
    std::set<std::pair<float, int>> shells;
    for (ListNode* it = g_entities_pending; it; it = it->next) {
        Entity* e = static_cast<Entity*>(it->data);
        shells.insert({e->y - pearl->y, e->scratch0});
    }
    EXPECT_EQ(shells, (std::set<std::pair<float, int>>{{56.0f, 0}, {-56.0f, 1}}));

    ent_clear_all();
    g_difficulty = 1;
    spawn_satellite();
    Entity* sat = only(ES_SATELLITE);
    ASSERT_NE(sat, nullptr);
    EXPECT_EQ(sat->weapon, 9);
    // A multiset keeps the repeated timer values, which a set would collapse. Three entities start
    // at 0 and three at 30.
    std::multiset<int> timers;
    for (ListNode* it = g_entities_pending; it; it = it->next)
        timers.insert(static_cast<Entity*>(it->data)->scratch1);
    EXPECT_EQ(timers, (std::multiset<int>{0, 0, 0, 30, 30, 30}));
}

TEST_F(SpawnTest, SubBossesButTheDevaBecomeTheBoss) {
    // Each of these five spawners must set g_boss to a record with hull 100. spawn_deva must leave
    // g_boss null.
    void (*setters[])() = {spawn_dronel, spawn_beehive, spawn_waterel, spawn_snowhead, spawn_harrier};
    for (auto fn : setters) {
        ent_clear_all();
        fn();
        ASSERT_NE(g_boss, nullptr);
        EXPECT_EQ(g_boss->hull, 100);
    }
    ent_clear_all();
    spawn_deva();
    EXPECT_EQ(g_boss, nullptr);
    EXPECT_EQ(count_state(ES_DEVA), 1);
}

TEST_F(SpawnTest, PlainCarrierHullIsRandomOnlyAtTheHardestDifficulty) {
    // Indexed by difficulty 1 to 3, so entry 0 stays unused.
    std::set<float> hulls[4];
    for (int d = 1; d <= 3; ++d) {
        g_difficulty = static_cast<uint8_t>(d);
        // Two hundred carriers per difficulty, so the hardest level's random hull shows both its
        // ends, 10 and 29.
        for (int i = 0; i < 200; ++i) spawn_carrier(5);
        for (ListNode* it = g_entities_pending; it; it = it->next) {
            Entity* e = static_cast<Entity*>(it->data);
            hulls[d].insert(e->hull);
            EXPECT_EQ(e->powerup_kind, 5);
            EXPECT_EQ(e->orb_drops, 0);
        }
        ent_clear_all();
    }
    EXPECT_EQ(hulls[1], std::set<float>{10});
    EXPECT_EQ(hulls[2], std::set<float>{10});
    EXPECT_EQ(*hulls[3].begin(), 10);
    EXPECT_EQ(*hulls[3].rbegin(), 29);
}

TEST_F(SpawnTest, CloudEnemyOverTheParticleBudgetIsNotCreated) {
    // With the particle count already at the limit, the cloud enemy is not created at all.
    g_particle_count = g_cfg_particle_limit;
    spawn_cloud_enemy();
    EXPECT_EQ(count_all(), 0);
    g_particle_count = 0;
    spawn_cloud_enemy();
    Entity* e = only(ES_CLOUD_ENEMY);
    ASSERT_NE(e, nullptr);
    // Unlike the drone, this one starts pending, and it grants no par allowance.
    EXPECT_EQ(e->pending, 1);
    EXPECT_EQ(e->thrust, 1);
    EXPECT_EQ(g_level_nodes[4].par, 0);
}

TEST_F(SpawnTest, MinionsReleasedByBossesAreHandedBack) {
    g_difficulty = 2;
    Entity* bee = spawn_bee_minion();
    ASSERT_NE(bee, nullptr);
    EXPECT_EQ(bee->hull, 20);
    // Par starts from zero here, so the bee alone adds 40 at d=2. The snowman adds nothing.
    EXPECT_EQ(g_level_nodes[4].par, 40);
    Entity* snow = spawn_snowman_minion();
    ASSERT_NE(snow, nullptr);
    EXPECT_EQ(snow->score_value, 0);
    EXPECT_EQ(snow->orb_drops, 0);
    EXPECT_EQ(snow->contact_damage, 0);
    EXPECT_EQ(g_level_nodes[4].par, 40);  // no allowance
    EXPECT_NE(spawn_ether(), nullptr);
    EXPECT_NE(spawn_bubble(), nullptr);
}

TEST_F(SpawnTest, DecorationsKeepTheirPlaces) {
    // 150 is not a multiple of 100, so nothing appears. 200 is, so one cloud does.
    g_screen_ticks = 150;
    spawn_ending_cloud();
    EXPECT_EQ(count_all(), 0);  // only on multiples of 100
    g_screen_ticks = 200;
    spawn_ending_cloud();
    EXPECT_EQ(count_all(), 1);
    ent_clear_all();

    spawn_ambient_sparks();
    // Three live spin sparks, each with a life in [30, 60).
    ASSERT_EQ(count_all(), 3);
    for (ListNode* it = g_entities; it; it = it->next) {
        Entity* e = static_cast<Entity*>(it->data);
        EXPECT_EQ(e->state, ES_SPIN);
        EXPECT_GE(e->life, 30);
        EXPECT_LT(e->life, 60);
    }
    ent_clear_all();

    for (int i = 0; i < 300; ++i) spawn_tutorial_glimmer_b();
    for (ListNode* it = g_entities; it; it = it->next) {
        Entity* e = static_cast<Entity*>(it->data);
        EXPECT_LE(e->x, 638);
        // Each glimmer lies between a sloping left bound, 3(y-265)+100, and x = 638. For example,
        // at y = 300 the bound is 205. From y of about 444.3 the bound reaches 638, which pins x
        // there.
        EXPECT_GE(e->x, std::min(3 * (e->y - 265) + 100, 638.0f));
    }
    ent_clear_all();

    spawn_streak();
    ASSERT_EQ(count_all(), 1);
    Entity* s = static_cast<Entity*>(g_entities->data);
    // The streak is placed half its height right of 640 and half its width above 480. For example,
    // width 200 and height 10 give (645, 380). Its width is 150 plus a multiple of 5.
    EXPECT_EQ(s->x, 640 + static_cast<int>(s->height / 2));
    EXPECT_EQ(s->y, 480 - static_cast<int>(s->width / 2));
    EXPECT_EQ((s->width - 150) % 5, 0u);
}

TEST_F(SpawnTest, AmbienceFollowsTheWorldAndTheSetting) {
    // World 3 adds one glimmer per call.
    g_world = 3;
    for (int i = 0; i < 10; ++i) level_ambient_spawn();
    EXPECT_EQ(count_all(), 10);  // a glimmer every tick
    ent_clear_all();
    // With environment effects off, no world adds anything.
    g_cfg_enviro_effects = 0;
    for (int i = 0; i < 10; ++i) level_ambient_spawn();
    EXPECT_EQ(count_all(), 0);
    g_cfg_enviro_effects = 1;
    // World 5 adds nothing in 100 calls.
    g_world = 5;
    for (int i = 0; i < 100; ++i) level_ambient_spawn();
    EXPECT_EQ(count_all(), 0);
    g_world = 1;
    // World 1 adds more than 20 in 100 calls, all in state ES_NONE.
    for (int i = 0; i < 100; ++i) level_ambient_spawn();
    EXPECT_GT(count_all(), 20);
    EXPECT_EQ(count_all(), count_state(ES_NONE));
}
