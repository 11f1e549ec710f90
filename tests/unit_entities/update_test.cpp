// The per-tick update: lifetimes, death with points, drops and debris, the ship's loss and
// return; the drawing's countdowns; flash texts.
#include <gtest/gtest.h>

#include <cmath>

#include "game/spawn.h"
#include "support/ent_world.h"

using namespace entw;

namespace {

// These are the flags of an ordinary destructible hostile unit, used by most tests below.
constexpr uint32_t kEnemy = EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_HOSTILE_UNIT;

// pending() copies the pending list in order. count_state counts the records in a list whose state
// matches exactly.
struct Update : testing::Test {
    void SetUp() override { reset_world(); }
    void TearDown() override { ent_clear_all(); }
    std::vector<Entity*> pending() {
        std::vector<Entity*> v;
        for (ListNode* n = g_entities_pending; n; n = n->next) v.push_back(static_cast<Entity*>(n->data));
        return v;
    }
    int count_state(ListNode* list, uint32_t state) {
        int c = 0;
        for (ListNode* n = list; n; n = n->next) c += static_cast<Entity*>(n->data)->state == state;
        return c;
    }
};

// The last argument to body gives a hull of 0, so the first pass destroys the drone.
TEST_F(Update, ADestroyedEnemyScoresDropsAndBreaksUp) {
    Entity* e = body(g_slot_drone, 200, 150, 32, 20, kEnemy, 0);
    e->score_value = 300;
    e->orb_drops = 2;
    e->powerup_kind = 7;
    ent_process_all(1);
    EXPECT_FALSE(listed(e));
    EXPECT_EQ(g_level_points, 300);
    auto drops = pending();
    int orbs = 0, items = 0;
    // Each drop starts at the death point x = 200, keeps the dead drone's flags and has |vx| of at
    // most 80. Orbs carry a negative contact damage of -15 and a param in [360, 480). The pickup
    // copies the powerup kind and has no contact damage.
    for (Entity* d : drops) {
        if (d->state == ES_SHIELD_ORB) {
            ++orbs;
            EXPECT_FLOAT_EQ(d->contact_damage, -15);
            EXPECT_GE(d->param, 360);
            EXPECT_LT(d->param, 480);
            EXPECT_EQ(d->anim.anim, g_slot_sorb);
        }
        if (d->state == ES_PICKUP) {
            ++items;
            EXPECT_EQ(d->powerup_kind, 7);
            EXPECT_EQ(d->is_item, 1);
            EXPECT_FLOAT_EQ(d->contact_damage, 0);
        }
        EXPECT_FLOAT_EQ(d->x, 200);
        EXPECT_EQ(d->flags, kEnemy);
        EXPECT_LE(std::fabs(d->vx), 80);
    }
    EXPECT_EQ(orbs, 2);
    EXPECT_EQ(items, 1);
    // Shockwave, 20 shards, 10 debris and the ghost, the explosion of 6: all live, at the head.
    int pieces = count(g_entities);
    EXPECT_EQ(pieces, 1 + 20 + 10 + 1 + 6);
    EXPECT_EQ(count_state(g_entities, ES_GROW), 6);
    EXPECT_EQ(g_fade_alpha >= 0.1f, true);  // the white flash
}

// The hull of 50 keeps the drone alive through damage, so only its life counts down. With life 2,
// it is still listed after one pass and removed after the second. It scores 200 and leaves its one
// orb pending, but no effect pieces appear in the live list.
TEST_F(Update, AnEnemyWhoseLifeRunsOutScoresAndDropsWithoutDeathEffects) {
    Entity* e = body(g_slot_drone, 200, 150, 32, 20, kEnemy, 50);
    e->score_value = 200;
    e->orb_drops = 1;
    e->life = e->life_total = 2;
    ent_process_all(1);
    EXPECT_TRUE(listed(e));
    ent_process_all(1);
    EXPECT_FALSE(listed(e));
    EXPECT_EQ(g_level_points, 200);
    EXPECT_EQ(count(g_entities_pending), 1);
    EXPECT_EQ(count(g_entities), 0);
}

// A destroyed pickup scores nothing despite its score_value of 999. One ES_SPIN piece is left
// pending, and one live icon copies is_item and powerup_kind, takes life 50 and takes its angle
// from target_angle (0.5). No weapon is granted.
TEST_F(Update, OrbsAndPickupsDieSilentlyIntoAFadingPiece) {
    Entity* item = body(g_slot_pws, 100, 100, 24, 24, kEnemy, 0);
    item->state = ES_PICKUP;
    item->powerup_kind = 3;
    item->is_item = 1;
    item->score_value = 999;
    item->target_angle = 0.5f;
    ent_process_all(1);
    EXPECT_FALSE(listed(item));
    EXPECT_EQ(g_level_points, 0);  // no points, no drops: only the pickup's own sparkle waits
    ASSERT_EQ(count(g_entities_pending), 1);
    EXPECT_EQ(static_cast<Entity*>(g_entities_pending->data)->state, ES_SPIN);
    ASSERT_EQ(count(g_entities), 1);
    Entity* icon = static_cast<Entity*>(g_entities->data);
    EXPECT_EQ(icon->is_item, 1);
    EXPECT_EQ(icon->powerup_kind, 3);
    EXPECT_EQ(icon->life, 50);
    EXPECT_FLOAT_EQ(icon->angle, 0.5f);
    EXPECT_EQ(g_weapon_owned[2], 0);
}

// A boss defeat clears g_boss, scores the points and shows "Boss defeated". It queues 20 pending
// pieces with a life of 120 to 139, each within 30 of the centre (320, 240), and 10 of them are
// ES_SPIN.
TEST_F(Update, TheBossDefeat) {
    Entity* boss = body(g_slot_triton, 320, 240, 92, 92, kEnemy, 0);
    boss->score_value = 10000;
    g_boss = boss;
    ent_process_all(1);
    EXPECT_EQ(g_boss, nullptr);
    EXPECT_EQ(g_level_points, 10000);
    ASSERT_NE(g_flash_texts, nullptr);
    EXPECT_STREQ(static_cast<FlashText*>(g_flash_texts->data)->text, "Boss defeated");
    auto slow = pending();
    ASSERT_EQ(slow.size(), 20u);
    for (Entity* p : slow) {
        EXPECT_GE(p->life, 120);
        EXPECT_LE(p->life, 139);
        EXPECT_LE(std::hypot(p->x - 320, p->y - 240), 30.01);
    }
    EXPECT_EQ(count_state(g_entities_pending, ES_SPIN), 10);
}

// Only the middle segment has hull 0. After the pass, both neighbours lose their links to it, and
// five jor puff pieces are live.
TEST_F(Update, SpriteFamiliesLeaveTheirDebrisAndChainsCloseUp) {
    Entity* head = body(g_slot_jor_head, 100, 100, 52, 61, kEnemy, 100);
    Entity* seg = body(g_slot_jor_body, 130, 100, 64, 64, kEnemy, 0);
    Entity* tail = body(g_slot_jor_tail, 160, 100, 64, 64, kEnemy, 100);
    head->follower = seg;
    seg->leader = head;
    seg->follower = tail;
    tail->leader = seg;
    ent_process_all(1);
    EXPECT_EQ(head->follower, nullptr);
    EXPECT_EQ(tail->leader, nullptr);
    int puffs = 0;
    for (ListNode* n = g_entities; n; n = n->next) puffs += static_cast<Entity*>(n->data)->anim.anim == g_slot_jor_puff;
    EXPECT_EQ(puffs, 5);
}

// The ship dies with g_lives at 0, so the lives drop to -1. "Game over" is added after "Player
// destroyed" and so stands at the head. The death point becomes the spawn point, and the carried
// hull and shield are reset to 100 even though the carried hull was 40.
TEST_F(Update, TheShipsLossAndReturn) {
    g_weapon_owned[0] = 1;
    g_lives = 0;
    Entity* ship = body(g_slot_player, 123, 45, 32, 32, EF_PLAYER_SIDE | EF_DESTRUCTIBLE, 0, 0);
    g_player = ship;
    g_carried_hull = 40;
    ent_process_all(1);
    EXPECT_EQ(g_player, nullptr);
    EXPECT_EQ(g_lives, -1);
    EXPECT_FLOAT_EQ(g_spawn_x, 123);
    EXPECT_FLOAT_EQ(g_spawn_y, 45);
    EXPECT_FLOAT_EQ(g_carried_hull, 100);
    EXPECT_FLOAT_EQ(g_carried_shield, 100);
    ASSERT_EQ(count(g_flash_texts), 2);
    EXPECT_STREQ(static_cast<FlashText*>(g_flash_texts->data)->text, "Game over");
    EXPECT_STREQ(static_cast<FlashText*>(g_flash_texts->next->data)->text, "Player destroyed");
    ent_clear_all();
    // At 298 screen ticks no ship appears. At 299 one is made and the ticks read 300 afterwards.
    g_screen_ticks = 298;
    player_respawn();
    EXPECT_EQ(g_player, nullptr);
    g_screen_ticks = 299;
    g_carried_hull = 70;
    g_carried_shield = 30;
    player_respawn();
    ASSERT_NE(g_player, nullptr);
    // The new ship is pending, with flags 5 and the ES_PLAYER_SHIP state. It takes its hull (70,
    // also copied to the HUD gauge) and shield (30) from the carried values.
    EXPECT_EQ(g_entities, nullptr);  // joins the live list at the next frame start
    ent_merge_pending();
    EXPECT_EQ(g_entities->data, g_player);
    EXPECT_STREQ(g_player->node->name, "player");
    EXPECT_EQ(g_player->flags, 5u);
    EXPECT_EQ(g_player->state, static_cast<uint32_t>(ES_PLAYER_SHIP));
    EXPECT_FLOAT_EQ(g_player->x, 123);
    EXPECT_FLOAT_EQ(g_player->hull, 70);
    EXPECT_FLOAT_EQ(g_hud_hull_gauge, 70);
    EXPECT_FLOAT_EQ(g_player->shield, 30);
    EXPECT_EQ(g_player->weapon, 1);
    EXPECT_EQ(g_screen_ticks, 300);
    Entity* first = g_player;
    // A third call while a ship exists leaves g_player untouched.
    player_respawn();  // a ship exists: nothing
    EXPECT_EQ(g_player, first);
}

// The shown hull eases from 100 to 90 in one pass toward a hull of 50. The HUD gauge falls by only
// 1 and the pulse goes to -0.5. A hull within 1 of the shown value snaps to it.
TEST_F(Update, ShownValuesEaseAndTheShipsGaugesRiseAtOnceAndFallSlowly) {
    Entity* ship = body(g_slot_player, 100, 100, 32, 32, EF_PLAYER_SIDE | EF_DESTRUCTIBLE, 100, 50);
    g_player = ship;
    g_hud_hull_gauge = 100;
    ship->hull = 50;
    ent_process_all(1);
    EXPECT_FLOAT_EQ(ship->shown_hull, 90);
    EXPECT_FLOAT_EQ(g_hud_hull_gauge, 99);
    EXPECT_FLOAT_EQ(g_hud_hull_pulse, -0.5f);
    ship->hull = 90.5f;
    ent_process_all(1);
    EXPECT_FLOAT_EQ(ship->shown_hull, 90.5f);  // within 1: snapped
}

// With reload 2, three updates leave charge at 2. The life counts 4 to 1 over the same three
// updates, and the fourth update ends it.
TEST_F(Update, ChargeAndLifetime) {
    Entity* e = ent_create(nullptr, 0);
    e->weapon = 7;
    e->reload = 2;
    e->life = e->life_total = 4;
    ent_update(e);
    ent_update(e);
    ent_update(e);
    EXPECT_EQ(e->charge, 2);
    EXPECT_EQ(e->life, 1);
    ent_update(e);  // life reaches 0: dead and removed
    EXPECT_FALSE(listed(e));
}

// What the drawing decides without a window.
TEST_F(Update, DrawingCountdownsAndLifetimeAlpha) {
    // At (5, 5) with size 40 the drone is drawn as the main copy plus three wrap copies. Each
    // drawn copy counts hit_flash down while g_tick is nonzero, so it goes from 10 to 6. Drawing
    // also records last_frame and sets shape_dirty.
    Entity* e = body(g_slot_drone, 5, 5, 40, 40, kEnemy);
    e->hit_flash = 10;
    e->indicator_timer = 60;
    g_tick = 1;
    ent_draw(e, 0, 0, 0);  // three wrap copies near the corner: four counts
    EXPECT_EQ(e->hit_flash, 6);
    EXPECT_EQ(e->indicator_timer, 59);  // only the main drawing counts the indicator
    EXPECT_EQ(e->last_frame, animprops_frame(&e->anim));
    EXPECT_EQ(e->shape_dirty, 1);
    // With wrap off only one copy is drawn (6 to 5). With g_tick 0, nothing counts down.
    g_wrap_enabled = 0;
    ent_draw(e, 0, 0, 0);
    EXPECT_EQ(e->hit_flash, 5);
    g_tick = 0;
    ent_draw(e, 0, 0, 0);
    EXPECT_EQ(e->hit_flash, 5);
    // A projectile keeps full alpha at life 14 and starts fading at 13. EF_FADE_IN_OUT gives 0 at
    // full life, 1 at half and 0.5 at a quarter. A life_total of 0 gives 0 at life 0 and 1 at life
    // -1.
    Entity shot;
    shot.flags = EF_PROJECTILE;
    shot.life_total = 180;
    shot.life = 14;
    EXPECT_FLOAT_EQ(ent_life_alpha(&shot), 1);
    shot.life = 13;
    EXPECT_LT(ent_life_alpha(&shot), 1);
    Entity deco;
    deco.flags = EF_FADE_IN_OUT;
    deco.life_total = 100;
    deco.life = 100;
    EXPECT_FLOAT_EQ(ent_life_alpha(&deco), 0);
    deco.life = 50;
    EXPECT_FLOAT_EQ(ent_life_alpha(&deco), 1);
    deco.life = 25;
    EXPECT_FLOAT_EQ(ent_life_alpha(&deco), 0.5f);
    Entity zero;
    zero.life = 0;
    zero.life_total = 0;
    EXPECT_EQ(ent_life_alpha(&zero), 0);  // no 0/0
    zero.life = -1;
    EXPECT_EQ(ent_life_alpha(&zero), 1);
}

// The newest text is at the head. A 120-tick text is drawn 121 times. For the 480-tick text, alpha
// stays 1 through 240 ageing draws and drops on the 241st, and flash_draw(0) leaves ticks_left at
// 480 - 241 = 239.
TEST(FlashTexts, LifetimesRowsAndFading) {
    reset_world();
    FlashText* a = flash_add("first", 120);
    FlashText* b = flash_add("second", 4);
    EXPECT_EQ(g_flash_texts->data, b);  // the newest stands on top
    EXPECT_FLOAT_EQ(flash_alpha(b), 1);
    int draws_of_a = 0;
    while (count(g_flash_texts) > 0) {
        bool a_there = false;
        for (ListNode* n = g_flash_texts; n; n = n->next) a_there |= n->data == a;
        if (!a_there) break;
        ++draws_of_a;
        flash_draw(1);
    }
    EXPECT_EQ(draws_of_a, 121);  // drawn 121 times, the last at alpha 0
    FlashText* c = flash_add("long", 480);
    for (int i = 0; i < 240; ++i) flash_draw(1);
    EXPECT_FLOAT_EQ(flash_alpha(c), 1);
    flash_draw(1);
    EXPECT_LT(flash_alpha(c), 1);
    flash_draw(0);  // not ageing
    EXPECT_EQ(c->ticks_left, 239);
    // A null text is accepted and counted, and flash_remove(nullptr) is tolerated.
    flash_add(nullptr, 5);  // an empty text is a text
    EXPECT_EQ(count(g_flash_texts), 2);
    flash_remove(nullptr);
    flash_clear_all();
    EXPECT_EQ(g_flash_texts, nullptr);
}

// With orb_drops at 0, spawn_shield_orb queues nothing. spawn_debris puts a spark straight into
// the live list, copying the source's scratch1.
TEST(DropSpawners, NoOrbsWithoutOrbDropsAndFireworkSparks) {
    reset_world();
    Entity src;
    src.x = 10;
    src.orb_drops = 0;
    spawn_shield_orb(&src);
    EXPECT_EQ(g_entities_pending, nullptr);
    src.scratch1 = 2;
    spawn_debris(&src);
    ASSERT_NE(g_entities, nullptr);
    Entity* s = static_cast<Entity*>(g_entities->data);
    EXPECT_EQ(s->anim.anim, g_slot_cloud);
    EXPECT_EQ(s->width, 12u);
    EXPECT_EQ(s->state, static_cast<uint32_t>(ES_FIREWORK_SPARK));
    EXPECT_EQ(s->flags, static_cast<uint32_t>(EF_NO_COLLISION | EF_FADE_IN_OUT | EF_ADDITIVE));
    EXPECT_EQ(s->scratch1, 2);
    ent_clear_all();
}

}  // namespace
