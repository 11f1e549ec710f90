// The entity record, the live and pending lists, the pool, removal.
#include <gtest/gtest.h>

#include "support/ent_world.h"

using namespace entw;

namespace {

// Every test starts from reset_world() and ends with ent_clear_all(), so lists, globals and the
// player and boss pointers never carry over from one test to the next.
struct Records : testing::Test {
    void SetUp() override { reset_world(); }
    void TearDown() override { ent_clear_all(); }
};

TEST_F(Records, CreateStoresTheDefaultsWhateverTheRecordHeldBefore) {
    // ent_cache_one puts a spare record at the head of g_entity_pool, and the ASSERT_EQ below
    // shows that ent_create takes exactly that record.
    ent_cache_one();
    // Dirty the spare record as an earlier owner would have.
    Entity* spare = static_cast<Entity*>(g_entity_pool->data);
    spare->radius = 77;
    spare->param = 5;
    spare->hull = -3;
    spare->shape_dirty = 1;
    // Creating takes one record out of the pool, so the count must drop by exactly one.
    int32_t pool = g_entity_pool_count;
    Entity* e = ent_create("player", 0);
    ASSERT_EQ(e, spare);
    EXPECT_EQ(g_entity_pool_count, pool - 1);
    EXPECT_FLOAT_EQ(e->angle, 999.99f);
    EXPECT_FLOAT_EQ(e->target_angle, 999.99f);
    EXPECT_FLOAT_EQ(e->contact_damage, 1.0f);
    EXPECT_EQ(e->life, -1);
    EXPECT_EQ(e->x, 0);
    EXPECT_EQ(e->flags, 0u);
    EXPECT_EQ(e->state, 0u);
    EXPECT_EQ(e->anim.anim, nullptr);
    EXPECT_EQ(e->shape, nullptr);
    EXPECT_EQ(e->leader, nullptr);
    // Fields the creation table leaves alone start from zero, not from the earlier owner.
    EXPECT_EQ(e->radius, 0u);
    EXPECT_EQ(e->param, 0);
    EXPECT_EQ(e->hull, 0);
    EXPECT_EQ(e->shape_dirty, 0);
    // The name passed to ent_create is stored on the record's node, and a record created with a
    // second argument of 0 goes straight to the head of the live list.
    EXPECT_STREQ(e->node->name, "player");
    EXPECT_EQ(g_entities->data, e);
}

TEST_F(Records, AnEmptyPoolAllocatesAndThePoolIsCappedWithOrWithoutTheCacheSetting) {
    while (g_entity_pool_count > 0) ent_destroy(ent_create(nullptr, 0));
    ASSERT_EQ(g_entity_pool, nullptr);
    // With the pool empty, ent_create still returns a record.
    EXPECT_NE(ent_create(nullptr, 0), nullptr);
    // With either cache setting, topping up stops at ENT_POOL_MAX. The stored count and the list's
    // real length must agree, even after one more call to ent_cache_one past the cap.
    for (uint8_t cache : {1, 0}) {
        g_cfg_entity_cache = cache;
        while (g_entity_pool_count < ENT_POOL_MAX) ent_cache_one();
        ent_cache_one();
        EXPECT_EQ(g_entity_pool_count, ENT_POOL_MAX) << "EntityCache " << int(cache);
        EXPECT_EQ(count(g_entity_pool), ENT_POOL_MAX);
    }
    // Taking a record and topping up again adds exactly one.
    ent_create(nullptr, 0);
    EXPECT_EQ(g_entity_pool_count, ENT_POOL_MAX - 1);
    ent_cache_one();
    EXPECT_EQ(g_entity_pool_count, ENT_POOL_MAX);
}

// g_particle_count holds the last pass's count and g_particle_count_run counts particles in the
// current pass. At 9 of a limit of 10, a particle is made and the run count goes to 1. At 10 of
// 10, all three requests get g_dummy_entity, neither list grows, and the run count stays at 1.
TEST_F(Records, ParticlesAreRefusedWhileTheLastPassCountedTheBudget) {
    g_cfg_particle_limit = 10;
    g_particle_count = 9;
    g_particle_count_run = 0;
    Entity* p = ent_create_particle(nullptr, 0);
    EXPECT_NE(p, &g_dummy_entity);
    EXPECT_EQ(g_particle_count_run, 1);
    g_particle_count = 10;
    int live = count(g_entities);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ent_create_particle(nullptr, 1), &g_dummy_entity);
    EXPECT_EQ(count(g_entities), live);
    EXPECT_EQ(g_entities_pending, nullptr);
    EXPECT_EQ(g_particle_count_run, 1);
}

// A record created with a second argument of 1 waits outside g_entities until ent_merge_pending.
// The merged batch goes behind older live records with the newest first, so the order is {live,
// p1, b, a}.
TEST_F(Records, PendingEntitiesJoinBehindOlderOnesNewestFirst) {
    // Into an empty live list, then behind older ones.
    Entity* p1 = ent_create(nullptr, 1);
    ent_merge_pending();
    ASSERT_EQ(g_entities->data, p1);
    Entity* live = ent_create(nullptr, 0);
    Entity* a = ent_create(nullptr, 1);
    Entity* b = ent_create(nullptr, 1);
    // Before the merge, only p1 and live count as live. The pending a and b are not yet in the
    // list.
    EXPECT_EQ(count(g_entities), 2);
    ent_merge_pending();
    EXPECT_EQ(g_entities_pending, nullptr);
    std::vector<Entity*> order;
    for (ListNode* n = g_entities; n; n = n->next) order.push_back(static_cast<Entity*>(n->data));
    EXPECT_EQ(order, (std::vector<Entity*>{live, p1, b, a}));
    EXPECT_EQ(b->pending, 0);
}

// ent_destroy unlinks a pending record (a) and a live one (c) alike, and does nothing when given
// nullptr. b stays pending until the merge.
TEST_F(Records, DestroyTakesARecordOutOfEitherList) {
    Entity* a = ent_create(nullptr, 1);
    Entity* b = ent_create(nullptr, 1);
    Entity* c = ent_create(nullptr, 0);
    ent_destroy(a);
    EXPECT_EQ(count(g_entities_pending), 1);
    EXPECT_EQ(g_entities_pending->data, b);
    ent_destroy(c);
    EXPECT_EQ(g_entities, nullptr);
    ent_destroy(nullptr);
    ent_merge_pending();
    EXPECT_EQ(g_entities->data, b);
}

// ent_clear_all empties both entity lists and the flash texts and nulls g_player and g_boss. The
// pool count is left as it was.
TEST_F(Records, ClearAllEmptiesListsAndFlashTextsAndLeavesThePool) {
    g_player = ent_create("player", 0);
    g_boss = ent_create(nullptr, 1);
    ent_create(nullptr, 0);
    flash_add("Boss defeated", 120);
    int32_t pool = g_entity_pool_count;
    ent_clear_all();
    EXPECT_EQ(g_entities, nullptr);
    EXPECT_EQ(g_entities_pending, nullptr);
    EXPECT_EQ(g_flash_texts, nullptr);
    EXPECT_EQ(g_player, nullptr);
    EXPECT_EQ(g_boss, nullptr);
    EXPECT_EQ(g_entity_pool_count, pool);
}

// A chain whose tail dies first, then its middle: every link to a removed record is cleared, so
// nothing writes into freed memory (this runs under AddressSanitizer).
TEST_F(Records, RemovalClearsEveryLinkToTheRecord) {
    // A three-part chain is linked by hand in both directions, and the tail is also made the boss.
    Entity* head = body(g_slot_jor_head, 100, 100, 52, 61, EF_HOSTILE_SIDE | EF_DESTRUCTIBLE);
    Entity* mid = body(g_slot_jor_body, 130, 100, 64, 64, EF_HOSTILE_SIDE | EF_DESTRUCTIBLE);
    Entity* tail = body(g_slot_jor_tail, 160, 100, 64, 64, EF_HOSTILE_SIDE | EF_DESTRUCTIBLE);
    head->follower = mid;
    mid->leader = head;
    mid->follower = tail;
    tail->leader = mid;
    g_boss = tail;
    // A hull of 0 makes the pass remove the tail. Afterwards neither mid->follower nor g_boss may
    // still point at it.
    tail->hull = 0;
    ent_process_all(1);
    ent_merge_pending();
    EXPECT_EQ(mid->follower, nullptr);
    EXPECT_EQ(g_boss, nullptr);
    mid->hull = 0;
    ent_process_all(1);
    ent_merge_pending();
    EXPECT_EQ(head->follower, nullptr);
    // head outlives the removal of mid and stays listed.
    EXPECT_TRUE(listed(head));
    // The same outside a pass, through ent_destroy.
    Entity* shield = ent_create(nullptr, 0);
    shield->leader = head;
    g_player = head;
    // Outside a pass, ent_destroy clears the same kinds of links: a leader pointer held by another
    // record, and g_player.
    ent_destroy(head);
    EXPECT_EQ(shield->leader, nullptr);
    EXPECT_EQ(g_player, nullptr);
}

// With EF_FOLLOW_LEADER set, ent_move puts f exactly on its leader at (50, 60), even though f has
// thrust. Once the leader is destroyed the link is cleared. The next move leaves f at 50, and only
// the move after that carries it right.
TEST_F(Records, AFollowerWhoseLeaderIsGoneStandsStillOnceThenMovesOnItsOwn) {
    Entity* lead = ent_create(nullptr, 0);
    lead->x = 50;
    lead->y = 60;
    Entity* f = ent_create(nullptr, 0);
    f->flags = EF_FOLLOW_LEADER;
    f->leader = lead;
    f->angle = 1.570796f;  // heading right
    f->thrust = 1;
    f->max_speed = 5;
    ent_move(f);
    EXPECT_FLOAT_EQ(f->x, 50);
    EXPECT_FLOAT_EQ(f->y, 60);
    ent_destroy(lead);
    EXPECT_EQ(f->leader, nullptr);
    ent_move(f);
    EXPECT_FLOAT_EQ(f->x, 50);  // the tick it notices the loss
    ent_move(f);
    EXPECT_GT(f->x, 50);
}

}  // namespace
