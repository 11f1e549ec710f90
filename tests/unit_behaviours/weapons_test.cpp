// Weapons: what each weapon creates at each difficulty, reloads, the EMP hold, the Tesla Cannon
// and its chain, the Void Blaster, Porcupine generations.
#include <algorithm>

#include "beh_fixture.h"
#include "game/screen.h"

using namespace behtest;

namespace {

// Base sets where a case's angles are measured from. REL_A means the shooter's facing of 0.3. AIM
// means the angle to the ship plus kQ. ABSOLUTE means 0. RANDOM means the first shot's own angle,
// which is the only way to compare a volley that starts at a random facing.
enum Base { REL_A, AIM, ABSOLUTE, RANDOM };

// Describes one enemy weapon. For difficulty d, reload is reload0 + reload_d * d, max speed is
// speed0 + speed_d * d, and contact damage is damage0 + damage_d * d. For example, weapon 29 at d
// 3 reloads in 200 - 120 = 80 ticks. Shots are recognised by sprite, state and life_total
// together.
struct WeaponCase {
    int id;
    int reload0, reload_d;     // reload = reload0 + reload_d * d
    int count;                 // shots made (0: by difficulty, weapon 24)
    Animation** sprite;
    float speed0, speed_d;     // max_speed
    float damage0, damage_d;
    int life;
    uint32_t state;
    bool pending;
    Base base;
    std::vector<float> angles;  // facings of the shots in creation order, from the base
    bool muzzle;
};

// Returns n angles spaced by step, starting at first. For example, steps(12, 0.3f, -1.8f) spreads
// from -1.8 to 1.5, and steps(3, 2.0933f) gives 0, 2.0933 and 4.1867.
std::vector<float> steps(int n, float step, float first = 0) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(first + i * step);
    return v;
}

// Weapon 24 has a count of 0 and no angles, because its volley depends on difficulty and the test
// builds it there.
std::vector<WeaponCase> cases() {
    return {
        {7, 35, 5, 1, &g_slot_shot_e1f, 2, 0.5f, 2, 1, 180, ES_NONE, false, REL_A, {0}, true},
        {8, 240, 0, 1, &g_slot_tritonc, 8, 0, 60, 0, 240, ES_MEGABLAST, true, REL_A, {0}, true},
        {9, 240, 0, 32, &g_slot_shot_e1f, 2, 0.5f, 2, 1, 180, ES_NONE, false, REL_A, steps(32, 0.1963495f), true},
        {10, 30, 0, 1, &g_slot_shot_e1f, 0, 0, 2, 1, 180, ES_NONE, false, REL_A, {0}, true},
        {11, 240, 0, 4, &g_slot_jorc, 8, 0, 20, 0, 240, ES_JOR_SHOT, true, REL_A, {0, kQ, kPi, -kQ}, true},
        {12, 240, 0, 3, &g_slot_zerocc, 4, 0, 40, 0, 240, ES_ZERO_BLAST, false, REL_A, {0, -0.3f, 0.3f}, true},
        {13, 60, 0, 1, &g_slot_zeroc, 3, 0.5f, 10, 0, 280, ES_ZERO_SHOT, false, REL_A, {0}, true},
        {14, 240, 0, 12, &g_slot_zeroc, 3, 0.5f, 2, 1, 280, ES_ZERO_SHOT, false, REL_A, steps(12, 0.3f, -1.8f), true},
        {15, 90, 0, 1, &g_slot_bubblec, 3, 0.5f, 10, 0, 280, ES_BUBBLE_SHOT, false, AIM, {0}, false},
        {16, 40, 0, 5, &g_slot_starfishc, 3, 0.5f, 2, 1, 180, ES_NONE, false, REL_A, steps(5, 1.2566368f), true},
        {17, 5, 0, 1, &g_slot_starfishc, 3, 0.5f, 2, 2, 20, ES_STARFISH_BURST, false, REL_A, {-kPi}, true},
        {18, 5, 0, 5, &g_slot_starfishc, 5, 0.5f, 2, 1, 30, ES_NONE, false, REL_A, steps(5, 1.2566368f), true},
        {19, 45, 5, 3, &g_slot_shot_e1f, 2, 0.5f, 2, 1, 180, ES_NONE, false, REL_A, {0, 0.4f, -0.4f}, true},
        {20, 40, 0, 3, &g_slot_shot_e1f, 2, 0.5f, 2, 1, 180, ES_NONE, false, AIM, {0, -0.2f, 0.2f}, false},
        {21, 120, 0, 1, &g_slot_wowc, 3, 0.5f, 20, 0, 280, ES_WOW_SHOT, true, AIM, {0}, true},
        {22, 15, 0, 1, &g_slot_shot_e1f, 3, 0.5f, 5, 5, 280, ES_NONE, false, REL_A, {kQ}, false},
        {23, 600, 0, 1, &g_slot_pearlc, 2, 0.5f, 25, 15, 280, ES_PEARL_BIG_SHOT, false, REL_A, {kQ}, false},
        {24, 600, 0, 0, &g_slot_pearlc, 2, 0.5f, 15, 10, 280, ES_PEARL_SHOT, false, REL_A, {}, false},
        {25, 120, 0, 8, &g_slot_devac, 2, 0.5f, 5, 5, -1, ES_DEVA_SHOT, true, ABSOLUTE, steps(8, 0.785398f), false},
        {26, 240, 0, 2, &g_slot_harrierc, 4, 0, 10, 0, 180, ES_HARRIER_MISSILE, false, REL_A, {0, 0}, false},
        {27, 140, -20, 1, &g_slot_pearlc, 2, 0.5f, 25, 15, 280, ES_PEARL_AIMED_SHOT, true, REL_A, {kQ}, false},
        {28, 240, 0, 1, &g_slot_freyac, 0, 0, 0, 0, 999, ES_FREYA_STRIKE, false, ABSOLUTE, {0}, false},
        {29, 200, -40, 1, &g_slot_pearlc, 2, 0.5f, 25, 15, 280, ES_PEARL_AIMED_SHOT, true, REL_A, {kQ}, false},
        {30, 60, 0, 12, &g_slot_zeroc, 3, 0.5f, 10, 0, 180, ES_ICE_SHOT, false, ABSOLUTE,
         steps(12, 0.5233333333333333f), true},
        {31, 60, 0, 3, &g_slot_zeroc, 3, 0.5f, 10, 0, 180, ES_ICE_SHOT, false, ABSOLUTE,
         steps(3, 2.0933333333333333f), true},
        {32, 240, 0, 1, &g_slot_harrierc, 3, 0, 10, 0, 180, ES_HARRIER_MISSILE, false, REL_A, {0}, false},
        {33, 240, 0, 4, &g_slot_tritonc, 8, 0, 60, 0, 240, ES_MEGABLAST, true, RANDOM, steps(4, 1.57f), true},
        {34, 240, 0, 1, &g_slot_tritonc, 8, 0, 60, 0, 240, ES_MEGABLAST, true, REL_A, {0}, true},
    };
}

struct Weapons : BehTest {};

// A hostile shooter at (320, 240) facing 0.3, the ship at (500, 300), a boss at (100, 100).
Entity* shooter() {
    Entity* s = body(g_enemy_slots[1], 320, 240, 40, 40, EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_HOSTILE_UNIT, 100);
    s->angle = s->target_angle = 0.3f;
    // The shape is refreshed after the facing is set, so the nose offsets used for shot placement
    // match the facing of 0.3.
    ent_refresh_shape(s);
    return s;
}

// Flags a muzzle flash, told apart by its ES_GROW state, a width of 10 and the playere sprite, so
// it is never mistaken for a shot.
bool is_muzzle(const Entity* e) { return e->state == ES_GROW && e->width == 10 && e->anim.anim == g_slot_playere; }

}  // namespace

TEST_F(Weapons, EveryEnemyWeaponFiresItsVolleyAtEveryDifficulty) {
    for (const WeaponCase& w : cases()) {
        for (int d = 1; d <= 3; ++d) {
            SCOPED_TRACE(testing::Message() << "weapon " << w.id << " d " << d);
            reset_world();
            fill_extra_slots();
            g_difficulty = static_cast<uint8_t>(d);
            g_emp_timer = 0;
            // Setting the boss's warning flag before each volley shows which weapons clear it.
            g_boss_charging = 1;
            Entity* player = ship(500, 300);
            Entity* boss = body(g_slot_pearl, 100, 100, 106, 104, EF_HOSTILE_SIDE | EF_DESTRUCTIBLE, 1000);
            boss->angle = 0.7f;
            g_boss = boss;
            Entity* s = shooter();
            ent_set_weapon(s, static_cast<uint8_t>(w.id));
            ASSERT_EQ(s->weapon, w.id);
            EXPECT_EQ(s->reload, w.reload0 + w.reload_d * d);
            EXPECT_EQ(ent_fire(s), 0) << "fires only with a full charge";
            // Charge is raised to reload by hand; the shooter's own update would normally count it
            // up.
            s->charge = s->reload;
            Snapshot snap;
            ASSERT_EQ(ent_fire(s), 1);
            // Weapon 25 leaves the charge at -120, so its next volley waits 120 ticks beyond the
            // reload.
            EXPECT_EQ(s->charge, w.id == 25 ? -120 : 0);
            std::vector<Entity*> shots;
            int muzzles = 0;
            // Any other entity the volley makes, such as a puff, matches neither the muzzle test
            // nor the row's sprite, state and life_total, and is ignored.
            for (Entity* e : snap.made()) {
                if (is_muzzle(e)) ++muzzles;
                else if (e->anim.anim == *w.sprite && e->state == w.state && e->life_total == w.life) shots.push_back(e);
            }
            // Weapon 24 fires one, two or three shots at difficulty 1, 2 or 3.
            int count = w.count ? w.count : (d == 1 ? 1 : d == 2 ? 2 : 3);
            ASSERT_EQ(static_cast<int>(shots.size()), count);
            EXPECT_EQ(muzzles, w.muzzle ? 1 : 0);
            // Live shots are pushed at the head, so the list holds them newest first.
            std::reverse(shots.begin(), shots.end());
            // Under REL_A the base is 0.3, so weapon 19's shots are expected at 0.3, 0.7 and -0.1.
            float base = w.base == AIM ? ent_angle_to(s, player) + kQ : w.base == REL_A ? 0.3f : 0;
            if (w.base == RANDOM) base = shots[0]->angle;
            std::vector<float> angles = w.angles;
            // Weapon 24's angles are {0} at d 1, {0.4, -0.4} at d 2, and {0, 0.4, -0.4} at d 3,
            // all measured from the REL_A base.
            if (w.id == 24) {
                if (d != 2) angles.push_back(0);
                if (d >= 2) angles.insert(angles.end(), {0.4f, -0.4f});
            }
            for (int i = 0; i < count; ++i) {
                Entity* e = shots[i];
                EXPECT_EQ(e->pending, w.pending ? 1 : 0);
                // angle_diff compares the angles across the wrap, so 2π and 0 count as equal.
                EXPECT_NEAR(angle_diff(e->angle, base + angles[i]), 0, 1e-4) << "shot " << i;
                EXPECT_EQ(e->angle, e->target_angle);
                EXPECT_FLOAT_EQ(e->max_speed, w.speed0 + w.speed_d * d);
                EXPECT_FLOAT_EQ(e->contact_damage, w.damage0 + w.damage_d * d);
                EXPECT_EQ(e->life, w.life);
                // Only the side bits are masked: every shot must be hostile and none may be on the
                // player's side.
                EXPECT_EQ(e->flags & (EF_PLAYER_SIDE | EF_HOSTILE_SIDE), static_cast<uint32_t>(EF_HOSTILE_SIDE));
            }
            // Where they start.
            Entity* e = shots[0];
            // Spawn point by weapon. Weapons 22 to 24 start at the boss, 28 at the ship, 27 and 29
            // 70 above the shooter, 25 20 above it, and 7, 8 and 19 at its nose. Weapon 17 is
            // checked only on x, behind the nose. Weapon 26 is checked in its own test, and every
            // other weapon starts at the shooter's centre.
            if (w.id == 22 || w.id == 23 || w.id == 24) {
                EXPECT_FLOAT_EQ(e->x, boss->x);
                EXPECT_FLOAT_EQ(e->y, boss->y);
            } else if (w.id == 28) {
                EXPECT_FLOAT_EQ(e->x, player->x);
                EXPECT_FLOAT_EQ(e->y, player->y);
                EXPECT_EQ(e->flags, 0x1012u);
            } else if (w.id == 27 || w.id == 29) {
                EXPECT_FLOAT_EQ(e->y, s->y - 70);
            } else if (w.id == 25) {
                EXPECT_FLOAT_EQ(e->y, s->y - 20);
                EXPECT_FLOAT_EQ(e->hull, 10);
                EXPECT_EQ(e->flags, 0x1006u);
            } else if (w.id == 7 || w.id == 8 || w.id == 19) {
                EXPECT_FLOAT_EQ(e->x, s->x + s->nose_dx);
                EXPECT_FLOAT_EQ(e->y, s->y + s->nose_dy);
            } else if (w.id == 17) {
                EXPECT_FLOAT_EQ(e->x, s->x - s->nose_dx);
            } else if (w.id != 26) {
                EXPECT_FLOAT_EQ(e->x, s->x);
                EXPECT_FLOAT_EQ(e->y, s->y);
            }
            // The charged weapons end the boss's warning; 34 leaves it.
            bool clears = w.id == 8 || w.id == 11 || w.id == 12 || w.id == 23 || w.id == 24 || w.id == 28 || w.id == 33;
            // Seven weapons clear the boss's warning; every other one must leave it at 1.
            EXPECT_EQ(g_boss_charging, clears ? 0 : 1);
            ent_clear_all();
            // Clearing the boss keeps it from leaking into the next case's world.
            g_boss = nullptr;
        }
    }
}

TEST_F(Weapons, TheTwoMissilesOfWeapon26FlankTheShooter) {
    Entity* s = shooter();
    s->thrust = 1.5f;
    s->max_speed = 2;
    ent_set_weapon(s, 26);
    s->charge = s->reload;
    Snapshot snap;
    ent_fire(s);
    auto made = snap.made();
    ASSERT_EQ(made.size(), 2u);
    // The missiles sit on the shooter's facing line: one 50 ahead of (320, 240) and one 30 behind,
    // the latter with the shooter's thrust and param 1.
    float c = std::cos(0.3f), sn = std::sin(0.3f);
    EXPECT_FLOAT_EQ(made[1]->x, 320 + 50 * c);
    EXPECT_FLOAT_EQ(made[1]->y, 240 + 50 * sn);
    EXPECT_FLOAT_EQ(made[0]->x, 320 - 30 * c);
    EXPECT_FLOAT_EQ(made[0]->thrust, 1.5f);
    EXPECT_EQ(made[0]->param, 1);
    // A hostile shooter's volley does not count towards the player's shot total.
    EXPECT_EQ(g_shots_fired, 0);  // not the player's
}

TEST_F(Weapons, WeaponsThatNeedAShipOrABossHoldTheirChargeWithoutOne) {
    // 15 and 21 need a ship, 22 a boss: only the muzzle flash, the charge stays full.
    for (int id : {15, 21, 22, 23, 27, 28}) {
        SCOPED_TRACE(id);
        reset_world();
        g_player = nullptr;
        g_boss = nullptr;
        Entity* s = shooter();
        ent_set_weapon(s, static_cast<uint8_t>(id));
        s->charge = s->reload;
        Snapshot snap;
        EXPECT_EQ(ent_fire(s), 1);
        EXPECT_EQ(s->charge, s->reload);
        auto made = snap.made();
        // Each weapon still returns 1 and keeps a full charge. Weapons 15, 21 and 22 show only
        // their muzzle flash; weapons 23, 27 and 28 make nothing at all.
        bool muzzle_only = id == 15 || id == 21 || id == 22;
        ASSERT_EQ(made.size(), muzzle_only ? 1u : 0u);
        if (muzzle_only) {
            EXPECT_TRUE(is_muzzle(made[0]));
        }
    }
    // 20 restarts its charge without a ship and makes nothing.
    reset_world();
    Entity* s = shooter();
    ent_set_weapon(s, 20);
    s->charge = s->reload;
    Snapshot snap;
    EXPECT_EQ(ent_fire(s), 1);
    // Weapon 20 empties its charge with nothing to aim at, so it must reload before it can try
    // again.
    EXPECT_EQ(s->charge, 0);
    EXPECT_TRUE(snap.made().empty());
}

TEST_F(Weapons, WeaponChoiceAndUnknownIds) {
    Entity* p = ship(100, 100);
    g_weapon_owned[0] = 1;
    // Ownership is indexed by id - 1, so g_weapon_owned[0] unlocks weapon 1.
    ent_set_weapon(p, 1);
    EXPECT_EQ(p->weapon, 1);
    EXPECT_EQ(p->reload, 10);
    p->charge = 7;
    g_hud_weapon_bar_state = 0;
    ent_set_weapon(p, 4);  // not owned: only the bar slides in
    EXPECT_EQ(g_hud_weapon_bar_state, 1);
    EXPECT_EQ(p->weapon, 1);
    EXPECT_EQ(p->charge, 7);
    ent_set_weapon(p, 1);  // the same weapon: the charge goes on
    EXPECT_EQ(p->charge, 7);
    // An id of 35 is past the table. The weapon falls to 0 and the reload stays at the previous
    // value of 10.
    ent_set_weapon(p, 35);
    EXPECT_EQ(p->weapon, 0);
    EXPECT_EQ(p->reload, 10);
    // Weapon 0 with a full charge fires nothing and touches no tutorial goal.
    p->charge = p->reload = 0;
    g_frame_fn = screen_tutorial;
    g_tutorial_step = 5;
    Snapshot snap;
    EXPECT_EQ(ent_fire(p), 1);
    EXPECT_TRUE(snap.made().empty());
    for (int g : g_tutorial_goals) EXPECT_EQ(g, 0);
    ent_set_weapon(nullptr, 3);  // nothing happens
}

TEST_F(Weapons, PlayerGunsAndTheirShotCounts) {
    Entity* p = ship(320, 240);
    p->thrust = 0;
    for (auto& o : g_weapon_owned) o = 1;
    struct Gun {
        // id is the gun; shots is what it makes apart from the muzzle flash; counted is the rise
        // in g_shots_fired; the last three fields are the expected sprite, max speed and damage.
        int id, shots, counted;
        Animation** sprite;
        float speed, damage;
    } guns[] = {{1, 1, 1, &g_slot_shot_a, 3, 1}, {2, 3, 3, &g_slot_shot_a, 3, 1},
                {3, 1, 1, &g_slot_shot_b, 3, 2}, {4, 1, 1, &g_slot_shot_c, 5, 15}};
    for (const Gun& g : guns) {
        SCOPED_TRACE(g.id);
        g_shots_fired = 0;
        ent_set_weapon(p, static_cast<uint8_t>(g.id));
        // Player reloads come from g_weapon_reload at index id - 1.
        EXPECT_EQ(p->reload, g_weapon_reload[g.id - 1]);
        p->charge = p->reload;
        Snapshot snap;
        ASSERT_EQ(ent_fire(p), 1);
        EXPECT_EQ(g_shots_fired, g.counted);
        int shots = 0;
        for (Entity* e : snap.made()) {
            if (is_muzzle(e)) continue;
            ++shots;
            EXPECT_EQ(e->anim.anim, *g.sprite);
            EXPECT_FLOAT_EQ(e->max_speed, g.speed);
            EXPECT_FLOAT_EQ(e->contact_damage, g.damage);
            EXPECT_EQ(e->life, 180);
            EXPECT_EQ(e->flags & EF_PLAYER_SIDE, static_cast<uint32_t>(EF_PLAYER_SIDE));
            if (g.id == 3) {
                EXPECT_EQ(e->param, 30);
            }
            if (g.id == 4) {
                EXPECT_EQ(e->flags, 0x2009u);
            }
        }
        EXPECT_EQ(shots, g.shots);
        ent_clear_all();
        // ent_clear_all also removed the ship, so a new one is made for the next gun.
        p = ship(320, 240);
    }
}

TEST_F(Weapons, AnEmpHoldsEveryChargeAtZeroAndThenNeedsAFullReload) {
    Entity* s = shooter();
    ent_set_weapon(s, 7);
    s->charge = s->reload;
    g_emp_timer = 100;
    Snapshot snap;
    EXPECT_EQ(ent_fire(s), 0);
    // While the EMP runs, firing returns 0, empties the charge and makes nothing.
    EXPECT_EQ(s->charge, 0);
    EXPECT_TRUE(snap.made().empty());
    g_emp_timer = 0;
    EXPECT_EQ(ent_fire(s), 0);  // the charge must build up again
    int ticks = 0;
    // The loop mimics the update: after each failed call the charge rises by one. It reaches
    // reload after reload failed calls and fires on the next, so ticks equals reload.
    while (ent_fire(s) == 0 && ticks < 1000) {
        ++ticks;
        if (s->charge < s->reload) ++s->charge;  // as the update counts it
    }
    EXPECT_EQ(ticks, s->reload);
}

TEST_F(Weapons, DevaVolleyWaitsReloadPlus120) {
    Entity* s = shooter();
    // Resetting the weapon to 0 first makes 25 a new weapon, since setting the same weapon again
    // keeps the charge.
    s->weapon = 0;
    ent_set_weapon(s, 25);
    s->charge = s->reload;
    ASSERT_EQ(ent_fire(s), 1);
    int ticks = 0;
    for (; ticks < 1000; ++ticks) {
        if (s->charge < s->reload) ++s->charge;
        if (ent_fire(s)) break;
    }
    // The charge climbs from -120 to the reload of 120 in 240 steps. The break comes at ticks 239,
    // hence ticks + 1.
    EXPECT_EQ(ticks + 1, 120 + 120);
}

TEST_F(Weapons, TeslaCannonHitsTheNearestTargetInRangeOnly) {
    Entity* p = ship(320, 240);
    g_weapon_owned[4] = 1;
    ent_set_weapon(p, 5);
    p->charge = p->reload;
    // Out of range: nothing, the charge stays full and the call counts as a shot.
    Entity* far = enemy(320 + 300, 240, ES_NONE);
    Snapshot snap;
    EXPECT_EQ(ent_fire(p), 1);
    EXPECT_TRUE(snap.made().empty());
    EXPECT_EQ(p->charge, p->reload);
    // A nearer target; a projectile and a dead entity nearer still do not qualify.
    Entity* shot = body(g_slot_shot_e1f, 330, 240, 16, 16, 0x100A);
    // The projectile and the dead enemy are nearer than the target at 420, yet both are skipped.
    Entity* dead = enemy(325, 240, ES_NONE);
    dead->flags |= EF_DEAD;
    Entity* near = enemy(420, 240, ES_NONE);
    near->shield = 50;
    EXPECT_EQ(ent_nearest_target(p), near);
    Snapshot snap2;
    EXPECT_EQ(ent_fire(p), 1);
    EXPECT_EQ(p->charge, 0);
    // The shield stays at 50 while the hull drops; the test expects the hit to go past the shield.
    EXPECT_FLOAT_EQ(near->hull, 95);  // past the shield
    EXPECT_FLOAT_EQ(near->shield, 50);
    EXPECT_EQ(near->hit_flash, 10);
    auto made = snap2.made();
    ASSERT_EQ(made.size(), 1u);
    Entity* arc = made[0];
    EXPECT_EQ(arc->state, ES_TESLA_ARC);
    EXPECT_EQ(arc->height, 100u);
    EXPECT_EQ(arc->width, 12u);
    // The arc is centred halfway between ship and target: (320 + 420) / 2 = 370, with its height
    // 100 matching the distance between them.
    EXPECT_FLOAT_EQ(arc->x, 370);
    EXPECT_EQ(arc->life, 10);
    EXPECT_EQ(arc->param, 5);
    EXPECT_EQ(arc->flags, 0x1001u);
    EXPECT_FLOAT_EQ(arc->contact_damage, 5);
    (void)far;
    (void)shot;
}

TEST_F(Weapons, TeslaOnTheBlackHoleStartsAnEmp) {
    Entity* p = ship(320, 240);
    g_weapon_owned[4] = 1;
    ent_set_weapon(p, 5);
    // Flags 0x1411 are the ones the Void Blaster gives its black hole.
    body(g_slot_blackhole, 400, 240, 128, 128, 0x1411);
    p->charge = p->reload;
    EXPECT_EQ(ent_fire(p), 1);
    // Hitting the hole starts a 600-tick EMP and a blue fade instead of damaging anything.
    EXPECT_EQ(g_emp_timer, 600);
    EXPECT_GE(g_fade_alpha, 0.1f);  // the blue flash
    EXPECT_FLOAT_EQ(g_fade_color[2], 1);
    EXPECT_FLOAT_EQ(g_fade_color[0], 0);
}

TEST_F(Weapons, VoidBlasterMakesItsBlackHoleAhead) {
    Entity* p = ship(320, 240);
    g_weapon_owned[5] = 1;
    ent_set_weapon(p, 6);
    p->charge = p->reload;
    Snapshot snap;
    ASSERT_EQ(ent_fire(p), 1);
    EXPECT_EQ(p->charge, 0);
    Entity* hole = nullptr;
    int glimmers = 0, muzzles = 0;
    for (Entity* e : snap.made()) {
        if (e->state == ES_BLACK_HOLE) hole = e;
        if (e->anim.anim == g_slot_glimmer_a) ++glimmers;
        if (is_muzzle(e)) ++muzzles;
    }
    ASSERT_NE(hole, nullptr);
    // Facing 0 heads up the screen: 200 units beyond the nose.
    EXPECT_NEAR(hole->x, 320 + p->nose_dx, 1e-3);
    // The hole lies on the nose's x and 200 above the nose, with 40 glimmer puffs around it and
    // one muzzle flash.
    EXPECT_NEAR(hole->y, 240 + p->nose_dy - 200, 1e-3);
    EXPECT_EQ(hole->flags, 0x1411u);
    EXPECT_EQ(hole->life, 240);
    EXPECT_EQ(glimmers, 40);
    EXPECT_EQ(muzzles, 1);
}

TEST_F(Weapons, TutorialStopsTheTeslaAndTheVoidOnceTheirGoalIsSet) {
    g_frame_fn = screen_tutorial;
    Entity* p = ship(320, 240);
    for (auto& o : g_weapon_owned) o = 1;
    // With goal 0 already set in the tutorial, the Tesla at step 11 and the Void at step 14 both
    // refuse to fire.
    g_tutorial_step = 11;
    g_tutorial_goals[0] = 1;
    ent_set_weapon(p, 5);
    p->charge = p->reload;
    EXPECT_EQ(ent_fire(p), 0);
    g_tutorial_step = 14;
    ent_set_weapon(p, 6);
    p->charge = p->reload;
    EXPECT_EQ(ent_fire(p), 0);
    g_tutorial_goals[0] = 0;
    // With the goal cleared at step 5, firing weapon 2 succeeds and sets goal 1.
    g_tutorial_step = 5;
    ent_set_weapon(p, 2);
    p->charge = p->reload;
    EXPECT_EQ(ent_fire(p), 1);
    EXPECT_EQ(g_tutorial_goals[1], 1);
}
