// Entities: the one record of every object of play, its lists and pool, motion on the wrapping
// playfield, drawing, collision and damage, the per-frame pass, the per-tick update and death.
#pragma once
#include <cstdint>

#include "engine/anim.h"
#include "engine/list.h"
#include "engine/poly.h"

enum EntityFlags : uint32_t {
    EF_PLAYER_SIDE = 0x1,
    EF_HOSTILE_SIDE = 0x2,
    EF_DESTRUCTIBLE = 0x4,
    EF_PROJECTILE = 0x8,
    EF_NO_COLLISION = 0x10,
    EF_DEAD = 0x20,
    EF_TRAIL = 0x40,
    EF_FOLLOW_LEADER = 0x80,
    EF_NO_KNOCKBACK = 0x100,
    EF_PARTICLE = 0x200,
    EF_TESLA_TARGET = 0x400,
    EF_FADE_IN_OUT = 0x800,
    EF_ADDITIVE = 0x1000,
    EF_HOSTILE_UNIT = 0x2000,
};

enum EntityState : uint32_t {
    ES_NONE = 0,
    ES_PEACEMAKER_SHOT = 1,
    ES_PORCUPINE_SHOT = 2,
    ES_GROW = 3,
    ES_PLAYER_SHIP = 4,
    ES_TESLA_ARC = 5,
    ES_BLACK_HOLE = 6,
    ES_DRONE = 7,
    ES_ZOOMER = 8,
    ES_TRITON_FAN = 9,
    ES_TRITON = 10,
    ES_TARGET_DRONE = 11,
    // 12: no entity is given this value
    ES_SHIELD_ORB = 13,
    ES_SPIN = 14,
    ES_CARRIER_ARMOURED = 15,
    ES_STREAK = 16,
    ES_BLOCK_C = 17,
    ES_DRONEL = 18,
    ES_PICKUP = 19,
    ES_MEGABLAST = 20,
    ES_TRITON_MOTE = 21,
    ES_JOR_HEAD = 22,
    ES_JOR_SEGMENT = 23,
    ES_JOR_SHOT = 24,
    ES_ZERO = 25,
    // 26: no behaviour, as 0
    ES_ZERO_SHOT = 27,
    ES_ZERO_PART = 28,
    ES_ZERO_BLAST = 29,
    ES_BUBBLE = 30,
    ES_STARFISH = 31,
    ES_BEE = 32,
    ES_STARFISH_BURST = 33,
    ES_BUBBLE_SHOT = 34,
    ES_DFLY = 35,
    ES_BEEHIVE = 36,
    ES_HIVE_BEE = 37,
    ES_BLOCK_A = 38,
    ES_BLOCK_B = 39,
    ES_BLOCK_D = 40,
    ES_BLOCK_E = 41,
    ES_CLOUD_ENEMY = 42,
    ES_WOW = 43,
    ES_WOW_SHOT = 44,
    ES_PEARL_SHELL = 45,
    ES_PEARL = 46,
    ES_PEARL_BIG_SHOT = 47,
    ES_PEARL_SHOT = 48,
    ES_SHARD = 49,
    ES_DEVA = 50,
    ES_DEVA_SHOT = 51,
    ES_DEVA_SEEKER = 52,
    ES_ETHER = 53,
    ES_WATEREL = 54,
    ES_HARRIER = 55,
    ES_HARRIER_MISSILE = 56,
    ES_FIGHTER = 57,
    ES_FREYA_RING = 58,
    ES_FREYA_BODY = 59,
    ES_FREYA_CHARGE = 60,
    ES_FREYA_AFTER = 61,
    ES_FREYA_ORB = 62,
    ES_FREYA_STRIKE = 63,
    ES_PEARL_AIMED_SHOT = 64,
    ES_ENDING_SHIP = 65,
    ES_FIREWORK = 66,
    ES_FIREWORK_SPARK = 67,
    ES_TRAIL = 68,
    ES_SNOWMAN = 69,
    ES_SNOWHEAD = 70,
    ES_SNOWMAN_MINION = 71,
    ES_SATELLITE = 72,
    ES_SATELLITE_PART = 73,
    ES_ICE_SHOT = 74,
    ES_CHARGE_ORBITER = 75,
};

// The weapons: 1 to 6 the player's, 7 to 34 the enemies' and bosses', 0 none.
enum WeaponId : uint8_t {
    WEAPON_NONE = 0,
    WEAPON_SINGLE_SHOT = 1,
    WEAPON_THREE_WAY = 2,
    WEAPON_PORCUPINE = 3,
    WEAPON_PEACEMAKER = 4,
    WEAPON_TESLA_CANNON = 5,
    WEAPON_VOID_BLASTER = 6,
};

// The code passed with damage: 101..109 pickups, 110..127 nothing, 0 plain damage, any other
// value damage that bypasses the shield.
enum PowerUpCode : int8_t {
    PU_DAMAGE = 0,
    PU_WEAPON_1 = 101,
    PU_WEAPON_2 = 102,
    PU_WEAPON_3 = 103,
    PU_WEAPON_4 = 104,
    PU_WEAPON_5 = 105,
    PU_WEAPON_6 = 106,
    PU_SHIELD = 107,
    PU_POINTS = 108,
    PU_LIFE = 109,
};

struct Entity {
    float vx = 0, vy = 0;          // velocity, units per tick
    float x = 0, y = 0;            // centre
    float angle = 0;               // facing; thrust acts along angle - quarter turn
    float target_angle = 0;        // what behaviours steer towards
    float thrust = 0;              // push per tick along the facing
    float max_speed = 0;           // longest step in one tick
    float contact_damage = 0;      // dealt to a destructible partner; negative heals its shield
    uint32_t width = 0, height = 0;
    uint32_t radius = 0;           // bounding radius for collision and wrap copies
    int32_t life = 0;              // ticks left, -1 no limit
    int32_t life_total = 0;        // lifetime given at creation, the base of the fades
    int32_t scratch0 = 0, scratch1 = 0, scratch2 = 0, scratch3 = 0;  // behaviour counters
    int32_t score_value = 0;       // added to the level's points when removed dead
    int32_t orb_drops = 0;         // hostile-side entities drop this many shield orbs when removed dead
    int32_t param = 0;             // kind-specific countdown or index
    int32_t charge = 0;            // weapon charge, counts up to reload
    int32_t reload = 0;
    int32_t indicator_timer = 0;   // ticks left to show the health indicator
    float nose_dx = 0, nose_dy = 0;  // muzzle offset from the centre
    float shape_angle = 0;         // angle and size for which shape was last built
    uint32_t shape_width = 0, shape_height = 0;
    AnimProps anim;
    AnimationFrame* last_frame = nullptr;  // frame used by the last drawing
    uint32_t flags = 0;            // EntityFlags
    uint8_t weapon = 0;            // WeaponId
    uint8_t shape_dirty = 0;       // the drawn frame changed: rebuild the shape
    uint8_t processed = 0;         // collision pairs done in this pass
    uint8_t hit_flash = 0;         // red tint, 10 after a hit
    uint8_t powerup_kind = 0;      // pickup kind 1..9 carried or offered, 0 none
    uint8_t is_item = 0;           // drawn as a pickup icon
    float max_hull = 0, max_shield = 0;
    float shown_hull = 0;          // displayed hull, eased towards hull
    float hull = 0;
    float shown_shield = 0;
    float shield = 0;
    uint32_t state = 0;            // EntityState
    Polygon* shape = nullptr;      // own collision polygon, owned
    Entity* leader = nullptr;      // followed under EF_FOLLOW_LEADER; segment ahead; shield owner
    Entity* follower = nullptr;    // segment behind in a chain

    // Bookkeeping of the lists (not game state).
    ListNode* node = nullptr;      // the node that holds this record
    uint8_t pending = 0;           // in the pending list
    uint8_t removed = 0;           // taken out of the lists; freed when the pass in progress ends
    uint8_t leader_lost = 0;       // its leader was removed: stand still for one move
    uint32_t born_pass = 0;        // the pass it was created in (0: outside a ticking pass)
    uint32_t pass_index = 0;       // place in the live list at the start of the pass
};

// Lists: g_entities is the drawing and collision order; g_entities_pending joins its tail at
// every frame start; g_entity_pool is a stack of spare records (their nodes hold no name).
extern ListNode* g_entities;
extern ListNode* g_entities_pending;
extern ListNode* g_entity_pool;
extern int32_t g_entity_pool_count;
extern Entity* g_player;
extern Entity* g_boss;
extern Entity g_dummy_entity;
extern int32_t g_particle_count;
extern int32_t g_particle_count_run;

// Run-state variables this module reads and writes that the screen, HUD and tutorial modules
// own; defined here until those modules land.
extern uint8_t g_wrap_enabled;
extern float g_hud_hull_gauge, g_hud_hull_pulse;
extern float g_hud_shield_gauge, g_hud_shield_pulse;
extern uint8_t g_hud_weapon_bar_state;
extern int32_t g_tutorial_step;
extern int32_t g_tutorial_goals[6];
// The tutorial's target drone, or null; cleared when its record is removed.
extern Entity* g_tutorial_drone;

// The most records the pool keeps, whatever the EntityCache setting.
constexpr int32_t ENT_POOL_MAX = 10000;

void ent_init();
void ent_cleanup();
void ent_clear_all();
void ent_cache_one();
Entity* ent_create(const char* name, uint8_t pending);
Entity* ent_create_particle(const char* name, uint8_t pending);
// ent_create, or the dummy record when no record could be had: for anonymous shots and effects
// whose creators write into the result without a test.
Entity* ent_create_or_dummy(const char* name, uint8_t pending);
void ent_destroy(Entity* e);
void ent_merge_pending();
// Still in the live or the pending list (not removed). Null is not alive.
bool ent_alive(const Entity* e);

// Geometry, measured the shorter way across the edges of the 640 by 480 playfield.
float ent_dx(const Entity* a, const Entity* b);
float ent_dy(const Entity* a, const Entity* b);
float ent_dx_to(const Entity* a, float px);
float ent_dy_to(const Entity* a, float py);
float ent_distance(const Entity* a, const Entity* b);
float ent_mid_x(const Entity* a, const Entity* b);
float ent_mid_y(const Entity* a, const Entity* b);
float ent_angle_to(const Entity* a, const Entity* b);
float ent_angle_to_point(const Entity* a, float px, float py);
void ent_steer(Entity* e, float k);
void ent_move(Entity* e);
// Rebuilds radius, muzzle and shape when the facing, size or drawn frame changed since the last build.
void ent_refresh_shape(Entity* e);

// Drawing. What the drawing decides (frame change, hit tint and indicator countdowns, wrap copies)
// happens also without a GL window; only the quads need one.
void ent_draw(Entity* e, float ox, float oy, uint8_t copy);
void ent_draw_powerup(Entity* e, float ox, float oy, uint8_t copy);
void ent_set_anim(Entity* e, Animation* anim);
// The lifetime alpha of the drawing (1 for no limit).
float ent_life_alpha(const Entity* e);

// Collision and damage.
int32_t ent_tri_overlap(const float* p, const float* q);
int32_t ent_collcheck(const Entity* a, const Entity* b, float ax, float ay, float bx, float by);
void ent_deal_damage(Entity* t, Entity* s, float amount, int8_t code);

// The entity pass, once per frame: counts and culls particles, draws, and on a tick collides
// and updates every live entity. Returns the particle count.
//
// The pass finds colliding pairs through a uniform grid built from the positions and radii at
// the start of the pass; it tests exactly the pairs, in the order, that the plain all-pairs walk
// tests. That holds as long as, during a pass, an entity's position, radius, shape and
// EF_NO_COLLISION flag change only in its own update (behaviours move only themselves).
int32_t ent_process_all(uint8_t tick);
// Which broad phase the pass uses: 1 the grid (default), 0 the plain all-pairs walk.
extern uint8_t g_ent_use_grid;
// Pair counts of the passes since the last reset (benchmarks and tests).
struct EntPassStats {
    uint64_t circle_tests = 0;    // pairs that reached the bounding-circle test
    uint64_t polygon_tests = 0;   // pairs that reached the polygon test
    uint64_t triangle_tests = 0;  // triangle pairs tested
    uint64_t touches = 0;         // pairs that touched
};
extern EntPassStats g_ent_stats;

// Update, death and the ship's return.
void ent_update(Entity* e);
void ent_behave(Entity* e);
void player_respawn();

// Weapons.
int32_t ent_fire(Entity* s);
void ent_set_weapon(Entity* s, uint8_t id);
Entity* ent_nearest_target(Entity* s);
