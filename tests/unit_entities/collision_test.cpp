// Polygon overlap, the pair test of the pass, damage, pickups, knockback and the particle cull.
#include <gtest/gtest.h>

#include <cmath>

#include "entities/ent_internal.h"
#include "game/screen.h"
#include "support/ent_world.h"

using namespace entw;

namespace {

constexpr uint32_t kEnemy = EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_HOSTILE_UNIT;
constexpr uint32_t kShip = EF_PLAYER_SIDE | EF_DESTRUCTIBLE;
constexpr uint32_t kPlayerShot = 0x1009;
constexpr uint32_t kEnemyShot = 0x100A;

struct Collision : testing::Test {
    void SetUp() override { reset_world(); }
    void TearDown() override { ent_clear_all(); }
    Entity* enemy(float x, float y, float hull = 50, float shield = 0) {
        return body(g_slot_drone, x, y, 32, 32, kEnemy, hull, shield);
    }
    Entity* shot(float x, float y, uint32_t flags = kPlayerShot) {
        Entity* s = body(g_slot_shot_a, x, y, 8, 8, flags);
        s->contact_damage = 5;
        s->life = s->life_total = 180;
        return s;
    }
};

// Triangles: x of the three vertices, then their y; wound so that outside is the positive side.
TEST(TriangleOverlap, ContainedTouchingApartAndWrongWinding) {
    const float big[6] = {0, 0, 100, 0, 100, 0};
    const float big_reversed[6] = {0, 100, 0, 0, 0, 100};  // the same triangle, wound the other way
    const float small[6] = {10, 10, 20, 10, 20, 10};
    const float far[6] = {200, 200, 210, 200, 210, 200};
    const float edge[6] = {0, -10, 50, 0, 0, 0};          // shares the segment y = 0 from x 0 to 50
    struct Case { const float* p; const float* q; int expect; const char* what; };
    const Case cases[] = {
        {big, small, 1, "contained"},
        {small, big, 1, "containing"},
        {big, far, 0, "apart"},
        {far, small, 0, "apart, other order"},
        {big, edge, 1, "touching along an edge"},
        {small, big_reversed, 0, "a container wound the other way reports what it contains as apart"},
    };
    for (const Case& c : cases) EXPECT_EQ(ent_tri_overlap(c.p, c.q), c.expect) << c.what;
}

TEST_F(Collision, ACollCheckOfNullIsNoTouch) {
    Entity* e = enemy(100, 100);
    EXPECT_EQ(ent_collcheck(nullptr, e, 0, 0, 0, 0), 0);
    EXPECT_EQ(ent_collcheck(e, e, 0, 0, 0, 0), 1);
    EXPECT_EQ(ent_collcheck(e, e, 100, 0, 0, 0), 0);
}

TEST_F(Collision, APlayerShotHitsAnEnemyShieldFirst) {
    Entity* e = enemy(100, 100, 50, 3);
    Entity* s = shot(104, 100);
    ent_process_all(1);
    EXPECT_EQ(g_shots_hit, 1);
    EXPECT_FALSE(listed(s));  // dead on contact, removed in its own update
    EXPECT_FLOAT_EQ(e->shield, 0);
    EXPECT_FLOAT_EQ(e->hull, 48);
    // Hit by the shot standing before it in the list, then drawn: one count down each.
    EXPECT_EQ(e->hit_flash, 9);
    EXPECT_EQ(e->indicator_timer, 59);
    // Six hit effects and sparks, one flash: the sparks and the enemy's shield flash wait in the
    // pending list, the rest stand at the head of the live list.
    EXPECT_EQ(count(g_entities_pending), 6 + 1);
    EXPECT_EQ(g_particle_count_run, 13);
    // Made during the pass at the head of the live list: not walked, so not aged, by that pass.
    Entity* flash = static_cast<Entity*>(g_entities->data);
    EXPECT_EQ(flash->width, 64u);
    EXPECT_EQ(flash->life, 10);
    ent_merge_pending();
    ent_process_all(1);
    EXPECT_EQ(g_particle_count, 13);
}

TEST_F(Collision, WhoCollides) {
    struct Case { uint32_t fa, fb; bool touch; const char* what; };
    const Case cases[] = {
        {kPlayerShot, kEnemy, true, "player shot and enemy"},
        {kEnemyShot, kShip, true, "enemy shot and ship"},
        {kShip, kEnemy, true, "ship and enemy"},
        {kPlayerShot, kEnemyShot, false, "two shots: neither destructible"},
        {kEnemy, kEnemy, false, "same side"},
        {kEnemyShot, kEnemy, false, "an enemy's own shot"},
        {kShip | EF_NO_COLLISION, kEnemy, false, "no collision"},
    };
    for (const Case& c : cases) {
        reset_world();
        Entity* a = body(g_slot_drone, 100, 100, 32, 32, c.fa, 50);
        Entity* b = body(g_slot_zoomer, 110, 100, 32, 32, c.fb, 50);
        a->contact_damage = b->contact_damage = 1;
        ent_process_all(1);
        EXPECT_EQ(g_ent_stats.touches, c.touch ? 1u : 0u) << c.what;
        (void)b;
    }
}

TEST_F(Collision, OverlappingCirclesWithApartShapesDoNotTouch) {
    // 64 by 64 frames whose shapes are 16 by 16 squares: radius 45, shapes far narrower.
    Animation* small = make_anim("small", 64, 64, false);
    small->shape = square_shape(8);
    small->flags = ANIM_SHARED_SHAPE;
    Entity* a = body(small, 100, 100, 64, 64, kShip);
    Entity* b = body(small, 160, 100, 64, 64, kEnemy);
    ent_process_all(1);
    EXPECT_EQ(g_ent_stats.polygon_tests, 1u);
    EXPECT_EQ(g_ent_stats.touches, 0u);
    EXPECT_FLOAT_EQ(a->hull, 100);
    EXPECT_FLOAT_EQ(b->hull, 100);
    ent_clear_all();

}

TEST_F(Collision, EntitiesTouchAcrossTheEdgesWithWrapOnOrOff) {
    for (uint8_t wrap : {1, 0}) {
        reset_world();
        g_wrap_enabled = wrap;
        Entity* e = body(g_slot_drone, 630, 5, 40, 40, kEnemy, 50);
        Entity* p = body(g_slot_player, 5, 475, 32, 32, kShip, 50);
        ent_process_all(1);
        EXPECT_EQ(g_ent_stats.touches, 1u) << "wrap " << int(wrap);
        EXPECT_LT(e->hull, 50);
        EXPECT_LT(p->hull, 50);
    }
}

TEST_F(Collision, OneShotDamagesEveryEnemyItTouchesInThePassAndCountsOnce) {
    Entity* a = enemy(100, 100);
    Entity* b = enemy(110, 100);
    shot(105, 100);
    ent_process_all(1);
    EXPECT_EQ(g_shots_hit, 1);
    EXPECT_FLOAT_EQ(a->hull, 45);
    EXPECT_FLOAT_EQ(b->hull, 45);
}

TEST_F(Collision, KnockbackPushesBothBodiesApartUnlessHeavy) {
    Entity* ship = body(g_slot_player, 100, 100, 32, 32, kShip);
    Entity* e = enemy(120, 100);
    Entity* heavy = enemy(80, 100);
    heavy->flags |= EF_NO_KNOCKBACK;
    g_invulnerable = 1;
    ent_process_all(1);
    // The ship is pushed by both, once in each exchange of each pair: left by e, right by heavy.
    EXPECT_NEAR(ship->vx, 0, 1e-3);
    // e is pushed right twice (once per exchange), damped by its own move.
    EXPECT_NEAR(e->vx, 8 * 0.9f, 1e-3);
    EXPECT_NEAR(heavy->vx, 0, 1e-6);
    EXPECT_FLOAT_EQ(ship->hull, 100);  // invulnerable: no damage
    EXPECT_EQ(ship->hit_flash, 0);
}

TEST_F(Collision, DamageShieldHullHealingAndTheIndicator) {
    Entity t;
    t.flags = kEnemy;
    struct Case { float shield, hull, amount; int8_t code; float shield_after, hull_after; };
    const Case cases[] = {
        {10, 50, 4, 0, 6, 50},
        {10, 50, 15, 0, 0, 45},
        {10, 50, 15, 7, 10, 35},       // bypasses the shield
        {10, 50, 15, -20, 10, 35},     // a negative code bypasses it too
        {90, 50, -15, 0, 100, 50},     // healing is capped
        {10, 50, 0, 0, 10, 50},
    };
    for (const Case& c : cases) {
        t.shield = c.shield;
        t.hull = c.hull;
        t.hit_flash = 0;
        ent_deal_damage(&t, nullptr, c.amount, c.code);
        EXPECT_FLOAT_EQ(t.shield, c.shield_after) << c.amount << " code " << int(c.code);
        EXPECT_FLOAT_EQ(t.hull, c.hull_after);
        EXPECT_EQ(t.hit_flash, c.amount > 0 ? 10 : 0);
    }
    ent_deal_damage(nullptr, nullptr, 5, 0);  // reported, no effect
    // No indicator for the boss, the ship, orbs, pickups, or with the setting off.
    Entity boss = t;
    g_boss = &boss;
    boss.indicator_timer = 0;
    ent_deal_damage(&boss, nullptr, 1, 0);
    EXPECT_EQ(boss.indicator_timer, 0);
    g_boss = nullptr;
    Entity orb = t;
    orb.state = ES_SHIELD_ORB;
    orb.indicator_timer = 0;
    ent_deal_damage(&orb, nullptr, 1, 0);
    EXPECT_EQ(orb.indicator_timer, 0);
    g_cfg_health_indicator = 0;
    t.indicator_timer = 0;
    ent_deal_damage(&t, nullptr, 1, 0);
    EXPECT_EQ(t.indicator_timer, 0);
    g_cfg_health_indicator = 1;
    ent_deal_damage(&t, nullptr, 1, 0);
    EXPECT_EQ(t.indicator_timer, 60);
    // Invulnerable: damage does nothing, healing still works.
    g_invulnerable = 1;
    t.hull = 50, t.shield = 0, t.hit_flash = 0;
    ent_deal_damage(&t, nullptr, 10, 0);
    ent_deal_damage(&t, nullptr, -10, 0);
    EXPECT_FLOAT_EQ(t.hull, 50);
    EXPECT_FLOAT_EQ(t.shield, 10);
    EXPECT_EQ(t.hit_flash, 0);
}

TEST_F(Collision, PickupCodesGrantTheirEffectAndText) {
    struct Case { int8_t code; const char* text; };
    const Case cases[] = {
        {101, "Obtained Single Shot"}, {102, "Obtained Three-way"},   {103, "Obtained Porcupine"},
        {104, "Obtained Peacemaker"},  {105, "Obtained Tesla Cannon"}, {106, "Obtained Void Blaster"},
        {107, "Shields restored"},     {108, "5000 points"},           {109, "Extra life"},
    };
    Entity ship;
    ship.shield = 20;
    ship.hull = 30;
    g_player = &ship;
    for (const Case& c : cases) {
        ent_deal_damage(&ship, nullptr, 123, c.code);
        ASSERT_NE(g_flash_texts, nullptr);
        EXPECT_STREQ(static_cast<FlashText*>(g_flash_texts->data)->text, c.text);
        EXPECT_EQ(static_cast<FlashText*>(g_flash_texts->data)->ticks_left, 120);
    }
    for (int w = 0; w < 6; ++w) EXPECT_EQ(g_weapon_owned[w], 1);
    EXPECT_FLOAT_EQ(ship.shield, 100);
    EXPECT_FLOAT_EQ(ship.hull, 30);  // a pickup never damages
    EXPECT_EQ(g_level_points, 5000);
    EXPECT_EQ(g_lives, 4);
    // 110..127 do nothing at all.
    int texts = count(g_flash_texts);
    for (int code = 110; code <= 127; ++code) ent_deal_damage(&ship, nullptr, 5, static_cast<int8_t>(code));
    EXPECT_EQ(count(g_flash_texts), texts);
    EXPECT_FLOAT_EQ(ship.hull, 30);
    g_player = nullptr;
    flash_clear_all();
}

TEST_F(Collision, APickupIsTakenWhicheverStandsFirstAndDies) {
    for (bool item_first : {true, false}) {
        reset_world();
        Entity* item = nullptr;
        Entity* ship = nullptr;
        auto make_item = [&] {
            item = body(g_slot_pws, 100, 100, 24, 24, kEnemy, 1);
            item->state = ES_PICKUP;
            item->is_item = 1;
            item->powerup_kind = 5;
            item->contact_damage = 0;
        };
        auto make_ship = [&] { ship = body(g_slot_player, 105, 100, 32, 32, kShip, 100, 50); };
        // The list's head is the newest: create the later one first.
        if (item_first) make_ship(), make_item();
        else make_item(), make_ship();
        g_player = ship;
        ent_process_all(1);
        EXPECT_EQ(g_weapon_owned[4], 1) << (item_first ? "item first" : "ship first");
        EXPECT_FALSE(listed(item));
        EXPECT_FLOAT_EQ(ship->hull, 100);
        ASSERT_NE(g_flash_texts, nullptr);
        EXPECT_STREQ(static_cast<FlashText*>(g_flash_texts->data)->text, "Obtained Tesla Cannon");
    }
}

TEST_F(Collision, AShieldOrbHealsTheToucher) {
    Entity* ship = body(g_slot_player, 100, 100, 32, 32, kShip, 100, 90);
    Entity* orb = body(g_slot_sorb, 104, 100, 24, 24, kEnemy, 1);
    orb->state = ES_SHIELD_ORB;
    orb->contact_damage = -15;
    ent_process_all(1);
    EXPECT_FLOAT_EQ(ship->shield, 100);
    // A negative contact makes no shield flash; the orb itself is bumped (ship's contact 1).
    // Its own sparkle is all that waits.
    ASSERT_EQ(count(g_entities_pending), 1);
    EXPECT_EQ(static_cast<Entity*>(g_entities_pending->data)->state, ES_SPIN);
}

TEST_F(Collision, ParticlesBeyondTheBudgetAreCulledInListOrder) {
    g_cfg_particle_limit = 10;
    std::vector<Entity*> made;
    for (int i = 0; i < 14; ++i) {
        Entity* p = ent_create(nullptr, 0);
        p->flags = EF_PARTICLE | EF_NO_COLLISION;
        made.push_back(p);
    }
    ent_process_all(0);  // no tick: flagged, not removed
    int dead = 0;
    for (ListNode* n = g_entities; n; n = n->next) {
        Entity* e = static_cast<Entity*>(n->data);
        if (e->flags & EF_DEAD) ++dead;
        else EXPECT_EQ(dead, 0) << "culled ones are the last in list order";
    }
    EXPECT_EQ(dead, 4);
    EXPECT_EQ(g_particle_count, 14);
    ent_process_all(1);
    EXPECT_EQ(count(g_entities), 10);
}

TEST_F(Collision, AnEntityMadeBeforeThePassCollidesWithItsShapeBuilt) {
    Entity* e = enemy(100, 100);
    // Made the way a screen fires: sized and animated, never moved.
    Entity* s = ent_create(nullptr, 0);
    s->x = 106;
    s->y = 100;
    s->width = s->height = 8;
    s->angle = 0;
    ent_set_anim(s, g_slot_shot_a);
    s->flags = kPlayerShot;
    s->contact_damage = 5;
    ASSERT_EQ(s->radius, 0u);
    ent_process_all(1);
    EXPECT_FLOAT_EQ(e->hull, 45);
}

TEST_F(Collision, EntitiesMadeDuringAPassTakeNoPartInItsCollisions) {
    // The shot stands behind the enemy, so it is the enemy's partner when the enemy is in hand.
    Entity* s = shot(104, 100);
    Entity* e = enemy(100, 100);
    // As if a behaviour had made the shot earlier in the coming pass.
    s->born_pass = g_ent_pass_counter + 1 == 0 ? 1 : g_ent_pass_counter + 1;
    ent_process_all(1);
    EXPECT_FLOAT_EQ(e->hull, 50);
    ent_process_all(1);  // the next pass
    EXPECT_FLOAT_EQ(e->hull, 45);
}

TEST_F(Collision, TheTutorialNotesABumpAtStepEleven) {
    body(g_slot_player, 100, 100, 32, 32, kShip);
    enemy(105, 100);
    g_tutorial_step = 11;
    ent_process_all(1);
    EXPECT_EQ(g_tutorial_goals[1], 0);  // not on the tutorial screen
    g_frame_fn = screen_tutorial;
    ent_process_all(1);
    EXPECT_EQ(g_tutorial_goals[1], 1);
    g_frame_fn = nullptr;
}

TEST_F(Collision, TheHostileCountIsRebuiltByEveryPass) {
    enemy(100, 100);
    enemy(300, 300);
    shot(500, 400, kEnemyShot);
    ent_process_all(0);
    EXPECT_EQ(g_hostile_count, 2);
    ent_clear_all();
    ent_process_all(1);
    EXPECT_EQ(g_hostile_count, 0);
}

TEST_F(Collision, BlackHolesPullShotsButNotPeacemakerShots) {
    Entity* hole = body(g_slot_blackhole, 300, 300, 128, 128, 0x1411);
    hole->state = ES_BLACK_HOLE;
    Entity* near_shot = shot(300, 150, kEnemyShot);  // 150 away, heading up
    Entity* peace = shot(450, 300, kPlayerShot);
    ent_set_anim(peace, g_slot_shot_c);
    Entity* far_shot = shot(300, 50, kEnemyShot);    // 250 away
    // The hole must stand later in the list than nothing in particular: it pulls all of them.
    ent_process_all(1);
    EXPECT_NE(near_shot->angle, 0);
    EXPECT_EQ(peace->angle, 0);
    EXPECT_EQ(far_shot->angle, 0);
}

}  // namespace
