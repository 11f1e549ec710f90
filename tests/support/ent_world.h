// A headless world for entity tests and the entity-pass benchmark: synthetic sprites with square
// collision shapes in every slot the entity code draws from, a reset of the run's variables, a
// state hash of every live entity, and seeded scenarios that keep a population alive.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/anim.h"
#include "engine/engine.h"
#include "engine/poly.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "entities/ent.h"
#include "entities/flash.h"
#include "game/game.h"

namespace entw {

// A square of half size h, wound the way the overlap test expects (outside is the positive side).
inline Polygon* square_shape(float h) {
    Polygon* p = poly_create();
    poly_alloc(p, 2, 4);
    const float v[8] = {-h, -h, -h, h, h, h, h, -h};
    const int32_t t[6] = {0, 1, 2, 0, 2, 3};
    memcpy(p->vertices, v, sizeof v);
    memcpy(p->triangles, t, sizeof t);
    return p;
}

// A one-frame animation of w by h source pixels; with a shape, a shared square filling the frame.
inline Animation* make_anim(const char* name, int32_t w, int32_t h, bool shaped, uint32_t frames = 1) {
    Animation* a = anim_create(name, frames);
    for (uint32_t i = 0; i < frames; ++i) {
        a->frames[i]->width = w;
        a->frames[i]->height = h;
        a->frames[i]->u = a->frames[i]->v = 1.0f;
    }
    if (shaped) {
        a->shape = square_shape(w / 2.0f);
        a->flags = ANIM_SHARED_SHAPE;
    }
    return a;
}

// A slot fill_slots covers: its stand-in and what the slot held before.
struct StandIn {
    Animation** slot;
    Animation* sprite;
    Animation* found;
};
inline std::vector<StandIn>& stand_ins() {
    static std::vector<StandIn> v;
    return v;
}
inline bool& stand_ins_placed() {
    static bool placed = false;
    return placed;
}

// Sprites for every slot the entity module uses: effects without a shape, bodies and shots with one.
// They stay until restore_slots, which the test programs call after every test.
inline void fill_slots() {
    std::vector<StandIn>& v = stand_ins();
    if (v.empty()) {
        auto add = [&v](Animation** s, Animation* a) { v.push_back({s, a, nullptr}); };
        Animation** effects[] = {&g_slot_playere,  &g_slot_shockwave, &g_slot_glimmer_a, &g_slot_glimmer_b,
                                 &g_slot_shield,   &g_slot_cloud,     &g_slot_jor_puff,  &g_slot_intro,
                                 &g_slot_debris_a, &g_slot_debris_b,  &g_slot_devac,     &g_slot_blackhole,
                                 &g_slot_elecbolt_b};
        for (Animation** s : effects) add(s, make_anim("fx", 32, 32, false));
        // Shots and bodies each get their own animation, so that sprite families stay apart.
        Animation** shaped[] = {&g_slot_shot_a, &g_slot_shot_b,    &g_slot_shot_c,  &g_slot_shot_e1f, &g_slot_jorc,
                                &g_slot_zeroc,  &g_slot_zerocc,    &g_slot_bubblec, &g_slot_starfishc, &g_slot_wowc,
                                &g_slot_pearlc, &g_slot_harrierc,  &g_slot_freyac,  &g_slot_tritonc,  &g_slot_player,
                                &g_slot_sorb,   &g_slot_pws,       &g_slot_elecbolt_a};
        for (Animation** s : shaped) add(s, make_anim("shot", 16, 16, true));
        for (int i = 1; i < ENEMY_SLOT_COUNT; ++i) add(&g_enemy_slots[i], make_anim("enemy", 64, 64, true));
    }
    if (stand_ins_placed()) return;
    for (StandIn& s : v) {
        s.found = *s.slot;
        *s.slot = s.sprite;
    }
    g_slot_pws->frame_count = 1;
    stand_ins_placed() = true;
}

inline bool is_stand_in(const Animation* a) {
    for (const StandIn& s : stand_ins())
        if (s.sprite == a) return true;
    return false;
}

// Puts back what the slots held before fill_slots, so a later test draws and hits with the real sprites.
inline void restore_slots() {
    if (!stand_ins_placed()) return;
    for (StandIn& s : stand_ins()) *s.slot = s.found;
    stand_ins_placed() = false;
}

// Everything the entity code reads back to its start values.
inline void reset_world() {
    fill_slots();
    g_ent_use_grid = 1;
    ent_clear_all();
    ent_merge_pending();
    g_particle_count = g_particle_count_run = 0;
    g_cfg_particle_limit = 80;
    g_cfg_flashes = 1;
    g_cfg_health_indicator = 1;
    g_cfg_entity_cache = 1;
    g_wrap_enabled = 1;
    g_tick = 1;
    g_gl_ready = 0;
    g_invulnerable = 0;
    g_score = 0;
    g_level_points = 0;
    g_lives = 3;
    g_shots_hit = g_shots_fired = 0;
    g_hostile_count = 0;
    g_spawn_x = 320;
    g_spawn_y = 240;
    g_carried_hull = g_carried_shield = 100;
    g_screen_ticks = 0;
    g_difficulty = 2;
    for (auto& w : g_weapon_owned) w = 0;
    for (auto& t : g_tutorial_goals) t = 0;
    g_tutorial_step = 0;
    g_hud_hull_gauge = g_hud_shield_gauge = g_hud_hull_pulse = g_hud_shield_pulse = 0;
    g_frame_fn = nullptr;
    g_ent_stats = EntPassStats{};
}

// An entity in the live list, moved once through the shape refresh so its shape is built.
inline Entity* body(Animation* anim, float x, float y, uint32_t w, uint32_t h, uint32_t flags, float hull = 100,
                    float shield = 0) {
    Entity* e = ent_create(nullptr, 0);
    e->x = x;
    e->y = y;
    e->width = w;
    e->height = h;
    e->angle = e->target_angle = 0;
    ent_set_anim(e, anim);
    e->flags = flags;
    e->hull = e->shown_hull = e->max_hull = hull;
    e->shield = e->shown_shield = e->max_shield = shield;
    ent_refresh_shape(e);
    return e;
}

// Whether a record is in the live or the pending list, without reading the record (it may be freed).
inline bool listed(const Entity* e) {
    for (ListNode* list : {g_entities, g_entities_pending})
        for (ListNode* n = list; n; n = n->next)
            if (n->data == e) return true;
    return false;
}

inline int count(ListNode* list) {
    int n = 0;
    for (ListNode* node = list; node; node = node->next) ++n;
    return n;
}

// FNV-1a over every live entity's state (list order) and the run's counters.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <typename T>
    void add(const T& v) { bytes(&v, sizeof v); }
};

inline uint64_t world_hash() {
    Hasher hs;
    ListNode* lists[2] = {g_entities, g_entities_pending};
    for (ListNode* list : lists) {
        for (ListNode* n = list; n; n = n->next) {
            const Entity* e = static_cast<const Entity*>(n->data);
            hs.add(e->x); hs.add(e->y); hs.add(e->vx); hs.add(e->vy);
            hs.add(e->angle); hs.add(e->target_angle); hs.add(e->thrust); hs.add(e->max_speed);
            hs.add(e->width); hs.add(e->height); hs.add(e->radius);
            hs.add(e->life); hs.add(e->life_total); hs.add(e->flags); hs.add(e->state);
            hs.add(e->hull); hs.add(e->shield); hs.add(e->shown_hull); hs.add(e->shown_shield);
            hs.add(e->hit_flash); hs.add(e->indicator_timer); hs.add(e->shape_dirty);
            hs.add(e->charge); hs.add(e->powerup_kind); hs.add(e->is_item);
            int32_t lead = e->leader ? 1 : 0;
            hs.add(lead);
        }
        uint32_t mark = 0xfeedu;
        hs.add(mark);
    }
    hs.add(g_shots_hit); hs.add(g_level_points); hs.add(g_hostile_count); hs.add(g_lives);
    hs.add(g_particle_count); hs.add(g_weapon_owned);
    return hs.h;
}

float inline frand(int n) { return static_cast<float>(math_rand(n)); }

// A scenario keeps a population of enemies, shots and particles alive on the playfield. Each
// tick: the frame start (pending entities join), top-ups made before the pass, then the pass.
struct Scenario {
    std::string name;
    int enemies = 0;        // hostile destructibles (big hull: they last)
    int shots = 0;          // player shots in flight
    int particles = 0;      // no-collision particles
    int particle_limit = 80;
    bool wall = false;      // a wall of blocks fired at from the left
    bool enemies_die = false;
    int shot_rate = 1000;   // most shots fired in one tick
    int enemy_size = 40;    // smallest side; sides run up to twice that
    bool extras = false;    // a black hole, enemies that carry pickups, a ship that moves
    float shot_damage = 2;
    bool wrap = true;       // the playfield wraps
    int ticks = 300;
};

inline Entity* spawn_enemy(bool wall, int i, bool die, int size = 40) {
    Entity* e = ent_create(nullptr, 0);
    if (!e) return nullptr;
    e->width = wall ? 64 : size + math_rand(size);
    e->height = wall ? 64 : size + math_rand(size);
    e->x = wall ? 420 + 70 * (i % 3) : frand(640);
    e->y = wall ? 40 + 66 * (i / 3) : frand(480);
    e->angle = e->target_angle = math_rand(628) / 100.0f;
    e->thrust = wall ? 0 : 0.3f;
    e->max_speed = wall ? 0 : 1.5f;
    ent_set_anim(e, g_enemy_slots[1 + i % 30]);
    e->flags = EF_HOSTILE_SIDE | EF_DESTRUCTIBLE | EF_HOSTILE_UNIT | (wall ? static_cast<uint32_t>(EF_NO_KNOCKBACK) : 0u);
    e->hull = e->shown_hull = e->max_hull = die ? 30 : 1e9f;
    e->shield = e->shown_shield = e->max_shield = 20;
    e->score_value = 100;
    e->orb_drops = die ? 1 : 0;
    e->contact_damage = 1;
    return e;
}

inline void spawn_shot(bool wall, float damage = 2) {
    Entity* s = ent_create(nullptr, 0);
    if (!s) return;
    s->width = 8;
    s->height = 16;
    s->x = wall ? 20 + frand(60) : frand(640);
    s->y = wall ? frand(480) : frand(480);
    s->angle = s->target_angle = wall ? 1.570796f + (math_rand(40) - 20) / 100.0f : math_rand(628) / 100.0f;
    s->thrust = s->max_speed = 6;
    s->life = s->life_total = 180;
    ent_set_anim(s, math_rand(4) == 0 ? g_slot_shot_c : g_slot_shot_a);
    s->flags = EF_PLAYER_SIDE | EF_PROJECTILE | EF_ADDITIVE;
    s->contact_damage = damage;
    ++g_shots_fired;
}

inline void spawn_particle() {
    Entity* p = ent_create_particle(nullptr, 0);
    if (!p || p == &g_dummy_entity) return;
    p->width = p->height = 8 + math_rand(24);
    p->x = frand(640);
    p->y = frand(480);
    p->angle = p->target_angle = math_rand(628) / 100.0f;
    p->thrust = p->max_speed = math_rand(200) / 100.0f;
    p->life = p->life_total = 30 + math_rand(60);
    ent_set_anim(p, g_slot_playere);
    p->flags = 0x1210;
}

struct Census {
    int enemies = 0, shots = 0, particles = 0;
};

inline Census census() {
    Census c;
    ListNode* lists[2] = {g_entities, g_entities_pending};
    for (ListNode* list : lists)
        for (ListNode* n = list; n; n = n->next) {
            const Entity* e = static_cast<const Entity*>(n->data);
            if (e->flags & EF_PROJECTILE) ++c.shots;
            else if ((e->flags & EF_HOSTILE_SIDE) && (e->flags & EF_DESTRUCTIBLE) && e->state == ES_NONE) ++c.enemies;
            else if (e->flags & EF_NO_COLLISION) ++c.particles;
        }
    return c;
}

inline void scenario_start(const Scenario& s, unsigned seed) {
    reset_world();
    srand(seed);
    g_cfg_particle_limit = s.particle_limit;
    g_cfg_health_indicator = 1;
    g_wrap_enabled = s.wrap;
    for (int i = 0; i < s.enemies; ++i) {
        Entity* e = spawn_enemy(s.wall, i, s.enemies_die, s.enemy_size);
        if (e && s.extras && i % 3 == 0) e->powerup_kind = static_cast<uint8_t>(1 + i % 9);
    }
    if (s.extras) {
        Entity* hole = body(g_slot_blackhole, 200, 200, 128, 128, 0x1411);
        hole->state = ES_BLACK_HOLE;
    }
    // The ship, in the middle of it all.
    Entity* ship = body(g_slot_player, 320, 240, 32, 32, EF_PLAYER_SIDE | EF_DESTRUCTIBLE, 1e9f, 100);
    ship->state = ES_PLAYER_SHIP;
    if (s.extras) {
        // A ship that sweeps the field, to meet the drops.
        ship->angle = ship->target_angle = 0.3f;
        ship->thrust = 1;
        ship->max_speed = 3;
    }
    g_player = ship;
}

// The frame start and the top-ups that a level makes before its pass.
inline void scenario_prepare(const Scenario& s) {
    ent_merge_pending();
    // A pilot for the sweeping ship: it heads for the nearest drop (drops slow down and stay where
    // they fell, so a straight sweep would miss them). Steering happens before the pass, so both
    // passes see the same course.
    if (s.extras && g_player) {
        Entity* best = nullptr;
        float best_d = 0;
        for (ListNode* n = g_entities; n; n = n->next) {
            Entity* e = static_cast<Entity*>(n->data);
            if (!e->is_item || (e->flags & EF_DEAD)) continue;
            float d = ent_distance(g_player, e);
            if (!best || d < best_d) {
                best = e;
                best_d = d;
            }
        }
        if (best) g_player->target_angle = ent_angle_to(g_player, best) + 1.570796f;
    }
    Census c = census();
    int respawn = s.enemies_die ? 2 : 0;
    for (int i = c.enemies; i < s.enemies && respawn-- > 0; ++i) spawn_enemy(s.wall, i, s.enemies_die, s.enemy_size);
    for (int i = c.shots, fired = 0; i < s.shots && fired < s.shot_rate; ++i, ++fired) spawn_shot(s.wall, s.shot_damage);
    for (int i = c.particles; i < s.particles; ++i) spawn_particle();
}

// One frame with a tick: the frame start, the top-ups, the pass.
inline void scenario_tick(const Scenario& s) {
    scenario_prepare(s);
    ent_process_all(1);
}

inline std::vector<Scenario> standard_scenarios() {
    std::vector<Scenario> v;
    Scenario quiet;
    quiet.name = "quiet";
    quiet.enemies = 20;
    quiet.shots = 6;
    quiet.particles = 10;
    quiet.enemies_die = true;
    quiet.extras = true;
    quiet.shot_damage = 10;
    v.push_back(quiet);
    Scenario wall;
    wall.name = "wall800";
    wall.enemies = 21;
    wall.wall = true;
    wall.shots = 300;
    wall.shot_rate = 10;
    wall.particle_limit = 800;
    v.push_back(wall);
    for (int n : {250, 500, 1000, 2000, 4000}) {
        Scenario m;
        m.name = "mix" + std::to_string(n);
        m.particles = n / 2;
        m.shots = n / 3;
        m.enemies = n - m.particles - m.shots;
        m.particle_limit = n / 2;
        m.shot_rate = n / 20;
        m.enemy_size = 16;
        v.push_back(m);
    }
    return v;
}

}  // namespace entw
