// The spawners of level content, minions and decorations, the par-time rule and the ambience.
#include <cmath>

#include "engine/list.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "game/game.h"
#include "game/spawn.h"
#include "game/worldmap.h"

namespace {

// The common enemy flags. The heavy sets add no knockback, and the glowing sets draw additively
// and leave out EF_HOSTILE_UNIT.
constexpr uint32_t kEnemy = EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_HOSTILE_UNIT;
constexpr uint32_t kHeavy = kEnemy | EF_NO_KNOCKBACK;
constexpr uint32_t kGlowingEnemy = EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_ADDITIVE;
constexpr uint32_t kGlowingHeavy = kGlowingEnemy | EF_NO_KNOCKBACK;
constexpr uint32_t kGlow = EF_FADE_IN_OUT | EF_ADDITIVE;

// A quarter turn in radians.
constexpr float kQuarter = 1.570796f;
constexpr float kRandomAngle = 1e9f;  // marker: draw a random angle

int32_t d() { return g_difficulty; }
// A random angle in hundredths of a radian, covering about a full turn.
float rand_angle() { return math_rand(628) / 100.0f; }

// Current, shown and maximum are set together, so the gauge starts full.
void set_hull(Entity* e, float h) { e->hull = e->shown_hull = e->max_hull = h; }
void set_shield(Entity* e, float s) { e->shield = e->shown_shield = e->max_shield = s; }

// What a fighting entity is given; the rest of the record keeps the common defaults.
struct Fighter {
    // The spawners fill this record with positional brace lists, so field order matters: sprite,
    // w, h, state, flags, hull, shield, score, weapon, orbs, contact, angle, centre, thrust,
    // max_speed, param.
    Animation** sprite;
    uint32_t w, h;
    uint32_t state;
    uint32_t flags;
    float hull, shield;
    int32_t score;
    uint8_t weapon;
    int32_t orbs;
    float contact;
    float angle;        // kRandomAngle: random
    bool centre;        // else a random position
    float thrust, max_speed;
    int32_t param;
};

// Fills a created record: angle first, then the position, as the drone does.
void fill(Entity* e, const Fighter& f) {
    e->width = f.w;
    e->height = f.h;
    // The random-angle marker is compared exactly, so only kRandomAngle itself draws a random
    // angle.
    float a = f.angle == kRandomAngle ? rand_angle() : f.angle;
    e->angle = e->target_angle = a;
    if (f.centre) {
        e->x = 320;
        e->y = 240;
    } else {
        e->x = static_cast<float>(math_rand(640));
        e->y = static_cast<float>(math_rand(480));
    }
    e->thrust = f.thrust;
    e->max_speed = f.max_speed;
    e->score_value = f.score;
    e->state = f.state;
    // A life of -1 is given to every fighter, the same value the wall blocks and the ending ship
    // use.
    e->life = e->life_total = -1;
    // Weapon 0 leaves the created record's weapon as it is.
    if (f.weapon) ent_set_weapon(e, f.weapon);
    set_shield(e, f.shield);
    e->param = f.param;
    e->orb_drops = f.orbs;
    e->contact_damage = f.contact;
    ent_set_anim(e, res_slot_get(f.sprite));
    e->flags = f.flags;
    set_hull(e, f.hull);
    e->scratch0 = e->scratch1 = 0;
}

Entity* make(const Fighter& f, uint8_t pending) {
    // Null when ent_create returns null; pending is passed through unchanged.
    Entity* e = ent_create(nullptr, pending);
    if (!e) return nullptr;
    fill(e, f);
    return e;
}

// Picks c at difficulty 3 and b at 2; any other difficulty gets a.
float by_d(float a, float b, float c) { return d() == 3 ? c : d() == 2 ? b : a; }

void wall(Animation** sprite, uint32_t state, int32_t score) {
    // Five columns of two blocks each, at x = 32 + 128i and y = 26i and 240 + 26i, so each column
    // steps 26 pixels lower.
    for (int32_t i = 0; i < 5; ++i) {
        // Par time is added per column, 35 seconds at difficulty 2 and 175 for the whole wall. A
        // failed creation ends the wall, with that column's par already added.
        level_add_par_time(10 * d() + 15);
        for (int32_t k = 0; k < 2; ++k) {
            Entity* e = ent_create(nullptr, 1);
            if (!e) return;
            e->width = e->height = 64;
            e->angle = e->target_angle = 0;
            e->x = static_cast<float>(128 * i + 32);
            e->y = static_cast<float>(26 * i + 240 * k);
            e->thrust = e->max_speed = 0.5f * d() + 0.5f;
            set_hull(e, 15.0f * d() + 25);
            set_shield(e, 0);
            e->contact_damage = 5;
            e->param = 600;
            e->score_value = score;
            e->state = state;
            e->life = e->life_total = -1;
            ent_set_anim(e, res_slot_get(sprite));
            e->flags = kHeavy;
        }
    }
}

// A decoration particle: sprite, size, state, angle, speed (thrust = max speed), life, flags.
Entity* particle(uint8_t pending, Animation** sprite, uint32_t w, uint32_t h, uint32_t state, float angle,
                 float x, float y, float speed, int32_t life, uint32_t flags) {
    Entity* e = ent_create_particle(nullptr, pending);
    if (!e) return nullptr;
    e->width = w;
    e->height = h;
    e->state = state;
    e->angle = e->target_angle = angle;
    e->x = x;
    e->y = y;
    e->thrust = e->max_speed = speed;
    e->life = e->life_total = life;
    // Without a sprite the animation is left as created.
    if (sprite) ent_set_anim(e, res_slot_get(sprite));
    e->flags = flags;
    return e;
}

}  // namespace

void level_add_par_time(int32_t s) {
    // Only a current node 0..11 gains par seconds; with no node (g_node < 0) nothing is added.
    if (g_node >= 0 && g_node <= 11) g_level_nodes[g_node].par += s;
}

// ---- Enemies ----

Entity* spawn_drone() {
    // Difficulty 2 gives a drone par 40, hull 55 and shield 25.
    level_add_par_time(10 * d() + 20);
    return make({&g_slot_drone, 32, 20, ES_DRONE, kEnemy, 15.0f * d() + 25, by_d(0, 25, 50), 300, 7, 2, 1,
                 kRandomAngle, false, 0, 2, 1}, 0);
}

void spawn_zoomer() {
    level_add_par_time(5 * d() + 25);
    make({&g_slot_zoomer, 12, 56, ES_ZOOMER, kEnemy, 15.0f * d() + 25, 0, 200, 10, 2, 2.0f * d(), kRandomAngle,
          false, 0, 2, 1}, 1);
}

void spawn_fighter() {
    level_add_par_time(10 * d() + 20);
    make({&g_slot_fighter, 32, 34, ES_FIGHTER, kEnemy, 15.0f * d() + 25, 10.0f * d(), 800, 7, 2, 1, 0, false, 0, 2,
          1}, 0);
}

void spawn_snowman() {
    level_add_par_time(10 * d() + 20);
    make({&g_slot_snowman, 101, 92, ES_SNOWMAN, kEnemy, 15.0f * d() + 25, 0, 600, 30, 2, 15, 0, false, 0, 2, 1}, 0);
}

void spawn_shard() {
    level_add_par_time(10 * d() + 20);
    make({&g_slot_shard, 134, 132, ES_SHARD, kEnemy, 15.0f * d() + 50, 0, 500, 13, 2, 20, -kQuarter, false, 0, 6, 1},
         0);
}

void spawn_wow() {
    level_add_par_time(10 * d() + 20);
    make({&g_slot_wow, 87, 86, ES_WOW, kEnemy, 15.0f * d() + 25, 10.0f * d(), 1000, 21, 2, 5, -kQuarter, false, 0, 0,
          1}, 0);
}

void spawn_cloud_enemy() {
    // Made as a particle: over the particle budget it is the dummy record and nothing shows.
    Entity* e = ent_create_particle(nullptr, 1);
    if (!e) return;
    // fill overwrites param, so the particle record's own param is saved here and put back after.
    int32_t keep = e->param;
    fill(e, {&g_slot_cloudb, 55, 155, ES_CLOUD_ENEMY, kGlowingEnemy, 15.0f * d() + 25, 0, 600, 20, 2, 1, kQuarter,
             false, 1, 1, 0});
    e->param = keep;
}

Entity* spawn_ether() {
    level_add_par_time(10 * d() + 20);
    // The ether's thrust grows with difficulty, 1.0 at difficulty 1 and 1.5 at 3.
    return make({&g_slot_ether, 99, 94, ES_ETHER, kGlowingEnemy, 15.0f * d() + 50, 15.0f * d(), 900, 0, 2, 20, 0,
                 false, 0.25f * d() + 0.75f, 3, 0}, 0);
}

void spawn_dfly() {
    level_add_par_time(10 * d() + 20);
    make({&g_slot_dfly, 124, 118, ES_DFLY, kEnemy, 15.0f * d() + 25, 0, 300, 19, 2, 5, 0, false, 0, 0, 1}, 0);
}

void spawn_bee() {
    level_add_par_time(10 * d() + 20);
    make({&g_slot_bee, 71, 112, ES_BEE, kEnemy, 15.0f * d() + 25, 0, 400, 17, 2, 10, 0, false, 0, 0, 1}, 0);
}

Entity* spawn_bubble() {
    level_add_par_time(10 * d() + 20);
    return make({&g_slot_bubble, 94, 98, ES_BUBBLE, kEnemy, 15.0f * d() + 25, 0, 400, 15, 2, 5, -kQuarter, false, 0,
                 0, 1}, 0);
}

void spawn_starfish() {
    level_add_par_time(10 * d() + 20);
    make({&g_slot_starfish, 88, 83, ES_STARFISH, kEnemy, 15.0f * d() + 25, 0, 500, 16, 2, 10, 0, false, 0, 0, 1}, 0);
}

Entity* spawn_snowman_minion() {
    // The snowman minion adds no par time and scores 0.
    return make({&g_slot_snowman, 50, 46, ES_SNOWMAN_MINION, kEnemy, 10.0f * d() + 10, 0, 0, 31, 0, 0, 0, false, 0, 2,
                 1}, 0);
}

Entity* spawn_bee_minion() {
    level_add_par_time(10 * d() + 20);
    return make({&g_slot_bee, 35, 56, ES_HIVE_BEE, kEnemy, 10.0f * d(), 0, 400, 19, 2, 10, 0, false, 0, 0, 1}, 0);
}

// ---- Pickup carriers ----

void spawn_carrier(int32_t p) {
    level_add_par_time(10 * d() + 20);
    Entity* e = make({&g_slot_bcar, 32, 32, ES_SPIN, kEnemy, 10, 0, 0, 0, 0, 1, 0, false, 0, 0, 1}, 1);
    if (!e) return;
    // At difficulty 3 the carrier's hull is random, 10 plus up to 19, in place of the fixed 10.
    if (d() == 3) set_hull(e, static_cast<float>(10 + math_rand(20)));
    // The pickup kind is stored in 8 bits, so values above 255 wrap.
    e->powerup_kind = static_cast<uint8_t>(p);
}

void spawn_carrier_armed() {
    level_add_par_time(10 * d() + 20);
    make({&g_slot_bcar, 32, 32, ES_CARRIER_ARMOURED, kEnemy, 15.0f * d() + 25, by_d(0, 20, 40), 0, 0, 3, 1, 0, false,
          0, 0, 1}, 1);
}

// ---- Sub-bosses ----

void spawn_dronel() {
    level_add_par_time(20 * d() + 180);
    Entity* e = make({&g_slot_dronel, 118, 142, ES_DRONEL, kEnemy, 100, 0, 3000, 0, 5, 1, kRandomAngle, false, 2, 2,
                      1}, 1);
    // g_boss is set only when creation succeeded.
    if (e) g_boss = e;
}

void spawn_beehive() {
    level_add_par_time(20 * d() + 220);
    Entity* e = make({&g_slot_beehive, 100, 131, ES_BEEHIVE, kEnemy, 100, 0, 5000, 0, 5, 1, 0, true, 0, 0, 1}, 1);
    if (e) g_boss = e;
}

void spawn_waterel() {
    level_add_par_time(20 * d() + 240);
    Entity* e = make({&g_slot_waterel, 194, 175, ES_WATEREL, kEnemy, 100, 0, 8000, 0, 5, 1, kRandomAngle, false, 2,
                      2, 1}, 1);
    if (e) g_boss = e;
}

void spawn_snowhead() {
    level_add_par_time(10 * d() + 20);
    // The snowhead adds only an ordinary enemy's par, 10d + 20, not a sub-boss's.
    Entity* e = make({&g_slot_snowhead, 115, 153, ES_SNOWHEAD, kEnemy, 100, 0, 9000, 30, 3, 20, 0, true, 0, 2, 1}, 0);
    if (e) g_boss = e;
}

void spawn_harrier() {
    level_add_par_time(20 * d() + 240);
    Entity* e = make({&g_slot_harrier, 154, 185, ES_HARRIER, kEnemy, 100, 0, 9000, 26, 10, 20, kRandomAngle, true, 0,
                      6, 1}, 0);
    if (e) g_boss = e;
}

void spawn_deva() {
    level_add_par_time(10 * d() + 20);
    // The deva is not made the current boss.
    make({&g_slot_deva, 146, 130, ES_DEVA, kEnemy, 15.0f * d() + 50, 0, 10000, 25, 2, 20, 0, false, 0, 3, 1}, 0);
}

// ---- Bosses with parts ----

void spawn_triton() {
    Entity* body = ent_create(nullptr, 1);
    // Par time is added before the check, so it counts even when the body cannot be made.
    level_add_par_time(20 * d() + 240);
    if (!body) return;
    fill(body, {&g_slot_triton, 92, 92, ES_TRITON, kHeavy, 100, 100, 10000, 7, 10, 1, kRandomAngle, true, 0, 2, 0});
    body->scratch0 = 3;
    g_boss = body;
    for (int32_t i = 0; i < 3; ++i) {
        Entity* fan = ent_create(nullptr, 1);
        // A failed fan ends the loop, leaving the body with fewer fans.
        if (!fan) return;
        // Angle and position stay as created: the fan's behaviour places it on the body.
        fan->width = 64;
        fan->height = 164;
        fan->thrust = fan->max_speed = 0;
        fan->state = ES_TRITON_FAN;
        fan->life = fan->life_total = -1;
        ent_set_weapon(fan, 7);
        set_hull(fan, 100);
        set_shield(fan, 0);
        fan->score_value = 2000;
        fan->orb_drops = 2;
        // Each fan's param is its index, 0..2.
        fan->param = i;
        fan->scratch0 = fan->scratch1 = 0;
        ent_set_anim(fan, res_slot_get(&g_slot_triton_fan));
        fan->flags = kHeavy;
        fan->leader = body;
    }
}

void spawn_jormungand() {
    Entity* head = ent_create(nullptr, 1);
    level_add_par_time(20 * d() + 240);
    if (!head) return;
    fill(head, {&g_slot_jor_head, 52, 61, ES_JOR_HEAD, kEnemy, 100, 0, 20000, 7, 10, 10, kRandomAngle, true, 0, 2, 0});
    g_boss = head;
    Entity* p = head;
    // 24 segments are chained, each its predecessor's follower, and the last uses the tail sprite.
    for (int32_t i = 0; i < 24; ++i) {
        Entity* s = ent_create(nullptr, 1);
        if (!s) return;
        p->follower = s;
        s->leader = p;
        s->width = s->height = 64;
        // Aimed from where the record was created, before it is moved behind its leader.
        s->target_angle = ent_angle_to(s, p) + kQuarter;
        // Each segment sits 30 units from its leader, a quarter turn off the leader's angle.
        s->x = p->x + 30 * std::cos(p->angle + kQuarter);
        s->y = p->y + 30 * std::sin(p->angle + kQuarter);
        s->thrust = 0;
        s->max_speed = 2;
        s->state = ES_JOR_SEGMENT;
        s->life = s->life_total = -1;
        ent_set_anim(s, res_slot_get(i == 23 ? &g_slot_jor_tail : &g_slot_jor_body));
        set_hull(s, 15.0f * d() + 25);
        set_shield(s, 0);
        s->score_value = 400;
        // Orb drops alternate 0 and 1, 12 in all.
        s->orb_drops = i % 2;
        s->contact_damage = 10;
        s->param = 0;
        s->flags = kEnemy;
        p = s;
    }
}

void spawn_pearl() {
    Entity* body = ent_create(nullptr, 0);
    level_add_par_time(20 * d() + 240);
    if (!body) return;
    fill(body, {&g_slot_pearl, 106, 104, ES_PEARL, kEnemy, 100, 15.0f * d(), 20000, 0, 10, 5, -kQuarter, true, 0, 2,
                1});
    // The pearl's scratch3 starts at a random value below 628.
    body->scratch3 = math_rand(628);
    g_boss = body;
    for (int32_t i = 0; i < 2; ++i) {
        Entity* sh = ent_create(nullptr, 1);
        if (!sh) return;
        fill(sh, {&g_slot_peshell, 229, 112, ES_PEARL_SHELL, kEnemy, 100, 0, 7500, 22, 3, 5, i ? 3.1415927f : 0.0f,
                  true, 0, 0, 1});
        sh->x = body->x;
        // The two shells face 0 and π and sit 56 below and 56 above the body.
        sh->y = i ? body->y - 56 : body->y + 56;
        sh->scratch0 = i;
    }
}

void spawn_zero() {
    Entity* body = ent_create(nullptr, 1);
    level_add_par_time(20 * d() + 240);
    if (!body) return;
    fill(body, {&g_slot_zero, 234, 228, ES_ZERO, kGlowingEnemy, 100, 0, 30000, 13, 10, 10, kRandomAngle, true, 0, 2,
                0});
    g_boss = body;
    for (int32_t i = 0; i < 4; ++i) {
        Entity* part = make({&g_slot_zero, 58, 57, ES_ZERO_PART, kGlowingEnemy, 15.0f * d() + 25, 0, 2000, 13, 2, 5,
                             kRandomAngle, true, 0, 2, i}, 1);
        if (!part) return;
        part->leader = body;
        // Every part's leader is the body, but the body's follower ends up as the last part made.
        body->follower = part;
    }
}

void spawn_satellite() {
    level_add_par_time(20 * d() + 360);
    Entity* body = make({&g_slot_w5b, 128, 128, ES_SATELLITE, kEnemy, 100, 25.0f * d() + 25, 30000,
                         static_cast<uint8_t>(d() == 3 ? 33 : 9), 6, 20, 0, true, 0, 2, 1}, 0);
    if (!body) return;
    g_boss = body;
    for (int32_t i = 0; i < 6; ++i) {
        Entity* core = make({&g_slot_w5bx, 118, 53, ES_SATELLITE_PART, kEnemy, 100, 0, 1000, 32, 2, 20, 0, true, 0, 2,
                             i}, 1);
        if (!core) return;
        // Even-numbered cores start with scratch1 at 30, odd ones at 0.
        core->scratch1 = (i % 2 == 0) ? 30 : 0;
    }
}

void spawn_freya() {
    Entity* body = ent_create(nullptr, 0);
    level_add_par_time(20 * d() + 480);
    if (!body) return;
    fill(body, {&g_slot_freya, 358, 358, ES_FREYA_BODY, kEnemy, 100, 0, 100000, 0, 0, 20, 0, true, 0, 0, 0});
    g_boss = body;
    // The number of rings grows with difficulty: 4, 6 and 8.
    for (int32_t i = 0; i < 2 * d() + 2; ++i) {
        Entity* ring = make({&g_slot_freyas, 69, 34, ES_FREYA_RING, kGlowingHeavy, 100, 0, 0, 0, 2, 10, kRandomAngle,
                             true, 0, 2, i}, 1);
        if (!ring) return;
        ring->leader = body;
        body->follower = ring;
    }
}

Entity* spawn_freya_orb() {
    Entity* e = make({&g_slot_freyaso, 160, 160, ES_FREYA_ORB, kEnemy, 100, 0, 50000, 28, 0, 20, 0, true, 0, 6, 0}, 1);
    // The orb replaces whatever was g_boss when it is made.
    if (e) g_boss = e;
    return e;
}

// ---- Block formations ----

void spawn_wall_blocka() { wall(&g_slot_blocka, ES_BLOCK_A, 500); }
void spawn_wall_blockb() { wall(&g_slot_blockb, ES_BLOCK_B, 400); }
void spawn_wall_blockc() { wall(&g_slot_blockc, ES_BLOCK_C, 300); }
void spawn_wall_blockd() { wall(&g_slot_blockd, ES_BLOCK_D, 200); }
void spawn_wall_blocke() { wall(&g_slot_blocke, ES_BLOCK_E, 100); }

// ---- Decorations ----

void spawn_streak() {
    Entity* e = ent_create(nullptr, 0);
    if (!e) return;
    // a is 5..45 in steps of 5, so widths run 155..195 and heights 35..75.
    int32_t a = 5 * (math_rand(9) + 1);
    e->width = static_cast<uint32_t>(a + 150);
    e->height = static_cast<uint32_t>(a + 30);
    e->state = ES_STREAK;
    e->angle = e->target_angle = -kQuarter;
    // The streak starts half its size past the right and bottom edges, pointing a quarter turn
    // back. No animation is set, and its flags are only EF_HOSTILE_UNIT.
    e->x = static_cast<float>(640 + static_cast<int32_t>(e->height / 2));
    e->y = static_cast<float>(480 - static_cast<int32_t>(e->width / 2));
    e->thrust = e->max_speed = 1;
    e->life = e->life_total = -1;
    e->flags = EF_HOSTILE_UNIT;
}

void spawn_ambient_glimmer() {
    int32_t k = 1 + math_rand(3);
    Animation** sprite;
    uint32_t size;
    float x;
    if (math_rand(2) == 0) {
        sprite = &g_slot_glimmer_a;
        // The first sprite is 6, 8 or 10 pixels and spawns at x 0..739; the second is 5, 7 or 9
        // and spawns within 640.
        size = static_cast<uint32_t>(k * 2 + 4);
        x = static_cast<float>(math_rand(740));
    } else {
        sprite = &g_slot_playere;
        size = static_cast<uint32_t>(k * 2 + 3);
        x = static_cast<float>(math_rand(640));
    }
    float y = static_cast<float>(math_rand(520) - 40);
    // Speed runs from 1 up to k + 1.
    float speed = 1 + math_rand(100 * k) / 100.0f;
    // The angle is π + 0.3 + 0.2k, turning further with each larger size.
    particle(1, sprite, size, size, ES_NONE, static_cast<float>(3.441592653589793 + 0.2 * k), x, y, speed, 100, kGlow);
}

void spawn_ambient_cloud() {
    float x = static_cast<float>(math_rand(640));
    float y = static_cast<float>(math_rand(480));
    particle(1, &g_slot_cloudb, 55, 155, ES_NONE, kQuarter, x, y, 1, 120, kGlow);
}

void spawn_ambient_sparks() {
    static const float kPos[3][2] = {{134, 254}, {518, 393}, {455, 194}};
    static const uint32_t kSize[3] = {5, 6, 4};
    for (int32_t i = 0; i < 3; ++i) {
        // The first two sparks move at 0.1..0.35, the third more slowly at about 0.03..0.2. Each
        // lives 30..59.
        float speed = i < 2 ? 0.1f + math_rand(100) / 400.0f : 0.03f + math_rand(100) / 600.0f;
        int32_t life = 30 + math_rand(30);
        particle(0, &g_slot_playere, kSize[i], kSize[i], ES_SPIN, 0, kPos[i][0], kPos[i][1], speed, life, kGlow);
    }
}

void spawn_ambient_playere() {
    float x = static_cast<float>(math_rand(640));
    float y = static_cast<float>(math_rand(480));
    particle(1, &g_slot_playere, 2, 40, ES_NONE, 3.1415927f, x, y, 15, 120, kGlow);
}

void spawn_tutorial_glimmer_b() {
    float a = rand_angle();
    int32_t y = 265 + math_rand(190);
    // The lowest x rises 3 pixels per row below 265, from 100 at y 265 to 667 at y 454. At that
    // lowest row the random span 680 - x is still 13, never zero.
    int32_t x = 3 * (y - 265) + 100;
    x += math_rand(680 - x);
    // Right edge cap: x never exceeds 638.
    if (x > 638) x = 638;
    particle(0, &g_slot_glimmer_b, 6, 6, ES_SPIN, a, static_cast<float>(x), static_cast<float>(y), 0, 30, kGlow);
}

void spawn_tutorial_glimmer_a() {
    // The size pulses between 120 and 180 with cos(g_phase).
    uint32_t s = static_cast<uint32_t>(150 + 30 * std::cos(g_phase));
    particle(0, &g_slot_glimmer_a, s, s, ES_NONE, 0, 210, 217, 0, 2, kGlow);
}

void spawn_ending_particle() {
    // The ending ship starts off screen to the left, at x -50.
    Entity* e = particle(1, &g_slot_endingp, 32, 14, ES_ENDING_SHIP, 0, -50, 100, 0, -1,
                         EF_PLAYER_SIDE | EF_DESTRUCTIBLE | EF_HOSTILE_UNIT);
    if (!e) return;
    e->max_speed = 3;
    set_hull(e, 100);
}

void spawn_ending_glimmer() {
    Entity* e = ent_create_particle(nullptr, 0);
    if (!e) return;
    e->width = e->height = 32;
    e->state = ES_FIREWORK;
    e->angle = e->target_angle = 0;
    e->x = static_cast<float>(math_rand(640));
    // The firework rises from below the screen. Its flags are added to the created ones rather
    // than replacing them, and scratch1 is random, 0..3.
    e->y = 500;
    e->thrust = 4 + math_rand(200) / 100.0f;
    e->max_speed = 6;
    e->life = e->life_total = 120;
    ent_set_anim(e, res_slot_get(&g_slot_glimmer_a));
    e->flags |= EF_NO_COLLISION | EF_PARTICLE | EF_ADDITIVE;
    e->hull = 0;
    e->scratch1 = math_rand(4);
}

void spawn_ending_cloud() {
    // A cloud appears only on every 100th screen tick.
    if (g_screen_ticks % 100 != 0) return;
    int32_t r = math_rand(120);
    Entity* e = ent_create_particle(nullptr, 1);
    if (!e) return;
    e->width = 100;
    e->height = 400;
    e->state = ES_NONE;
    e->angle = e->target_angle = -kQuarter;
    e->x = static_cast<float>(math_rand(840));
    e->y = static_cast<float>(r);
    // The same random r sets both height and speed: r 60 gives y 60 and speed 1.5.
    e->thrust = e->max_speed = 1 + r / 120.0f;
    e->life = e->life_total = 220;
    ent_set_anim(e, res_slot_get(&g_slot_cloudd));
    e->flags |= EF_FADE_IN_OUT | EF_HOSTILE_UNIT;
}

void level_ambient_spawn() {
    // Nothing spawns with environment effects off. World 3 adds a glimmer on every call, and
    // worlds above 4 get nothing.
    if (!g_cfg_enviro_effects) return;
    switch (g_world) {
        case 0:
            if (math_rand(50) == 0) spawn_ambient_cloud();
            if (math_rand(4) == 0) spawn_ambient_sparks();
            break;
        case 1:
            if (math_rand(2) == 0) spawn_ambient_playere();
            break;
        case 2:
        case 4:
            if (math_rand(50) == 0) spawn_ambient_cloud();
            break;
        case 3:
            spawn_ambient_glimmer();
            break;
        default:
            break;
    }
}
