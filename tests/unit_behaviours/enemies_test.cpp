// Behaviours of the common enemies and blocks: their cycles, checkpoints of motion and fire,
// and what they do while the ship is gone.
#include "beh_fixture.h"
#include "game/spawn.h"

using namespace behtest;

namespace {

// Fixture for enemy behaviours. Its helpers run only a behaviour's own update steps on one entity,
// so the tests can count the ticks of a cycle exactly without the rest of the world moving.
struct Enemies : BehTest {
    // The parts of the update that matter to a behaviour: the behaviour, the motion, the charge.
    static void tick(Entity* e) {
        ent_behave(e);
        ent_move(e);
        // Charge climbs by one per tick and stops at reload, so a weapon's fire rate in these
        // tests follows its reload. An entity with no weapon keeps its charge as it is.
        if (e->weapon && e->charge < e->reload) ++e->charge;
    }
    // Hostile shots made since the snapshot.
    static int shots_since(const Snapshot& s) {
        int n = 0;
        // A made entity counts only if it is both a projectile and on the hostile side, so puffs,
        // exhaust and other effects made in the same tick are left out.
        for (Entity* e : s.made()) n += (e->flags & EF_PROJECTILE) && (e->flags & EF_HOSTILE_SIDE);
        return n;
    }
    // Runs the spawner and returns the first entity in the live then pending lists with the given
    // state, or null when none has it. The tests check for null before using the result.
    static Entity* spawned(void (*spawner)(), uint32_t state) {
        spawner();
        for (Entity* e : all_entities())
            if (e->state == state) return e;
        return nullptr;
    }
    static int bursts_since(const Snapshot& s) {
        int n = 0;
        // Bursts are told apart from other effects by the g_slot_playere sprite at a width of 128.
        for (Entity* e : s.made()) n += e->anim.anim == g_slot_playere && e->width == 128;
        return n;
    }
};

}  // namespace

// Each difficulty gets a fresh world. The ship at x 300 and the drone at x 100 are exactly 200
// apart, which still counts as far, so thrust grows from 1 to 1.01. Moving the ship to 299 makes
// the gap 199, and thrust drops to 0.98. The turn per call is kQ/30 at difficulty 1 and kQ/5 above
// it, and only difficulty 3 adds 0.1 to vy.
TEST_F(Enemies, DroneBrakesInsideTwoHundredAndCirclesAtTheTopDifficulty) {
    for (int d = 1; d <= 3; ++d) {
        SCOPED_TRACE(d);
        reset_world();
        g_difficulty = static_cast<uint8_t>(d);
        Entity* p = ship(300, 100);
        Entity* e = enemy(100, 100, ES_DRONE, 32, 20);
        e->thrust = 1;
        e->max_speed = 2;
        ent_behave(e);  // exactly 200 away: speeds up
        EXPECT_FLOAT_EQ(e->thrust, 1.01f);
        EXPECT_FLOAT_EQ(e->max_speed, 2);
        EXPECT_NEAR(e->angle, kQ / (d == 1 ? 30 : 5), 1e-5);
        EXPECT_NEAR(e->vy, d == 3 ? 0.1f : 0, 1e-6);
        p->x = 299;
        ent_behave(e);
        EXPECT_FLOAT_EQ(e->thrust, 0.98f);
        // Without a ship the thrust still falls, from 0.98 to 0.97, and two exhaust particles are
        // still made.
        g_player = nullptr;
        Snapshot snap;
        ent_behave(e);
        EXPECT_FLOAT_EQ(e->thrust, 0.97f);
        EXPECT_EQ(snap.made().size(), 2u);  // the exhaust goes on
    }
}

// The fighter starts 300 to the left of the ship, and angle kQ points right. The 360th call sets
// scratch2 to 360 and turns the target away, a quarter turn behind the bearing to the ship. By
// call 720 scratch2 wraps to 0 and thrust is back at the max speed of 2.
TEST_F(Enemies, FighterAttacksRetreatsAndRestarts) {
    Entity* p = ship(400, 240);
    Entity* e = enemy(100, 240, ES_FIGHTER);
    ent_set_weapon(e, 7);
    e->max_speed = 2;
    for (int t = 1; t <= 359; ++t) ent_behave(e);
    EXPECT_NEAR(angle_diff(e->target_angle, kQ), 0, 1e-4);  // towards the ship on the right
    ent_behave(e);
    EXPECT_EQ(e->scratch2, 360);
    EXPECT_NEAR(angle_diff(e->target_angle, ent_angle_to(e, p) - kQ), 0, 1e-4);  // retreat: away
    for (int t = 361; t <= 720; ++t) ent_behave(e);
    EXPECT_EQ(e->scratch2, 0);
    EXPECT_FLOAT_EQ(e->thrust, 2);
}

// The ship sits 150 + 50d to the right, so it is 200, 250 or 300 away for d = 1, 2, 3, the chase
// range. At exactly that range the carrier drifts: thrust 1 × 0.98 and a 0.02 turn. One pixel
// closer it chases, and a thrust and top speed of 3 are cut to 2, 2.5 or 2.9 by difficulty.
TEST_F(Enemies, ArmouredCarrierChasesOnlyInsideItsRange) {
    for (int d = 1; d <= 3; ++d) {
        SCOPED_TRACE(d);
        reset_world();
        g_difficulty = static_cast<uint8_t>(d);
        ship(100 + 150 + 50 * d, 100);
        Entity* e = enemy(100, 100, ES_CARRIER_ARMOURED, 32, 32);
        e->thrust = e->max_speed = 1;
        ent_behave(e);  // exactly at the range: drifts
        EXPECT_FLOAT_EQ(e->thrust, 0.98f);
        EXPECT_FLOAT_EQ(e->angle, 0.02f);
        g_player->x -= 1;
        e->thrust = 3;
        e->max_speed = 3;
        ent_behave(e);
        float cap = d == 1 ? 2.0f : d == 2 ? 2.5f : 2.9f;
        EXPECT_FLOAT_EQ(e->thrust, cap);
        EXPECT_FLOAT_EQ(e->max_speed, cap);
    }
}

// Follows the zoomer's cycle tick by tick at difficulty 2. It aims through tick 299 with no shots
// and zero thrust, dashes from 300 to 359 at thrust 7, then brakes while firing until scratch2
// wraps to 0.
TEST_F(Enemies, ZoomerAimsDashesAndBrakesUntilBelowTwo) {
    g_difficulty = 2;
    ship(600, 240);
    Entity* e = spawned(spawn_zoomer, ES_ZOOMER);
    ASSERT_NE(e, nullptr);
    e->x = 100;
    e->y = 240;
    int fired_aim = 0, fired_dash = 0, fired_brake = 0, restart = -1;
    for (int t = 1; t <= 700 && restart < 0; ++t) {
        // A fresh snapshot each tick lets every shot be filed under the phase of the tick that
        // made it.
        Snapshot snap;
        tick(e);
        int n = shots_since(snap);
        if (t <= 299) fired_aim += n;
        else if (t <= 359) fired_dash += n;
        else fired_brake += n;
        if (t == 299) {
            EXPECT_FLOAT_EQ(e->thrust, 0);
        }
        if (t == 300 || t == 359) {
            EXPECT_FLOAT_EQ(e->thrust, 7);
        }
        // The restart is the first tick after 360 at which the cycle counter is 0 again. Finding
        // it also ends the loop.
        if (t > 360 && e->scratch2 == 0) restart = t;
    }
    EXPECT_EQ(fired_aim, 0);
    EXPECT_GE(fired_dash, 2);   // weapon 10 every 30 ticks
    EXPECT_GE(fired_brake, 4);  // and on while braking
    // 7 - 0.03 k < 2 first at k = 167: the tick 360 + 166.
    EXPECT_NEAR(restart, 526, 1);
    // The restart leaves thrust and top speed at 2.
    EXPECT_FLOAT_EQ(e->thrust, 2);
    EXPECT_FLOAT_EQ(e->max_speed, 2);
}

// Each row gives a spawner, its state, the first and last tick of its dash, and the full cycle
// length. The cycle runs once per difficulty on a fresh world.
TEST_F(Enemies, DashersKeepTheirCycleLengths) {
    struct Cycle {
        void (*spawner)();
        uint32_t state;
        int dash_from, dash_to, length;
    } cycles[] = {{spawn_bee, ES_BEE, 300, 359, 660},
                  {spawn_dfly, ES_DFLY, 300, 479, 480},
                  {spawn_snowman, ES_SNOWMAN, 300, 499, 630}};
    for (const Cycle& c : cycles) {
        for (int d = 1; d <= 3; ++d) {
            SCOPED_TRACE(testing::Message() << c.state << " d " << d);
            reset_world();
            g_difficulty = static_cast<uint8_t>(d);
            ship(320, 240);
            Entity* e = spawned(c.spawner, c.state);
            ASSERT_NE(e, nullptr);
            for (int t = 1; t <= c.length; ++t) {
                tick(e);
                // Each tick the ship is put back at the centre, so every run aims at the same
                // point.
                g_player->x = 320;
                g_player->y = 240;
                if (t == c.dash_from || t == c.dash_to) {
                    // Dash speed is difficulty + 5, giving 6, 7 or 8 at both ends of the dash
                    // window.
                    EXPECT_FLOAT_EQ(e->thrust, d + 5) << t;
                    EXPECT_FLOAT_EQ(e->max_speed, d + 5) << t;
                }
                if (t == c.dash_from - 1 && c.state == ES_SNOWMAN) {
                    EXPECT_FLOAT_EQ(e->thrust, 0);
                }
                // scratch2 counts the ticks of the cycle and equals t on every tick but the last,
                // where it wraps to 0. For example, the bee reads 659 at t 659 and 0 at t 660.
                if (t < c.length) {
                    EXPECT_EQ(e->scratch2, t);
                }
            }
            EXPECT_EQ(e->scratch2, 0);
        }
    }
}

// Weapon 19 fires from a bee 400 to the left of the ship over one 240-tick cycle. The ship is held
// at x 500, and the dash runs at thrust 7 by tick 120. 240 / 55 truncates to 4, so 12 shots are
// expected.
TEST_F(Enemies, HiveBeeFiresThroughoutItsCycle) {
    Entity* p = ship(500, 240);
    Entity* e = enemy(100, 240, ES_HIVE_BEE, 35, 56);
    ent_set_weapon(e, 19);
    Snapshot snap;
    for (int t = 1; t <= 240; ++t) {
        tick(e);
        p->x = 500;
        if (t == 120) {
            EXPECT_FLOAT_EQ(e->thrust, 7);
        }
    }
    EXPECT_EQ(e->scratch2, 0);
    EXPECT_EQ(shots_since(snap), 3 * (240 / 55));  // three shots per reload of 55 at d = 2
}

// Runs the snowman's cycle to the end of its dash, then checks the 130 standing ticks from 500 to
// 629.
TEST_F(Enemies, SnowmanPuffsOnEvenChargesWhileStanding) {
    ship(320, 240);
    Entity* e = spawned(spawn_snowman, ES_SNOWMAN);
    ASSERT_NE(e, nullptr);
    for (int t = 1; t <= 499; ++t) tick(e);
    EXPECT_EQ(e->charge, 1);  // held at 0 by the dash, then counted once
    int puffs = 0, shots = 0, first_puff = -1;
    for (int t = 500; t <= 629; ++t) {
        Snapshot snap;
        tick(e);
        for (Entity* m : snap.made()) {
            // A puff is recognised by width 10, the g_slot_zeroc sprite and a life of 20. It does
            // no contact damage and appears within 61 of the snowman's centre.
            if (m->width == 10 && m->anim.anim == g_slot_zeroc && m->life == 20) {
                ++puffs;
                if (first_puff < 0) first_puff = t;
                EXPECT_FLOAT_EQ(m->contact_damage, 0);
                EXPECT_LE(ent_distance(m, e), 61);
            }
            if (m->state == ES_ICE_SHOT) ++shots;
        }
        EXPECT_FLOAT_EQ(e->thrust, 0);
    }
    // The first puff comes on tick 501, one tick after standing starts. The bound of 56 to 69
    // puffs brackets about half of the 130 standing ticks.
    EXPECT_EQ(first_puff, 501);
    EXPECT_EQ(shots, 2 * 12);  // weapon 30 twice in 130 ticks (reload 60)
    EXPECT_GT(puffs, 55);
    EXPECT_LT(puffs, 70);
}

// Samples the starfish at fixed ticks over 720. It has weapon 16 at tick 1 with charge already at
// 1, top speed 3 at tick 360, and weapon 18 with reload 5 by tick 480. scratch2 ends at 0 on tick
// 720.
TEST_F(Enemies, StarfishChangesWeaponsByPhase) {
    ship(320, 240);
    Entity* e = spawned(spawn_starfish, ES_STARFISH);
    ASSERT_NE(e, nullptr);
    int volleys = 0;
    for (int t = 1; t <= 720; ++t) {
        Snapshot snap;
        tick(e);
        g_player->x = 320;
        if (t == 1) {
            EXPECT_EQ(e->weapon, 16);
            EXPECT_EQ(e->charge, 1);
        }
        if (t == 480) {
            EXPECT_EQ(e->weapon, 18);
            EXPECT_EQ(e->reload, 5);
        }
        if (t == 360) {
            EXPECT_FLOAT_EQ(e->max_speed, 3);
        }
        // A volley is a tick that makes exactly five hostile shots. Only ticks before the switch
        // to weapon 18, seen at tick 480, are counted.
        if (t <= 479 && shots_since(snap) == 5) ++volleys;
    }
    EXPECT_EQ(volleys, 3);  // at 120, 240 and 360
    EXPECT_EQ(e->scratch2, 0);
}

// The captureless lambda converts to the void(*)() that spawned() takes. Only the behaviour runs,
// so the bubble does not move, and after 239 calls it faces -kQ.
TEST_F(Enemies, BubbleJumpsOffEvery240Ticks) {
    ship(320, 240);
    Entity* e = spawned([] { spawn_bubble(); }, ES_BUBBLE);
    ASSERT_NE(e, nullptr);
    for (int t = 1; t <= 239; ++t) ent_behave(e);
    EXPECT_FLOAT_EQ(e->angle, -kQ);
    // Velocity is cleared before the 240th call, so any velocity afterwards comes from the jump
    // itself.
    e->vx = e->vy = 0;
    ent_behave(e);
    EXPECT_EQ(e->scratch2, 0);
    EXPECT_TRUE(e->vx != 0 || e->vy != 0);
    EXPECT_LE(std::fabs(e->vx), 200);
    float x0 = e->x, y0 = e->y;
    // One move after the jump shifts the bubble by at most its top speed of 3, however large the
    // jump velocity.
    ent_move(e);
    EXPECT_LE(std::hypot(e->x - x0, e->y - y0), 3.001f);  // capped at its top speed
}

// The cloud starts as cloudb. The 360th tick switches it to cloudc and makes six bursts, and the
// 721st tick switches it back with scratch2 at 0. 400 more ticks then put it back inside the
// cloudc charge for the lost-ship case.
TEST_F(Enemies, CloudChargesAsCloudcAndBurstsBack) {
    ship(320, 240);
    Entity* e = spawned(spawn_cloud_enemy, ES_CLOUD_ENEMY);
    ASSERT_NE(e, nullptr);
    for (int t = 1; t <= 359; ++t) tick(e);
    EXPECT_EQ(e->anim.anim, g_slot_cloudb);
    Snapshot burst;
    tick(e);
    EXPECT_EQ(e->anim.anim, g_slot_cloudc);
    EXPECT_EQ(bursts_since(burst), 6);
    for (int t = 361; t <= 720; ++t) tick(e);
    EXPECT_EQ(e->anim.anim, g_slot_cloudc);
    tick(e);
    EXPECT_EQ(e->anim.anim, g_slot_cloudb);
    EXPECT_EQ(e->scratch2, 0);
    // Charging when the ship is lost: back to cloudb at once, with a burst.
    for (int t = 1; t <= 400; ++t) tick(e);
    EXPECT_EQ(e->anim.anim, g_slot_cloudc);
    g_player = nullptr;
    Snapshot lost;
    tick(e);
    EXPECT_EQ(e->anim.anim, g_slot_cloudb);
    EXPECT_EQ(e->scratch2, 0);
    EXPECT_EQ(bursts_since(lost), 6);
}

// The wow stays at x 10 for 359 calls, and the 360th moves it and resets scratch2. That call
// leaves two harmless wowc flashes of width 128 and one wow-sprite ghost at the old x. The new
// place has x from 0 up to 640 and y below 480.
TEST_F(Enemies, WowTeleportsEvery360Ticks) {
    ship(320, 240);
    Entity* e = spawned(spawn_wow, ES_WOW);
    ASSERT_NE(e, nullptr);
    e->x = 10;
    e->y = 10;
    for (int t = 1; t <= 359; ++t) ent_behave(e);
    EXPECT_FLOAT_EQ(e->x, 10);
    Snapshot snap;
    ent_behave(e);
    EXPECT_EQ(e->scratch2, 0);
    int flashes = 0, ghosts = 0;
    for (Entity* m : snap.made()) {
        if (m->anim.anim == g_slot_wowc && m->width == 128) {
            ++flashes;
            EXPECT_FLOAT_EQ(m->contact_damage, 0);
        }
        if (m->anim.anim == g_slot_wow) {
            ++ghosts;
            EXPECT_FLOAT_EQ(m->x, 10);
        }
    }
    EXPECT_EQ(flashes, 2);
    EXPECT_EQ(ghosts, 1);
    EXPECT_GE(e->x, 0);
    EXPECT_LT(e->x, 640);
    EXPECT_LT(e->y, 480);
}

// The shard hovers with zero thrust for 239 ticks and dashes at thrust 6 on tick 240. Setting
// charge to reload and hit_flash to 10 then makes the next call react to the hit.
TEST_F(Enemies, ShardHoversDashesAndAnswersHits) {
    ship(320, 240);
    Entity* e = spawned(spawn_shard, ES_SHARD);
    ASSERT_NE(e, nullptr);
    for (int t = 1; t <= 239; ++t) tick(e);
    EXPECT_FLOAT_EQ(e->thrust, 0);
    tick(e);
    EXPECT_FLOAT_EQ(e->thrust, 6);
    // A hit stops the dash and answers with a shot at the ship once charged.
    e->charge = e->reload;
    e->hit_flash = 10;
    float kept = e->angle;
    Snapshot snap;
    ent_behave(e);
    EXPECT_EQ(e->scratch2, 0);
    EXPECT_FLOAT_EQ(e->angle, kept);
    auto made = snap.made();
    Entity* shot = nullptr;
    for (Entity* m : made)
        if (m->state == ES_ZERO_SHOT) shot = m;
    ASSERT_NE(shot, nullptr);
    // The answering shot's angle is the bearing to the ship plus kQ, a quarter turn on from
    // ent_angle_to's result.
    EXPECT_NEAR(shot->angle, ent_angle_to(e, g_player) + kQ, 1e-4);
    ent_behave(e);
    EXPECT_FLOAT_EQ(e->thrust, 0);  // back to hovering
    // Without a ship it keeps turning on the spot.
    g_player = nullptr;
    e->hit_flash = 0;
    // With no ship and no flash, 300 calls keep thrust at 0 while it turns on the spot.
    for (int t = 0; t < 300; ++t) ent_behave(e);
    EXPECT_FLOAT_EQ(e->thrust, 0);
}

// The four wall blocks share a 600-tick param, and no ship is needed. Nothing turns for 599 calls.
// On the 600th, with g_phase 1, C turns by 1 + 4.712389 and D by 1 + 2.356194, while A stays
// within 0.78 and B within 0.39 of the old target. param stays 600.
TEST_F(Enemies, BlocksTurnEvery600TicksAndBlockEEveryTick) {
    void (*walls[])() = {spawn_wall_blocka, spawn_wall_blockb, spawn_wall_blockc, spawn_wall_blockd};
    uint32_t states[] = {ES_BLOCK_A, ES_BLOCK_B, ES_BLOCK_C, ES_BLOCK_D};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(states[i]);
        reset_world();
        g_player = nullptr;  // not needed
        Entity* e = spawned(walls[i], states[i]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->param, 600);
        float t0 = e->target_angle;
        for (int t = 1; t <= 599; ++t) ent_behave(e);
        EXPECT_NEAR(angle_diff(e->target_angle, t0), 0, 1e-4);
        float before = e->target_angle;
        g_phase = 1;
        ent_behave(e);
        EXPECT_EQ(e->param, 600);
        if (states[i] == ES_BLOCK_C) {
            EXPECT_NEAR(angle_diff(e->target_angle, before + 1 + 4.712389f), 0, 1e-3);
        }
        if (states[i] == ES_BLOCK_D) {
            EXPECT_NEAR(angle_diff(e->target_angle, before + 1 + 2.356194f), 0, 1e-3);
        }
        if (states[i] == ES_BLOCK_A) {
            EXPECT_LE(std::fabs(angle_diff(e->target_angle, before)), 0.78f);
        }
        if (states[i] == ES_BLOCK_B) {
            EXPECT_LE(std::fabs(angle_diff(e->target_angle, before)), 0.39f);
        }
    }
    reset_world();
    // Block E turns its target by 0.01 on each call and leaves its param as it was.
    Entity* e = spawned(spawn_wall_blocke, ES_BLOCK_E);
    ASSERT_NE(e, nullptr);
    int32_t param = e->param;
    float before = e->target_angle;
    ent_behave(e);
    EXPECT_NEAR(angle_diff(e->target_angle, before), 0.01f, 1e-5);
    EXPECT_EQ(e->param, param);
}

// Six spawners plus the bubble run 100 ticks with no ship. Each scratch2 is still 0 afterwards, so
// none of these cycles counts while the ship is gone.
TEST_F(Enemies, CountersStandWhileTheShipIsGone) {
    g_player = nullptr;
    void (*spawners[])() = {spawn_zoomer, spawn_bee, spawn_dfly, spawn_snowman, spawn_starfish, spawn_wow};
    for (auto sp : spawners) sp();
    spawn_bubble();
    std::vector<Entity*> all = all_entities();
    for (int t = 0; t < 100; ++t)
        for (Entity* e : all) tick(e);
    for (Entity* e : all) EXPECT_EQ(e->scratch2, 0) << e->state;
}

// scratch2 500 places the minion in its standing stretch, which the snowman test shows as 500 to
// 629. Its zeroc puffs of width 10 reach beyond 10 but at most 30 from it, against 61 for the full
// snowman.
TEST_F(Enemies, SnowmanMinionPuffsCloserAndTheTargetDroneOnlyFires) {
    ship(320, 240);
    Entity* m = spawn_snowman_minion();
    ASSERT_NE(m, nullptr);
    m->x = 100;
    m->y = 100;
    m->scratch2 = 500;  // standing
    m->charge = 0;
    double far = 0;
    for (int t = 0; t < 100; ++t) {
        Snapshot snap;
        tick(m);
        for (Entity* p : snap.made())
            if (p->anim.anim == g_slot_zeroc && p->width == 10) far = std::max(far, double(ent_distance(p, m)));
    }
    EXPECT_GT(far, 10);
    EXPECT_LE(far, 30);
    // The fully charged target drone fires one shot and empties its charge in a single call, yet
    // keeps its angle and its thrust of 1.
    Entity* target = enemy(500, 400, ES_TARGET_DRONE);
    ent_set_weapon(target, 7);
    target->thrust = target->max_speed = 1;
    target->charge = target->reload;
    float angle = target->angle;
    Snapshot snap;
    ent_behave(target);
    EXPECT_EQ(target->charge, 0);
    EXPECT_EQ(shots_since(snap), 1);
    EXPECT_FLOAT_EQ(target->angle, angle);
    EXPECT_FLOAT_EQ(target->thrust, 1);
}
